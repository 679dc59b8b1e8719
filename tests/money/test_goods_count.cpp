// The goods count and the stock sale of a desk, headless: which articles are counted and at
// what price, the stock sheet's figures against the stored lines of a fixture shift (sales,
// movements in and out, the last count of the shift before, voids, other desks, journal
// codes and houses), the lines the goods count "21" and the stock sale "12" book, the desk
// definition's flag that books an empty count without question, the German receipt data,
// the desk row a shift form holds through a booking, a booking ended at each step and two
// workstations booking at once. On the files and on the server.
#include <QtTest>

#include <unistd.h>

#include <QTextStream>

#include "engines/money/desk_booking.h"
#include "engines/money/desk_count.h"
#include "engines/money/journal_codes.h"
#include "engines/money/stock_count.h"
#include "engines/reservation/f_hq.h"
#include "fixtures/ended_step.h"
#include "fixtures/house_fixture.h"
#include "fixtures/stored_rows.h"
#include "fixtures/workstations.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using engines::money::desk_booking;
using engines::money::goods_row;
using engines::money::stock_count;
using engines::money::stock_row;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using fixtures::stored;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(22, 15));
const char* const current = "2030061001";

void reset()
{
    framework::g() = {};
    framework::g().inst.g_currency = s("EUR ");
    framework::g().inst.g_language = s("E ");
    framework::g().inst.g_roundd = dec("2");
    framework::g().user.g_user = s("ANNA");
}

// One workstation's shift form as far as the goods pages need it.
struct station {
    db::session& ss;
    nelv& n;
    f_hq hq;
    desk_booking booking;
    stock_count stock;
    station(db::session& session, nelv& config) : ss(session), n(config), hq(session, &config, framework::g()), booking(session, config, framework::g()), stock(session, config, hq, booking)
    {
        for (const char* t : {"s_jhead", "s_journal", "s_article"})
            if (!ss.find(s(t)))
                ss.open(s(t));
        if (!ss.find(s("s_firm")))
            ss.open(s("s_firm"));
        ss.at(s("s_firm")).set_order(s("lkey"));
        ss.at(s("s_firm")).seek(s("001001"));
        ss.at(s("s_article")).set_order(s("lkey"));
    }
    std::vector<goods_row> counted(std::initializer_list<std::pair<const char*, int>> counts)
    {
        std::vector<goods_row> rows = stock.goods_sheet(ymd(2030, 6, 10));
        for (const auto& [article, pieces] : counts)
            for (goods_row& g : rows)
                if (g.article.trimmed() == s(article)) {
                    g.jquantity = xbase::decimal(pieces);
                    g.recompute();
                }
        return rows;
    }
    std::vector<stock_row> sheet(const std::vector<goods_row>& rows, const char* desk = "001")
    {
        return stock.stock_sheet(rows, s(desk), s("07"), stock.current_shift(s(desk)));
    }
};

// Stored values, one row per text, columns joined by ":".
QString figures(const std::vector<stock_row>& rows)
{
    QStringList out;
    for (const stock_row& r : rows)
        out << QStringLiteral("%1:%2:%3:%4:%5:%6:%7:%8:%9")
                   .arg(r.article.trimmed())
                   .arg(r.stockbeg)
                   .arg(r.stockadd)
                   .arg(r.stocksub)
                   .arg(r.stockend)
                   .arg(r.stockcalc)
                   .arg(r.stocksales)
                   .arg(r.jquantity.normalized().to_qstring(), r.amount.normalized().to_qstring());
    return out.join(u' ');
}

// The articles of the house: four counted ones (A and D at 7 %, B at 19 %, C without a
// price, D priced in dollars) and the ones that are not counted: a payment type, a package,
// a disabled one and an article without stock.
void articles(house_fixture& h)
{
    h.code(s("vat"), s("1"), s("0700"));
    h.code(s("vat"), s("2"), s("1900"));
    h.code(s("exchange"), s("USD EUR "), s(" 0.9"));
    h.code(s("jptype1"), s("*STOCK"), QString(), s("STOCK"));
    const auto article = [&](const char* code, const char* stock, fixtures::row more) {
        fixtures::row r{{s("stock"), s(stock)}, {s("vat"), s("1")}, {s("account_j"), s("4000")}};
        r.insert(r.end(), more.begin(), more.end());
        h.article(s(code), r);
    };
    article("A", "1", {{s("artd1"), s("Cola")}});
    article("B", "1", {{s("artd1"), s("Beer")}, {s("vat"), s("2")}, {s("overnights"), dec("1")}});
    article("C", "1", {{s("artd1"), s("Crisps")}});
    article("D", "1", {{s("artd1"), s("Dates")}});
    article("P", "1", {{s("st_payment"), s("Y")}});
    article("K", "1", {{s("ar01"), s("A")}});
    article("X", "1", {{s("disable"), s("Y")}});
    article("N", " ", {});
    h.article(s("STOCK"), {{s("st_payment"), s("Y")}, {s("artd1"), s("Stock sale")}});
    const auto price = [&](const char* code, xbase::date day, const char* amount, const char* currency) {
        h.insert(s("s_pricelist"), {{s("article"), s(code)}, {s("pricedate"), day}, {s("pricea"), dec(amount)}, {s("pricec"), s(currency)}});
    };
    price("A", ymd(2030, 1, 1), "1.00", "EUR");
    price("A", ymd(2030, 6, 1), "2.50", "EUR");
    price("A", ymd(2030, 7, 1), "9.00", "EUR");  // not yet valid
    price("B", ymd(2030, 1, 1), "4.00", "EUR");
    price("D", ymd(2030, 1, 1), "10.00", "USD");
}

