// bench_stock_sheet: the stock sheet of a shift (engines::money::stock_count::stock_sheet: the
// beginning stock of the shift before, the goods moved in and out and the pieces sold in the
// shift) against one grouped query of the same shift's lines by article and house (moved out,
// moved in, sold).
//
// The house has 500 counted stock articles; desk 001's shift before holds a goods count of
// all of them, its current shift 10,000 lines (sales, split rows and movements of those
// articles, in heads of four lines); desk 002 fills the journal to the size asked for:
// `bench_stock_sheet [lines]`, 2,000,000 lines unless told (`bench_stock_sheet 200000` for a
// quicker figure).
// The floor does the sheet's work by the best plan on the file through the sqlite3 C API: the
// beginning stock (the shift's first posting, the desk's heads back from it to the previous
// shift's goods count, that count's lines) and the grouped query of the shift's lines. The
// sheet needs each line's house (pieces sold count where the article is a counted stock
// article of the line's house; the lines of a house the installation does not hold are left
// out), so the floor groups by article and house. Printed beside it: the floor grouped by
// article alone (the earlier floor, which does not tell the houses), and that query through
// the table layer. Goal: ratio at most 1.5.
//
// Output:  stock sheet (<lines> journal lines): sheet <ms> ms, grouped query <ms> ms, ratio <r>
//          stock sheet (floor by article alone): ...
//          stock sheet (layer's grouped query): ...
#include <cstdio>

#include <QCoreApplication>

#include <QDir>

#include "bench_raw.h"
#include "shift_walk_floor.h"
#include "bench_timing.h"
#include "bench_writer.h"
#include "engines/money/desk_booking.h"
#include "engines/money/journal_codes.h"
#include "engines/money/stock_count.h"
#include "engines/reservation/f_hq.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using xbase::decimal;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
const int articles = 500;
const int shift_lines = 10000;
const char* const current = "2030061001";

QString article(int k) { return s("ST") + xbase::padl(QString::number(k), 4, u'0'); }

