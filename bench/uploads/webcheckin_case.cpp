// (e) webcheckin: the web check-in document of 1,000 reservations (a path of three nights, two
// room bookings, a bill of four lines each, 500 customers), the code's document against a raw
// read of the same rows through the sqlite3 C API written with a plain QXmlStreamWriter.
// Both sides must write as many reservations, paths, rooms, bills and lines.
#include <cstdio>
#include <unordered_map>

#include <QXmlStreamWriter>
#include <sqlite3.h>

#include "../bench_raw.h"
#include "../bench_timing.h"
#include "fixtures/house_fixture.h"
#include "fixtures/recording_run.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "engines/sync/webcheckin_upload.h"
#include "bench_cases.h"

namespace {

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

QString s(const char* t) { return QString::fromUtf8(t); }

constexpr int reservations = 1000, customers = 500;

void fill(house_fixture& h)
{
    h.house();
    h.hold_rows();
    for (int r = 0; r < 100; ++r)
        h.room(s("R%1").arg(r, 3, 10, QLatin1Char('0')), 4, 1);
    for (int g = 1; g <= customers; ++g)
        h.guest(house_fixture::guest_no(g), s("IND"), {{s("lastname"), s("Guest %1").arg(g)}, {s("firstname"), s("First")},
                                                       {s("email"), s("g%1@guest.test").arg(g)}, {s("city"), s("Wien")}});
    for (int r = 0; r < reservations + 200; ++r) {
        const QString id = s("W%1").arg(r);
        h.reservation(id, QString::number(1000 + r), house_fixture::guest_no(1 + r % customers),
                      {{s("ruser01"), r < reservations ? s("WEB") : s("NO")}, {s("arrival"), xbase::datetime::from_parts(ymd(2027, 3, 1), 14)},
                       {s("departure"), xbase::datetime::from_parts(ymd(2027, 3, 4), 10)}});
        h.path(id, 1, ymd(2027, 3, 1), 3, 2);
        house_fixture::stay st;
        st.ident = id;
        h.days(st, ymd(2027, 3, 1), 3);
        h.booking(id, 1, s("R%1").arg(r % 100, 3, 10, QLatin1Char('0')));
        h.booking(id, 1, s("R%1").arg((r + 50) % 100, 3, 10, QLatin1Char('0')));
        h.journal_head(id, 1, {{s("amount"), dec("300")}, {s("currency"), s("EUR")}});
        for (const char* article : {"ROOM", "BREAKF", "CITY", "CASH"})
            h.journal_line(id, 1, s(article), ymd(2027, 3, 1), 1, dec("75"), s("1"), dec("10"),
                           {{s("jtype"), article[1] == 'A' ? s("P") : s(" ")}, {s("amount"), dec("75")}, {s("eamount"), dec("75")}});
    }
    h.release_rows();
}

struct counts {
    int reservations = 0, paths = 0, rooms = 0, bills = 0, lines = 0;
    bool operator==(const counts&) const = default;
};

counts counted(const QByteArray& xml)
{
    return {int(xml.count("<s_reser>")), int(xml.count("<s_reser_p>")), int(xml.count("<room ")), int(xml.count("<s_jhead>")),
            int(xml.count("<s_journal>"))};
}

// The floor: the selected heads with their customers, then their paths, rooms, bills and
// lines, each read once in the document's order, written as the same elements.
struct floor_document {
    bench::raw_db db;
    sqlite3_stmt *heads, *paths, *rooms, *bills, *lines;
    explicit floor_document(const house_fixture& h) : db(h.installation()->database_file(s("hqvar")))
    {
        db.exec(("ATTACH DATABASE '" + h.installation()->database_file(s("hqshared")).toUtf8() + "' AS shared").constData());
        const char* selected = " IN (SELECT r.ident FROM s_reser r WHERE r._del = 0 AND r.org = '001' AND r.firm = '001' AND "
                               "RTRIM(r.ruser01) = 'WEB' AND EXISTS (SELECT 1 FROM s_reser_d d WHERE d._del = 0 AND d.org = r.org AND "
                               "d.firm = r.firm AND d.ident = r.ident))";
        heads = db.prepare((QByteArray("SELECT r.org, r.firm, r.ident, r.reg, r.match1, r.match2, r.arrival, r.departure, r.number, "
                                       "r.pinadi, r.guest_r, g.guest, g.salutation, g.email, g.lastname, g.firstname, g.name1, "
                                       "g.name2, g.name3, g.street, g.zip, g.city, g.state, g.nation1, g.nation2, g.country, "
                                       "g.phone, g.phone2, g.language, g.birth FROM s_reser r JOIN shared.s_guest g ON g._del = 0 "
                                       "AND g.org = '001' AND g.firm = '001' AND g.guest = r.guest_g WHERE r._del = 0 AND "
                                       "r.org = '001' AND r.firm = '001' AND r.ident") +
                            selected + " ORDER BY r.reg")
                               .constData());
        paths = db.prepare((QByteArray("SELECT ident, position, checkio, arrival, departure, children1, children2, children3, "
                                       "children4, children8, children9, boardtype FROM s_reser_p WHERE _del = 0 AND org = '001' "
                                       "AND firm = '001' AND ident") +
                            selected + " ORDER BY ident, position")
                               .constData());
        rooms = db.prepare((QByteArray("SELECT b.ident, b.position, b.room, b.rtypeused, m.bed, b.beds, b.bfill, b.sex, b.info, "
                                       "m.rtype FROM s_reser_hq b LEFT JOIN s_room m ON m._del = 0 AND m.org = b.org AND "
                                       "m.firm = b.firm AND m.room = b.room WHERE b._del = 0 AND b.org = '001' AND b.firm = '001' "
                                       "AND b.ident") +
                            selected + " ORDER BY b.ident, b.position, b.room")
                               .constData());
        bills = db.prepare((QByteArray("SELECT ident, jnumber, jposno, jinvno, jinv_date, currency, amount, jptype1, jptype2, "
                                       "jptype3, jptype4, jpamount1, jpamount2, jpamount3, jpamount4, jtax1, jtax2, jtax3, jtax4, "
                                       "jgross1, jgross2, jgross3, jgross4, jtext FROM s_jhead WHERE _del = 0 AND org = '001' AND "
                                       "firm = '001' AND ident") +
                            selected + " ORDER BY ident, jnumber")
                               .constData());
        lines = db.prepare((QByteArray("SELECT ident, jnumber, jtype, jben_date, article, artd1, jquantity, pricea, currency, "
                                       "jdiscount, amount, jtax, vat, eamount + eround FROM s_journal WHERE _del = 0 AND "
                                       "org = '001' AND firm = '001' AND ident") +
                            selected + " ORDER BY ident, jnumber, jtype, jben_date, jbuilder, article")
                               .constData());
    }
    static QString col(sqlite3_stmt* st, int c)
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
    }
    static void texts(QXmlStreamWriter& w, sqlite3_stmt* st, int from, const std::vector<const char*>& names)
    {
        for (size_t i = 0; i < names.size(); ++i)
            w.writeTextElement(QString::fromLatin1(names[i]), col(st, from + int(i)));
    }
    template <class F>
    static std::unordered_map<QString, std::vector<QStringList>> grouped(sqlite3_stmt* st, int columns, F key)
    {
        std::unordered_map<QString, std::vector<QStringList>> out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row << col(st, c);
            out[key(row)].push_back(row);
        }
        return out;
    }
    QByteArray run()
    {
        QByteArray out;
        db.in_read_transaction([&] {
            const auto by_ident = [](const QStringList& r) { return r[0]; };
            const auto by_bill = [](const QStringList& r) { return r[0] + u'/' + r[1]; };
            auto path_rows = grouped(paths, 12, by_ident);
            auto room_rows = grouped(rooms, 10, [](const QStringList& r) { return r[0] + u'/' + r[1]; });
            auto bill_rows = grouped(bills, 24, by_ident);
            auto line_rows = grouped(lines, 14, by_bill);
            QXmlStreamWriter w(&out);
            w.writeStartDocument();
            w.writeStartElement(s("bookings"));
            while (sqlite3_step(heads) == SQLITE_ROW) {
                const QString ident = col(heads, 2);
                double balance = 0;
                w.writeStartElement(s("s_reser"));
                texts(w, heads, 0, {"org", "firm", "ident", "reg", "match1", "match2", "arrival", "departure", "number"});
                const auto bl = bill_rows.find(ident);
                if (bl != bill_rows.end())
                    for (const QStringList& b : bl->second)
                        for (const QStringList& l : line_rows[b[0] + u'/' + b[1]])
                            balance += (l[2] == u"P" ? -1 : 1) * l[13].toDouble();
                w.writeTextElement(s("balance"), QString::number(balance, 'f', 2));
                for (const char* n : {"balancec", "agentcollect", "roomsdisable"})
                    w.writeTextElement(s(n), s("N"));
                texts(w, heads, 9, {"pinadi", "guest_r"});
                w.writeStartElement(s("s_guest"));
                texts(w, heads, 11, {"guest", "salutation", "email"});
                w.writeTextElement(s("guestclass"), s("I"));
                texts(w, heads, 14, {"lastname", "firstname", "name1", "name2", "name3", "street", "zip", "city", "state", "nation1",
                                     "nation2", "country", "phone", "phone2", "language", "birth"});
                w.writeEndElement();
                w.writeStartElement(s("paths"));
                for (const QStringList& p : path_rows[ident]) {
                    w.writeStartElement(s("s_reser_p"));
                    static const char* const names[] = {"position", "checkio", "arrival", "departure", "children1", "children2",
                                                        "children3", "children4", "children8", "children9", "boardtype"};
                    for (int i = 0; i < 11; ++i)
                        w.writeTextElement(QString::fromLatin1(names[i]), p[i + 1]);
                    w.writeStartElement(s("rooms"));
                    for (const QStringList& r : room_rows[ident + u'/' + p[1]]) {
                        w.writeStartElement(s("room"));
                        static const char* const attrs[] = {"rtypeused", "bed", "booked", "bfill", "gender", "info", "rtype"};
                        for (int i = 0; i < 7; ++i)
                            w.writeAttribute(QString::fromLatin1(attrs[i]), r[i + 3]);
                        w.writeCharacters(r[2]);
                        w.writeEndElement();
                    }
                    w.writeEndElement();
                    w.writeEndElement();
                }
                w.writeEndElement();
                w.writeStartElement(s("invoices"));
                if (bl != bill_rows.end())
                    for (const QStringList& b : bl->second) {
                        w.writeStartElement(s("s_jhead"));
                        for (int i = 1; i < 24; ++i)
                            w.writeTextElement(s("f%1").arg(i), b[i]);
                        w.writeStartElement(s("invoicelines"));
                        for (const QStringList& l : line_rows[b[0] + u'/' + b[1]]) {
                            w.writeStartElement(s("s_journal"));
                            for (int i = 2; i < 13; ++i)
                                w.writeTextElement(s("f%1").arg(i), l[i]);
                            w.writeEndElement();
                        }
                        w.writeEndElement();
                        w.writeEndElement();
                    }
                w.writeEndElement();
                w.writeEndElement();
            }
            w.writeEndElement();
            w.writeEndDocument();
        });
        return out;
    }
};

