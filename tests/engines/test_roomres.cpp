// Room allocation engine: the room work cursor over a stay (free beds, genders, allotment
// marks, other bookings), the booking primitives and their refusals, the room bookings and
// path counters writetable keeps (as a property over random sequences), and the save that
// refuses a bed booked twice by two workstations.
#include <QtTest>

#include <random>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include "engines/f_hq.h"
#include "engines/f_roomres.h"
#include "engines/reservation_context.h"
#include "engines/room_booking_check.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::reservation_context;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

namespace {

const date arrival1 = ymd(2030, 6, 10);
const QString R1 = QStringLiteral("R1");

QString num(const decimal& d) { return d.normalized().to_qstring(); }

// A house with the allocating form's cursors and the two engines it holds.
struct desk {
    house_fixture h;
    std::unique_ptr<reservation_context> ctx;
    std::unique_ptr<f_hq> hq;
    std::unique_ptr<f_roomres> rr;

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
        ctx = std::make_unique<reservation_context>(h.session(), &h.config(QStringLiteral("s_reser")), QStringLiteral("s_reser"));
        ctx->open_tables();
        hq = std::make_unique<f_hq>(*ctx);
        rr = std::make_unique<f_roomres>(*ctx, *hq);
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

}  // namespace

class test_roomres : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        framework::g().inst.g_rtex = false;
    }
    void cleanup() { os::clock::reset(); }

    // One stay of 3 nights over rooms that other bookings, allotments and the path itself
    // hold in different ways.
    void work_cursor_snapshot()
    {
        desk d;
        for (const char* r : {"101", "102", "103", "105", "106"})
            d.h.room(QString::fromLatin1(r), 4, 1);
        d.h.room(QStringLiteral("104"), 4, 1, arrival1.add_days(1));   // valid from the 2nd night
        d.h.room(QStringLiteral("107"), 4, 1, {}, arrival1.add_days(2)); // valid until the last night
        d.stay(3, 2);
        d.other(QStringLiteral("O1"), QStringLiteral("101"), "2", arrival1.add_days(1), 1, {{QStringLiteral("sex"), QStringLiteral("1")}});
        d.other(QStringLiteral("O2"), QStringLiteral("102"), "1", arrival1, 1, {{QStringLiteral("sex"), QStringLiteral("1")}});
        d.other(QStringLiteral("O3"), QStringLiteral("102"), "1", arrival1, 1, {{QStringLiteral("sex"), QStringLiteral("2")}});
        d.other(QStringLiteral("O4"), QStringLiteral("103"), "1", arrival1, 3, {{QStringLiteral("sex"), QStringLiteral("2")},
                                                                                {QStringLiteral("mix"), true}});
        // allotment of another guest: marks only
        d.other(QStringLiteral("A1"), QStringLiteral("105"), "4", arrival1, 3, {}, QStringLiteral("0"));
        // reduce_q "U" never blocks a room
        {
            house_fixture::stay s;
            s.ident = QStringLiteral("U1");
            s.beds = dec("4");
            s.reduce_q = QStringLiteral("U");
            d.h.days(s, arrival1, 3);
            d.h.booking(QStringLiteral("U1"), 1, QStringLiteral("106"), {{QStringLiteral("beds"), dec("4")}});
        }
        // own booking of 2 beds in the allotment room and in a room of a later validity
        d.h.booking(R1, 1, QStringLiteral("105"), {{QStringLiteral("beds"), dec("2")}});
        d.open();
        QVERIFY(d.rr->wrongquota);

        struct want { const char* room; const char* free; const char* sex; const char* q_other; const char* booked; };
        const want rows[] = {
            {"101", "2", "1", "F", "Y"},        // 2 beds on one night of three
            {"102", "2", "3", "F", "Y"},    // two 1-bed bookings of one night, both genders
            {"103", "3", "6", "F", "Y"},        // the same bed on every night, female allowing mix
            {"105", "2", "4", "T", ""},           // allotment: no bed taken, own 2 beds
            {"106", "4", "4", "F", ""},           // unassigned reservation
            {"107", "4", "4", "F", ""},           // valid until the last night
        };
        for (const want& r : rows) {
            QVERIFY2(d.on(QString::fromLatin1(r.room)), r.room);
            QCOMPARE(d.wv("free"), QString::fromLatin1(r.free));
            QCOMPARE(d.wv("sex"), QString::fromLatin1(r.sex));
            QCOMPARE(d.wv("q_other"), QString::fromLatin1(r.q_other));
            QCOMPARE(!d.wv("booked").isEmpty(), *r.booked != 0);
        }
        QVERIFY(!d.on(QStringLiteral("104")));
        QVERIFY(d.on(QStringLiteral("105")));
        QCOMPARE(d.wv("beds"), QStringLiteral("2"));
    }

    // Longer than showf_r: nothing of other bookings counts; a closed house shows no bed.
    void work_cursor_limits()
    {
        {
            desk d({{QStringLiteral("showf_r"), dec("2")}});
            d.h.room(QStringLiteral("101"), 4, 1);
            d.stay(3, 2);
            d.other(QStringLiteral("O1"), QStringLiteral("101"), "4", arrival1, 3);
            d.open();
            QVERIFY(d.on(QStringLiteral("101")));
            QCOMPARE(d.wv("free"), QStringLiteral("4"));
            QCOMPARE(d.wv("booked"), QString());
        }
        {
            desk d;
            d.h.room(QStringLiteral("101"), 4, 1);
            d.h.closed(arrival1.add_days(-5), arrival1.add_days(1));
            d.stay(3, 2);
            d.h.booking(R1, 1, QStringLiteral("101"), {{QStringLiteral("beds"), dec("1")}});
            d.open();
            QVERIFY(d.on(QStringLiteral("101")));
            QCOMPARE(d.wv("free"), QStringLiteral("-1"));  // no bed while closed, less the path's own
        }
        {
            // Released allotment: neither mark.
            desk d;
            d.h.room(QStringLiteral("101"), 4, 1);
            d.stay(3, 2);
            house_fixture::stay s;
            s.ident = QStringLiteral("A1");
            s.quota = QStringLiteral("0");
            s.qdays = 12;
            s.guest_r = house_fixture::guest_no(2);
            d.h.days(s, arrival1, 3);
            d.h.booking(QStringLiteral("A1"), 1, QStringLiteral("101"), {{QStringLiteral("beds"), dec("4")}});
            d.open();
            QVERIFY(d.on(QStringLiteral("101")));
            QCOMPARE(d.wv("q_other"), QStringLiteral("F"));
        }
    }

    // The primitives' rules and refusals on one split and one plain path.
    void primitives()
    {
        desk d;
        d.h.room(QStringLiteral("101"), 3, 1);
        d.h.room(QStringLiteral("102"), 2, 1);
        d.stay(1, 2, {{QStringLiteral("split"), true}, {QStringLiteral("b1"), dec("1")}, {QStringLiteral("b2"), dec("1")},
                      {QStringLiteral("n1"), dec("1")}, {QStringLiteral("n2"), dec("1")}});
        d.open();
        QVERIFY(d.on(QStringLiteral("101")));
        d.rr->group = 0;  // whole path on a split path: nothing
        d.rr->book();
        QCOMPARE(d.wv("beds"), QStringLiteral("0"));
        d.rr->group = 1;
        d.rr->book();  // group 1 takes the whole room
        QCOMPARE(d.wv("beds"), QStringLiteral("3"));
        QCOMPARE(d.wv("b1"), QStringLiteral("3"));
        QCOMPARE(d.wv("free"), QStringLiteral("0"));
        d.rr->releasebed();  // no unassigned bed: the bed goes back
        d.rr->releasebed();
        QCOMPARE(d.wv("beds"), QStringLiteral("1"));
        QCOMPARE(d.wv("free"), QStringLiteral("2"));
        d.rr->group = 2;
        d.rr->bookbed();
        QCOMPARE(d.wv("b2"), QStringLiteral("1"));
        QCOMPARE(d.pv("r2"), QStringLiteral("1"));
        d.rr->group = 0;
        d.rr->releasebed();  // beds held by groups: nothing
        QCOMPARE(d.wv("beds"), QStringLiteral("2"));
        d.rr->group = 1;
        d.rr->releaseroom();  // only group 1's bed
        QCOMPARE(d.wv("beds"), QStringLiteral("1"));
        QCOMPARE(d.wv("b2"), QStringLiteral("1"));
        d.rr->group = 10;
        d.rr->book();
        QCOMPARE(d.wv("bfill"), QStringLiteral("2"));
        QCOMPARE(d.pv("bfill"), QStringLiteral("2"));
        // a locked row is left alone
        QVERIFY(d.on(QStringLiteral("102")));
        d.w().replace(QStringLiteral("fix"), true);
        d.rr->group = 1;
        d.rr->bookbed();
        QCOMPARE(d.wv("beds"), QStringLiteral("0"));
        // bookbed overbooks a full room, stops at 200 beds
        d.w().replace(QStringLiteral("fix"), false);
        d.w().replace(QStringLiteral("free"), decimal(0));
        d.rr->bookbed();
        QCOMPARE(d.wv("free"), QStringLiteral("-1"));
        d.w().replace(QStringLiteral("beds"), decimal(200));
        d.rr->bookbed();
        QCOMPARE(d.wv("beds"), QStringLiteral("200"));
        QCOMPARE(d.wv("free"), QStringLiteral("-1"));
    }

    // Room shares of a room-counted type snap to whole rooms; hotel houses count rooms;
    // spare beds; template types by beds; bed numbers among other bookings.
    void writetable_counters()
    {
        {
            desk d;
            d.h.room(QStringLiteral("101"), 3, 2);
            d.stay(1, 3);
            d.open();
            QVERIFY(d.on(QStringLiteral("101")));
            for (const char* want : {"0.333", "0.666", "1"}) {
                d.rr->bookbed();
                QCOMPARE(d.pv("rtb2"), QString::fromLatin1(want));
            }
        }
        {
            desk d({{QStringLiteral("housetype2"), QStringLiteral("   Z")}});
            d.h.room(QStringLiteral("101"), 2, 1);
            d.stay(1, 2, {{QStringLiteral("split"), true}, {QStringLiteral("b1"), dec("2")}, {QStringLiteral("n1"), dec("2")}});
            d.open();
            QVERIFY(d.on(QStringLiteral("101")));
            d.rr->group = 1;
            d.rr->bookbed();
            QCOMPARE(d.pv("bedsbooked"), QStringLiteral("0.5"));
            d.rr->bookbed();
            QCOMPARE(d.pv("bedsbooked"), QStringLiteral("1"));
            QCOMPARE(d.pv("r1"), QStringLiteral("1"));
        }
        {
            desk d({{QStringLiteral("st_spare"), QStringLiteral("Y")}});
            d.h.room(QStringLiteral("101"), 4, 1);
            d.stay(1, 6);
            d.open();
            QVERIFY(d.on(QStringLiteral("101")));
            for (int i = 0; i < 6; ++i)
                d.rr->bookbed();
            QCOMPARE(d.pv("sparebeds"), QStringLiteral("2"));
            d.rr->releasebed();
            QCOMPARE(d.pv("sparebeds"), QStringLiteral("1"));
            d.rr->releasebed();
            d.rr->releasebed();
            QCOMPARE(d.pv("sparebeds"), QStringLiteral("0"));
        }
        {
            desk d;
            d.h.room(QStringLiteral("101"), 4, 5);
            d.stay(1, 3);
            d.open();
            d.rr->template_rtype = QStringLiteral("34");
            QVERIFY(d.on(QStringLiteral("101")));
            const char* want[] = {"3", "4", "*"};
            for (const char* t : want) {
                d.rr->bookbed();
                QCOMPARE(d.wv("rtypeused"), QString::fromLatin1(t));
            }
            QCOMPARE(d.pv("rtex5"), QStringLiteral("0"));
            d.rr->releasebed();  // 2 beds: type 4 used, room's type 5 gives one
            QCOMPARE(d.pv("rtex5"), QStringLiteral("-1"));
            QCOMPARE(d.pv("rtex4"), QStringLiteral("1"));
            d.rr->group = 0;
            d.rr->releaseroom();  // removing the booking undoes the exchange
            QCOMPARE(d.pv("rtex5"), QStringLiteral("0"));
            QCOMPARE(d.pv("rtex4"), QStringLiteral("0"));
            QCOMPARE(d.bookings_sum("beds"), decimal(0));
        }
        {
            desk d({{QStringLiteral("hqinfo"), QStringLiteral("Y")}});
            d.h.room(QStringLiteral("101"), 4, 1);
            d.h.room(QStringLiteral("102"), 12, 1);
            d.stay(1, 2);
            d.other(QStringLiteral("O1"), QStringLiteral("101"), "2", arrival1, 1, {{QStringLiteral("info"), QStringLiteral("13")}});
            d.other(QStringLiteral("O2"), QStringLiteral("102"), "2", arrival1, 1, {{QStringLiteral("info"), QStringLiteral("1/10")}});
            d.open();
            QVERIFY(d.on(QStringLiteral("101")));
            d.rr->bookbed();
            d.rr->bookbed();
            QCOMPARE(d.wv("info"), QStringLiteral("24"));
            d.rr->releasebed();
            QCOMPARE(d.wv("info"), QStringLiteral("2"));
            QVERIFY(d.on(QStringLiteral("102")));
            d.rr->bookbed();
            d.rr->bookbed();
            QCOMPARE(d.wv("info"), QStringLiteral("23"));
        }
    }

    // Removing an allocation, with and without the persons, in a bed and a room house.
    void remove_allocation()
    {
        struct c { bool flag; const char* type2; const char* beds; const char* b2; const char* number; };
        const c cases[] = {{false, "", "5", "3", "5"}, {true, "", "0", "0", "0"}, {false, "   Z", "0", "3", "5"}};
        for (const c& k : cases) {
            desk d({{QStringLiteral("housetype2"), QString::fromLatin1(k.type2)}});
            d.h.room(QStringLiteral("101"), 4, 1);
            d.h.room(QStringLiteral("102"), 4, 1);
            d.h.room(QStringLiteral("103"), 4, 1);
            d.stay(1, 5, {{QStringLiteral("split"), true}, {QStringLiteral("n1"), dec("2")}, {QStringLiteral("n2"), dec("3")},
                          {QStringLiteral("b1"), dec("2")}, {QStringLiteral("b2"), dec("3")}, {QStringLiteral("beds"), dec("6")},
                          {QStringLiteral("bfill"), dec("1")}, {QStringLiteral("bedsbooked"), dec("3")},
                          {QStringLiteral("d12"), dec("1")}, {QStringLiteral("d12r"), dec("1")}, {QStringLiteral("rtb1"), dec("1")}});
            d.h.booking(R1, 1, QStringLiteral("101"), {{QStringLiteral("beds"), dec("1")}});
            d.h.booking(R1, 1, QStringLiteral("102"), {{QStringLiteral("beds"), dec("1")}});
            d.other(QStringLiteral("O1"), QStringLiteral("103"), "1", arrival1, 1);
            d.open();
            QVERIFY(d.on(QStringLiteral("103")));
            d.rr->group = 1;
            d.rr->bookbed();  // added in this edit
            for (int twice = 0; twice < 2; ++twice)
                d.rr->cmd_del(k.flag);
            QCOMPARE(d.pv("beds"), QString::fromLatin1(k.beds));
            QCOMPARE(d.pv("b2"), QString::fromLatin1(k.b2));
            QCOMPARE(d.pv("number"), QString::fromLatin1(k.number));
            QCOMPARE(d.pv("bfill"), QStringLiteral("0"));
            QCOMPARE(d.pv("bedsbooked"), QStringLiteral("0"));
            QCOMPARE(d.pv("rtb1"), QStringLiteral("0"));
            QCOMPARE(d.pv("d12r"), QStringLiteral("0"));
            QCOMPARE(d.pv("d12"), k.flag ? QStringLiteral("0") : QStringLiteral("1"));
            QCOMPARE(d.c("s_reser_p").get(QStringLiteral("st_hqbed")).text(), QStringLiteral(" "));
            // the saved bookings are marked, the added one is gone; a revert brings the saved back
            db::cursor& hq = d.c("s_reser_hq");
            QCOMPARE(d.bookings_sum("beds"), decimal(0));
            QCOMPARE(hq.pending_rows().size(), size_t(2));
            hq.revert_all();
            QCOMPARE(d.bookings_sum("beds"), decimal(2));
            // the work cursor still shows the old beds until the next build
            QVERIFY(d.on(QStringLiteral("101")));
            QCOMPARE(d.wv("beds"), QStringLiteral("1"));
        }
    }

    // The template of a path: the caller's when the house has it, else the customer's
    // guest-code template (private paths another one), else the empty template.
    void template_choice()
    {
        struct c { const char* name; bool priv; const char* code; const char* want; };
        const c cases[] = {
            {"", true, "GC", "PRIVATE"},
            {"MISSING", true, "GC", "PRIVATE"},
            {"", false, "GC", "STANDARD"},
            {"#SYSTEM#_EMPTY", false, "GC", "STANDARD"},
            {"OWN", false, "GC", "OWN"},
            {"", false, "", "#SYSTEM#_EMPTY"},
            {"", false, "NOTPL", "#SYSTEM#_EMPTY"},
        };
        for (const c& k : cases) {
            desk d;
            d.h.room(QStringLiteral("101"), 2, 1);
            d.h.code(QStringLiteral("guestcode"), QStringLiteral("GC"), QString(60, u' ') + xbase::padr(QStringLiteral("STANDARD"), 20)
                                                                           + xbase::padr(QStringLiteral("PRIVATE"), 20));
            d.h.code(QStringLiteral("guestcode"), QStringLiteral("NOTPL"), QString(60, u' ') + xbase::padr(QStringLiteral("NONE"), 20));
            d.h.guest(house_fixture::guest_no(1), QString::fromLatin1(k.code));
            for (const char* n : {"STANDARD", "PRIVATE", "OWN", "#SYSTEM#_EMPTY"})
                d.h.insert(QStringLiteral("s_roompa"), {{QStringLiteral("descript"), QString::fromLatin1(n)},
                                                        {QStringLiteral("rtype"), QString::fromLatin1(n).left(1)}});
            d.stay(1, 1, {{QStringLiteral("private"), k.priv}});
            d.open();
            QString name = QString::fromLatin1(k.name);
            QVERIFY(d.rr->template_check(name));
            QCOMPARE(name.trimmed(), QString::fromLatin1(k.want));
            QCOMPARE(d.rr->template_rtype.trimmed(), QString::fromLatin1(k.want).left(1));
        }
    }

    // Room conditions, blocking, groups into one room, ranks of preferred rooms and types.
    void room_order_and_filters()
    {
        desk d;
        struct r { const char* room; int beds; int type; const char* building; };
        const r rooms[] = {{"101", 4, 1, "A"}, {"102", 2, 3, "AB"}, {"201", 2, 3, "B"}, {"205", 4, 1, ""}, {"301", 2, 1, "a"}};
        for (const r& x : rooms)
            d.h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QString::fromLatin1(x.room)}, {QStringLiteral("bed"), decimal(x.beds)},
                                                  {QStringLiteral("rtype"), QString::number(x.type)},
                                                  {QStringLiteral("building"), QString::fromLatin1(x.building)}});
        d.stay(1, 8);
        d.other(QStringLiteral("O1"), QStringLiteral("201"), "1", arrival1, 1);
        d.open();
        auto passing = [&](const f_roomres::room_condition& f) {
            QStringList out;
            d.w().set_order(QStringLiteral("room"));
            d.w().scan(f, [&](db::cursor& c) {
                out << xbase::rtrim(c.get(QStringLiteral("room")).text());
                return true;
            });
            return out.join(u',');
        };
        const QStringList ab = f_roomres::comma_list(QStringLiteral("A,B"));
        QCOMPARE(passing(d.rr->get_filter(0, ab, {}, {}, {})), QStringLiteral("101,201"));
        QCOMPARE(passing(d.rr->get_filter(1, ab, {}, {}, {})), QStringLiteral("101"));
        QCOMPARE(passing(d.rr->get_filter(0, {}, {}, {}, {QStringLiteral("3"), QStringLiteral("*ORD")})), QStringLiteral("102,201"));

        // ranks: later mention wins; types by list position, markers rank nothing
        d.rr->reorder({QStringLiteral("101"), QStringLiteral("205"), QStringLiteral("101")});
        auto ranks = [&] {
            QStringList out;
            d.w().set_order(QStringLiteral("room"));
            d.w().scan({}, [&](db::cursor& c) {
                out << xbase::rtrim(c.get(QStringLiteral("rorder")).text());
                return true;
            });
            return out.join(u',');
        };
        QCOMPARE(ranks(), QStringLiteral("003,,,002,"));
        d.rr->reorderrtype({QStringLiteral("*ORD"), QStringLiteral("3"), QStringLiteral("1")});
        QCOMPARE(ranks(), QStringLiteral("003,002,002,003,003"));
        d.w().set_order(QStringLiteral("bed"));
        d.w().go_top();
        QCOMPARE(xbase::rtrim(d.w().get(QStringLiteral("room")).text()), QStringLiteral("102"));

        int g = 7;
        d.rr->group = g;
        d.rr->set_group(QStringLiteral("G"), 3);
        QCOMPARE(d.rr->group, 7);
        d.rr->set_group(QStringLiteral("L"), 2);
        QCOMPARE(d.rr->group, 4);

        // one group into a 4-bed room
        struct b { long long n; bool fill; bool split; long long left; const char* beds; const char* bfill; };
        const b cases[] = {{4, false, false, 0, "4", "0"}, {3, true, false, 0, "3", "1"}, {3, false, false, 0, "3", "0"},
                           {5, false, true, 1, "4", "0"}, {5, false, false, 5, "0", "0"}};
        for (const b& k : cases) {
            QVERIFY(d.on(QStringLiteral("101")));
            d.rr->group = 10;
            d.rr->releaseroom();
            d.rr->group = 0;
            d.rr->releaseroom();
            QCOMPARE(d.rr->book_group(k.n, k.fill, k.split), k.left);
            QCOMPARE(d.wv("beds"), QString::fromLatin1(k.beds));
            QCOMPARE(d.wv("bfill"), QString::fromLatin1(k.bfill));
            d.rr->group = 10;
            d.rr->releaseroom();
            d.rr->group = 0;
            d.rr->releaseroom();
        }

        // blocking: the flag with an empty list takes only rooms without a building
        d.rr->fill_up(true, false, false, {}, {}, {});
        QVERIFY(d.on(QStringLiteral("205")));
        QCOMPARE(d.wv("bfill"), QStringLiteral("4"));
        QVERIFY(d.on(QStringLiteral("102")));
        QCOMPARE(d.wv("bfill"), QStringLiteral("0"));

        std::vector<QStringList> places;
        d.rr->build_room_array(QStringLiteral("999\r\n201\r\n101\r\n205"), 1, {}, {}, {}, places);
        QCOMPARE(places.size(), size_t(4));
        QVERIFY(places[0].isEmpty());
        QCOMPARE(places[1].join(u'|').trimmed(), QStringLiteral("B"));
        d.rr->build_room_array(QStringLiteral("*OPT"), 1, {}, {}, {}, places);
        QCOMPARE(places.size(), size_t(5));  // "", A, AB, B, a
    }

    // The optimised preferred rooms: the fewest fill beds, listed rooms first.
    void preferred_room_optimisation()
    {
        struct c { const char* beds; const char* list; long long guests; const char* want; };
        const QString N = QStringLiteral("\u00AC");
        const c cases[] = {
            {"6,6,4,4,4", "*OPT|R1|R2|R3|R4|R5", 12, "R1~R2"},
            {"4,4,4,4,4,3,3,3,3,3", "*opt", 21, "R1~R2~R3~R10~R6~R7"},  // room-number order: R10 before R6
            {"6,4,2", "*OPT", 7, "R1~R3"},
            {"8,10,8,10", "*OPT", 19, "R2~R4"},
            {"6,6,4", "*OPT|R3|R1|*STOP|", 8, "R1~R3~*STOP"},
            {"4,4", "*OPT|R1|R2", 8, "*OPT|R1|R2"},            // the listed beds fit exactly
            {"4,4,4", "*OPT|R1|*STOP", 6, "*OPT|R1|*STOP"},       // fewer listed beds, no widening
            {"4,4", "R1|R2", 3, "R1|R2"},                         // no marker
            {"4,4", "", 3, ""},
        };
        for (const c& k : cases) {
            desk d;
            const QStringList beds = QString::fromLatin1(k.beds).split(u',');
            for (int i = 0; i < beds.size(); ++i)
                d.h.room(QStringLiteral("R%1").arg(i + 1), beds[i].toInt(), 1);
            d.stay(1, int(k.guests));
            d.open();
            const QString list = QString::fromLatin1(k.list).replace(u'|', QStringLiteral("\r\n"));
            QString got = d.rr->opt_rooms(list, {}, k.guests, {}, {}, {});
            QCOMPARE(got.replace(N, QStringLiteral("~")).replace(QStringLiteral("\r\n"), QStringLiteral("|")),
                     QString::fromLatin1(k.want));
        }
        // two groups one after the other never share a room
        desk d;
        for (int i = 1; i <= 4; ++i)
            d.h.room(QStringLiteral("R%1").arg(i), 2, 1);
        d.stay(1, 4);
        d.open();
        const QString a = d.rr->opt_rooms(QStringLiteral("*OPT"), {}, 2, {}, {}, {});
        const QString b = d.rr->opt_rooms(QStringLiteral("*OPT"), {}, 2, {}, {}, {});
        QCOMPARE(a, QStringLiteral("R1"));
        QCOMPARE(b, QStringLiteral("R2"));
    }

    // Template lists are lists of values: a value matches one whole item, nothing else.
    void template_lists()
    {
        QCOMPARE(f_roomres::line_list(QStringLiteral(" 101 \r\n102\r\n*STOP\r\n")),
                 QStringList({QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("*STOP")}));
        const QStringList b = f_roomres::comma_list(QStringLiteral("A, B ,C1"));
        QCOMPARE(b, QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C1")}));
        QVERIFY(f_roomres::in_list(b, QStringLiteral("B   ")));
        QVERIFY(!f_roomres::in_list(b, QStringLiteral("C")));
        QVERIFY(!f_roomres::in_list(b, QStringLiteral("A,B")));
        QVERIFY(!f_roomres::in_list(b, QStringLiteral("' OR .T. OR '")));
        QVERIFY(f_roomres::in_list({}, QStringLiteral("anything")));
    }

    // Head states from the paths.
    void head_states()
    {
        struct c { const char* p1; const char* p2; const char* reduce; const char* want; };
        const c cases[] = {{" ", "2", "Y", "1"}, {"2", "2", "Y", "2"}, {" ", " ", "Y", " "}, {"2", "2", "U", "U"}};
        for (const c& k : cases) {
            desk d;
            d.h.room(QStringLiteral("101"), 2, 1);
            d.stay(1, 1, {{QStringLiteral("st_hqbed"), QString::fromLatin1(k.p1)}},
                   {{QStringLiteral("reduce_q"), QString::fromLatin1(k.reduce)}});
            d.h.path(R1, 2, arrival1, 1, 1, {{QStringLiteral("st_hqbed"), QString::fromLatin1(k.p2)},
                                             {QStringLiteral("st_hqrtype"), QStringLiteral(" ")}});
            d.open();
            d.rr->roomstatus();
            QCOMPARE(d.c("s_reser").get(QStringLiteral("st_hqbed")).text(), QString::fromLatin1(k.want));
        }
    }

    // Six workstations allocate the last four beds of one night at once: no bed is booked
    // twice, every refused save is reported and followed by a new allocation.
    void last_beds_at_once()
    {
        desk d;
        d.h.room(QStringLiteral("101"), 2, 1);
        d.h.room(QStringLiteral("102"), 2, 1);
        const int stations = 6;
        for (int i = 1; i <= stations; ++i) {
            const QString id = QStringLiteral("H%1").arg(i);
            d.h.reservation(id, QString::number(i), house_fixture::guest_no(i));
            d.h.path(id, 1, arrival1, 1, 1);
            house_fixture::stay st;
            st.ident = id;
            st.beds = dec("1");
            d.h.days(st, arrival1, 1);
        }
        const QString go = d.h.root() + QStringLiteral("/go");
        const QString helper = qEnvironmentVariable("HQ_TEST_HELPER", QCoreApplication::applicationFilePath());
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int i = 1; i <= stations; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(helper, {QStringLiteral("helper"), d.h.root(), QStringLiteral("H%1").arg(i), go});
            QVERIFY(p->waitForStarted());
            procs.push_back(std::move(p));
        }
        for (auto& p : procs) {
            QElapsedTimer t;
            t.start();
            while (!p->canReadLine() && t.elapsed() < 30000)
                p->waitForReadyRead(100);
            QCOMPARE(QString::fromUtf8(p->readLine()).trimmed(), QStringLiteral("ready"));
        }
        QFile f(go);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        int ok = 0, full = 0, refused = 0;
        for (auto& p : procs) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
            const QStringList lines = QString::fromUtf8(p->readAll()).split(u'\n', Qt::SkipEmptyParts);
            QVERIFY(!lines.isEmpty());
            for (const QString& l : lines) {
                if (l.startsWith(QLatin1String("conflict"))) {
                    ++refused;
                    QVERIFY2(l.contains(QLatin1String("room 10")) && l.contains(QLatin1String("bed 3"))
                                 && l.contains(QLatin1String("2030-06-10")), qPrintable(l));
                }
            }
            ok += lines.last().startsWith(QLatin1String("ok")) ? 1 : 0;
            full += lines.last() == u"full" ? 1 : 0;
        }
        QCOMPARE(ok, 4);
        QCOMPARE(full, stations - 4);
        // What is stored: each room holds its two beds, one booking per saved allocation.
        QStringList per_room;
        d.h.session().read_rows(QStringLiteral("SELECT room, SUM(beds), COUNT(*) FROM s_reser_hq GROUP BY room"), {},
                                [&](const std::vector<xbase::value>& r) {
                                    per_room << xbase::rtrim(r[0].text()) + u':' + num(r[1].number()) + u'/'
                                                    + num(r[2].number());
                                    return true;
                                });
        QCOMPARE(per_room.join(u' '), QStringLiteral("101:2/2 102:2/2"));
        qInfo("refused saves reported: %d", refused);
    }

    // A save that would put a third guest into a 2-bed room on a night is refused as an
    // update conflict and leaves the buffers as they were; with spare beds counted it passes.
    void save_refuses_clash()
    {
        for (bool spare : {false, true}) {
            desk d({{QStringLiteral("st_spare"), spare ? QStringLiteral("Y") : QStringLiteral("N")}});
            d.h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QStringLiteral("101")}, {QStringLiteral("bed"), dec("2")},
                                                  {QStringLiteral("sparebed"), dec("1")}, {QStringLiteral("rtype"), QStringLiteral("1")}});
            d.stay(2, 1);
            house_fixture::stay mine;
            mine.ident = R1;
            mine.beds = dec("1");
            d.h.days(mine, arrival1, 2);
            d.other(QStringLiteral("O1"), QStringLiteral("101"), "2", arrival1.add_days(1), 1);
            d.open();
            // Another workstation's booking arrived after book_init: this one still sees 1 bed.
            QVERIFY(d.on(QStringLiteral("101")));
            d.w().replace(QStringLiteral("free"), decimal(1));
            d.rr->bookbed();
            db::cursor& hq = d.c("s_reser_hq");
            bool refused = false;
            try {
                engines::room_booking_check::save(d.h.session(), {&hq, &d.c("s_reser_p")}, hq);
            } catch (const db::error& e) {
                refused = e.code() == db::errc::conflict;
                QCOMPARE(e.cause(), QStringLiteral("room 101, bed 3, night 2030-06-11 is already taken"));
            }
            QCOMPARE(refused, !spare);
            QCOMPARE(hq.has_pending(), !spare);
            // The explicit override books beyond the count.
            if (!spare)
                engines::room_booking_check::save(d.h.session(), {&hq, &d.c("s_reser_p")}, hq, true);
            QVERIFY(!hq.has_pending());
        }
    }

    // After any sequence of primitives the path's counters are the sums over its bookings,
    // and writetable on an unchanged row moves nothing.
    void counters_stay_true()
    {
        struct house_kind { const char* name; const char* type2; };
        const house_kind kinds[] = {{"hostel", ""}, {"hotel", "   Z"}, {"K", "    K"}};
        for (const house_kind& k : kinds) {
            for (unsigned seed = 1; seed <= 6; ++seed) {
                desk d({{QStringLiteral("housetype2"), QString::fromLatin1(k.type2)}, {QStringLiteral("st_spare"), QStringLiteral("Y")}});
                for (int r = 1; r <= 5; ++r)
                    d.h.room(QStringLiteral("1%1").arg(r), r % 4 + 1, r % 3 + 1);
                const bool split = seed % 2 == 0;
                d.stay(2, 6, {{QStringLiteral("split"), split}, {QStringLiteral("b1"), dec("3")}, {QStringLiteral("b2"), dec("3")}});
                d.open();
                std::mt19937 rng(seed);
                for (int step = 0; step < 60; ++step) {
                    QVERIFY(d.on(QStringLiteral("1%1").arg(int(rng() % 5) + 1)));
                    const int g = int(rng() % 4);
                    d.rr->group = g == 3 ? 10 : (split ? g % 2 + 1 + (g == 2 ? 0 : 0) : 0);
                    switch (rng() % 4) {
                    case 0: d.rr->book(); break;
                    case 1: d.rr->bookbed(); break;
                    case 2: d.rr->releasebed(); break;
                    default: d.rr->releaseroom(); break;
                    }
                }
                const QString ctx = QStringLiteral("%1 seed %2").arg(QString::fromLatin1(k.name)).arg(seed);
                const bool hotel = QByteArray(k.type2) == "   Z";
                if (!hotel) {
                    QVERIFY2(d.c("s_reser_p").get(QStringLiteral("bedsbooked")).number()
                                 == d.bookings_sum("beds") + d.bookings_sum("bfill"), qPrintable(ctx));
                    QVERIFY2(d.c("s_reser_p").get(QStringLiteral("r1")).number() == d.bookings_sum("b1"), qPrintable(ctx));
                    QVERIFY2(d.c("s_reser_p").get(QStringLiteral("bfill")).number() == d.bookings_sum("bfill"), qPrintable(ctx));
                } else {
                    // rooms: the sum of the room shares, up to snapping
                    decimal shares;
                    db::cursor& b = d.c("s_reser_hq");
                    b.scan({}, [&](db::cursor& r) {
                        const int bed = r.get(QStringLiteral("room")).text().trimmed().mid(1).toInt() % 4 + 1;
                        const decimal s = (r.get(QStringLiteral("beds")).number() + r.get(QStringLiteral("bfill")).number()) / decimal(bed);
                        shares += s > 1 ? decimal(1) : s;
                        return true;
                    });
                    const decimal diff = (d.c("s_reser_p").get(QStringLiteral("bedsbooked")).number() - shares).abs();
                    QVERIFY2(diff < dec("0.01"), qPrintable(ctx + QStringLiteral(" ") + num(diff)));
                }
                // Each room again, unchanged: no counter moves.
                const auto before = d.c("s_reser_p").pending_images();
                for (int r = 1; r <= 5; ++r) {
                    QVERIFY(d.on(QStringLiteral("1%1").arg(r)));
                    d.rr->writetable();
                }
                const auto after = d.c("s_reser_p").pending_images();
                QVERIFY2(before.size() == after.size() && (before.empty() || before[0].current == after[0].current), qPrintable(ctx));
            }
        }
    }
};

