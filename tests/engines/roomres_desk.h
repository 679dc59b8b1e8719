// The allocating form's desk of the room allocation tests: a house with the cursors a
// reservation books through, buffered as the form holds them, and the two engines.
#pragma once

#include <memory>

#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_roomres.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/house_fixture.h"
#include "framework/general_procedures.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace roomres_test {

using engines::common::reservation_context;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;


inline const date arrival1 = ymd(2030, 6, 10);
inline const QString R1 = QStringLiteral("R1");

inline QString num(const decimal& d) { return d.normalized().to_qstring(); }

// The rules the programs give every data session, for the fixtures made while it lives.
struct program_rules {
    program_rules() { framework::set_session_rules(engines::reservation::session_rules()); }
    ~program_rules() { framework::set_session_rules({}); }
};

// A house with the allocating form's cursors and the two engines it holds.
struct desk {
    house_fixture h;
    std::unique_ptr<reservation_context> ctx;
    std::unique_ptr<f_hq> hq;
    std::unique_ptr<f_roomres> rr;
    // The engine's rules from open() on: the allocation wizard's unless a test sets others.
    f_roomres::policy rules;

    explicit desk(const fixtures::row& house_fields = {})
    {
        fixtures::row f{{QStringLiteral("showf_r"), dec("30")}};
        f.insert(f.end(), house_fields.begin(), house_fields.end());
        h.house(f);
    }
    // The reservation R1 with one path of `nights` from arrival1 for `number` guests.
    void stay(int nights, long long number, const fixtures::row& path_fields = {}, const fixtures::row& head_fields = {})
    {
        h.reservation(R1, QStringLiteral("1"), house_fixture::guest_no(1), head_fields);
        h.path(R1, 1, arrival1, nights, number, path_fields);
    }
    void open()
    {
        h.open_cursors();
        for (const char* t : {"s_reser", "s_reser_p", "s_reser_hq"})
            c(t).set_buffering(db::buffering::table);
        ctx = std::make_unique<reservation_context>(h.session(), &h.config(QStringLiteral("s_reser")), QStringLiteral("s_reser"),
                                                    framework::g());
        ctx->open_tables();
        hq = std::make_unique<f_hq>(*ctx);
        rr = std::make_unique<f_roomres>(*ctx, *hq);
        rr->rules = rules;
        const QString key = h.org() + h.firm() + house_fixture::ident(R1);
        QVERIFY(c("s_reser").seek(key));
        QVERIFY(c("s_reser_p").seek(key + QStringLiteral("  1")));
        rr->book_init();
        rr->set_special();
    }
    db::cursor& c(const char* alias) { return h.session().at(QString::fromLatin1(alias)); }
    db::cursor& w() { return rr->w_roomres(); }
    bool on(const QString& room)
    {
        w().set_order(QStringLiteral("room"));
        return w().seek(xbase::padr(room, 9), db::seek_mode::exact);
    }
    QString wt(const char* f) { return xbase::rtrim(w().get(QString::fromLatin1(f)).is_text() ? w().get(QString::fromLatin1(f)).text() : num(w().get(QString::fromLatin1(f)).number())); }
    QString wv(const char* f)
    {
        const xbase::value v = w().get(QString::fromLatin1(f));
        if (v.is_logical())
            return v.logical() ? QStringLiteral("T") : QStringLiteral("F");
        return v.is_text() ? xbase::rtrim(v.text()) : num(v.number());
    }
    QString pv(const char* f) { return num(c("s_reser_p").get(QString::fromLatin1(f)).number()); }
    // The day rows of R1's first path: `beds` beds on `nights` nights from arrival1.
    void own_days(const char* beds, int nights)
    {
        house_fixture::stay s;
        s.ident = R1;
        s.beds = dec(beds);
        h.days(s, arrival1, nights);
    }
    // Another reservation's path with `beds` in `room` on `nights` nights from `from`.
    void other(const QString& ident, const QString& room, const char* beds, date from, int nights,
               const fixtures::row& booking = {}, const QString& quota = QStringLiteral("1"),
               const QString& guest_r = house_fixture::guest_no(2))
    {
        house_fixture::stay s;
        s.ident = ident;
        s.beds = dec(beds);
        s.quota = quota;
        s.guest_r = guest_r;
        h.days(s, from, nights);
        fixtures::row b{{QStringLiteral("beds"), dec(beds)}};
        b.insert(b.end(), booking.begin(), booking.end());
        h.booking(ident, 1, room, b);
    }
    // A room with its place: building, floor, corridor and room type.
    void placed_room(const QString& room, int beds, const QString& building, const QString& floor,
                     const QString& corridor, int type = 1)
    {
        h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), room}, {QStringLiteral("bed"), decimal(beds)},
                                            {QStringLiteral("rtype"), QString::number(type)},
                                            {QStringLiteral("building"), building}, {QStringLiteral("floor"), floor},
                                            {QStringLiteral("corridor"), corridor}});
    }
    // Two buildings A, B of two floors 1, 2 of two corridors X, Y of two 2-bed rooms each:
    // rooms "A1X1", "A1X2", "A1Y1" ... "B2Y2".
    void campus()
    {
        for (const char* b : {"A", "B"})
            for (const char* f : {"1", "2"})
                for (const char* c : {"X", "Y"})
                    for (int r = 1; r <= 2; ++r)
                        placed_room(QString::fromLatin1(b) + f + c + QString::number(r), 2, QString::fromLatin1(b),
                                    QString::fromLatin1(f), QString::fromLatin1(c), r);
    }
    // An allocation template of the house.
    void templ(const QString& name, const fixtures::row& fields)
    {
        fixtures::row r{{QStringLiteral("descript"), name}};
        r.insert(r.end(), fields.begin(), fields.end());
        h.insert(QStringLiteral("s_roompa"), r);
    }
    // The path's room bookings, "room:beds" or "room:beds+fill" (groups "/b1.b2"), by room.
    QString booked()
    {
        QStringList out;
        db::cursor& b = c("s_reser_hq");
        db::order_guard g(b);
        b.set_order(QStringLiteral("lkey"));
        b.scan({}, [&](db::cursor& r) {
            if (xbase::rtrim(r.get(QStringLiteral("ident")).text()) != R1)
                return true;
            QString e = xbase::rtrim(r.get(QStringLiteral("room")).text()) + u':' + num(r.get(QStringLiteral("beds")).number());
            if (!r.get(QStringLiteral("bfill")).number().is_zero())
                e += u'+' + num(r.get(QStringLiteral("bfill")).number());
            if (c("s_reser_p").get(QStringLiteral("split")).logical()) {
                QStringList gs;
                for (int k = 1; k <= 6; ++k)
                    gs << num(r.get(QStringLiteral("b%1").arg(k)).number());
                while (gs.size() > 2 && gs.last() == u"0")
                    gs.removeLast();
                e += u'/' + gs.join(u'.');
            }
            out << e;
            return true;
        });
        return out.join(u',');
    }
    // The room cursor as it stands: its order, the row stood on (or the end), the engine's
    // position key, then every row's cells in record order, a deleted row marked.
    QString room_cursor_state()
    {
        db::cursor& r = w();
        QStringList out{r.order(), r.eof() ? QStringLiteral("end") : QString::number(r.recno()), rr->key};
        r.set_show_deleted(true);
        for (long long n = 1; n <= r.reccount(); ++n) {
            r.go_record(n);
            QStringList cells{r.is_deleted() ? QStringLiteral("*") : QString()};
            for (const db::field_def& f : r.def().fields()) {
                const xbase::value v = r.get(f.name);
                cells << (v.is_logical() ? QString(v.logical() ? u'T' : u'F') : v.is_text() ? v.text() : num(v.number()));
            }
            out << cells.join(u'|');
        }
        r.set_show_deleted(false);
        return out.join(u'\n');
    }
    // The places (first `level` characters of the room numbers) the path's bookings are in.
    QString places(int level)
    {
        QStringList out;
        for (const QString& e : booked().split(u',', Qt::SkipEmptyParts))
            if (!out.contains(e.left(level)))
                out << e.left(level);
        out.sort();
        return out.join(u',');
    }
    // The counters equal the sums over the bookings.
    bool counters_true()
    {
        db::cursor& p = c("s_reser_p");
        bool ok = p.get(QStringLiteral("bedsbooked")).number() == bookings_sum("beds") + bookings_sum("bfill")
                  && p.get(QStringLiteral("bfill")).number() == bookings_sum("bfill");
        for (int k = 1; k <= 6; ++k)
            ok = ok && p.get(QStringLiteral("r%1").arg(k)).number() == bookings_sum(QStringLiteral("b%1").arg(k).toLatin1().constData());
        return ok;
    }
    // Sum of a field over the path's pending and stored room bookings.
    decimal bookings_sum(const char* f)
    {
        decimal s;
        db::cursor& b = c("s_reser_hq");
        db::order_guard g(b);
        b.scan({}, [&](db::cursor& r) {
            if (xbase::rtrim(r.get(QStringLiteral("ident")).text()) == R1)
                s += r.get(QString::fromLatin1(f)).number();
            return true;
        });
        return s;
    }
};


}  // namespace roomres_test
