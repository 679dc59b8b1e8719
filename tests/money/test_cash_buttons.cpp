// Cash buttons from the rows of code list "cmdcash" in the store: which row configures a
// button (desk row, row without desk, sets without falling back on the base set), what the
// control text gives (size, place, quantity, hidden), the happy-hour window, the set colours,
// and the steps one click runs on the cash desk and on a reservation's billing page.
#include <QtTest>

#include "engines/common/code_slots.h"
#include "engines/money/cash_buttons.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"

using engines::common::cmdcash_control;
namespace cb = engines::money::cash_buttons;
using step = cb::step;
using fixtures::house_fixture;

namespace {

// The literals are decoded as UTF-8, and the fresh QString is needed wherever a fixture or an
// engine call takes one.
QString s(const char* t) { return QString::fromUtf8(t); }

// A control text from its slots.
struct row_text {
    // Holds the whole fixed-width control text; the slots not set here keep what a new
    // cmdcash_control gives them.
    cmdcash_control c;
    // Returns the object itself so that calls can be chained, also on the temporary that fn gives
    // back.
    row_text& set(const engines::common::control_slot& slot, const QString& v)
    {
        // Numbers stand at the right of their slot: quantity "2" in a slot of four becomes three
        // blanks and the 2. An empty number becomes all blanks, which the "defaults" rows of
        // control_numbers rely on. Text goes in as it is.
        c.set(slot, slot.number ? v.rightJustified(slot.width, u' ') : v);
        return *this;
    }
    // Lets a row be handed straight to house_fixture::code, which stores the text.
    operator QString() const { return c.str(); }
};
// Starts the row of one button from its first function. The prefix in the text picks the kind of
// function, as in "$CASH" for a payment or "#T5" for a table.
row_text fn(const char* article, const char* quantity = "")
{
    row_text r;
    r.set(cmdcash_control::article, s(article));
    // Looks at the first character only, so quantity may be empty but not null; when empty, the
    // slot is left untouched.
    if (*quantity)
        r.set(cmdcash_control::quantity, s(quantity));
    return r;
}

// Writes the steps as one line, in the order they would run, so a single comparison checks kinds,
// codes, quantities and sequence together.
QString steps_text(const std::vector<step>& steps)
{
    // Indexed by step::kind, so the order here has to follow the values of that enumeration. A
    // kind added or moved there needs the same change here, or the texts name the wrong step.
    static const char* const names[] = {"drawer", "first_bill", "table", "set", "pay", "line", "agreement", "split"};
    QStringList out;
    for (const step& st : steps) {
        QString t = s(names[st.kind]);
        // A blank code is not an empty one: the switch back to the base set carries a single blank
        // and reads "set" followed by two blanks.
        if (!st.code.isEmpty())
            t += u' ' + st.code;
        // Only these two kinds show their quantity, so article A taken twice reads "line Ax2"
        // while a payment reads "pay CASH".
        if (st.kind == step::line || st.kind == step::agreement)
            t += u'x' + st.quantity.normalized().to_qstring();
        out << t;
    }
    return out.join(u", ");
}

}  // namespace

