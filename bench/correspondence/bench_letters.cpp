// bench_letters: a reservation of 20 paths, 100 price agreement rows and an open bill of 2,000
// lines, and a letter queue of 1,000 letters (two copies each) over 5 houses.
//
// Cases, in interleaved rounds against their floors, median of the per-round ratios:
// - (a) newspool, detail and summed: f_spool rebuilding one letter of the reservation into a
//   work cursor; floor: the raw sqlite3 reads of its paths, price rows with their articles and
//   the bill's lines, every column looked at.
// - (b) the queue's list, grouped and in detail: letter_queue::list over s_spool; floor: one
//   grouped query of the same rows.
//
// Output:  <case>: layer <ms> ms, raw <ms> ms, ratio <r>, rows <n>
// Goals: ratio 2 for (a), 1.5 for (b); (a) under 50 ms.
#include <sqlite3.h>

#include <cstdio>

#include <QCoreApplication>

#include "bench_raw.h"
#include "bench_timing.h"
#include "bench_writer.h"
#include "engines/f_spool.h"
#include "engines/letter_queue.h"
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
        engines::f_spool f(ss, config, s("001"), s("001"));
        f.target = s("w_spool");
        bench::comparison a = bench::interleave(9, [&] { f.newspool(s(letter), s("E "), ident, s("      1001"), house_fixture::guest_no(1)); }, floor_a);
        std::printf("(a) newspool %s: layer %.2f ms, raw %.2f ms, ratio %.2f, rows %lld\n", letter[0] == 'D' ? "detail" : "summed", a.code,
                    a.floor, a.ratio, raw_rows);
    }

    sqlite3_stmt* grouped = raw.prepare(
        "SELECT letter, language, org, firm, SUM(count), COUNT(*), MAX(user) FROM s_spool WHERE _del = 0 GROUP BY letter, language, org, firm "
        "ORDER BY letter, language, org, firm");
    sqlite3_stmt* detail = raw.prepare(
        "SELECT letter, language, org, firm, ident, MAX(reg), MAX(guest), MAX(user), MAX(wdate), SUM(count), COUNT(*) FROM s_spool WHERE _del = 0 "
        "GROUP BY letter, language, org, firm, ident ORDER BY letter, language, org, firm, ident");
    const engines::letter_queue q(ss);
    for (bool group : {true, false}) {
        long long entries = 0, rows = 0;
        bench::comparison b = bench::interleave(
            9, [&] { entries = static_cast<long long>(q.list({.grouped = group}).size()); },
            [&] {
                rows = 0;
                sqlite3_stmt* st = group ? grouped : detail;
                sqlite3_reset(st);
                bench::raw_db::read_all(st, rows);
            });
        std::printf("(b) queue %s: layer %.2f ms, raw %.2f ms, ratio %.2f, rows %lld (entries %lld of 2000 rows)\n", group ? "grouped" : "detail",
                    b.code, b.floor, b.ratio, rows, entries);
    }
    return 0;
}
