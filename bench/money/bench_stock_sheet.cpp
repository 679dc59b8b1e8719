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
// The floor does the sheet's work by the best plan on the file through the sqlite3 C API
// (stock_sheet_floor.cpp): the beginning stock (the shift's first posting, the desk's heads back
// from it to the previous shift's goods count, that count's lines), the houses the installation
// holds and the grouped query of the shift's lines by article and house, under one read
// transaction (the sheet needs each line's house: pieces sold count where the article is a
// counted stock article of the line's house; the lines of a house the installation does not
// hold are left out). Every row of the sheet is compared first. Goal: ratio at most 1.5.
//
// Output:  stock sheet (<lines> journal lines): sheet <ms> ms, grouped query <ms> ms, ratio <r>
#include <cstdio>

#include <QCoreApplication>

#include <QDir>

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
#include "stock_sheet_floor.h"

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

    std::vector<engines::money::stock_row> rows;
    const auto sheet = [&] { rows = stock.stock_sheet(goods, s("001"), s("07"), shift); };
    bench::money::stock_sheet_floor raw(QDir(h.root()).filePath(s("DATA_VAR/hqvar.db")), h.org().toUtf8(), h.firm().toUtf8());
    std::vector<bench::money::stock_line> counted;
    for (const engines::money::goods_row& g : goods)
        counted.push_back({g.article.toUtf8(), g.jquantity.to_int()});
    const QByteArray shift_bytes = shift.toLatin1();
    const auto floor = [&] { raw.sheet(counted, "001", "07", shift_bytes); };
    sheet();
    floor();
    bench::answer by_code;
    long long moved = 0;
    for (const engines::money::stock_row& r : rows) {
        by_code.row(r.article, r.stockbeg, r.stockadd, r.stocksub, r.stockend, r.stockcalc, r.stocksales);
        moved += r.stockbeg + r.stockadd + r.stocksub + r.stocksales;
    }
    bench::expect_same("stock sheet", by_code, raw.last());
    if (moved == 0) {
        std::fprintf(stderr, "the sheet found nothing\n");
        return 1;
    }
    const QByteArray name = "stock sheet (" + QByteArray::number(journal_lines) + " journal lines)";
    bench::compare(name.constData(), sheet, floor, 9, {"sheet", "grouped query"});
    return 0;
}