void fill(house_fixture& h, long long journal_lines)
{
    h.house();
    bench::batch_writer art(h, s("s_article"), {"org", "firm", "article", "artd1", "stock", "vat", "account_j"});
    bench::batch_writer price(h, s("s_pricelist"), {"org", "firm", "article", "pricedate", "pricea", "pricec"});
    for (int k = 1; k <= articles; ++k) {
        art.add({s("001"), s("001"), article(k), s("Stock article ") + QString::number(k), s("1"), s("1"), s("4200")});
        price.add({s("001"), s("001"), article(k), fixtures::ymd(2030, 1, 1), decimal(100 + k) / decimal(100), s("EUR")});
    }
    // Other articles sold at the desk besides: not counted.
    for (int k = 1; k <= 50; ++k)
        art.add({s("001"), s("001"), s("OT") + xbase::padl(QString::number(k), 4, u'0'), s("Other"), s(" "), s("1"), s("4000")});
    art.flush();
    price.flush();

    const std::vector<const char*> head_fields{"org", "firm", "ident", "jnumber", "transact", "jstate", "jposno", "jdayno",
                                               "journal", "journalno", "journalpno"};
    const std::vector<const char*> line_fields{"org", "firm", "ident", "jnumber", "jtype", "article", "jquantity", "jposno",
                                               "jdayno", "journal", "journalno", "journalpno", "jstate", "amount"};
    bench::batch_writer heads(h, s("s_jhead"), head_fields);
    bench::batch_writer lines(h, s("s_journal"), line_fields);
    long long posting = 0;
    const auto head = [&](const char* desk, const QString& shift, const char* transact) {
        ++posting;
        const QString ident = engines::money::journal::desk_ident(s(desk), s("07"), posting);
        heads.add({s("001"), s("001"), ident, dec("1"), s(transact), s("2"), s(desk), shift, s("07"), dec("3"), decimal(posting)});
        return ident;
    };
    const auto line = [&](const QString& ident, const char* desk, const QString& shift, const char* jtype, const QString& art_code,
                          long long quantity) {
        lines.add({s("001"), s("001"), ident, dec("1"), s(jtype), art_code, decimal(quantity), s(desk), shift, s("07"), dec("3"),
                   decimal(posting), s("2"), dec("2.50")});
    };
    // Desk 002 fills the journal, its shifts spread over the month.
    const long long other_heads = std::max<long long>(0, (journal_lines - shift_lines - articles) / 4);
    for (long long k = 0; k < other_heads; ++k) {
        const QString shift = s("203006") + xbase::padl(QString::number(1 + k % 28), 2, u'0') + s("01");
        const QString ident = head("002", shift, "10");
        for (int l = 0; l < 4; ++l)
            line(ident, "002", shift, l == 3 ? "P" : " ", article(1 + int((k + l) % articles)), 1);
        if (k == other_heads / 2) {
            // Desk 001's shift before, in the middle of the journal: its start and its count.
            head("001", s("2030060901"), "30");
            const QString count = head("001", s("2030060901"), "21");
            for (int a = 1; a <= articles; ++a)
                line(count, "001", s("2030060901"), "C", article(a), 40);
        }
    }
    if (other_heads == 0) {
        head("001", s("2030060901"), "30");
        const QString count = head("001", s("2030060901"), "21");
        for (int a = 1; a <= articles; ++a)
            line(count, "001", s("2030060901"), "C", article(a), 40);
    }
    // The current shift: its start, then sales, split rows, other articles and movements.
    head("001", s(current), "30");
    const char* kinds[] = {" ", "S", " ", "M"};
    for (int k = 0; k < shift_lines / 4; ++k) {
        const QString ident = head("001", s(current), k % 10 == 9 ? "16" : "10");
        for (int l = 0; l < 4; ++l) {
            const bool move = k % 10 == 9;
            const QString code = l == 2 && !move ? s("OT") + xbase::padl(QString::number(1 + k % 50), 4, u'0')
                                                 : article(1 + (k * 4 + l) % articles);
            line(ident, "001", s(current), move ? "M" : kinds[l], code, move && l % 2 ? -2 : 1 + l % 3);
        }
    }
    heads.flush();
    lines.flush();
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")},
                            {s("nnumber2"), decimal(posting)}});
    h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s(current)}});
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long long journal_lines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2000000;
    framework::g().inst.g_currency = s("EUR ");
    framework::g().inst.g_roundd = dec("2");
    os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(22, 0)));

    house_fixture h;
    const double filled = bench::ms([&] { fill(h, journal_lines); });
    std::printf("journal of %lld lines (%d in the shift, %d stock articles) filled in %.0f ms\n", journal_lines, shift_lines,
                articles, filled);

    {
        // The lines came in over earlier days, whose desks' sessions closed behind them: the
        // layer's upkeep at a session's end has given the planner its statistics by now.
        db::session earlier(h.installation());
        nelv n(earlier, nelv::owner_info{s("s_eod"), true, h.org(), h.firm()});
        f_hq hq(earlier, &n, framework::g());
        engines::money::desk_booking booking(earlier, n, framework::g());
        engines::money::stock_count stock(earlier, n, hq, booking);
        stock.stock_sheet(stock.goods_sheet(fixtures::ymd(2030, 6, 10)), s("001"), s("07"), stock.current_shift(s("001")));
    }
    db::session& ss = h.session();
    nelv& n = h.config(s("s_eod"));
    f_hq hq(ss, &n, framework::g());
    engines::money::desk_booking booking(ss, n, framework::g());
    engines::money::stock_count stock(ss, n, hq, booking);
    std::vector<engines::money::goods_row> goods = stock.goods_sheet(fixtures::ymd(2030, 6, 10));
    for (engines::money::goods_row& g : goods) {
        g.jquantity = dec("30");
        g.recompute();
    }
    const QString shift = stock.current_shift(s("001"));

    long long sheet_check = 0, query_check = 0, raw_check = 0;
    const auto sheet = [&] {
        const std::vector<engines::money::stock_row> rows = stock.stock_sheet(goods, s("001"), s("07"), shift);
        sheet_check = 0;
        for (const engines::money::stock_row& r : rows)
            sheet_check += r.stockbeg + r.stockadd + r.stocksub + r.stocksales;
    };
    // The floor: the beginning stock (below), then the shift's lines by article (moved out,
    // moved in, sold) in one statement on the file, through its index of journal code, desk and shift (named: without it
    // SQLite walks the covering index of every line instead).
    bench::raw_db raw(QDir(h.root()).filePath(s("DATA_VAR/hqvar.db")));
    const auto grouped_by = [&](const char* house_columns, const char* house_group) {
        return raw.prepare((QByteArray("SELECT ") + house_columns +
                           "article, SUM(CASE WHEN jtype = 'M' AND jquantity < 0 THEN -jquantity ELSE 0 END),"
                           " SUM(CASE WHEN jtype = 'M' AND jquantity >= 0 THEN jquantity ELSE 0 END),"
                           " SUM(CASE WHEN jtype IN (' ', 'S') THEN jquantity ELSE 0 END) FROM s_journal INDEXED BY s_journal__jdayno"
                           " WHERE _del = 0 AND journal = ?1 AND jposno = ?2 AND jdayno = ?3 GROUP BY article" +
                           house_group)
                               .constData());
    };
    sqlite3_stmt* grouped = grouped_by("org, firm, ", ", org, firm");
    sqlite3_stmt* by_article = grouped_by("", "");
    const QByteArray shift_bytes = shift.toLatin1();
    sqlite3_stmt* first = raw.prepare(
        "SELECT MIN(journalpno) FROM s_jhead WHERE _del = 0 AND journal = ?1 AND jposno = ?2 AND jdayno = ?3");
    sqlite3_stmt* back = raw.prepare(
        "SELECT jdayno, transact, org, firm, ident, jnumber FROM s_jhead WHERE _del = 0 AND journal = ?1 AND jposno = ?2 "
        "AND journalpno < ?3 ORDER BY journalpno DESC");
    sqlite3_stmt* counted = raw.prepare(
        "SELECT article, jquantity FROM s_journal WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND jnumber = ?4");
    long long beginning_check = 0;
    // The beginning stock: the goods count ("21") of the shift before, newest head first.
    const auto beginning = [&] {
        if (!bench::previous_shift_head(first, back, "07", "001", shift_bytes, "21"))
            return;
        sqlite3_reset(counted);
        for (int k = 0; k < 3; ++k)
            sqlite3_bind_text(counted, k + 1, reinterpret_cast<const char*>(sqlite3_column_text(back, k + 2)),
                              sqlite3_column_bytes(back, k + 2), SQLITE_TRANSIENT);
        sqlite3_bind_value(counted, 4, sqlite3_column_value(back, 5));
        long long rows = 0;
        beginning_check = bench::raw_db::read_all(counted, rows);
        beginning_check = rows;
    };
    const auto floor_of = [&](sqlite3_stmt* st) {
        return [&, st] {
            beginning();
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, "07", 2, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, "001", 3, SQLITE_STATIC);
            sqlite3_bind_text(st, 3, shift_bytes.constData(), int(shift_bytes.size()), SQLITE_STATIC);
            long long rows = 0;
            raw_check = bench::raw_db::read_all(st, rows);
            raw_check = rows;
        };
    };
    // the size beside each ratio
    const auto sized = [&](const char* name) { return QByteArray(name) + " (" + QByteArray::number(journal_lines) + " journal lines)"; };
    bench::compare(sized("stock sheet").constData(), sheet, floor_of(grouped), 9, {"sheet", "grouped query"});
    bench::compare(sized("stock sheet (floor by article alone)").constData(), sheet, floor_of(by_article), 9, {"sheet", "grouped query"});
    // The same grouped query through the table layer, its source read in the order of journal
    // code, desk and shift as the sheet's read is.
    bench::compare(sized("stock sheet (layer's grouped query)").constData(), sheet,
                   [&] {
                       query_check = 0;
                       ss.read_rows(s("SELECT j.article, SUM(CASE WHEN j.jtype = 'M' AND j.jquantity < 0 THEN 0 - j.jquantity ELSE 0 END), "
                                      "SUM(CASE WHEN j.jtype = 'M' AND j.jquantity >= 0 THEN j.jquantity ELSE 0 END), "
                                      "SUM(CASE WHEN j.jtype = ' ' OR j.jtype = 'S' THEN j.jquantity ELSE 0 END) FROM s_journal j INDEXED BY jdayno "
                                      "WHERE j.journal = ? AND j.jposno = ? AND j.jdayno = ? GROUP BY j.article"),
                                    {value(s("07")), value(s("001")), value(shift)}, [&](const std::vector<value>& r) {
                                        query_check += r[1].number().to_int() + r[2].number().to_int() + r[3].number().to_int();
                                        return true;
                                    });
                   },
                   9, {"sheet", "grouped query"});
    if (sheet_check == 0 || query_check == 0 || raw_check == 0 || beginning_check != articles) {
        std::fprintf(stderr, "the sheet or the query found nothing\n");
        return 1;
    }
    return 0;
}
