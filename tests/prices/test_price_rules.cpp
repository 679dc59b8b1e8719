// Price rules made into dated prices: one table of rule sets (layers and their order,
// weekday and marked-day filters, the two sentinel prices, currency changes, formula days,
// the edited range against hand-entered rows, withdrawal instead of removal, deleting the
// last rule, editing a formula rule with and without the overwrite tick) saved through the
// one save path and compared with the rows stored afterwards. Then the save as one
// transaction: a rule that ends before it starts stores nothing, and when another desk
// stores a price on a day the rule writes, the refused save leaves neither the rule nor its
// prices, and saving again takes the other desk's row over.
#include <QtTest>

#include <vector>

#include "engines/prices/price_rules.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using engines::prices::price_rules;
using fixtures::dec;
using fixtures::house_fixture;
using xbase::date;

namespace {

// Literals are read as Latin-1, so test texts stay within that character set.
QString s(const char* t) { return QString::fromLatin1(t); }

// Days of 2030 written as "mmdd".
date day(const char* mmdd) { return *mmdd ? date::from_dtos(s("2030") + s(mmdd)) : date(); }

// One rule as the table writes it. An empty "to" leaves the rule open-ended. "weekly" is read by
// position, Monday first: "     YY" means Saturday and Sunday, and "      Y" Sunday alone. "sdays"
// holds the letters of the marked days the rule is limited to, as in "EF". An empty weekly, sdays
// or formula sets no such condition.
struct given_rule {
    const char* from;
    const char* to;
    const char* price;
    const char* weekly = "";
    const char* sdays = "";
    const char* formula = "";
    const char* currency = "EUR";
};
// A dated price put straight into the price list. A mark of "Y" goes into the delete column, so
// the row starts out withdrawn.
struct hand_row {
    const char* day;
    const char* price;
    const char* mark = "";
};
// Both edit actions leave the rule's own range, price and formula alone and differ only in the
// overwrite flag. Only "add" uses the "edited" rule of a case; the other actions pick a stored
// rule through "which".
enum class action { add, edit, edit_with_tick, remove };
// The defaults describe adding a rule to a house that has neither rules nor prices, so a case
// names only what differs. Designated initializers must follow the order of these members; a new
// member belongs where the existing cases still compile.
struct rules_case {
    const char* name;
    std::vector<given_rule> stored = {};  // rules stored before
    std::vector<hand_row> rows = {};     // dated prices stored before
    action act = action::add;
    given_rule edited{"", "", ""};       // the rule added
    int which = 0;                      // the stored rule edited or deleted
    price_rules::superseded mode = price_rules::superseded::remove;
    QStringList expected = {};           // "mmdd price currency [Y] [f]" in date order
};

// Marked days of the house: 10-12 March "E", 20 March "F" (no last day: only its first day).
void marked_days(house_fixture& h)
{
    // Both ends count: in the marked-days case the price of 70 starts on 0310 and the plain 40 is
    // back on 0313.
    h.insert(s("s_days"), {{s("dday"), day("0310")}, {s("ddayto"), day("0312")}, {s("daytype"), s("E")}});
    // ddayto is left out on purpose. The "F" price of 80 must then hold for 0320 alone, with 40
    // back on 0321.
    h.insert(s("s_days"), {{s("dday"), day("0320")}, {s("daytype"), s("F")}});
}

// Writes into the cursor's current row, so the caller must have appended a row first. It leaves
// org and firm alone; the caller has to set these too, or the rule belongs to no house.
void fill_rule(db::cursor& c, const given_rule& r)
{
    c.replace(s("article"), xbase::value(s("ROOM")));
    c.replace(s("from"), xbase::value(day(r.from)));
    c.replace(s("to"), xbase::value(day(r.to)));
    c.replace(s("pricea"), xbase::value(dec(r.price)));
    c.replace(s("pricec"), xbase::value(s(r.currency)));
    c.replace(s("weekly"), xbase::value(s(r.weekly)));
    c.replace(s("sdays"), xbase::value(s(r.sdays)));
    c.replace(s("pfunction"), xbase::value(s(r.formula)));
}

// The same eight columns as fill_rule, in the form the fixture inserts. A column added to one
// belongs in the other as well, or stored and newly added rules stop being comparable.
fixtures::row rule_row(const given_rule& r)
{
    return {{s("article"), s("ROOM")},       {s("from"), day(r.from)},         {s("to"), day(r.to)},
            {s("pricea"), dec(r.price)},     {s("pricec"), s(r.currency)},     {s("weekly"), s(r.weekly)},
            {s("sdays"), s(r.sdays)},        {s("pfunction"), s(r.formula)}};
}

// The article's stored prices in date order.
QStringList rows_of(db::session& ss, const QString& house)
{
    // Each row becomes a text such as "0601 60.00 EUR", with " Y" for a withdrawn row and " f" for
    // one that carries a formula. One QCOMPARE then checks days, amounts, currencies, marks and
    // order together.
    QStringList out;
    // The alias is opened once per session and taken up again on later calls; the last test calls
    // this twice on the same session.
    db::cursor& c = ss.is_open(s("t_read")) ? ss.at(s("t_read")) : ss.open(s("s_pricelist"), s("t_read"), db::buffering::none);
    c.set_order(s("lkey"));
    // Seeks with only the front part of the key, house and article, which lands on the article's
    // earliest day. The article is padded to its eight characters, so a longer name such as ROOMX
    // does not match.
    for (bool on = c.seek(house + s("ROOM    ")); on && !c.eof(); on = c.skip()) {
        // The walk ends on a change of article alone, so it relies on the price list holding rows
        // of a single house.
        if (c.text(s("article")) != s("ROOM    "))
            break;
        // Dropping the first four characters of yyyymmdd takes the year off: 20300601 becomes
        // "0601", the form that day() reads.
        QString r = xbase::dtos(c.day(s("pricedate"))).mid(4) + u' ' + QString::fromStdString(c.number(s("pricea")).to_string()) +
                    u' ' + c.text(s("pricec")).trimmed();
        if (c.text(s("delete")) == u"Y")
            r += s(" Y");
        if (!c.text(s("pfunction")).isEmpty())
            r += s(" f");
        out << r;
    }
    return out;
}

// The statement must give a number in its first column; with no row at all the result is 0.
long long count(db::session& ss, const char* sql)
{
    long long n = 0;
    ss.read_rows(s(sql), {}, [&](const std::vector<xbase::value>& r) {
        // Returning false ends the reading after the first row.
        n = r[0].number().to_int();
        return false;
    });
    return n;
}

// Built once, at the first call, and shared by the data slot and the test slot. The index that one
// hands to the other therefore always means the same case.
const std::vector<rules_case>& cases()
{
    using m = price_rules::superseded;
    // Expected rows are change days, not every day. 1 March 2030 is a Friday, so a weekend price
    // of 55 over 40 gives 0302 (Saturday) 55 and 0304 (Monday) 40. Formula days are the exception
    // and get a row each. A day without a rule also breaks the run: with Sunday 0303 left out,
    // 0304 is written again although the price is still 55. The end of the last rule writes
    // nothing, so its price simply stays valid.
    static const std::vector<rules_case> all{
        {.name = "a season inside an open-ended price; the hand row inside the range goes",
         .stored = {{"0601", "0630", "60"}},
         .rows = {{"0315", "33"}},
         .edited = {"0101", "", "40"},
         .expected = {"0101 40.00 EUR", "0601 60.00 EUR", "0701 40.00 EUR"}},
        {.name = "a single period: its price stays valid after it",
         .edited = {"0301", "0310", "50"},
         .expected = {"0301 50.00 EUR"}},
        {.name = "a weekend price inside a plain one",
         .stored = {{"0301", "0331", "40"}},
         .edited = {"0301", "0317", "55", "     YY"},
         .expected = {"0301 40.00 EUR", "0302 55.00 EUR", "0304 40.00 EUR", "0309 55.00 EUR", "0311 40.00 EUR",
                      "0316 55.00 EUR", "0318 40.00 EUR"}},
        {.name = "weekday letters in lower case count; a day no rule sets breaks the price",
         .edited = {"0301", "0304", "55", "yyyyyy "},
         .expected = {"0301 55.00 EUR", "0304 55.00 EUR"}},
        {.name = "a rule's price of the no-rule marker sets no day",
         .stored = {{"0101", "0110", "40"}},
         .edited = {"0105", "0106", "-21234.17"},
         .expected = {"0101 40.00 EUR", "0107 40.00 EUR"}},
        {.name = "a first day at the before-first marker writes no row",
         .edited = {"0101", "0105", "-91234.55"},
         .expected = {}},
        {.name = "the same amount in another currency is a change day",
         .stored = {{"0101", "0131", "40"}},
         .edited = {"0110", "0120", "40", "", "", "", "USD"},
         .expected = {"0101 40.00 EUR", "0110 40.00 USD", "0121 40.00 EUR"}},
        {.name = "formula days every day, a plain day of the same price after them none",
         .stored = {{"0106", "0110", "40"}},
         .edited = {"0101", "0105", "40", "", "", "price * 1"},
         .expected = {"0101 40.00 EUR f", "0102 40.00 EUR f", "0103 40.00 EUR f", "0104 40.00 EUR f", "0105 40.00 EUR f"}},
        {.name = "marked days: a period and a day without last day",
         .stored = {{"0301", "0331", "40"}, {"0301", "0331", "80", "", "F"}},
         .edited = {"0301", "0331", "70", "", " E "},
         .expected = {"0301 40.00 EUR", "0310 70.00 EUR", "0313 40.00 EUR", "0320 80.00 EUR", "0321 40.00 EUR"}},
        {.name = "weekday and marked day: both filters",
         .stored = {{"0301", "0331", "40"}},
         .edited = {"0301", "0331", "90", "      Y", "EF"},  // Sunday 10 March only
         .expected = {"0301 40.00 EUR", "0310 90.00 EUR", "0311 40.00 EUR"}},
        {.name = "a later layer beats a later start",
         .stored = {{"0105", "", "40"}},
         .edited = {"0101", "0110", "45", "YYYYYYY"},
         .expected = {"0101 45.00 EUR", "0111 40.00 EUR"}},
        {.name = "equal starts: the open end first, the dated end wins",
         .stored = {{"0101", "", "40"}},
         .edited = {"0101", "0110", "50"},
         .expected = {"0101 50.00 EUR", "0111 40.00 EUR"}},
        {.name = "outside the edited range hand rows keep their price; inside, a superseded one goes",
         .stored = {{"0101", "0110", "40"}},
         .rows = {{"0101", "41"}, {"0106", "77"}, {"0201", "99"}},
         .edited = {"0105", "0106", "60"},
         .expected = {"0101 41.00 EUR", "0105 60.00 EUR", "0107 40.00 EUR", "0201 99.00 EUR"}},
        {.name = "withdrawal instead of removal keeps the row marked; a written row loses its mark",
         .stored = {{"0101", "0110", "40"}},
         .rows = {{"0101", "41"}, {"0105", "30", "Y"}, {"0106", "77"}, {"0201", "99"}},
         .edited = {"0105", "0106", "60"},
         .mode = m::mark,
         .expected = {"0101 41.00 EUR", "0105 60.00 EUR", "0106 77.00 EUR Y", "0107 40.00 EUR", "0201 99.00 EUR"}},
        {.name = "deleting the last rule removes hand-entered prices too",
         .stored = {{"0101", "0110", "40"}},
         .rows = {{"0101", "40"}, {"0501", "99"}},
         .act = action::remove,
         .expected = {}},
        {.name = "deleting the last rule in marking mode removes them as well",
         .stored = {{"0101", "0110", "40"}},
         .rows = {{"0101", "40"}, {"0501", "99"}},
         .act = action::remove,
         .mode = m::mark,
         .expected = {}},
        {.name = "deleting a season clears its range",
         .stored = {{"0101", "", "40"}, {"0601", "0630", "60"}},
         .rows = {{"0101", "40"}, {"0601", "60"}, {"0701", "40"}},
         .act = action::remove,
         .which = 1,
         .expected = {"0101 40.00 EUR", "0701 40.00 EUR"}},
        {.name = "editing a formula rule keeps the prices the formula run set",
         .stored = {{"0101", "0103", "40", "", "", "price * 1"}},
         .rows = {{"0101", "41"}, {"0102", "42"}, {"0103", "43"}},
         .act = action::edit,
         .expected = {"0101 41.00 EUR f", "0102 42.00 EUR f", "0103 43.00 EUR f"}},
        {.name = "editing it with the overwrite tick sets the rule's price again",
         .stored = {{"0101", "0103", "40", "", "", "price * 1"}},
         .rows = {{"0101", "41"}, {"0102", "42"}, {"0103", "43"}},
         .act = action::edit_with_tick,
         .expected = {"0101 40.00 EUR f", "0102 40.00 EUR f", "0103 40.00 EUR f"}},
    };
    return all;
}

}  // namespace