namespace {

// A workstation allocating one bed for its reservation: builds its room work cursor, waits
// for the start signal, books a bed in the first room with one free and saves; an update
// conflict makes it allocate again. Prints "conflict ..." for each refused save and ends
// with "ok <room>" or "full".
int allocating_workstation(const QString& root, const QString& ident, const QString& go)
{
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session s(inst);
    for (const char* t : {"s_firm", "s_room", "s_closed", "s_reser_d", "s_reser", "s_reser_p", "s_reser_hq"}) {
        db::cursor& c = s.open(QString::fromLatin1(t));
        c.set_order(QStringLiteral("lkey"));
        c.set_buffering(db::buffering::table);
    }
    reservation_context ctx(s, nullptr, QStringLiteral("s_reser"));
    f_hq hq(ctx);
    f_roomres rr(ctx, hq);
    const QString key = QStringLiteral("001001") + house_fixture::ident(ident);
    s.at(QStringLiteral("s_firm")).seek(QStringLiteral("001001"));
    s.at(QStringLiteral("s_reser")).seek(key);
    s.at(QStringLiteral("s_reser_p")).seek(key + QStringLiteral("  1"));
    QTextStream out(stdout);
    for (int attempt = 0; attempt < 8; ++attempt) {
        rr.book_init();
        rr.set_special();
        if (attempt == 0) {
            out << "ready" << Qt::endl;
            QElapsedTimer t;
            t.start();
            while (!QFile::exists(go) && t.elapsed() < 30000)
                QThread::msleep(5);
        }
        db::cursor& w = rr.w_roomres();
        w.set_order(QStringLiteral("room"));
        if (!w.locate([](const db::cursor& c) { return c.get(QStringLiteral("free")).number() > 0; })) {
            out << "full" << Qt::endl;
            return 0;
        }
        const QString room = xbase::rtrim(w.get(QStringLiteral("room")).text());
        rr.group = 0;
        rr.bookbed();
        try {
            engines::room_booking_check::save(s, {&s.at(QStringLiteral("s_reser_hq")), &s.at(QStringLiteral("s_reser_p")),
                                                  &s.at(QStringLiteral("s_reser"))},
                                              s.at(QStringLiteral("s_reser_hq")));
            out << "ok " << room << Qt::endl;
            return 0;
        } catch (const db::error& e) {
            if (e.code() != db::errc::conflict && e.code() != db::errc::busy) {
                out << "error " << e.message() << Qt::endl;
                return 1;
            }
            out << "conflict " << e.cause() << Qt::endl;
            for (const char* t : {"s_reser_hq", "s_reser_p", "s_reser"})
                s.at(QString::fromLatin1(t)).revert_all();
        }
    }
    out << "gave up" << Qt::endl;
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "helper") {
        QCoreApplication app(argc, argv);
        return allocating_workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                      QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    test_roomres t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_roomres.moc"
