// bench_letters: a reservation of 20 paths, 100 price agreement rows and an open bill of 2,000
// lines, and a letter queue of 1,000 letters (two copies each) over 5 houses.
//
// Cases, in interleaved rounds against their floors, median of the per-round ratios:
// - (a) newspool, detail and summed: f_spool rebuilding one letter of the reservation into a
//   work cursor; floor (letters_floor.cpp): the raw reads of its paths, price rows with their
//   articles and the open bill's head and lines in one read transaction, the bill's lines
//   listed as the letter lists them (summed: grouped alike). The lists' lines (paths, price
//   rows, each bill line's article, quantity and amount) compared first.
// - (b) the queue's list, grouped and in detail: letter_queue::list over s_spool; floor
//   (letters_floor.cpp): one scan of the same rows grouped in memory; the entries compared
//   first.
// - (c) an inquiry's save over a guest file of 100,000 guests used by 5 houses: the status
//   look-up, the number, the category's letter, the history row and the one transaction of
//   engines::correspondence::inquiry_save and the session; floor (letters_floor.cpp): the raw seeks
//   of the guest and the reservations of the five houses, the counter raised in a commit of
//   its own, the rows of the code's first save inserted again under the new number in one
//   transaction over both files. The tables and rows written compared first; wall,
//   processor time and syncs of each side.
//
// (a) and (c) run cold, another desk's commit to the files whose kept answers they read before
// each call ((a) the reservations' and the configuration's, (c) the configuration's: its save
// writes the others), and warm, on unchanged data; (b) keeps nothing between its calls.
//
// Output:  <case>[, cold|warm]: layer <ms> ms, raw <ms> ms, ratio <r>, rows <n>
// HQ_BENCH_ROUNDS=n runs n rounds of (a) in place of 9; HQ_BENCH_ONLY=<start of a case's name>
// runs the cases whose names begin with it (both for a profiler).
// Goals (cold): ratio 2 for (a), 1.5 for (b) and (c); (a) under 50 ms.

#include <cstdio>

#include <QCoreApplication>

