// (c) ntak: the NTAK report of a house with 5,000 stays, 15,000 bills and 60,000 lines (the
// first report: every room, stay, bill and line), the code's documents built from the stored
// rows against the grouped SQL reads of the same rows through the sqlite3 C API writing the
// same elements with a plain QXmlStreamWriter. Both sides must give the same number of
// elements in each document.
#include <cstdio>
#include <unordered_map>

#include <QDir>
#include <QXmlStreamWriter>
#include <sqlite3.h>

#include "../bench_raw.h"
#include "../bench_timing.h"
#include "fixtures/house_fixture.h"
#include "framework/nelv.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "engines/sync/ntak_report.h"
#include "bench_cases.h"

namespace {

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

QString s(const char* t) { return QString::fromUtf8(t); }

constexpr int stays = 5000, bills_per_stay = 3, rooms = 200;

void fill(house_fixture& h)
{
    h.house({{s("descript"), s("Bench Hostel")}});
    h.code(s("hungary"), s("unit"), s("U1,HX01"));
    h.code(s("hungary"), s("rt1"), s("SZALLODA"));
    h.code(s("hungary"), s("status1"), s("regcode"));
    h.code(s("hungary"), s("pay1"), s("'KP'"));
    h.code(s("hungary"), s("income1"), s("ALLTRIM(article)"));
    h.hold_rows();
    for (int r = 0; r < rooms; ++r)
        h.insert(s("s_room"), {{s("room"), s("R%1").arg(r, 3, 10, QLatin1Char('0'))}, {s("bed"), xbase::decimal(4)},
                               {s("sparebed"), xbase::decimal(1)}, {s("rtype"), s("1")}, {s("building"), s("A")}});
    for (int g = 1; g <= 500; ++g)
        h.guest(house_fixture::guest_no(g), s("IND"), {{s("lastname"), s("Guest %1").arg(g)}, {s("firstname"), s("First")},
                                                       {s("nation1"), s("HU")}, {s("zip"), s("1011")}});
    for (int r = 0; r < stays; ++r) {
        const QString id = s("N%1").arg(r), room = s("R%1").arg(r % rooms, 3, 10, QLatin1Char('0'));
        h.reservation(id, QString::number(1000 + r), house_fixture::guest_no(1 + r % 500), {{s("regcode"), s("01")}, {s("count"), xbase::decimal(1)}});
        h.path(id, 1, ymd(2027, 1, 1).add_days(r % 300), 2, 2);
        h.booking(id, 1, room);
        h.insert(s("s_reser_pa"), {{s("ident"), house_fixture::ident(id)}, {s("no"), xbase::decimal(1)}, {s("lastname"), s("Guest")},
                                   {s("firstname"), s("First")}, {s("birth"), ymd(1980, 1, 1 + r % 28)}, {s("nation1"), s("HU")},
                                   {s("gender"), s("1")}, {s("room"), room}});
        for (int b = 1; b <= bills_per_stay; ++b) {
            h.journal_head(id, b, {{s("jstate"), s("B")}});
            const auto line = [&](const char* jtype, const char* article, const char* amount, const char* tax, const QString& at) {
                h.journal_line(id, b, s(article), ymd(2027, 2, 1), 1, dec(amount), s("1"), dec(tax),
                               {{s("jtype"), s(jtype)}, {s("artd1"), s(article)}, {s("room"), at}, {s("position"), xbase::decimal(1)},
                                {s("eamount"), dec(amount)}, {s("ecurrency"), s("HUF")}, {s("jposno"), s("001")},
                                {s("jinvno"), xbase::decimal(r * 3 + b)}, {s("jinv_date"), ymd(2027, 2, 1)}});
            };
            line(" ", "ROOM", "60", "27", room);
            line(" ", "BREAKF", "10", "5", room);
            line("S", "CITY", "4", "0", room);
            line("P", "CASH", "70", "0", QString());
        }
    }
    h.release_rows();
}

// The floor: the same rows read by grouped SQL, the same elements written.
struct floor_report {
    bench::raw_db db;
    sqlite3_stmt *rooms_q, *stays_q, *travellers_q, *revenue_q, *parts_q, *payments_q;
    explicit floor_report(const house_fixture& h) : db(h.installation()->database_file(s("hqvar")))
    {
        db.attach("shared", h.installation()->database_file(s("hqshared")));
        rooms_q = db.prepare("SELECT room, bed, sparebed, building, rtype FROM s_room WHERE org = '001' AND firm = '001' AND bed > 0 "
                             "ORDER BY room");
        stays_q = db.prepare(
            "SELECT hq.ident, hq.position, hq.room, hq.info, r.reg, r.regcode, p.arrival, p.departure, g.lastname, g.firstname, "
            "g.zip, g.nation1, g.guest FROM s_reser r JOIN s_reser_p p ON p.org = r.org AND p.firm = r.firm AND p.ident = r.ident "
            "JOIN s_reser_hq hq ON hq.org = p.org AND hq.firm = p.firm AND hq.ident = p.ident AND hq.position = p.position "
            "JOIN shared.s_guest g ON g.org = '001' AND g.firm = '001' AND g.guest = r.guest_g WHERE r.org = '001' AND r.firm = '001' "
            "ORDER BY r.reg, hq.ident, hq.position");
        travellers_q = db.prepare("SELECT ident, nation1, nation2, firstname, lastname, gender, puser01, zip, birth FROM s_reser_pa "
                                  "WHERE org = '001' AND firm = '001' ORDER BY ident, no");
        const char* bills = "FROM s_journal j JOIN s_jhead h ON h.org = j.org AND h.firm = j.firm AND h.ident = j.ident "
                            "AND h.jnumber = j.jnumber AND h.jstate <> ' ' WHERE j.org = '001' AND j.firm = '001' ";
        revenue_q = db.prepare((QByteArray("SELECT j.ident, j.room, j.position, j.article, MAX(j.artd1), j.jtax, SUM(j.eamount), "
                                           "MAX(j.pkey), MAX(j.jinv_date), MAX(j.ecurrency), MAX(j.jposno), MAX(j.jinvno) ") +
                                bills +
                                "AND j.jtype IN (' ', 'S') GROUP BY j.ident, j.jnumber, j.room, j.position, j.jbuilder, j.article, "
                                "j.jtax, j.vat ORDER BY j.ident, j.jnumber")
                                   .constData());
        parts_q = db.prepare((QByteArray("SELECT j.ident, j.jnumber, j.room, j.position, SUM(j.eamount + j.eround) ") + bills +
                              "AND j.jtype = ' ' GROUP BY j.ident, j.jnumber, j.room, j.position ORDER BY j.ident, j.jnumber")
                                 .constData());
        payments_q = db.prepare((QByteArray("SELECT j.ident, j.jnumber, j.eamount, j.pkey, j.article, j.artd1, j.jinv_date, "
                                            "j.ecurrency, j.jposno, j.jinvno ") +
                                 bills + "AND j.jtype = 'P' ORDER BY j.ident, j.jnumber")
                                    .constData());
    }
    static QString col(sqlite3_stmt* st, int c)
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)).trimmed();
    }
    static void children(QXmlStreamWriter& w, sqlite3_stmt* st, std::initializer_list<std::pair<const char*, int>> cs)
    {
        for (const auto& [name, c] : cs)
            w.writeTextElement(QString::fromLatin1(name), col(st, c));
    }
    std::vector<int> run()
    {
        std::vector<int> counts(4, 0);
        db.in_read_transaction([&] {
            QByteArray out;
            QXmlStreamWriter w(&out);
            w.writeStartElement(s("rooms"));
            while (sqlite3_step(rooms_q) == SQLITE_ROW)
                for (int i = 0; i <= sqlite3_column_int(rooms_q, 1) + sqlite3_column_int(rooms_q, 2); ++i, ++counts[0]) {
                    w.writeStartElement(s("room"));
                    children(w, rooms_q, {{"unitId", 3}, {"type", 3}, {"bedId", 0}, {"bedName", 1}, {"roomId", 0}, {"roomName", 0},
                                          {"unitCode", 3}, {"unitName", 3}, {"buildingId", 3}, {"buildingName", 3}, {"catId", 4},
                                          {"catName", 4}, {"catNtak", 4}, {"catSbeds", 1}, {"catDbeds", 2}, {"roomEbeds", 2}});
                    w.writeEndElement();
                }
            w.writeEndElement();
            std::unordered_map<QString, std::vector<QStringList>> travellers;
            while (sqlite3_step(travellers_q) == SQLITE_ROW) {
                QStringList t;
                for (int c = 1; c < 9; ++c)
                    t << col(travellers_q, c);
                travellers[col(travellers_q, 0)].push_back(t);
            }
            w.writeStartElement(s("reservations"));
            while (sqlite3_step(stays_q) == SQLITE_ROW) {
                ++counts[1];
                w.writeStartElement(s("reservation"));
                children(w, stays_q, {{"channelId", 5}, {"channelNTAK", 5}, {"channelName", 5}, {"checkin", 6}, {"checkout", 7},
                                      {"resId", 0}, {"resNr", 4}, {"roomId", 2}, {"status", 5}});
                w.writeStartElement(s("customer"));
                children(w, stays_q, {{"countryOfRes", 11}, {"custId", 12}, {"firstName", 9}, {"lastName", 8}, {"zip", 10}});
                w.writeEndElement();
                const auto t = travellers.find(col(stays_q, 0));
                if (t != travellers.end()) {
                    w.writeStartElement(s("guests"));
                    for (const QStringList& g : t->second) {
                        w.writeStartElement(s("guest"));
                        for (int c = 0; c < 8; ++c)
                            w.writeTextElement(s("f%1").arg(c), g[c]);
                        w.writeTextElement(s("guestId"), g[3] + g[2] + g[7]);
                        w.writeEndElement();
                    }
                    w.writeEndElement();
                }
                w.writeEndElement();
            }
            w.writeEndElement();
            // payments shared over the room parts of their bill
            std::unordered_map<QString, std::vector<std::pair<double, QString>>> parts;
            while (sqlite3_step(parts_q) == SQLITE_ROW)
                parts[col(parts_q, 0) + u'/' + col(parts_q, 1)].push_back({sqlite3_column_double(parts_q, 4), col(parts_q, 2)});
            w.writeStartElement(s("credits"));
            while (sqlite3_step(payments_q) == SQLITE_ROW) {
                const auto& ps = parts[col(payments_q, 0) + u'/' + col(payments_q, 1)];
                double total = 0;
                for (const auto& p : ps)
                    total += p.first;
                for (const auto& p : ps) {
                    ++counts[2];
                    w.writeStartElement(s("credit"));
                    w.writeTextElement(s("amount"), QString::number(sqlite3_column_double(payments_q, 2) * p.first / total, 'f', 2));
                    children(w, payments_q, {{"consTime", 6}, {"currency", 7}, {"ptId", 4}, {"ptName", 5}, {"ptNtak", 4},
                                             {"paymentId", 3}, {"resId", 0}});
                    w.writeEndElement();
                }
            }
            w.writeEndElement();
            w.writeStartElement(s("debits"));
            while (sqlite3_step(revenue_q) == SQLITE_ROW) {
                ++counts[3];
                w.writeStartElement(s("debit"));
                children(w, revenue_q, {{"amount", 6}, {"consTime", 8}, {"currency", 9}, {"productId", 3}, {"productName", 4},
                                        {"productNtak", 3}, {"productVat", 5}, {"debitId", 7}, {"resId", 0}});
                w.writeEndElement();
            }
            w.writeEndElement();
        });
        return counts;
    }
};

