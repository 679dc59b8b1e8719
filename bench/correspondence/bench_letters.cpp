// bench_letters: a reservation of 20 paths, 100 price agreement rows and an open bill of 2,000
// lines, and a letter queue of 1,000 letters (two copies each) over 5 houses.
//
// Cases, in interleaved rounds against their floors, median of the per-round ratios:
// - (a) newspool, detail and summed: f_spool rebuilding one letter of the reservation into a
//   work cursor; floor: the raw sqlite3 reads of its paths, price rows with their articles and
//   the bill's lines, every column looked at.
// - (b) the queue's list, grouped and in detail: letter_queue::list over s_spool; floor: one
//   grouped query of the same rows.
// - (c) an inquiry's save over a guest file of 100,000 guests used by 5 houses: the status
//   look-up, the number, the category's letter, the history row and the one transaction of
//   correspondence::inquiry_save and the session; floor: the raw seeks of the guest, the
//   reservations of the five houses and the counter, the counter's update and the three
//   inserts (inquiry, letter row, history row) in one transaction.
//
// Output:  <case>: layer <ms> ms, raw <ms> ms, ratio <r>, rows <n>
// Goals: ratio 2 for (a), 1.5 for (b) and (c); (a) under 50 ms.
#include <sqlite3.h>

#include <cstdio>
#include <map>

#include <QCoreApplication>

#include "bench_raw.h"
#include "bench_timing.h"
#include "bench_writer.h"
#include "engines/correspondence/f_spool.h"
#include "engines/correspondence/inquiry_save.h"
#include "engines/correspondence/letter_queue.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }


// (c): the guest file of house 001/001, used by it and four more houses, with 100,000
// guests; inquiries of guest 77 (who has no reservation: every house is looked at).
void inquiry_case(house_fixture& h)
{
    for (int f = 2; f <= 5; ++f)
        h.house_of(s("001"), QStringLiteral("%1").arg(f, 3, 10, QChar(u'0')), {{s("orgc"), value(s("001"))}, {s("firmc"), value(s("001"))}});
    {
        bench::batch_writer guests(h, s("s_guest"), {"org", "firm", "guest", "match1", "language"});
        for (int i = 1; i <= 100000; ++i)
            guests.add({value(s("001")), value(QStringLiteral("%1").arg(i % 5 + 1, 3, 10, QChar(u'0'))), value(house_fixture::guest_no(i)),
                        value(QStringLiteral("GUEST %1").arg(i)), value(s("E "))});
        guests.flush();
    }
    h.guest(house_fixture::guest_no(1000077), s("PRIV"), {{s("match1"), value(s("MILLER"))}, {s("language"), value(s("E "))}});
    h.code(s("catcode"), s("K1"), s("          D01"), s("Catalogue request"));
    h.insert(s("c_check"), {{s("form"), s("s_inquiry")}, {s("field"), s("reg")}});
    h.insert(s("c_number"), {{s("form"), s("s_inquiry")}, {s("field"), s("reg")}, {s("nnumber"), value(dec("1"))}});
    db::session& ss = h.session();
    nelv& config = h.config(s("s_inquiry"));
    db::cursor& q = ss.open(s("s_inquiry"), s("s_inquiry"), db::buffering::table);
    db::cursor& spool = ss.at(s("s_spool"));
    db::cursor& history = ss.open(s("s_guest_st"), s("s_guest_st"), db::buffering::table);
    correspondence::inquiry_save save(ss, config, framework::g());
    const QString guest = house_fixture::guest_no(1000077);
    const auto layer = [&] {
        q.append();
        q.replace(s("org"), value(s("001")));
        q.replace(s("firm"), value(s("001")));
        q.replace(s("guest"), value(guest));
        q.replace(s("catcode"), value(s("K1")));
        q.replace(s("inquiry"), value(ymd(2030, 6, 15)));
        save.check_guest();
        save.refresh_status(true, true);
        q.replace(s("reg"), value(save.draw_number()));
        save.children(true, false);
        ss.save({&q, &spool, &history});
    };

    bench::raw_writer raw(h.root() + s("/DATA_VAR/hqvar.db"));
    raw.exec(("ATTACH DATABASE '" + (h.root() + s("/DATA_SHARED/hqshared.db")).toUtf8() + "' AS shared").constData());
    raw.exec("PRAGMA shared.cache_size = -16384; PRAGMA shared.journal_mode = DELETE; PRAGMA shared.synchronous = FULL");
    sqlite3_stmt* find_guest = raw.prepare("SELECT * FROM shared.s_guest WHERE _del = 0 AND org = '001' AND firm = '001' AND guest = ?1");
    sqlite3_stmt* houses = raw.prepare("SELECT org, firm FROM s_firm WHERE _del = 0 AND orgc = '001' AND firmc = '001' ORDER BY org, firm");
    sqlite3_stmt* roles[3] = {raw.prepare("SELECT 1 FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest_g = ?3 LIMIT 1"),
                              raw.prepare("SELECT 1 FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest_r = ?3 LIMIT 1"),
                              raw.prepare("SELECT 1 FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest_i = ?3 LIMIT 1")};
    sqlite3_stmt* counter = raw.prepare("SELECT nnumber FROM c_number WHERE _del = 0 AND pool = '      ' AND form = 's_inquiry ' AND field = 'reg       '");
    sqlite3_stmt* raise = raw.prepare("UPDATE c_number SET nnumber = nnumber + 1, _ver = _ver + 1 WHERE pool = '      ' AND form = 's_inquiry ' AND field = 'reg       '");
    sqlite3_stmt* add_inquiry = raw.prepare(
        "INSERT INTO s_inquiry (org, firm, reg, guest, catcode, inquiry, memo, user, wdate, _del, _ver) VALUES ('001', '001', ?1, ?2, 'K1', 0, "
        "'ANNA 06/15/30: ', 'clerk     ', 0, 0, 1)");
    sqlite3_stmt* add_letter = raw.prepare(
        "INSERT INTO s_spool (org, firm, letter, language, ident, reg, copy, guest, count, catcode, user, wdate, _del, _ver) "
        "VALUES ('001', '001', 'D01', 'E ', ?1, ?2, '1', ?3, 1, 'K1', 'clerk     ', 0, 0, 1)");
    sqlite3_stmt* add_history = raw.prepare(
        "INSERT INTO shared.s_guest_st (org, firm, guest, orgc, firmc, ident, position, type, stayyear, staymonth, reg, regcode, infoh, user, "
        "wdate, cdate, _del, _ver) VALUES ('001', '001', ?3, '001', '001', ?1, 0, ' ', '2030', '06', ?2, 'K1', 'clerk / 0 /', "
        "'clerk     ', 0, 0, 0, 1)");
    const QByteArray g = guest.toLatin1();
    long long number = 900000;
    long long rows = 0;
    const auto bind = [](sqlite3_stmt* st, int i, const QByteArray& v) { sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_TRANSIENT); };
    const auto floor = [&] {
        rows = 0;
        sqlite3_reset(find_guest);
        bind(find_guest, 1, g);
        bench::raw_db::read_all(find_guest, rows);
        std::vector<std::pair<QByteArray, QByteArray>> found;
        sqlite3_reset(houses);
        while (sqlite3_step(houses) == SQLITE_ROW)
            found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(houses, 0)), reinterpret_cast<const char*>(sqlite3_column_text(houses, 1)));
        for (const auto& [o, f] : found)
            for (sqlite3_stmt* st : roles) {
                sqlite3_reset(st);
                bind(st, 1, o);
                bind(st, 2, f);
                bind(st, 3, g);
                bench::raw_db::read_all(st, rows);
            }
        // the counter's raise writes hqvar alone: a deferred BEGIN locks that file only (no
        // super-journal), where BEGIN IMMEDIATE would lock every attached file
        raw.exec("BEGIN");
        sqlite3_reset(counter);
        bench::raw_db::read_all(counter, rows);
        sqlite3_reset(raise);
        sqlite3_step(raise);
        raw.exec("COMMIT");
        const QByteArray reg = QByteArray::number(++number).rightJustified(10, ' ');
        const QByteArray ident = ("IQ" + reg + "     ");
        raw.exec("BEGIN");
        for (sqlite3_stmt* st : {add_inquiry, add_letter, add_history}) {
            sqlite3_reset(st);
            bind(st, 1, st == add_letter ? reg.leftJustified(17, ' ') : st == add_history ? ident : reg);
            bind(st, 2, st == add_inquiry ? g : reg);
            bind(st, 3, g);
            sqlite3_step(st);
        }
        raw.exec("COMMIT");
    };
    bench::comparison c = bench::interleave(15, layer, floor);
    std::printf("(c) inquiry save: layer %.2f ms, raw %.2f ms, ratio %.2f, rows %lld\n", c.code, c.floor, c.ratio, rows);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    os::clock::set(QDateTime(QDate(2030, 6, 15), QTime(12, 0)));
    framework::g().user.g_user = s("clerk     ");
    house_fixture h;
    h.house();
    h.code(s("letter"), s("D01"), s(" 1"), s("Detail"));
    h.code(s("letter"), s("S01"), s(" 1 Y"), s("Summed"));
    const QString ident = house_fixture::ident(s("R1"));
    h.reservation(ident, s("      1001"), house_fixture::guest_no(1), {{s("arrival"), value(xbase::datetime::from_parts(ymd(2030, 7, 1), 14))}});
    {
        bench::batch_writer paths(h, s("s_reser_p"), {"org", "firm", "ident", "position", "count", "arrival", "departure", "nights", "number", "beds", "n1", "b1"});
        for (int i = 1; i <= 20; ++i)
            paths.add({value(s("001")), value(s("001")), value(ident), value(dec(QByteArray::number(i).constData())), value(dec(QByteArray::number(i).constData())),
                       value(xbase::datetime::from_parts(ymd(2030, 7, 1).add_days(i), 14)),
                       value(xbase::datetime::from_parts(ymd(2030, 7, 2).add_days(i), 10)), value(dec("1")), value(dec("2")), value(dec("2")),
                       value(dec("2")), value(dec("2"))});
        paths.flush();
        bench::batch_writer articles(h, s("s_article"), {"org", "firm", "article", "artd1", "inp_pr"});
        bench::batch_writer prices(h, s("s_pricelist"), {"org", "firm", "article", "pricedate", "pricea", "pricec"});
        bench::batch_writer agreement(h, s("s_reser_pr"), {"org", "firm", "ident", "itemid", "prorder", "article", "artd1", "pricea", "pricec"});
        for (int i = 1; i <= 100; ++i) {
            const QString art = QStringLiteral("A%1").arg(i, 3, 10, QChar(u'0'));
            articles.add({value(s("001")), value(s("001")), value(art), value(s("Article ") + art), value(i % 2 ? s("Y") : s("N"))});
            prices.add({value(s("001")), value(s("001")), value(art), value(ymd(2030, 1, 1)), value(dec("55")), value(s("EUR"))});
            agreement.add({value(s("001")), value(s("001")), value(ident), value(dec(QByteArray::number(i).constData())), value(dec(QByteArray::number(i).constData())), value(art),
                           value(s("Row ") + art), value(dec("40")), value(s("EUR"))});
        }
        articles.flush();
        prices.flush();
        agreement.flush();
        h.journal_head(ident, 1, {{s("amount"), value(dec("1000"))}, {s("currency"), value(s("EUR"))}});
        bench::batch_writer lines(h, s("s_journal"), {"org", "firm", "ident", "jnumber", "jtype", "jbuilder", "article", "artd1", "jben_date", "jquantity", "pricea", "amount"});
        for (int i = 0; i < 2000; ++i)
            lines.add({value(s("001")), value(s("001")), value(ident), value(dec("1")), value(s(" ")), value(s("1")), value(QStringLiteral("A%1").arg(i % 100 + 1, 3, 10, QChar(u'0'))),
                       value(s("Line")), value(ymd(2030, 7, 1).add_days(i % 20)), value(dec("2")), value(dec("10")), value(dec("20"))});
        lines.flush();
        bench::batch_writer queue(h, s("s_spool"), {"org", "firm", "letter", "language", "ident", "reg", "copy", "count", "user", "arrival"});
        for (int i = 0; i < 1000; ++i)
            for (int copy = 1; copy <= 2; ++copy)
                queue.add({value(s("001")), value(QStringLiteral("%1").arg(i % 5 + 1, 3, 10, QChar(u'0'))), value(i % 3 ? s("A01") : s("A02")), value(s("E ")),
                           value(house_fixture::ident(QStringLiteral("Q%1").arg(i))), value(QString::number(i)), value(QString::number(copy)),
                           value(dec(copy == 1 ? "1" : "0")), value(s("clerk")), value(s("07/01/2030\r\n07/02/2030"))});
        queue.flush();
    }
    db::session& ss = h.session();
    h.open_cursors();
    for (const char* t : {"s_reser_pr", "s_article", "s_pricelist"})
        ss.open(s(t)).set_order(s("lkey"));
    ss.open(s("s_jhead")).set_order(s("ident"));
    ss.open(s("s_journal")).set_order(s("ident"));
    ss.open(s("s_spool"), s("s_spool"), db::buffering::table);
    ss.create_work(s("w_spool"), s("s_spool"));
    nelv& config = h.config(s("m_letter"));

    bench::raw_db raw(h.root() + s("/DATA_VAR/hqvar.db"));
    sqlite3_stmt* paths = raw.prepare("SELECT * FROM s_reser_p WHERE _del = 0 AND org = '001' AND firm = '001' AND ident = ? ORDER BY position");
    sqlite3_stmt* agreed = raw.prepare(
        "SELECT p.*, a.inp_pr, a.inp_prt, a.inp_de, a.artd1 FROM s_reser_pr p LEFT JOIN s_article a ON a.org = p.org AND a.firm = p.firm "
        "AND a.article = p.article AND a._del = 0 WHERE p._del = 0 AND p.org = '001' AND p.firm = '001' AND p.ident = ? ORDER BY p.prorder");
    sqlite3_stmt* bill = raw.prepare(
        "SELECT * FROM s_journal WHERE _del = 0 AND org = '001' AND firm = '001' AND ident = ? AND jnumber = 1 AND jtype <> 'S' "
        "ORDER BY jnumber, jtype, jben_date, jbuilder, article");
    const QByteArray key = ident.toLatin1();
    long long raw_rows = 0;
    const auto floor_a = [&] {
        raw_rows = 0;
        for (sqlite3_stmt* st : {paths, agreed, bill}) {
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, key.constData(), int(key.size()), SQLITE_STATIC);
            bench::raw_db::read_all(st, raw_rows);
        }
    };
    for (const char* letter : {"D01", "S01"}) {
        engines::f_spool f(ss, config, s("001"), s("001"), framework::g());
        f.target = s("w_spool");
        bench::comparison a = bench::interleave(9, [&] { f.newspool(s(letter), s("E "), ident, s("      1001"), house_fixture::guest_no(1)); }, floor_a);
        std::printf("(a) newspool %s: layer %.2f ms, raw %.2f ms, ratio %.2f, rows %lld\n", letter[0] == 'D' ? "detail" : "summed", a.code,
                    a.floor, a.ratio, raw_rows);
    }

    // the floor: one scan of the queue's rows, grouped in memory by letter, language, house
    // (and reservation in detail), as a reader groups what it steps; a GROUP BY with its
    // ORDER BY sorts the table in a temporary tree first
    sqlite3_stmt* queued = raw.prepare("SELECT letter, language, org, firm, ident, reg, guest, user, wdate, count FROM s_spool WHERE _del = 0");
    struct group_sums {
        QByteArray reg, guest, user;
        long long wdate = 0, count = 0, rows = 0;
    };
    std::map<QByteArray, group_sums> groups;
    const auto floor_b = [&](bool group) {
        groups.clear();
        QByteArray key;   // kept, so that its buffer is made once
        raw.in_read_transaction([&] {
            while (sqlite3_step(queued) == SQLITE_ROW) {
                key.clear();
                for (int c = 0; c < (group ? 4 : 5); ++c)
                    key.append(static_cast<const char*>(sqlite3_column_blob(queued, c)), sqlite3_column_bytes(queued, c)).append('|');
                auto it = groups.find(key);
                if (it == groups.end())
                    it = groups.emplace(key, group_sums{}).first;
                group_sums& g = it->second;
                // the greatest text of a column, copied only when it grows
                const auto most = [&](QByteArray& kept, int c) {
                    const char* v = static_cast<const char*>(sqlite3_column_blob(queued, c));
                    const int n = sqlite3_column_bytes(queued, c);
                    if (QByteArrayView(v, n) > QByteArrayView(kept))
                        kept = QByteArray(v, n);
                };
                most(g.reg, 5), most(g.guest, 6), most(g.user, 7);
                g.wdate = std::max(g.wdate, (long long)sqlite3_column_int64(queued, 8));
                g.count += sqlite3_column_int64(queued, 9);
                ++g.rows;
            }
        });
    };
    const engines::letter_queue q(ss);
    for (bool group : {true, false}) {
        long long entries = 0;
        floor_b(group);
        bench::expect_same(group ? "(b) queue grouped, the entries" : "(b) queue detail, the entries",
                           bench::answer().row(static_cast<long long>(q.list({.grouped = group}).size())),
                           bench::answer().row(static_cast<long long>(groups.size())));
        bench::comparison b = bench::interleave(
            9, [&] { entries = static_cast<long long>(q.list({.grouped = group}).size()); }, [&] { floor_b(group); });
        std::printf("(b) queue %s: layer %.2f ms, raw %.2f ms, ratio %.2f, rows %lld (entries %lld of 2000 rows)\n", group ? "grouped" : "detail",
                    b.code, b.floor, b.ratio, static_cast<long long>(groups.size()), entries);
    }
    inquiry_case(h);
    return 0;
}