// Each test stores its rows in a house of its own, reads them back through reader_of and
// configure, and checks the resulting button or its steps. No form is involved. The happy-hour
// window and the set colours are pure functions and need no house.
class test_cash_buttons : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before each data row too, so no row inherits globals that an earlier one changed.
        framework::g() = {};
        framework::g().inst.g_language = s("E ");
        framework::g().user.g_user = s("ANNA");
    }

    // Which row configures a button, read from the store: the desk's row before the row
    // without desk, a set's rows only while that set is active, the billing page's buttons
    // never in a set; a button without a row is not shown, and one without caption never blank.
    void rows_by_desk_and_set_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("desk");
        QTest::addColumn<QString>("code");      // buttoncode
        // Also decides the expected has_row, usable and tooltip, so it must be filled even where
        // the button is hidden by its row.
        QTest::addColumn<QString>("article");   // empty: no row
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("caption");
        // The code is the two-digit number, the set character and the desk: 5, blank and 001 give
        // "05 001".
        QTest::newRow("desk row on its desk") << 5 << " " << "001" << "05 001" << "COFDESK" << true << "Coffee desk";
        // There is no row "05 002", so "05" answers. The button's code keeps the blank of the base
        // set at its end.
        QTest::newRow("row without desk elsewhere") << 5 << " " << "002" << "05 " << "COFFEE" << true << "Coffee";
        QTest::newRow("set 1, desk row") << 5 << "1" << "001" << "051001" << "TEA1D" << true << "Tea desk";
        QTest::newRow("set 1, row without desk") << 5 << "1" << "002" << "051" << "TEA1" << true << "Tea";
        // Button 06 does have a base row, JUICE, which must not show through while set 1 is
        // active.
        QTest::newRow("no fall-back to the base set") << 6 << "1" << "001" << "061" << "" << false << "";
        QTest::newRow("small button without row is hidden") << 25 << "1" << "001" << "251" << "" << false << "";
        // The store also holds a row "551" with WATER1, so this fails if the set were taken into
        // account.
        QTest::newRow("billing button ignores the set") << 55 << "1" << "001" << "55 " << "WATER" << true << "Water";
        QTest::newRow("base row of a small button") << 25 << " " << "001" << "25 " << "SNACK" << true << "Snack";
        // Hidden is not the same as missing: this button has its row and counts as usable, it is
        // just not visible.
        QTest::newRow("hidden by its row") << 26 << " " << "001" << "26 " << "GONE" << false << "Gone";
        QTest::newRow("no desk at all") << 5 << " " << "" << "05 " << "COFFEE" << true << "Coffee";
        QTest::newRow("no caption: the article's name") << 27 << " " << "001" << "27 " << "COFFEE" << true << "Filter coffee";
        // The article is looked up without the "$" of the function, so the caption comes from
        // CASH.
        QTest::newRow("no caption: the payment type's name") << 28 << " " << "001" << "28 " << "$CASH" << true << "Cash";
        QTest::newRow("no caption, no such article: the function") << 29 << " " << "001" << "29 " << "NOPE" << true << "NOPE";
        QTest::newRow("large button without row is hidden") << 12 << " " << "001" << "12 " << "" << false << "";
        QTest::newRow("billing button without row is hidden") << 57 << " " << "001" << "57 " << "" << false << "";
    }
    void rows_by_desk_and_set()
    {
        QFETCH(int, number);
        QFETCH(QString, set);
        QFETCH(QString, desk);
        QFETCH(QString, code);
        QFETCH(QString, article);
        QFETCH(bool, visible);
        QFETCH(QString, caption);
        house_fixture h;
        h.code(s("cmdcash"), s("05"), fn("COFFEE"), s("Coffee"));
        h.code(s("cmdcash"), s("05 001"), fn("COFDESK"), s("Coffee desk"));
        h.code(s("cmdcash"), s("051"), fn("TEA1"), s("Tea"));
        h.code(s("cmdcash"), s("051001"), fn("TEA1D"), s("Tea desk"));
        h.code(s("cmdcash"), s("06"), fn("JUICE"), s("Juice"));
        h.code(s("cmdcash"), s("25"), fn("SNACK"), s("Snack"));
        h.code(s("cmdcash"), s("26"), fn("GONE").set(cmdcash_control::invisible, s("Y")), s("Gone"));
        h.code(s("cmdcash"), s("55"), fn("WATER"), s("Water"));
        h.code(s("cmdcash"), s("551"), fn("WATER1"), s("Water 1"));
        // The caption of row "00" is the start of the tooltip of a button without a row, for
        // example "Free button 061".
        h.code(s("cmdcash"), s("00"), {}, s("Free button"));
        h.code(s("cmdcash"), s("27"), fn("COFFEE"));
        h.code(s("cmdcash"), s("28"), fn("$CASH"));
        h.code(s("cmdcash"), s("29"), fn("NOPE"));
        h.article(s("COFFEE"), {{s("artd1"), s("Filter coffee")}});
        h.article(s("CASH"), {{s("artd1"), s("Cash")}, {s("st_payment"), s("Y")}});
        // The set column must hold at least one character, since at(0) on an empty text is out of
        // range; the base set is a blank.
        const cb::button b = cb::configure(number, true, set.at(0), desk, cb::reader_of(h.config(s("s_cash"))));
        QCOMPARE(b.buttoncode, code);
        QCOMPARE(b.article, article);
        QCOMPARE(b.has_row, !article.isEmpty());
        QCOMPARE(b.usable(), !article.isEmpty());
        QCOMPARE(b.visible, visible);
        QCOMPARE(b.caption, caption);
        QCOMPARE(b.tooltip, article.isEmpty() ? s("Free button ") + code : caption);
    }

    // The control text's numbers: quantity bounds, sizes and places by range; the billing
    // page's buttons keep their own.
    void control_numbers_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("size");   // width x height as given
        QTest::addColumn<QString>("expect"); // quantity, shown size, left, top
        QTest::newRow("defaults of a large button") << 3 << "" << "0x0" << "1 68x63 0,0";
        QTest::newRow("defaults of a small button") << 30 << "" << "0x0" << "1 34x32 0,0";
        // The place 15,300 is not in the data: the test adds it whenever a width is given.
        QTest::newRow("own size and place") << 4 << "2" << "120x40" << "2 120x40 15,300";
        QTest::newRow("negative quantity") << 4 << "-3" << "0x0" << "-3 68x63 0,0";
        // Quantities from -999 to 999 count, except 0; anything else falls back to 1, although
        // 1000 would still fit the four characters of the slot.
        QTest::newRow("quantity 0 is 1") << 4 << "0" << "0x0" << "1 68x63 0,0";
        QTest::newRow("quantity 1000 is 1") << 4 << "1000" << "0x0" << "1 68x63 0,0";
        QTest::newRow("quantity -999 stays") << 4 << "-999" << "0x0" << "-999 68x63 0,0";
        // The row asks for 120x40 at 15,300, yet size and place stay 0 while the quantity 5 is
        // still taken.
        QTest::newRow("billing button keeps its place") << 61 << "5" << "120x40" << "5 0x0 0,0";
    }
    void control_numbers()
    {
        QFETCH(int, number);
        QFETCH(QString, quantity);
        QFETCH(QString, size);
        QFETCH(QString, expect);
        house_fixture h;
        const QStringList wh = size.split(u'x');
        row_text r = fn("BEER");
        // All five slots are written in every case, so the defaults are tested with blanks and
        // zeros present in the row and not with slots left out.
        r.set(cmdcash_control::quantity, quantity)
            .set(cmdcash_control::size1, wh[0])
            .set(cmdcash_control::size2, wh[1])
            .set(cmdcash_control::location1, wh[0] == u"0" ? s("0") : s("15"))
            .set(cmdcash_control::location2, wh[0] == u"0" ? s("0") : s("300"));
        // Padded to two digits, as the codes are stored: 3 becomes "03".
        h.code(s("cmdcash"), QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')), r, s("Beer"));
        const cb::button b = cb::configure(number, true, u' ', s("001"), cb::reader_of(h.config(s("s_cash"))));
        // The defaults such as 68x63 come from shown_size; left and top are read from the button
        // directly.
        const cb::size sz = cb::shown_size(b);
        QCOMPARE(QStringLiteral("%1 %2x%3 %4,%5")
                     .arg(b.quantity.normalized().to_qstring())
                     .arg(sz.width)
                     .arg(sz.height)
                     .arg(b.left)
                     .arg(b.top),
                 expect);
    }

    // The window includes both ends to the minute; blank is always; across midnight never.
    void happy_hour_data()
    {
        // Eight characters, start and end as hhmm: "17001859" runs from 17:00 to 18:59.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QTime>("at");
        QTest::addColumn<bool>("holds");
        QTest::newRow("inside") << "17001859" << QTime(17, 30) << true;
        QTest::newRow("first minute") << "17001859" << QTime(17, 0) << true;
        // The seconds do not count, so the window holds until 19:00 begins.
        QTest::newRow("last minute") << "17001859" << QTime(18, 59, 59) << true;
        QTest::newRow("after") << "17001859" << QTime(19, 0) << false;
        QTest::newRow("before") << "17001859" << QTime(16, 59) << false;
        QTest::newRow("across midnight, late") << "22000200" << QTime(23, 0) << false;
        QTest::newRow("across midnight, early") << "22000200" << QTime(1, 0) << false;
        QTest::newRow("blank") << "        " << QTime(3, 0) << true;
    }
    void happy_hour()
    {
        QFETCH(QString, window);
        QFETCH(QTime, at);
        QFETCH(bool, holds);
        QCOMPARE(cb::happy_hour_holds(window, at), holds);
    }

    // The set colours: every character of a group, and none for blank or unlisted ones.
    void set_colours()
    {
        // Group n lists the digit n, then the n-th letter counted from A as 0 and the letter ten
        // places on, in capitals and then small: group 3 has 3, D, N, d and n. That covers 0-9,
        // A-T and a-t.
        const struct {
            const char* chars;
            cb::rgb colour;
        } groups[] = {{"0AKak", {255, 128, 0}}, {"1BLbl", {0, 255, 0}},   {"2CMcm", {0, 0, 255}}, {"3DNdn", {0, 255, 255}},
                      {"4EOeo", {255, 0, 255}}, {"5FPfp", {255, 0, 0}},   {"6GQgq", {128, 0, 255}},
                      {"7HRhr", {0, 128, 255}}, {"8ISis", {128, 0, 128}}, {"9JTjt", {255, 255, 0}}};
        for (const auto& g : groups)
            for (const char* c = g.chars; *c; ++c) {
                const auto got = cb::set_colour(QChar(*c));
                // Checks that there is a colour before reading it. On failure the message shows
                // the group from the failing character on.
                QVERIFY2(got && *got == g.colour, c);
            }
        // U is the first letter after the last group's T, so it marks the end of the listed range.
        for (const QChar c : {QChar(u' '), QChar(u'U'), QChar(u'z'), QChar(u'#')})
            QVERIFY(!cb::set_colour(c));
    }

    // The steps of one click: first function, happy hour, second function, split refresh;
    // on the billing page of a reservation only the first function, after a first bill.
    void click_steps_data()
    {
        QTest::addColumn<QString>("article");
        QTest::addColumn<QString>("article2");
        // An article alone, such as "H", leaves the window blank, and a blank window holds at any
        // time.
        QTest::addColumn<QString>("happy");     // article + window
        QTest::addColumn<QString>("tabprice");
        QTest::addColumn<QTime>("at");
        QTest::addColumn<bool>("cash_desk");
        QTest::addColumn<QString>("steps");
        const QTime t1730(17, 30), t1900(19, 0);
        QTest::newRow("article and happy hour") << "A" << "" << "H 17001859" << "" << t1730 << true << "line Ax2, line Hx2";
        QTest::newRow("after the happy hour") << "A" << "" << "H 17001859" << "" << t1900 << true << "line Ax2";
        QTest::newRow("happy hour across midnight") << "A" << "" << "H 22000200" << "" << QTime(23, 0) << true << "line Ax2";
        QTest::newRow("drawer, nothing else") << "*drawer" << "B" << "H" << "" << t1730 << true << "drawer";
        QTest::newRow("set switch ends the click") << "*1" << "B" << "H" << "" << t1730 << true << "set 1";
        // "*" without a character after it gives the blank set.
        QTest::newRow("back to the base set") << "*" << "" << "" << "" << t1730 << true << "set  ";
        QTest::newRow("table then second article") << "#T5" << "B" << "" << "" << t1730 << true << "table #T5, line Bx2";
        // The payment step carries the code without its "$", whereas a table step keeps the "#".
        QTest::newRow("pay with happy hour") << "$CASH" << "" << "H" << "" << t1730 << true << "pay CASH, line Hx2";
        QTest::newRow("second function switches the set") << "A" << "*2" << "" << "" << t1730 << true << "line Ax2, set 2";
        QTest::newRow("second function pays") << "A" << "$VISA" << "" << "" << t1730 << true << "line Ax2, pay VISA";
        QTest::newRow("discount article rebuilds the split") << "DISC10%" << "" << "" << "" << t1730 << true << "line DISC10%x2, split";
        // The split is rebuilt once, after the last line, also when the surcharge is the second
        // function.
        QTest::newRow("surcharge as second article") << "A" << "SUR#" << "" << "" << t1730 << true << "line Ax2, line SUR#x2, split";
        QTest::newRow("table name is no surcharge") << "#T5" << "" << "" << "" << t1730 << true << "table #T5";
        // B and H are configured and the time would suit, but neither runs on a reservation.
        QTest::newRow("reservation: a line") << "A" << "B" << "H" << "" << t1730 << false << "first_bill, line Ax2";
        QTest::newRow("reservation: price agreement") << "A" << "" << "" << "X" << t1730 << false << "first_bill, agreement Ax2";
        QTest::newRow("reservation: pay") << "$CASH" << "" << "" << "" << t1730 << false << "first_bill, pay CASH";
    }
    void click_steps()
    {
        QFETCH(QString, article);
        QFETCH(QString, article2);
        QFETCH(QString, happy);
        QFETCH(QString, tabprice);
        QFETCH(QTime, at);
        QFETCH(bool, cash_desk);
        QFETCH(QString, steps);
        house_fixture h;
        // Splitting an empty text still gives one empty part, so hh[0] exists when there is no
        // happy hour.
        const QStringList hh = happy.split(u' ');
        // The quantity is 2 throughout, which shows that the second article and the happy-hour
        // article take the button's quantity too.
        row_text r = fn(qPrintable(article), "2");
        r.set(cmdcash_control::article2, article2).set(cmdcash_control::happyhour, hh[0]).set(cmdcash_control::tabprice, tabprice);
        if (hh.size() > 1)
            r.set(cmdcash_control::happyhourt, hh[1]);
        h.code(s("cmdcash"), s("05"), r, s("Five"));
        // The same cash_desk flag goes to configure and click_steps, so the button is set up for
        // the page it is clicked on.
        const cb::button b = cb::configure(5, cash_desk, u' ', s("001"), cb::reader_of(h.config(s("s_cash"))));
        QCOMPARE(steps_text(cb::click_steps(b, cash_desk, at)), steps);
    }
};

// Runs without a GUI application, so the tests need no display; a test that creates widgets could
// not run under this main.
QTEST_GUILESS_MAIN(test_cash_buttons)
#include "test_cash_buttons.moc"