// Qt Test runs the private slots in the order declared here. The class needs moc and is defined in
// a source file, which is why the moc output is included at the end.
class test_price_rules : public QObject {
    Q_OBJECT

private slots:
    // Not run as a test itself: by its name Qt Test uses it to supply the rows for the slot below.
    void rules_make_change_days_data();
    void rules_make_change_days();
    void a_rule_ending_before_it_starts_stores_nothing();
    void another_desks_price_refuses_the_whole_save();
};

void test_price_rules::rules_make_change_days_data()
{
    // Only the index travels through the data table, because rules_case is not a type that QFETCH
    // knows.
    QTest::addColumn<int>("n");
    for (size_t n = 0; n < cases().size(); ++n)
        QTest::newRow(cases()[n].name) << int(n);
}

// Seeds the house, makes one change to the rules through the cursors, saves, and compares the
// stored prices and the number of rules.
void test_price_rules::rules_make_change_days()
{
    QFETCH(int, n);
    const rules_case& c = cases()[size_t(n)];
    house_fixture h;
    h.house();
    marked_days(h);
    // Stored rules go in directly, without generating prices. A case without hand rows thus starts
    // with an empty price list, and the save has to write days outside the edited range too: in
    // the no-rule marker case 0101 appears although only 0105 to 0106 was edited.
    for (const given_rule& r : c.stored)
        h.insert(s("s_pmeta"), rule_row(r));
    // hand rows carry the formula of the first stored rule, as its regeneration left them
    for (const hand_row& r : c.rows)
        h.insert(s("s_pricelist"), {{s("article"), s("ROOM")}, {s("pricedate"), day(r.day)}, {s("pricea"), dec(r.price)},
                                    {s("pricec"), s("EUR")}, {s("delete"), s(r.mark)},
                                    {s("pfunction"), c.stored.empty() ? QString() : s(c.stored[0].formula)}});
    db::session& ss = h.session();
    // With table buffering the changes below stay in the cursors until the save, which stores rule
    // and prices together.
    db::cursor& pmeta = ss.open(s("s_pmeta"), s("t_pmeta"), db::buffering::table);
    db::cursor& prices = ss.open(s("s_pricelist"), s("t_prices"), db::buffering::table);
    pmeta.set_order(s("lkey"));
    prices.set_order(s("lkey"));
    // Left as they are, the flags editing and overwrite describe a new rule; only the branch for
    // existing rules sets them.
    price_rules::edit e;
    e.mode = c.mode;
    e.user = s("TEST");
    if (c.act == action::add) {
        pmeta.append();
        pmeta.replace(s("org"), xbase::value(h.org()));
        pmeta.replace(s("firm"), xbase::value(h.firm()));
        fill_rule(pmeta, c.edited);
    } else {
        const given_rule& r = c.stored[size_t(c.which)];
        // The save works on the cursor's current row, so the loop must stop on the rule the case
        // means. Start day and price together tell the stored rules of such a case apart; the
        // start day alone need not.
        bool found = false;
        for (bool on = pmeta.go_top(); on && !pmeta.eof(); on = pmeta.skip())
            if (pmeta.day(s("from")) == day(r.from) && pmeta.number(s("pricea")) == dec(r.price)) {
                found = true;
                break;
            }
        // Leaves the test if the rule was not found; otherwise the save would run with the cursor
        // past the last row.
        QVERIFY(found);
        e.editing = c.act != action::remove;
        // The tick decides what becomes of prices on formula days: without it 41, 42 and 43 stay,
        // with it all three go back to the rule's 40.
        e.overwrite = c.act == action::edit_with_tick;
        // An edit touches cdate alone. Range, price and formula stay the same, so a difference in
        // the stored prices can only come from the overwrite flag.
        if (e.editing)
            pmeta.replace(s("cdate"), xbase::value(xbase::datetime::from_parts(day("0101"))));
    }
    // The last argument asks for the deletion of the current rule. The test does not mark the row
    // deleted itself; that is left to the save.
    const auto out = price_rules::save(ss, pmeta, prices, e, c.act == action::remove);
    QVERIFY(out.generated);
    QCOMPARE(rows_of(ss, h.org() + h.firm()), c.expected);
    // The rule side of the same save: one more after an add, one fewer after a removal, unchanged
    // after an edit. Deleting the season, for example, takes two rules down to one.
    QCOMPARE(count(ss, "SELECT COUNT(*) FROM s_pmeta"),
             (long long)(c.stored.size()) + (c.act == action::add ? 1 : c.act == action::remove ? -1 : 0));
}