void run()
{
    house_fixture h;
    const double filled = bench::ms([&] { fill(h); });
    std::printf("house of %d stays, %d bills, %d lines filled in %.0f ms\n", stays, stays * bills_per_stay,
                stays * bills_per_stay * 4, filled);
    db::session ss(h.installation());
    nelv n(ss, nelv::owner_info{s("m_internet"), true, h.org(), h.firm()});
    floor_report floor(h);
    std::vector<int> code_counts, floor_counts;
    const auto code = [&] {
        const auto docs = engines::sync::ntak::build(ss, n, framework::house_key(h.org(), h.firm()), {}, ymd(2027, 3, 1));
        code_counts = {docs[0].elements, docs[1].elements, docs[2].elements, docs[3].elements};
    };
    code();
    floor_counts = floor.run();
    if (code_counts != floor_counts) {
        std::fprintf(stderr, "ntak: the floor's elements differ: rooms %d/%d, stays %d/%d, credits %d/%d, debits %d/%d\n",
                     code_counts[0], floor_counts[0], code_counts[1], floor_counts[1], code_counts[2], floor_counts[2],
                     code_counts[3], floor_counts[3]);
        std::exit(1);
    }
    bench::compare("ntak: report of 5,000 stays, 15,000 bills, 60,000 lines", code, [&] { floor.run(); }, 7,
                   {"report", "grouped reads"});
}

const bool registered = bench::add_case("ntak", run);

}  // namespace