void desk_rows(house_fixture& h, long long posting)
{
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")},
                            {s("nnumber2"), xbase::decimal(posting)}});
    h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s(current)}, {s("nnumber"), dec("20")}});
    h.insert(s("c_number"), {{s("field"), s("pos-002")}, {s("anumber"), s(current)}, {s("nnumber"), dec("20")}});
}

struct journal_writer {
    house_fixture& h;
    void head(long long posting, const char* shift, const char* transact, const char* desk = "001", const char* journal = "07",
              const char* state = "2")
    {
        h.insert(s("s_jhead"), {{s("ident"), engines::money::journal::desk_ident(s(desk), s(journal), posting)}, {s("jnumber"), dec("1")},
                                {s("journal"), s(journal)}, {s("journalno"), dec("3")}, {s("journalpno"), xbase::decimal(posting)},
                                {s("jposno"), s(desk)}, {s("jdayno"), s(shift)}, {s("transact"), s(transact)}, {s("jstate"), s(state)}});
    }
    void line(long long posting, const char* shift, const char* jtype, const char* article, int quantity, const char* desk = "001",
              const char* journal = "07", const char* state = "2", const char* firm = "001")
    {
        h.insert(s("s_journal"), {{s("firm"), s(firm)}, {s("ident"), engines::money::journal::desk_ident(s(desk), s(journal), posting)},
                                  {s("jnumber"), dec("1")}, {s("journal"), s(journal)}, {s("journalno"), dec("3")},
                                  {s("journalpno"), xbase::decimal(posting)}, {s("jposno"), s(desk)}, {s("jdayno"), s(shift)},
                                  {s("jtype"), s(jtype)}, {s("article"), s(article)}, {s("jquantity"), xbase::decimal(quantity)},
                                  {s("jstate"), s(state)}});
    }
};

// Three shifts of desk 001 and, interleaved in the journal, desk 002's:
//   two shifts back: a goods count (A 99, D 7), which the beginning stock must not reach;
//   the shift before: an older count and the newest (A 10, B 4), then the closing;
//   the current shift: goods moved in and out, sales (article and split lines, a sale and
//   its void), lines of desk 002, of journal code 06 and of another house.
void fixture_shift(house_fixture& h)
{
    journal_writer w{h};
    h.hold_rows();
    w.head(1, "2030060801", "30");
    w.head(2, "2030060801", "21");
    w.line(2, "2030060801", "C", "A", 99);
    w.line(2, "2030060801", "C", "D", 7);
    w.head(3, "2030060801", "21", "002");
    w.line(3, "2030060801", "C", "A", 50, "002");
    w.head(4, "2030060901", "30");
    w.head(5, "2030060901", "21");
    w.line(5, "2030060901", "C", "A", 1);
    w.line(5, "2030060901", "C", "B", 1);
    w.head(6, "2030060901", "30", "002");
    w.head(7, "2030060901", "21");
    w.line(7, "2030060901", "C", "A", 10);
    w.line(7, "2030060901", "C", "B", 4);
    w.head(8, "2030060901", "25");
    w.head(9, current, "30");
    w.head(10, current, "30", "002");
    w.head(11, current, "16");  // goods moved between desks
    w.line(11, current, "M", "A", 5);
    w.line(11, current, "M", "A", -2);
    w.line(11, current, "M", "N", 3);
    w.head(12, current, "10");
    w.line(12, current, " ", "A", 3);
    w.line(12, current, " ", "B", 1);
    w.line(12, current, " ", "N", 4);
    w.line(12, current, " ", "K", 1);  // the package: not counted itself
    w.line(12, current, "S", "B", 2);  // its component
    w.line(12, current, "P", "A", 9);  // a payment line is no sale
    w.head(13, current, "10", "001", "07", "9");
    w.line(13, current, " ", "A", 1, "001", "07", "9");
    w.head(14, current, "10", "001", "07", "3");
    w.line(14, current, " ", "A", -1, "001", "07", "3");
    w.line(15, current, " ", "A", 5, "002");
    w.line(16, current, " ", "A", 5, "001", "06");
    w.line(17, current, " ", "A", 5, "001", "07", "2", "002");  // a line of house 001002
    w.line(17, current, "M", "A", 4, "001", "07", "2", "002");  // which the installation does not hold
    w.line(18, current, "M", "B", 7, "002");
    h.release_rows();
}