void run()
{
    house_fixture h;
    const double filled = bench::ms([&] { fill(h); });
    std::printf("house of %d reservations filled in %.0f ms\n", reservations + 200, filled);
    fixtures::recording_run r(h, s("nelv"));
    r.connect(s("WEB1"), {{s("in_server"), xbase::value(s("booking.test"))}, {s("in_stype"), xbase::value(s("A"))}});
    engines::sync::webcheckin_settings set = engines::sync::webcheckin_settings::read(r.config(), s("A"));
    set.tabs = s("keys");  // the document alone: no room booking marked
    const QString condition = s("s_reser.ruser01 = \"WEB\"");
    floor_document floor(h);
    QByteArray xml;
    const auto code = [&] { xml = engines::sync::webcheckin_reservations(r, condition, set).xml; };
    code();
    const counts c = counted(xml), f = counted(floor.run());
    if (!(c == f) || c.reservations != reservations) {
        std::fprintf(stderr, "webcheckin: the floor's elements differ: %d/%d reservations, %d/%d rooms, %d/%d lines\n",
                     c.reservations, f.reservations, c.rooms, f.rooms, c.lines, f.lines);
        std::exit(1);
    }
    std::printf("webcheckin: one build %.0f ms, %lld bytes\n", bench::ms(code), (long long)xml.size());
    bench::compare("webcheckin: document of 1,000 reservations", code, [&] { floor.run(); }, 7, {"build", "raw read"});
}

const bool registered = bench::add_case("webcheckin", run);

}  // namespace