void test_price_rules::a_rule_ending_before_it_starts_stores_nothing()
{
    house_fixture h;
    h.house();
    db::session& ss = h.session();
    db::cursor& pmeta = ss.open(s("s_pmeta"), s("t_pmeta"), db::buffering::table);
    db::cursor& prices = ss.open(s("s_pricelist"), s("t_prices"), db::buffering::table);
    pmeta.append();
    pmeta.replace(s("org"), xbase::value(h.org()));
    pmeta.replace(s("firm"), xbase::value(h.firm()));
    // From 10 March to 1 March: both days are valid in themselves, only their order is wrong.
    fill_rule(pmeta, {"0310", "0301", "50"});
    const auto out = price_rules::save(ss, pmeta, prices, {});
    // The refusal is reported through the outcome and not by an exception, so a caller has to look
    // at "generated".
    QVERIFY(!out.generated);
    QCOMPARE(count(ss, "SELECT COUNT(*) FROM s_pmeta"), 0LL);
    QCOMPARE(count(ss, "SELECT COUNT(*) FROM s_pricelist"), 0LL);
}

void test_price_rules::another_desks_price_refuses_the_whole_save()
{
    house_fixture h;
    h.house();
    // desk A makes a rule 40 from 1 to 10 January; before it saves, desk B stores a price
    // on the 1st
    db::session a(h.installation());
    // Desk A works in a session of its own, apart from the fixture's, so that its buffers and B's
    // stay separate.
    db::cursor& pmeta = a.open(s("s_pmeta"), s("a_pmeta"), db::buffering::table);
    db::cursor& prices = a.open(s("s_pricelist"), s("a_prices"), db::buffering::table);
    pmeta.set_order(s("lkey"));
    prices.set_order(s("lkey"));
    pmeta.append();
    pmeta.replace(s("org"), xbase::value(h.org()));
    pmeta.replace(s("firm"), xbase::value(h.firm()));
    fill_rule(pmeta, {"0101", "0110", "40"});
    // Calls the generating step alone, where the one save path would also store. The new price has
    // to wait in A's buffer while B saves, or the two desks would never collide.
    const price_rules::outcome made = price_rules::regenerate(
        prices, price_rules::rules_of(pmeta, h.key(), s("ROOM")), price_rules::edit_of(pmeta), {});
    // Ten days at the same price make one change day, the 1st, and the end on the 10th adds no
    // row. This is the very day B writes next.
    QCOMPARE(made.appended, 1);

    db::session b(h.installation());
    db::cursor& theirs = b.open(s("s_pricelist"), s("b_prices"), db::buffering::table);
    theirs.append();
    for (auto [f, v] : std::initializer_list<std::pair<const char*, xbase::value>>{
             {"org", h.org()}, {"firm", h.firm()}, {"article", s("ROOM")}, {"pricedate", day("0101")},
             {"pricea", dec("99.00")}, {"pricec", s("EUR")}})
        theirs.replace(s(f), v);
    // B stores first and so holds the unique key of house, article and 0101 before A tries.
    b.save({&theirs});

    // A's save of the rule and its price is refused as a whole
    try {
        // Both cursors go into one call, which makes them one transaction; saved one after the
        // other, the rule could be stored without its price.
        a.save({&pmeta, &prices});
        QFAIL("the save went through over another desk's price");
    } catch (const db::error& e) {
        // The code is checked too, so that a failure for some other reason does not pass for the
        // expected collision.
        QCOMPARE(e.code(), db::errc::unique);
    }
    // Counted through B's session, which shows what is stored and not what A still has in its
    // buffers.
    QCOMPARE(count(b, "SELECT COUNT(*) FROM s_pmeta"), 0LL);
    QCOMPARE(rows_of(b, h.org() + h.firm()), QStringList{s("0101 99.00 EUR")});

    // saving again through the one save path takes B's row over: the rule's price is set
    prices.revert_all();
    // Only the prices were reverted. That drops A's own unsaved row for 0101, which would hit the
    // unique key again, while the new rule remains in pmeta and can be saved without being entered
    // a second time.
    price_rules::edit e;
    e.user = s("A");
    price_rules::save(a, pmeta, prices, e);
    QCOMPARE(count(b, "SELECT COUNT(*) FROM s_pmeta"), 1LL);
    // One row and not two: B's 99.00 lies inside the rule's range, so its row is overwritten with
    // 40.00 instead of a second one being added for that day.
    QCOMPARE(rows_of(b, h.org() + h.firm()), QStringList{s("0101 40.00 EUR")});
}

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(test_price_rules)
#include "test_price_rules.moc"