#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_row_diff.h"
#include "bench_statements.h"
#include "bench_syncs.h"
#include "letters_floor.h"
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
bool wanted(const char* name) { return QByteArray(name).startsWith(qgetenv("HQ_BENCH_ONLY")); }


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
    engines::correspondence::inquiry_save save(ss, config, framework::g());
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

    // the floor learns the rows of the code's first save; then each side's save from the same
    // counter is compared (the tables and rows written, the rows read back)
    const QString hqvar = h.root() + s("/DATA_VAR/hqvar.db"), hqshared = h.root() + s("/DATA_SHARED/hqshared.db");
    bench::letters::inquiry_floor raw(hqvar, hqshared);
    bench::written_rows files({{"hqvar", hqvar}, {"hqshared", hqshared}});
    files.appended_only("s_guest");
    const QByteArray by_code = files.written_by(layer);
    const QByteArray reg = q.text(s("reg")).toLatin1();
    raw.learn("001", "001", reg, guest.toLatin1());
    const bench::answer code_rows = raw.rows(reg);
    QByteArray drawn;
    const QByteArray by_floor = files.written_by([&] { drawn = raw.save(); });
    bench::expect_same("(c) inquiry save, the tables written", bench::answer().line(by_code), bench::answer().line(by_floor));
    bench::expect_same("(c) inquiry save, the rows", code_rows, raw.rows(drawn));
    std::printf("(c) inquiry save writes %s\n", by_code.constData());
    const auto floor = [&] { raw.save(); };
    // The save writes the reservations' and the guests' files, which drops what was kept of
    // them; the configuration's lookups (the form's rules, the category) stay kept while its
    // file stays as it was: cold, another desk's commit to it after each side (so before each
    // save); warm, on unchanged configuration. The goal holds for cold.
    bench::other_desk desk(ss.inst().database_file(s("hqfix")));
    const auto commit = [&] { desk.commit(); };
    commit();
    bench::compare_measured("(c) inquiry save, cold", layer, floor, 15, {}, commit);
    bench::compare_measured("(c) inquiry save, warm", layer, floor, 15);
    bench::print_cold_warm("(c) inquiry save", ss, commit, layer);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::sync_counter::install();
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

    // The letter's reads (the cursors' kept seeks, the configuration's kept lookups) are kept
    // while their files stay as they were.
    bench::other_desk desks({h.root() + s("/DATA_VAR/hqvar.db"), ss.inst().database_file(s("hqfix"))});
    const auto commit_ab = [&] { desks.commit(); };
    // (a): the merge row's lists against the floor's (letters_floor.cpp), compared first
    bench::letters::newspool_floor floor_a(h.root() + s("/DATA_VAR/hqvar.db"), ss.inst().database_file(s("hqfix")));
    const QByteArray key = ident.toLatin1();
    const auto unpadded = [](QByteArray t) {
        while (t.endsWith(' '))
            t.chop(1);
        return t;
    };
    // every list column the letter writes: the paths', the prices', the bill's
    QList<QByteArray> listed = {"arrival", "departure", "arrivaldow", "departdow", "nights", "number", "beds", "boardtype", "boardstart",
                                "ask", "atime", "dtime", "pr_article", "pr_artd1", "pr_pricea", "pr_pricec", "pr_info", "in_article",
                                "in_artd1", "in_jquant", "in_pricea", "in_jdisc", "in_amount", "in_date", "in_jqperd", "in_jdays"};
    for (int i = 1; i <= 6; ++i)
        listed << "n" + QByteArray::number(i) << "b" + QByteArray::number(i);
    for (int i = 1; i <= 4; ++i)
        listed << "board" + QByteArray::number(i);
    const auto floor_lines = [&] {
        bench::answer a;
        const std::map<QByteArray, QByteArray> made = floor_a.lists();
        for (const QByteArray& name : listed) {
            const auto it = made.find(name);
            a.row(name, it == made.end() ? QByteArray() : unpadded(it->second));
        }
        return a;
    };
    // the letter's merge row (the work cursor holds one of each letter made), each list as
    // stored but for the padding after its last line
    const auto shown_lines = [&](const char* letter) {
        db::cursor& w = ss.at(s("w_spool"));
        w.go_top();
        while (!w.eof() && w.text(s("letter")).trimmed() != s(letter))
            w.skip();
        if (w.eof())
            qFatal("newspool: no merge row of %s", letter);
        bench::answer a;
        for (const QByteArray& name : listed)
            a.row(name, unpadded(w.text(QString::fromLatin1(name)).toUtf8()));
        return a;
    };
    for (const char* letter : {"D01", "S01"}) {
        const bool summed = letter[0] == 'S';
        if (!wanted(summed ? "(a) newspool summed" : "(a) newspool detail"))
            continue;
        engines::correspondence::f_spool f(ss, config, framework::house_key(s("001"), s("001")), framework::g());
        f.target = s("w_spool");
        const auto code_a = [&] { f.newspool(s(letter), s("E "), ident, s("      1001"), house_fixture::guest_no(1)); };
        const auto run_floor_a = [&] { floor_a.run("001", "001", key, "E ", summed); };
        code_a();
        run_floor_a();
        bench::expect_same(summed ? "(a) newspool summed" : "(a) newspool detail", shown_lines(letter), floor_lines());
        const int rounds = qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 9;
        // cold, another desk's commit to the reservations' and the configuration's files after
        // each side (so before each letter); warm, on unchanged data. The goal holds for cold.
        bench::interleave_cold_warm(rounds, code_a, run_floor_a, commit_ab, [&](bool cold, const bench::comparison& a) {
            std::printf("(a) newspool %s, %s: layer %.2f ms, raw %.2f ms, ratio %.2f, rows %lld\n", summed ? "summed" : "detail",
                        cold ? "cold" : "warm", a.code, a.floor, a.ratio, floor_a.rows());
        });
        bench::print_cold_warm(summed ? "(a) newspool summed" : "(a) newspool detail", ss, commit_ab, code_a);
    }

    // the floor: one scan of the queue's rows grouped in memory (letters_floor.cpp)
    bench::letters::queue_floor queue(h.root() + s("/DATA_VAR/hqvar.db"));
    std::size_t grouped_entries = 0;
    const auto floor_b = [&](bool group) { grouped_entries = queue.run(group); };
    const engines::correspondence::letter_queue q(ss);
    for (bool group : {true, false}) {
        if (!wanted(group ? "(b) queue grouped" : "(b) queue detail"))
            continue;
        long long entries = 0;
        engines::correspondence::letter_queue::filter by;
        by.grouped = group;
        floor_b(group);
        bench::expect_same(group ? "(b) queue grouped, the entries" : "(b) queue detail, the entries",
                           bench::answer().row(static_cast<long long>(q.list(by).size())),
                           bench::answer().row(static_cast<long long>(grouped_entries)));
        bench::comparison b = bench::interleave(
            9, [&] { entries = static_cast<long long>(q.list(by).size()); }, [&] { floor_b(group); });
        std::printf("(b) queue %s: layer %.2f ms, raw %.2f ms, ratio %.2f, rows %lld (entries %lld of 2000 rows)\n", group ? "grouped" : "detail",
                    b.code, b.floor, b.ratio, static_cast<long long>(grouped_entries), entries);
    }
    if (wanted("(c) inquiry save"))
        inquiry_case(h);
    return 0;
}