// A workstation booking `count` goods counts on desk 001 once let go: "receipt <n> <posting>".
int booking_workstation(const QString& root, int count, const QString& go)
{
    reset();
    os::clock::set(now);
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    nelv n(ss, nelv::owner_info{s("s_eod"), true, s("001"), s("001")});
    station st(ss, n);
    const std::vector<goods_row> rows = st.counted({{"A", 8}, {"B", 4}});
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    for (int k = 0; k < count; ++k) {
        const engines::money::desk_outcome o = st.stock.book_goods_count(s("001"), rows);
        if (!o) {
            out << "failed " << o.told.detail() << Qt::endl;
            return 1;
        }
        out << "receipt " << o.numbers.receipt << ' ' << o.numbers.posting << Qt::endl;
    }
    return 0;
}

// A workstation that books the fixture shift's stock sale and ends at `step` of it.
int ended_workstation(const QString& root, const QString& at)
{
    reset();
    os::clock::set(now);
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    nelv n(ss, nelv::owner_info{s("s_eod"), true, s("001"), s("001")});
    station st(ss, n);
    const std::vector<stock_row> sheet = st.sheet(st.counted({{"A", 8}, {"B", 4}, {"C", 2}, {"D", 3}}));
    fixtures::end_at_step(at);
    return st.stock.book_stock_sale(s("001"), sheet) ? 0 : 1;
}

}  // namespace

class test_goods_count : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        reset();
        os::clock::set(now);
    }
    void cleanup()
    {
        desk_booking::set_step_hook({});
        os::clock::reset();
    }

    // The goods-count sheet: exactly the counted stock articles in article order, each at
    // its price valid today in the house currency (a later price not yet, a dollar price
    // converted, none 0), its VAT rate today and its subtype by overnights.
    void goods_sheet_lists_the_counted_stock()
    {
        house_fixture h;
        h.house();
        articles(h);
        station st(h.session(), h.config(s("s_eod")));
        QCOMPARE(st.stock.articles(), 4);
        QStringList got;
        for (const goods_row& g : st.stock.goods_sheet(ymd(2030, 6, 10)))
            got << QStringList{g.article.trimmed(), g.artd1.trimmed(), g.pricea.normalized().to_qstring(), g.currency.trimmed(),
                               g.jtax.normalized().to_qstring(), g.vat.trimmed(), g.account_j.trimmed(), g.jsubtype,
                               g.jquantity.normalized().to_qstring(), g.amount.normalized().to_qstring()}
                           .join(u':');
        QCOMPARE(got.join(u' '), s("A:Cola:2.5:EUR:7:1:4000:2:0:0 B:Beer:4:EUR:19:2:4000:1:0:0 C:Crisps:0:EUR:7:1:4000:2:0:0 "
                                   "D:Dates:9:EUR:7:1:4000:2:0:0"));
    }

    // The article test itself, field by field.
    void counted_stock_article_data()
    {
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("st_payment");
        QTest::addColumn<QString>("ar01");
        QTest::addColumn<QString>("disable");
        QTest::addColumn<bool>("counted");
        QTest::newRow("stock article") << s("1") << s(" ") << s("") << s(" ") << true;
        QTest::newRow("no stock") << s(" ") << s(" ") << s("") << s(" ") << false;
        QTest::newRow("other stock mark") << s("2") << s(" ") << s("") << s(" ") << false;
        QTest::newRow("payment type") << s("1") << s("Y") << s("") << s(" ") << false;
        QTest::newRow("with components") << s("1") << s(" ") << s("A") << s(" ") << false;
        QTest::newRow("disabled") << s("1") << s(" ") << s("") << s("Y") << false;
    }
    void counted_stock_article()
    {
        QFETCH(QString, stock);
        QFETCH(QString, st_payment);
        QFETCH(QString, ar01);
        QFETCH(QString, disable);
        QFETCH(bool, counted);
        QCOMPARE(stock_count::counted(stock, st_payment, ar01, disable), counted);
    }

    // The stock sheet over the fixture shift: A began with 10 (the newest count of the
    // shift before), 5 moved in and 2 out, 8 counted, 3 sold (the void and its storno
    // cancel out; desk 002, journal code 06 and house 001002 do not count): consumption 5,
    // shortfall 2. B sold more than it lost (an article and a split line): shortfall -3.
    // C has no price, D's count lies two shifts back: both begin at 0.
    void stock_sheet_over_a_shift()
    {
        house_fixture h;
        h.house();
        articles(h);
        desk_rows(h, 40);
        fixture_shift(h);
        station st(h.session(), h.config(s("s_eod")));
        const std::vector<stock_row> sheet = st.sheet(st.counted({{"A", 8}, {"B", 4}, {"C", 2}, {"D", 3}}));
        QCOMPARE(figures(sheet), s("A:10:5:2:8:5:3:2:5 B:4:0:0:4:0:3:-3:-12 C:0:0:0:2:-2:0:-2:0 D:0:0:0:3:-3:0:-3:-27"));
        const auto total = engines::money::desk_count::sum(st.n, framework::g(), {{sheet[0].currency, sheet[0].amount}, {sheet[1].currency, sheet[1].amount},
                                                           {sheet[2].currency, sheet[2].amount}, {sheet[3].currency, sheet[3].amount}});
        QCOMPARE(total.amount, dec("-34"));
        QVERIFY(total.diff);

        // Desk 002: no goods count in the shift before, so nothing begins, though one lies
        // two shifts back; its own movement counts.
        QCOMPARE(figures(st.sheet(st.counted({}), "002")), s("A:0:0:0:0:0:5:-5:-12.5 B:0:7:0:0:7:0:7:28 C:0:0:0:0:0:0:0:0 D:0:0:0:0:0:0:0:0"));
    }

    // A line of another house counts as a sale where its article is a counted stock article
    // of that house, whatever the article is in the form's house.
    void sales_of_another_house_data()
    {
        QTest::addColumn<QString>("stock");   // of article B in house 001003
        QTest::addColumn<QString>("row");
        QTest::newRow("counted there") << s("1") << s("B:0:0:0:0:0:2:-2:-8");
        QTest::newRow("not counted there") << s(" ") << s("B:0:0:0:0:0:0:0:0");
    }
    void sales_of_another_house()
    {
        QFETCH(QString, stock);
        QFETCH(QString, row);
        house_fixture h;
        h.house();
        h.house_of(s("001"), s("003"));
        articles(h);
        h.insert(s("s_article"), {{s("firm"), s("003")}, {s("article"), s("B")}, {s("stock"), stock}});
        desk_rows(h, 40);
        journal_writer w{h};
        w.head(1, current, "30");
        w.line(2, current, " ", "B", 2, "001", "07", "2", "003");
        station st(h.session(), h.config(s("s_eod")));
        const std::vector<stock_row> sheet = st.sheet(st.counted({}));
        QCOMPARE(figures(std::vector<stock_row>{sheet[1]}), row);
    }

    // The sheet's figures agree with one grouped query over the stored lines of the shift,
    // for every article: what the benchmark compares the fill with.
    void sheet_agrees_with_the_stored_lines()
    {
        house_fixture h;
        h.house();
        articles(h);
        desk_rows(h, 40);
        fixture_shift(h);
        station st(h.session(), h.config(s("s_eod")));
        const std::vector<stock_row> sheet = st.sheet(st.counted({}));
        QStringList from_sheet;
        for (const stock_row& r : sheet)
            if (r.stockadd || r.stocksub || r.stocksales)
                from_sheet << QStringLiteral("%1:%2:%3:%4").arg(r.article.trimmed()).arg(r.stockadd).arg(r.stocksub).arg(r.stocksales);
        QCOMPARE(from_sheet.join(u' '),
                 stored(h.session(), s("SELECT j.article, SUM(CASE WHEN j.jtype = 'M' AND j.jquantity > 0 THEN j.jquantity ELSE 0 END), "
                                       "SUM(CASE WHEN j.jtype = 'M' AND j.jquantity < 0 THEN 0 - j.jquantity ELSE 0 END), "
                                       "SUM(CASE WHEN j.jtype <> 'M' THEN j.jquantity ELSE 0 END) FROM s_journal j "
                                       "JOIN s_article a ON a.org = j.org AND a.firm = j.firm AND a.article = j.article "
                                       "WHERE j.journal = '07' AND j.jposno = '001' AND j.jdayno = '2030061001' "
                                       "AND j.jtype IN ('M', ' ', 'S') AND a.stock = '1' AND a.st_payment <> 'Y' AND a.ar01 = '' "
                                       "AND a.disable <> 'Y' GROUP BY j.article ORDER BY j.article")));
    }

    // The goods count "21": a head of the total with one line of type "C" per article with
    // an amount (no price or no count: no line), read back by the next sheet; an empty
    // count has exactly one line without amounts.
    void goods_count_booked_and_read_back()
    {
        house_fixture h;
        h.house();
        articles(h);
        desk_rows(h, 40);
        db::session& ss = h.session();
        station st(ss, h.config(s("s_eod")));
        const engines::money::desk_outcome o = st.stock.book_goods_count(s("001"), st.counted({{"A", 8}, {"B", 4}, {"C", 2}, {"D", 3}}));
        QVERIFY2(o, qPrintable(o.told.detail()));
        QCOMPARE(stored(ss, s("SELECT ident, jnumber, transact, jstate, jposno, jinvno, jdayno, journal, journalno, journalpno, "
                              "jinv_date, currency, ecurrency, amount, eamount, user FROM s_jhead")),
                 s("00107          41:1:21:2:001:21:2030061001:07:3:41:20300610:EUR:EUR:63:63:ANNA"));
        QCOMPARE(stored(ss, s("SELECT ident, jtype, article, artd1, jquantity, pricea, amount, currency, ecurrency, eamount, "
                              "account_j, jinvno, jdayno, jstate FROM s_journal ORDER BY article")),
                 s("00107          41:C:A:Cola:8:2.5:20:EUR:EUR:0::21:2030061001:2 "
                   "00107          41:C:B:Beer:4:4:16:EUR:EUR:0::21:2030061001:2 "
                   "00107          41:C:D:Dates:3:9:27:EUR:EUR:0::21:2030061001:2"));

        std::vector<goods_row> again = st.stock.goods_sheet(ymd(2030, 6, 10));
        QVERIFY(st.stock.read_back(again, s("001"), s("07")));
        QStringList back;
        for (const goods_row& g : again)
            back << g.article.trimmed() + u':' + g.jquantity.normalized().to_qstring() + u':' + g.amount.normalized().to_qstring();
        QCOMPARE(back.join(u' '), s("A:8:20 B:4:16 C:0:0 D:3:27"));
        std::vector<goods_row> elsewhere = st.stock.goods_sheet(ymd(2030, 6, 10));
        QVERIFY(!st.stock.read_back(elsewhere, s("001"), s("06")));  // another journal period: nothing

        const engines::money::desk_outcome empty = st.stock.book_goods_count(s("001"), st.counted({{"C", 5}}));
        QVERIFY(empty);
        QCOMPARE(stored(ss, s("SELECT jtype, article, amount, eamount, jbuilder, jben_date FROM s_journal WHERE journalpno = 42")),
                 s("C::0:0:1:20300610"));
        QCOMPARE(stored(ss, s("SELECT transact, amount, jinvno FROM s_jhead WHERE journalpno = 42")), s("21:0:22"));
    }

    // Position 120 of the desk's definition: any character books an empty count without
    // question; blank, or no definition, asks.
    void empty_count_without_question_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("without_question");
        QTest::newRow("no definition") << QString() << false;
        QTest::newRow("blank at 120") << QString(121, u' ') << false;
        QTest::newRow("mark at 120") << QString(119, u' ') + s("X") << true;
        QTest::newRow("only the pause flag") << QString(120, u' ') + s("Y") << false;
    }
    void empty_count_without_question()
    {
        QFETCH(QString, control);
        QFETCH(bool, without_question);
        house_fixture h;
        h.house();
        if (!control.isNull())
            h.code(s("posd"), s("001"), control);
        station st(h.session(), h.config(s("s_eod")));
        QCOMPARE(st.stock.zero_count_without_question(s("001")), without_question);
        QCOMPARE(st.stock.zero_count_without_question(s("002")), false);
    }

    // The stock sale "12" of the fixture shift: a line per article with an amount (the
    // priceless C gets none), totalled by the invoicing engine (VAT slots 7 and 19), paid
    // in cash with the payment article of "*STOCK" on the house's cash account. Computed
    // again, the sheet has nothing left to sell.
    void stock_sale_booked()
    {
        house_fixture h;
        h.house({{s("account_ca"), s("1000")}});
        articles(h);
        desk_rows(h, 40);
        fixture_shift(h);
        db::session& ss = h.session();
        station st(ss, h.config(s("s_eod")));
        const std::vector<goods_row> counted = st.counted({{"A", 8}, {"B", 4}, {"C", 2}, {"D", 3}});
        const engines::money::desk_outcome o = st.stock.book_stock_sale(s("001"), st.sheet(counted));
        QVERIFY2(o, qPrintable(o.told.detail()));
        QCOMPARE(stored(ss, s("SELECT transact, jstate, jposno, jinvno, jdayno, journalpno, currency, ecurrency, amount, eamount, "
                              "jptype1, jpamount1, jtax1, jgross1, jtax2, jgross2, jtax3 FROM s_jhead WHERE journalpno = 41")),
                 s("12:2:001:21:2030061001:41:EUR:EUR:-34:-34:STOCK:-34:7:-22:19:-12:99.99"));
        QCOMPARE(stored(ss, s("SELECT jtype, article, artd1, jquantity, pricea, amount, eamount, currency, jtax, vat, account_j, "
                              "jsubtype, overnights, jben_date, jreal_date FROM s_journal WHERE journalpno = 41 ORDER BY jtype, article")),
                 s(":A:Cola:2:2.5:5:5:EUR:7:1:4000:2:0:20300610: "
                   ":B:Beer:-3:4:-12:-12:EUR:19:2:4000:1:1:20300610: "
                   ":D:Dates:-3:9:-27:-27:EUR:7:1:4000:2:0:20300610: "
                   "P:STOCK::0:0:-34:-34:EUR:0::1000::0:20300610:"));

        const std::vector<stock_row> after = st.sheet(counted);
        QCOMPARE(figures(after), s("A:10:5:2:8:5:5:0:0 B:4:0:0:4:0:0:0:0 C:0:0:0:2:-2:0:-2:0 D:0:0:0:3:-3:-3:0:0"));
        std::vector<engines::money::desk_count::currency_amount> amounts;
        for (const stock_row& r : after)
            amounts.push_back({r.currency, r.amount});
        QVERIFY(!engines::money::desk_count::sum(st.n, framework::g(), amounts).diff);
    }

    // The lines' benefit date: the booking day, unless bookings are dated by shift (the
    // check default of "jdayno"), then the shift's day or the day after the guest-ledger
    // cut-off when the shift's day is not after it.
    void stock_sale_benefit_date_data()
    {
        QTest::addColumn<int>("by_shift");
        QTest::addColumn<QString>("cutoff");
        QTest::addColumn<QString>("day");
        QTest::newRow("by booking day") << 0 << s("20300610") << s("20300611");
        QTest::newRow("by shift") << 30 << s("20300601") << s("20300609");
        QTest::newRow("shift day on the cut-off") << 30 << s("20300609") << s("20300610");
        QTest::newRow("by shift, no cut-off") << 30 << QString() << s("20300609");
    }
    void stock_sale_benefit_date()
    {
        QFETCH(int, by_shift);
        QFETCH(QString, cutoff);
        QFETCH(QString, day);
        os::clock::set(QDateTime(QDate(2030, 6, 11), QTime(0, 10)));
        house_fixture h;
        h.house();
        articles(h);
        h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")}});
        h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2030060902")}});
        if (!cutoff.isNull())
            h.insert(s("c_number"), {{s("field"), s("gledger")}, {s("anumber"), cutoff}});
        if (by_shift)
            h.insert(s("c_check"), {{s("pool"), QString()}, {s("form"), QString()}, {s("field"), s("jdayno")},
                                    {s("ndefault"), xbase::decimal(by_shift)}});
        db::session& ss = h.session();
        station st(ss, h.config(s("s_eod")));
        const std::vector<stock_row> sheet = st.sheet(st.counted({}));
        std::vector<stock_row> one = sheet;
        one[0].jquantity = dec("1");
        one[0].amount = one[0].pricea;
        const engines::money::desk_outcome o = st.stock.book_stock_sale(s("001"), one);
        QVERIFY2(o, qPrintable(o.told.detail()));
        QCOMPARE(stored(ss, s("SELECT DISTINCT jben_date FROM s_journal WHERE ident = '") + o.numbers.ident() + u'\''), day);
    }

    // German receipt data from the head's VAT slots: rates below the threshold are reduced,
    // 0 is the zero rate, a first slot without rate too; the cash payment follows unless 0.
    void sale_process_data_data()
    {
        QTest::addColumn<QStringList>("rates");  // rate:gross, four
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("data");
        QTest::newRow("reduced") << QStringList{s("7:2.55"), s("99.99:0"), s("99.99:0"), s("99.99:0")} << s("14") << s("2.55")
                                 << s("Beleg^0.00_2.55_0.00_0.00_0.00^2.55:Bar");
        QTest::newRow("7, 19 and 0") << QStringList{s("0:1"), s("7:2"), s("19:3.5"), s("99.99:0")} << s("14") << s("6.5")
                                     << s("Beleg^3.50_2.00_0.00_0.00_1.00^6.50:Bar");
        QTest::newRow("plus and minus, no payment") << QStringList{s("7:5"), s("19:-5"), s("99.99:0"), s("99.99:0")} << s("14")
                                                    << s("0") << s("Beleg^-5.00_5.00_0.00_0.00_0.00");
        QTest::newRow("first slot without rate") << QStringList{s("99.99:4"), s("99.99:0"), s("99.99:0"), s("99.99:0")} << s("14")
                                                 << s("4") << s("Beleg^0.00_0.00_0.00_0.00_4.00^4.00:Bar");
        QTest::newRow("threshold 20: 19 is reduced") << QStringList{s("19:3"), s("99.99:0"), s("99.99:0"), s("99.99:0")} << s("20")
                                                     << s("-3") << s("Beleg^0.00_3.00_0.00_0.00_0.00^-3.00:Bar");
    }
    void sale_process_data()
    {
        QFETCH(QStringList, rates);
        QFETCH(QString, threshold);
        QFETCH(QString, cash);
        QFETCH(QString, data);
        stock_count::vat_slot v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = {*xbase::decimal::parse(rates[k].section(u':', 0, 0)), *xbase::decimal::parse(rates[k].section(u':', 1, 1))};
        QCOMPARE(stock_count::sale_process_data(v, *xbase::decimal::parse(threshold), *xbase::decimal::parse(cash)), data);
    }

    // A German house signs the goods count ("Warenzaehlung^" and the total) and the stock
    // sale (the receipt data of the head as the invoicing engine totalled it, the threshold
    // from "mwstgrenze"); a device that refuses leaves nothing and uses no number.
    void german_house_signs()
    {
        house_fixture h;
        h.house({{s("sigcreate"), s("6")}, {s("account_ca"), s("1000")}});
        articles(h);
        // The installation's threshold (14) raised to 20: 19 % counts as reduced.
        h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = '20' WHERE field LIKE 'germany%' AND code LIKE 'mwstgrenze%'"));
        desk_rows(h, 40);
        fixture_shift(h);
        db::session& ss = h.session();
        station st(ss, h.config(s("s_eod")));
        engines::money::function_signer device;
        QStringList asked;
        bool refuse = false;
        device.on_sign = [&](const engines::money::desk_signing& w) {
            asked << w.process_type + u'|' + w.process_data;
            return refuse ? engines::money::desk_signer::result{false, {}, s("TSE nicht erreichbar")}
                          : engines::money::desk_signer::result{true, s("V0;K1;") + w.process_data, {}};
        };
        st.booking.set_signer(&device);
        const std::vector<goods_row> counted = st.counted({{"A", 8}, {"B", 4}, {"C", 2}, {"D", 3}});
        QVERIFY(st.stock.book_goods_count(s("001"), counted));
        QVERIFY(st.stock.book_goods_count(s("001"), st.counted({})));
        refuse = true;
        const engines::money::desk_outcome no = st.stock.book_stock_sale(s("001"), st.sheet(counted));
        QVERIFY(!no);
        QCOMPARE(no.why(), s("msgbox15"));
        QCOMPARE(no.told.values(), QStringList{s("TSE nicht erreichbar")});
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '12'")), s("0"));
        QCOMPARE(stored(ss, s("SELECT nnumber FROM c_number WHERE field = 'pos-001'")), s("22"));
        QCOMPARE(stored(ss, s("SELECT nnumber2 FROM c_number WHERE field = 'journalno'")), s("42"));
        refuse = false;
        QVERIFY(st.stock.book_stock_sale(s("001"), st.sheet(counted)));
        QCOMPARE(asked, (QStringList{s("SonstigerVorgang|Warenzaehlung^63.00"), s("SonstigerVorgang|Warenzaehlung^0.00"),
                                     s("Kassenbeleg-V1|Beleg^0.00_-34.00_0.00_0.00_0.00^-34.00:Bar"),
                                     s("Kassenbeleg-V1|Beleg^0.00_-34.00_0.00_0.00_0.00^-34.00:Bar")}));
        QCOMPARE(stored(ss, s("SELECT transact, jinvno, signature FROM s_jhead WHERE journalpno > 40 ORDER BY journalpno")),
                 s("21:21:V0;K1;Warenzaehlung^63.00 21:22:V0;K1;Warenzaehlung^0.00 "
                   "12:23:V0;K1;Beleg^0.00_-34.00_0.00_0.00_0.00^-34.00:Bar"));
        QCOMPARE(st.booking.signer(), &device);
    }

    // The shift form holds its desk row for the whole count: a booking through the step
    // keeps that lock (taken on the counter cursor or on another alias of the table), so
    // another workstation still cannot book on the desk after it.
    void held_desk_row_stays_held_data()
    {
        QTest::addColumn<bool>("own_alias");
        QTest::newRow("the configuration's counter cursor") << false;
        QTest::newRow("another alias of the counter table") << true;
    }
    void held_desk_row_stays_held()
    {
        QFETCH(bool, own_alias);
        house_fixture h;
        h.house();
        articles(h);
        desk_rows(h, 40);
        fixture_shift(h);
        db::session& ss = h.session();
        station st(ss, h.config(s("s_eod")));
        db::cursor* holder = &st.n.c_number();
        if (own_alias) {
            holder = &ss.open(s("c_number"), s("c_number_held"));
            holder->set_order(s("field"));
            QVERIFY(holder->seek(s("pos-001   ")));
        } else {
            QVERIFY(st.n.number(s("pos-001")));
        }
        const long long desk_row = holder->recno();
        QVERIFY(holder->lock(desk_row));

        const std::vector<goods_row> counted = st.counted({{"A", 8}, {"B", 4}});
        QVERIFY(st.stock.book_goods_count(s("001"), counted));
        QVERIFY(st.stock.book_stock_sale(s("001"), st.sheet(counted)));
        QVERIFY(holder->is_locked(desk_row));

        db::session other(h.installation());
        other.set_lock_timeout(200);
        db::cursor& theirs = other.open(s("c_number"));
        QVERIFY(!theirs.lock(desk_row));
        holder->unlock(desk_row);
        QVERIFY(theirs.lock(desk_row));
    }

    // A program ended at each step of a stock sale: before the commit nothing of it is
    // stored (head, lines, receipt and posting numbers), after it all of it.
    void ended_mid_sale_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("stored_all");
        for (const char* st : {"locked", "numbered", "written", "signed", "saved"})
            QTest::newRow(st) << s(st) << false;
        QTest::newRow("committed") << s("committed") << true;
    }
    void ended_mid_sale()
    {
        QFETCH(QString, step);
        QFETCH(bool, stored_all);
        house_fixture h;
        h.house({{s("account_ca"), s("1000")}});
        articles(h);
        desk_rows(h, 40);
        fixture_shift(h);
        QProcess p;
        p.start(qEnvironmentVariable("HQ_TEST_HELPER", QCoreApplication::applicationFilePath()), {s("end"), h.root(), step});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 9);
        db::session& ss = h.session();
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '12'")), s(stored_all ? "1" : "0"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_journal WHERE journalpno = 41")), s(stored_all ? "4" : "0"));
        QCOMPARE(stored(ss, s("SELECT nnumber FROM c_number WHERE field = 'pos-001'")), s(stored_all ? "21" : "20"));
        QCOMPARE(stored(ss, s("SELECT nnumber2 FROM c_number WHERE field = 'journalno'")), s(stored_all ? "41" : "40"));
    }

    // Two workstations count the goods of one desk at once: every receipt and posting
    // number once, none skipped, and each count with its two lines.
    void two_workstations_at_once()
    {
        house_fixture h;
        h.house();
        articles(h);
        desk_rows(h, 100);
        const int each = 10;
        fixtures::workstations ws(h.root() + s("/go"));
        for (int k = 0; k < 2; ++k)
            QVERIFY(ws.start({s("book"), h.root(), QString::number(each), h.root() + s("/go")}));
        QVERIFY(ws.ready());
        ws.go();
        QList<long long> receipts, postings;
        for (const auto& [exit_code, lines] : ws.finish()) {
            QVERIFY2(exit_code == 0, qPrintable(lines.join(u'|')));
            QCOMPARE(lines.size(), each);
            for (const QString& l : lines) {
                receipts << l.section(u' ', 1, 1).toLongLong();
                postings << l.section(u' ', 2, 2).toLongLong();
            }
        }
        std::sort(receipts.begin(), receipts.end());
        std::sort(postings.begin(), postings.end());
        QList<long long> want_r, want_p;
        for (int n = 1; n <= 2 * each; ++n) {
            want_r << 20 + n;
            want_p << 100 + n;
        }
        QCOMPARE(receipts, want_r);
        QCOMPARE(postings, want_p);
        db::session& ss = h.session();
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '21'")), s("20"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_journal WHERE jtype = 'C'")), s("40"));
        QCOMPARE(stored(ss, s("SELECT jinvno FROM s_jhead GROUP BY jinvno HAVING COUNT(*) > 1")), s(""));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "helper" && QByteArray(argv[2]) == "book")
        return booking_workstation(QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt(), QString::fromLocal8Bit(argv[5]));
    if (argc == 4 && QByteArray(argv[1]) == "end")
        return ended_workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    test_goods_count t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_goods_count.moc"
