// The guest special prices on the files and on the server: one table of cases read both by
// the invoice (the price of a bill line) and by the special-prices page's grid (the list
// price, the price of the base value, a variant's hint); the page's date entries on the
// guest form (New, Copy, Delete, mode, the grid's rows as saved); a new guest's rows take
// the number drawn at its first save; browsing writes nothing; the grid shows its own
// entry's rows only; the page on a rate-code editor; the date selection of the summary
// period.
#include <tuple>

#include <QtTest>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "../engines/engine_desk.h"
#include "engines/prices/guest_prices.h"
#include "engines/reservation/session_rules.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_page.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/m_calendar.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/general_procedures.h"
#include "framework/general_settings.h"
#include "guest_test_support.h"
#include "guests/address_page.h"
#include "guests/guests_forms.h"
#include "guests/s_guest.h"
#include "guests/s_guest7.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/os/clock.h"

using guest_tests::no;
namespace gp = engines::prices::guest_prices;

namespace {

// Turns a Latin-1 literal into a QString; table, column and alias names below go through it.
QString s(const char* t) { return QString::fromLatin1(t); }

// Rows of s_guest_p as "owner:article:date:mode:base:monday", in key order.
QString stored_prices(house_fixture& h)
{
    QStringList out;
    // The house is part of the sort but not of the output, so rows of two houses come out in house
    // order without naming their house.
    h.session().read_rows(s("SELECT guest, article, pricedate, guestpr, jdiscount, jdis1, user FROM s_guest_p "
                            "ORDER BY guest, orgc, firmc, article, pricedate"),
                          {}, [&](const std::vector<xbase::value>& r) {
                              // The date is cut down to its day of the month and the mode keeps
                              // its blanks, with the user who wrote the row as a seventh part:
                              // guest 1's ROOM row of 10 June with mode P, 65 and Monday 60 reads
                              // "<number>:ROOM:10:P :65:60:ANNA".
                              out << r[0].text().trimmed() + u':' + r[1].text().trimmed() + u':' +
                                         QString::number(r[2].as_date().day()) + u':' + r[3].text() + u':' +
                                         num(r[4].number()) + u':' + num(r[5].number()) + u':' + r[6].text().trimmed();
                              // True asks for the next row; false would end the reading after the
                              // first.
                              return true;
                          });
    // An empty table gives an empty string, which is how a test checks that nothing is left.
    return out.join(u',');
}

// Counts the rows the cursor holds in its buffer and has not saved yet; 0 means that looking at
// the page has prepared nothing for writing.
int pending_rows(db::cursor& c) { return int(c.pending_rows().size()); }

}  // namespace

// QtTest runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. A helper such as form_on therefore has to stay out of the slots section. init and
// cleanup run around each data row, so no case sees the globals or the answers of the one before.
class test_guest_prices : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void invoice_and_grid_data();
    void invoice_and_grid();
    void valid_row_and_choice_data();
    void valid_row_and_choice();
    void date_selection_data();
    void date_selection();
    void price_dates_on_the_guest_form();
    void rate_code_date_on_the_guest_form();
    void calendar_date_outlives_four_selections();
    void second_print_reads_the_page();
    void new_guest_rows_take_its_number();
    void browsing_writes_nothing();
    void grid_keeps_to_its_entry();
    void buttons_closed_by_the_text_table();
    void rate_code_editor_as_host();
    void no_row_without_owner_data();
    void no_row_without_owner();

private:
    // Lives for one case: made in init, released in cleanup.
    std::unique_ptr<guest_tests::answers> told;
    // Gives a started form standing on the given guest, with the special-prices page made and
    // shown.
    std::unique_ptr<guests::s_guest> form_on(house_fixture& h, const QString& guest);
};

// Runs before each case and rebuilds the process-wide state the forms read. The globals are reset
// first, since the security level set next would otherwise be wiped again.
void test_guest_prices::init()
{
    reset_globals();
    // The button test relies on this level: a text-table entry that closes a button for levels
    // below "3" leaves it open here.
    framework::g().user.g_seclevel = s("90");
    framework::set_session_rules(engines::reservation::session_rules());
    // The static local makes the registration happen once per process, although init runs for each
    // case.
    static const bool registered = [] {
        guests::register_forms();
        return true;
    }();
    Q_UNUSED(registered);
    told = std::make_unique<guest_tests::answers>();
}

void test_guest_prices::cleanup() { told.reset(); }

// The installation is set before the form is constructed, and the form is started before its
// s_guest cursor is used. The page is shown last, when the record is already chosen, so it opens
// with that guest's entries.
std::unique_ptr<guests::s_guest> test_guest_prices::form_on(house_fixture& h, const QString& guest)
{
    nelvform::set_installation(h.installation());
    auto f = std::make_unique<guests::s_guest>(guests::s_guest::options{h.org(), h.firm(), nullptr});
    f->start();
    db::cursor& c = f->session().at(s("s_guest"));
    // An empty guest skips the seek and leaves the form as it started, which the test of a new
    // guest uses. A number that isn't found is not reported here; the caller notices by its own
    // checks.
    if (!guest.isEmpty() && c.seek(h.org() + h.firm() + guest, db::seek_mode::exact))
        f->bar->navrefresh();
    f->show_page(7);
    return f;
}

// --- one table through the invoice and the grid ------------------------------------------------

void test_guest_prices::invoice_and_grid_data()
{
    // The guest's row for ROOM (list price 80.00 from 2030, VAT 19 %) valid from 1 January
    // 2030; the bill line's day is Monday 10 June 2030, a marked day of type F.
    QTest::addColumn<QString>("mode");       // the row's guestpr
    QTest::addColumn<QString>("fallback");   // the installation's default (g_guestpr, "guestpr")
    QTest::addColumn<QString>("values");     // base/monday/second special day
    QTest::addColumn<QString>("letters");    // the guest's special-day letters
    QTest::addColumn<QString>("invoice");    // price/discount of the line
    QTest::addColumn<QString>("grid");       // list price/price of the base value/hint of Monday
    // The Monday value is 0 in the first rows, which means no weekday price: the base value counts
    // and the hint stays empty.
    QTest::newRow("fixed price") << "P " << "  " << "65/0/0" << "" << "65.00/0" << "80.00/65.00/";
    // 80.00 - 5 = 75.00.
    QTest::newRow("amount off") << "V " << "  " << "5/0/0" << "" << "75.00/0" << "80.00/75.00/";
    // 10 % of 80.00 is 8.00, so the line costs 72.00. A blank mode with a blank default means
    // percent, and so does an unknown letter in the next row.
    QTest::newRow("percent off") << "  " << "  " << "10/0/0" << "" << "72.00/0" << "80.00/72.00/";
    QTest::newRow("other letter is percent") << "X " << "  " << "10/0/0" << "" << "72.00/0" << "80.00/72.00/";
    // With D the price of the line stays at 80.00 and the 15 goes into its discount column; the
    // grid shows the result of both, 80.00 - 12.00 = 68.00.
    QTest::newRow("line discount") << "D " << "  " << "15/0/0" << "" << "80.00/15" << "80.00/68.00/";
    // The two readers differ here: the invoice takes no discount from 150, while the grid works it
    // out as it stands, 80.00 - 120.00 = -40.00.
    QTest::newRow("line discount beyond bounds") << "D " << "  " << "150/0/0" << "" << "80.00/0" << "80.00/-40.00/";
    QTest::newRow("blank row takes the default") << "  " << "P " << "65/0/0" << "" << "65.00/0" << "80.00/65.00/";
    // The default is a substitute for a blank mode and is not merged with the row's own: V stays
    // V, and the N of "PN" has no effect on the list price.
    QTest::newRow("own mode over the default") << "V " << "PN" << "5/0/0" << "" << "75.00/0" << "80.00/75.00/";
    // The line's day is a Monday, so the invoice charges 60. The grid's price column keeps to the
    // base value 65 and shows the weekday's price in the hint.
    QTest::newRow("weekday replaces the base") << "P " << "  " << "65/60/0" << "" << "60.00/0" << "80.00/65.00/60.00";
    // The weekday value is read in the row's mode too: 25 % off 80.00 gives 60.00, while the base
    // column shows 10 % off, 72.00.
    QTest::newRow("weekday percent hint") << "  " << "  " << "10/25/0" << "" << "60.00/0" << "80.00/72.00/60.00";
    // F is the second letter in "XF", so the value for the second special day, 55, applies and
    // beats both the Monday price and the base.
    QTest::newRow("marked day over weekday") << "P " << "  " << "65/60/55" << "XF" << "55.00/0" << "80.00/65.00/60.00";
    // The day is still marked F, but the guest's letters don't contain F, so the weekday price 60
    // applies.
    QTest::newRow("marked day not in the letters") << "P " << "  " << "65/60/55" << "X" << "60.00/0" << "80.00/65.00/60.00";
    // N turns the shown list price into a net one, 80.00 / 1.19 = 67.23. The fixed price itself is
    // charged as entered.
    QTest::newRow("net list price for a fixed price") << "PN" << "  " << "65/0/0" << "" << "65.00/0" << "67.23/65.00/";
    QTest::newRow("net from the default") << "  " << "PN" << "65/0/0" << "" << "65.00/0" << "67.23/65.00/";
    // Beside V the N does nothing: the list price stays 80.00 and the amount is taken off that,
    // 75.00.
    QTest::newRow("net needs a fixed price") << "VN" << "  " << "5/0/0" << "" << "75.00/0" << "80.00/75.00/";
    // A base of 0 is no price of zero but no agreement, even in fixed-price mode.
    QTest::newRow("base 0 leaves the list price") << "P " << "  " << "0/0/0" << "" << "80.00/0" << "80.00/80.00/";
}

// Each case puts one s_guest_p row into the table and has both readers work on it: first the
// invoice on a reservation's bill line, then the grid of a guest form opened on the same house.
void test_guest_prices::invoice_and_grid()
{
    QFETCH(QString, mode);
    QFETCH(QString, fallback);
    QFETCH(QString, values);
    QFETCH(QString, letters);
    QFETCH(QString, invoice);
    QFETCH(QString, grid);
    const QStringList v = values.split(u'/');
    desk d;
    d.h.code(s("vat"), s("19"), s("1900"));
    d.h.article(s("ROOM"), {{s("vat"), s("19")}, {s("overnights"), dec("1")}, {s("guestp"), s("Y")}});
    d.h.insert(s("s_pricelist"), {{s("article"), s("ROOM")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("80.00")},
                                  {s("pricec"), s("EUR ")}});
    d.h.guest(no(1), s("ABC"), {{s("language"), s("E ")}, {s("sdays"), letters}});
    // The day is marked F in all cases; whether this counts for the price depends on the guest's
    // letters alone.
    d.h.insert(s("s_days"), {{s("dday"), arrival1}, {s("ddayto"), arrival1}, {s("daytype"), s("F")}});
    d.h.insert(s("s_guest_p"), {{s("guest"), no(1)}, {s("orgc"), d.h.org()}, {s("firmc"), d.h.firm()}, {s("article"), s("ROOM")},
                                {s("guestpr"), mode}, {s("pricedate"), ymd(2030, 1, 1)},
                                {s("jdiscount"), dec(v[0].toLatin1().constData())},
                                {s("jdis1"), dec(v[1].toLatin1().constData())}, {s("jdisb"), dec(v[2].toLatin1().constData())}});
    // The default is kept twice, in the globals and as a stored setting. Both get the same value,
    // so the two readers can't work from different defaults.
    framework::g().inst.g_guestpr = fallback;
    QVERIFY(framework::general_settings::write(d.h.session(), s("guestpr"), fallback));

    // the invoice
    reserve(d, {{s("guest_i"), no(1)}, {s("guest_g"), no(1)}, {s("arrival"), xbase::datetime::from_parts(arrival1, 14)},
                {s("departure"), xbase::datetime::from_parts(arrival1.add_days(1), 10)}, {s("nights"), dec("1")},
                {s("number"), dec("1")}});
    d.h.path(R1, 1, arrival1, 1, 1);
    d.h.journal_head(R1, 1, {{s("currency"), s("EUR ")}});
    d.h.journal_line(R1, 1, s("ROOM"), arrival1, 1, decimal(), s("19"), dec("19"));
    // The tables are filled before this point and the cursors placed after it. invoicegetprice
    // gets only an alias, so it works on the current rows: head, path, bill head and bill line
    // must all be in position before the call.
    d.open();
    d.on_head();
    d.on_path(1);
    db::cursor& j = d.c("s_journal");
    QVERIFY(d.c("s_jhead").seek(d.key(R1) + s("   1")));
    QVERIFY(j.seek(d.key(R1) + s("   1")));
    d.hq->invoicegetprice(s("s_journal"));
    // Rescaling to two places makes the text comparable, 65 as "65.00"; the discount is written
    // without places.
    QCOMPARE(j.get(s("pricea")).number().rescale(2).to_qstring() + u'/' + num(j.get(s("jdiscount")).number()), invoice);

    // the grid of the guest's price date
    auto f = form_on(d.h, no(1));
    auto* page = forms::find_page<guests::s_guest7>(*f);
    QVERIFY(page);
    QCOMPARE(page->entries(), 1);
    guests::s_guest_discount& g = *page->i_grid1;
    QCOMPARE(g.rows(), 1);
    // hint() takes a column but no row, so the click first chooses the row the hint is for.
    g.click(0, s("jdis1"));
    QCOMPARE(g.cell(0, s("pricea")) + u'/' + g.cell(0, s("priced")) + u'/' + g.hint(s("jdis1")), grid);
}

// --- the valid row and the invoice's order of owners -----------------------------------------

void test_guest_prices::valid_row_and_choice_data()
{
    // rows "owner:article:yyyy-mm-dd:base[:ratecode]"; the day asked; the owner chosen and
    // its row's date, or "none"
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("chosen");
    // Asked for 10 June, the rows of 1 January and 1 June qualify and the later one wins; the row
    // of 1 July has not begun.
    QTest::newRow("newest row not after the day") << "G:ROOM:2030-01-01:5;G:ROOM:2030-06-01:6;G:ROOM:2030-07-01:7" << "2030-06-10"
                                                  << "G/2030-06-01";
    QTest::newRow("a row of the day itself") << "G:ROOM:2030-06-10:5" << "2030-06-10" << "G/2030-06-10";
    QTest::newRow("before every date no agreement") << "G:ROOM:2030-07-01:5" << "2030-06-10" << "none";
    // The zero rules out the guest's own row only. The category's row has a base of 0 as well and
    // is still chosen.
    QTest::newRow("own row of base 0 never applies") << "G:ROOM:2030-01-01:0;X#XABC:ROOM:2030-01-01:0" << "2030-06-10"
                                                     << "X#XABC/2030-01-01";
    // The guest's *rate row and own ROOM row both date from 1 May; on a tie the rate code goes
    // first. The date in the result is that of the rate code's ROOM row, not of the *rate row.
    QTest::newRow("rate code of the same day wins") << "G:*rate:2030-05-01:0:R1;G:ROOM:2030-05-01:5;X$R1:ROOM:2030-01-01:9"
                                                    << "2030-06-10" << "X$R1/2030-01-01";
    // One day decides: the own row of 2 May is newer than the *rate row of 1 May, so the rate code
    // is passed over.
    QTest::newRow("own row a day later wins") << "G:*rate:2030-05-01:0:R1;G:ROOM:2030-05-02:5;X$R1:ROOM:2030-01-01:9"
                                              << "2030-06-10" << "G/2030-05-02";
    // A *rate row that names no code points to no owner. The X$R1 row is there but stays unused,
    // and the choice goes on to the category.
    QTest::newRow("rate row without rate code") << "G:*rate:2030-05-01:0;X$R1:ROOM:2030-01-01:9;X#XABC:ROOM:2030-01-01:3"
                                                << "2030-06-10" << "X#XABC/2030-01-01";
    // A base of 0 on a rate code's row still ends the search, so the category's 3 isn't reached.
    QTest::newRow("guarantee's rate code before the category") << "X$G1:ROOM:2030-01-01:0;X#XABC:ROOM:2030-01-01:3"
                                                               << "2030-06-10" << "X$G1/2030-01-01";
    QTest::newRow("another article is no agreement") << "G:BREAK:2030-01-01:5" << "2030-06-10" << "none";
}

// Checks the choice of the owner whose agreement prices an article on a day, with two ways of
// looking up a row that have to agree.
void test_guest_prices::valid_row_and_choice()
{
    QFETCH(QString, rows);
    QFETCH(QString, day);
    QFETCH(QString, chosen);
    house_fixture h;
    h.house();
    // Reads year, month and day by position: "2030-06-10" gives 2030, 6 and 10.
    const auto on = [](const QString& t) { return ymd(t.left(4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt()); };
    // Owners other than the guest are padded to ten characters, the width of the key: "X$R1" is
    // stored with six blanks behind it.
    const auto owner_of = [](const QString& o) { return o == u"G" ? no(1) : xbase::padr(o, 10); };
    for (const QString& r : rows.split(u';')) {
        const QStringList a = r.split(u':');
        fixtures::row row{{s("guest"), owner_of(a[0])}, {s("orgc"), h.org()}, {s("firmc"), h.firm()}, {s("article"), a[1]},
                          {s("pricedate"), on(a[2])}, {s("jdiscount"), dec(a[3].toLatin1().constData())}};
        // The fifth part is optional. Without it the ratecode column isn't given at all, which is
        // the state the case of a rate row without rate code needs.
        if (a.size() > 4)
            row.emplace_back(s("ratecode"), a[4]);
        h.insert(s("s_guest_p"), row);
    }
    const xbase::date d = on(day);
    // the one query and the rows read once give the same row
    const gp::lookup one = [&](const QString& o, const QString& art) { return gp::valid_row(h.session(), o, h.key(), art, d); };
    // Reads all rows of the owner and article and picks the valid one in memory. valid_in returns
    // a pointer into that local list, so the row is copied into the result before the list goes
    // away.
    const gp::lookup walked = [&](const QString& o, const QString& art) -> std::optional<gp::price_row> {
        const auto all = gp::rows_of(h.session(), o, h.key(), art);
        if (const gp::price_row* r = gp::valid_in(all, d))
            return *r;
        return std::nullopt;
    };
    for (const gp::lookup* l : {&one, &walked}) {
        // the category (which may cost a read of the guest) is asked only when the owners
        // before it price nothing
        int asked = 0;
        // The guarantee's rate code is handed over only in the case that has rows for G1; in the
        // other cases the search runs without one.
        const auto c = gp::choose(h.session(), *l, no(1), s("ROOM"), rows.contains(s("X$G1")) ? s("G1") : QString(), [&] {
            ++asked;
            return s("ABC");
        });
        const QString got = c ? (c->owner == no(1) ? s("G") : c->owner.trimmed()) + u'/' +
                                    c->row.pricedate.to_qdate().toString(s("yyyy-MM-dd"))
                              : s("none");
        QCOMPARE(got, chosen);
        // The callback runs once when the category is chosen or when nothing is found, since the
        // category is the last owner tried, and not at all when an earlier owner has a price.
        QCOMPARE(asked, chosen == u"none" || chosen.startsWith(u"X#X") ? 1 : 0);
    }
}

// --- the summary period ------------------------------------------------------------------------

void test_guest_prices::date_selection_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("period");  // yyyy-mm-dd..yyyy-mm-dd, "none"
    // An empty first date stands for an open start; the end is a real date far ahead, not an empty
    // one.
    QTest::newRow("every date") << "*A" << "..9999-12-31";
    QTest::newRow("this month") << "*M(0)" << "2030-02-01..2030-02-28";
    QTest::newRow("last month over the year's turn") << "*M(-1)" << "2030-01-01..2030-01-31";
    QTest::newRow("this year") << "*Y(0)" << "2030-01-01..2030-12-31";
    QTest::newRow("last year") << "*Y(-1)" << "2029-01-01..2029-12-31";
    QTest::newRow("keyword compared trimmed") << "  *Y(0)  " << "2030-01-01..2030-12-31";
    // Keywords are compared with their case, so this text is taken for an expression. It has no #
    // between two dates and gives no period.
    QTest::newRow("keyword in small letters is an expression") << "*y(0)" << "none";
    // The text on each side of # is evaluated by itself: 1 March + 6 days is 7 March, so both ends
    // count and the period has seven days.
    QTest::newRow("two date expressions") << "{^2030-03-01}#{^2030-03-01}+6" << "2030-03-01..2030-03-07";
    QTest::newRow("an open start") << "#{^2030-03-01}" << "..2030-03-01";
    QTest::newRow("no separator") << "{^2030-03-01}" << "none";
    // Both sides can be evaluated but give numbers, and a period needs dates.
    QTest::newRow("no date") << "1#2" << "none";
    // the house's seed period: DATE() is the day asked for, not the machine's
    QTest::newRow("the last seven days") << "DATE()-7#DATE()" << "2030-02-08..2030-02-15";
}

void test_guest_prices::date_selection()
{
    QFETCH(QString, control);
    QFETCH(QString, period);
    // An empty date becomes an empty text, which is how the open start shows up as "..2030-03-01".
    const auto text = [](const xbase::date& d) { return d.empty() ? QString() : d.to_qdate().toString(s("yyyy-MM-dd")); };
    // 15 February 2030; a month of 28 days
    const auto p = gp::datesel(control, ymd(2030, 2, 15));
    QCOMPARE(p ? text(p->first) + s("..") + text(p->second) : s("none"), period);
    // The month before January has to change the year as well: asked on 20 January 2030, the
    // period is December 2029, with its 31 days.
    const auto jan = gp::datesel(s("*M(-1)"), ymd(2030, 1, 20));
    QVERIFY(jan && jan->first == ymd(2029, 12, 1) && jan->second == ymd(2029, 12, 31));
}

// --- the page on the guest form ----------------------------------------------------------------

void test_guest_prices::price_dates_on_the_guest_form()
{
    house_fixture h;
    h.house();
    h.house_of(s("001"), s("002"));
    const fixtures::row gp_y{{s("guestp"), s("Y")}, {s("vat"), s("19")}};
    // ROOM, BREAK and PACK may take guest prices. The other four articles each miss the list for
    // one reason: payment, disabled, deleted, or not open to guest prices.
    h.article(s("ROOM"), gp_y);
    h.article(s("BREAK"), gp_y);
    h.article(s("PACK"), {{s("guestp"), s("Y")}, {s("st_incl"), s("Y")}});
    h.article(s("PAY"), {{s("guestp"), s("Y")}, {s("st_payment"), s("Y")}});
    h.article(s("OFF"), {{s("guestp"), s("Y")}, {s("disable"), s("Y")}});
    h.article(s("GONE"), {{s("guestp"), s("Y")}, {s("delete"), s("Y")}});
    h.article(s("NOGP"), {{s("guestp"), s("N")}});
    // The second house has ROOM alone, which is why the copy made later ends up with one row.
    h.insert(s("s_article"), {{s("firm"), s("002")}, {s("article"), s("ROOM")}, {s("guestp"), s("Y")}});
    h.insert(s("s_pricelist"), {{s("article"), s("ROOM")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("80.00")}});
    h.guest(no(1), s("ABC"));
    auto f = form_on(h, no(1));
    auto* page = forms::find_page<guests::s_guest7>(*f);
    QVERIFY(page);
    QCOMPARE(page->entries(), 0);
    QVERIFY(!page->cmdNew->isEnabled());  // browsing
    f->bar->cmdedit_click();
    QVERIFY(f->bar->editmode());
    // Edit mode by itself is not enough: New needs a house and a date, and the method refuses just
    // as the button does.
    QVERIFY(!page->new_date());  // no date picked
    page->pick_house(h.org(), h.firm());
    page->pick_date(ymd(2030, 6, 10));
    QVERIFY(page->cmdNew->isEnabled());
    QVERIFY(page->new_date());
    QVERIFY(!page->new_date());  // the same house and date twice
    // Both buttons would add an entry for the picked house and date. As that entry exists now,
    // both close until something else is picked.
    QVERIFY(!page->cmdNew->isEnabled() && !page->cmdCpy->isEnabled());
    QVERIFY(page->entry_text(0).startsWith(s("001/001 ")));
    // 10 June 2030 is a Monday, and the entry's text ends with the weekday.
    QVERIFY(page->entry_text(0).endsWith(s(" Mo")));
    guests::s_guest_discount& g = *page->i_grid1;
    QStringList listed;
    for (int r = 0; r < g.rows(); ++r)
        listed << g.cell(r, s("article"));
    QCOMPARE(listed.join(u','), s("BREAK,PACK,ROOM"));
    db::cursor& prices = f->session().at(s("s_guest_p"));
    // New adds a buffered row for each listed article at once, not just for those that get a value
    // later.
    QCOMPARE(pending_rows(prices), 3);
    // the entry's mode, then the room's own values
    page->set_mode(s("p "));
    // The letter typed small is stored as a capital, and setting the entry's mode reaches the
    // article rows. Row 2 is ROOM, as the articles are listed in alphabetical order.
    QCOMPARE(g.cell(2, s("guestpr")), s("P"));
    g.writetable(2, s("jdiscount"), xbase::value(dec("65")));
    QCOMPARE(g.cell(2, s("priced")), s("65.00"));
    g.writetable(2, s("jdis1"), xbase::value(dec("60")));
    QCOMPARE(g.cell(2, s("priced")), s("65.00"));  // a variant leaves the price of the base value
    g.click(2, s("jdis1"));
    QCOMPARE(g.hint(s("jdis1")), s("60.00"));
    // A row may have its own mode beside the entry's: BREAK gets V while PACK and ROOM keep P.
    g.writetable(0, s("guestpr"), xbase::value(s("v ")));
    g.writetable(1, s("article"), xbase::value(s("OTHER")));  // no input column
    // The same button adds a record while browsing and saves while editing. Leaving edit mode is
    // the sign that the save went through; otherwise the findings say why.
    f->bar->cmdadd_click();  // save
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    const QString guest = no(1).trimmed();
    // All three rows are stored, BREAK and PACK with zeros too, and PACK still has its name
    // although the grid was told to write another.
    QCOMPARE(stored_prices(h), guest + s(":BREAK:10:V :0:0:ANNA,") + guest + s(":PACK:10:P :0:0:ANNA,") + guest +
                                   s(":ROOM:10:P :65:60:ANNA"));
    QCOMPARE(page->entries(), 1);  // read again from the table

    // an article opened to guest prices since gets its row once an edit starts
    h.article(s("EXTRA"), {{s("guestp"), s("Y")}});
    f->refresh_later_pages();
    // While browsing, the new article gets no buffered row; the missing row is added when the edit
    // begins, which the next lines check as a fourth grid row and one pending row.
    QCOMPARE(pending_rows(prices), 0);
    f->bar->cmdedit_click();
    QCOMPARE(g.rows(), 4);
    QCOMPARE(pending_rows(prices), 1);
    // copy to the other house, where only ROOM takes guest prices; then delete the first
    page->pick_house(h.org(), s("002"));
    page->pick_date(ymd(2030, 7, 1));
    // Copy takes the values of the selected entry to the picked house and date and selects the new
    // entry. Articles the target house doesn't open to guest prices are left behind, so of four
    // rows one arrives, with its 65.00.
    QVERIFY(page->copy_date());
    QCOMPARE(page->entries(), 2);
    QCOMPARE(page->selected(), 1);
    QCOMPARE(g.rows(), 1);
    QCOMPARE(g.cell(0, s("jdiscount")), s("65.00"));
    // The copy is selected after Copy, so the first entry has to be chosen before Delete.
    page->select_entry(0);
    QVERIFY(page->delete_date());
    QCOMPARE(page->entries(), 1);
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    // The rows of the first house are gone, including the one for EXTRA that was pending and had
    // not been stored. What is left is the copy of 1 July, with its day 1.
    QCOMPARE(stored_prices(h), guest + s(":ROOM:1:P :65:60:ANNA"));
    // deleting the last entry empties the grid and puts the pickers back on the user's house
    f->bar->cmdedit_click();
    // No selection is needed here: with the other entry gone, the one left is the current one.
    QVERIFY(page->delete_date());
    QCOMPARE(page->entries(), 0);
    QCOMPARE(g.rows(), 0);
    QCOMPARE(page->picked_firm(), h.firm());
    f->bar->cmdadd_click();
    QCOMPARE(stored_prices(h), QString());
}

void test_guest_prices::rate_code_date_on_the_guest_form()
{
    house_fixture h;
    h.house();
    h.code(s("ratecode"), s("R1"));
    h.article(s("ROOM"), {{s("guestp"), s("Y")}});
    h.guest(no(1), s("ABC"));
    auto f = form_on(h, no(1));
    auto* page = forms::find_page<guests::s_guest7>(*f);
    QVERIFY(page);
    f->bar->cmdedit_click();
    page->pick_house(h.org(), h.firm());
    page->pick_date(ymd(2030, 5, 1));
    // the question's second button makes the date a rate-code date
    QStringList asked;
    // set_responder returns the responder it replaces. It is put back right after New, so this
    // answer serves that one question and no later one.
    const auto before = forms::messages::set_responder([&](const forms::question& q) {
        asked << q.row;
        return 2;
    });
    QVERIFY(page->new_date());
    forms::messages::set_responder(before);
    QCOMPARE(asked, QStringList{s("msgbox91")});
    QVERIFY(page->rate_entry());
    // isVisibleTo asks whether the control would show if the page did. isVisible would be false
    // for a form that isn't on the screen.
    QVERIFY(page->i_ratecode->isVisibleTo(page) && !page->i_guestpr->isVisibleTo(page));
    guests::s_guest_discount& g = *page->i_grid1;
    QCOMPARE(g.rows(), 1);  // the rate-code row alone, no articles
    QCOMPARE(g.cell(0, s("article")), s("*rate"));
    g.writetable(0, s("jdiscount"), xbase::value(dec("5")));  // takes no value
    page->set_ratecode(s("R1"));
    // copied with its rate code to a later date
    page->pick_date(ymd(2030, 9, 1));
    // The copy asks no question about the kind of date: it takes over the rate entry together with
    // its code.
    QVERIFY(page->copy_date());
    QVERIFY(page->rate_entry());
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    QStringList rows;
    h.session().read_rows(s("SELECT article, ratecode, jdiscount, pricedate FROM s_guest_p ORDER BY pricedate"), {},
                          [&](const std::vector<xbase::value>& r) {
                              rows << r[0].text().trimmed() + u':' + r[1].text().trimmed() + u':' + num(r[2].number()) + u':' +
                                          QString::number(r[3].as_date().month());
                              return true;
                          });
    // The last part is the month here, 5 for the original and 9 for the copy. Both have a base of
    // 0, so the 5 written into the grid was not taken.
    QCOMPARE(rows.join(u','), s("*rate:R1:0:5,*rate:R1:0:9"));
    // read back, the entries name their rate code
    QCOMPARE(page->entries(), 2);
    QVERIFY(page->entry_text(0).endsWith(s(" R1")));
}

// A date picked in the valid-from box's calendar stays in the box through the next four
// selections of an entry by code in edit mode; the fifth shows the entry's date again. A
// typed date does not hold.
void test_guest_prices::calendar_date_outlives_four_selections()
{
    house_fixture h;
    h.house();
    h.article(s("ROOM"), {{s("guestp"), s("Y")}});
    h.guest(no(1), s("ABC"));
    auto f = form_on(h, no(1));
    auto* page = forms::find_page<guests::s_guest7>(*f);
    QVERIFY(page);
    f->bar->cmdedit_click();
    page->pick_house(h.org(), h.firm());
    page->pick_date(ymd(2030, 6, 10));
    QVERIFY(page->new_date());
    QCOMPARE(page->calendarcalled, 0);
    // typed: the next selection by code shows the entry's date
    QVERIFY(forms::input(*page->i_pricedate, xbase::value(ymd(2030, 8, 1))));
    QCOMPARE(page->calendarcalled, 0);
    page->select_entry(0);
    QCOMPARE(page->picked_date(), ymd(2030, 6, 10));
    // picked with the calendar
    page->i_pricedate->calendar_button_pressed();
    // The calendar is fetched after the button was pressed; the check stops the test here if there
    // is none to press a day on.
    auto* calendar = qobject_cast<m_calendar*>(page->i_pricedate->calendar.data());
    QVERIFY(calendar);
    calendar->day_pressed(ymd(2030, 7, 20));
    QCOMPARE(page->picked_date(), ymd(2030, 7, 20));
    // Picking a day sets the counter to 5. Four selections leave the picked date in the box, the
    // fifth brings it to 0 and shows the entry's own date, 10 June.
    QCOMPARE(page->calendarcalled, 5);
    for (int i = 1; i <= 4; ++i) {
        page->select_entry(0);
        // The message gives the number of the selection that failed, since the four rounds run the
        // same line.
        QVERIFY2(page->picked_date() == ymd(2030, 7, 20), qPrintable(QString::number(i)));
    }
    page->select_entry(0);
    QCOMPARE(page->picked_date(), ymd(2030, 6, 10));
    QCOMPARE(page->calendarcalled, 0);
    f->bar->cmdexit_click();
}

// The guest form's print takes the price house and the summary period of the special-prices
// page once the page is made, the form's own house and the open period before.
void test_guest_prices::second_print_reads_the_page()
{
    house_fixture h;
    h.house();
    h.house_of(s("001"), s("002"));
    h.guest(no(1), s("ABC"));
    nelvform::set_installation(h.installation());
    // The form is built by hand because form_on would show page 7 at once, and the first half of
    // this test needs the form before that page is made.
    auto f = std::make_unique<guests::s_guest>(guests::s_guest::options{h.org(), h.firm(), nullptr});
    f->start();
    QVERIFY(f->session().at(s("s_guest")).seek(h.org() + h.firm() + no(1), db::seek_mode::exact));
    f->bar->navrefresh();
    // Asks the form again at each call, so later changes on the page are seen; the map allows
    // looking the variables up by name.
    const auto vars = [&] {
        std::map<QString, xbase::value> v;
        for (const auto& [name, value] : f->print_variables())
            v[name] = value;
        return v;
    };
    auto v = vars();
    QCOMPARE(v[s("p_org")].text() + v[s("p_firm")].text(), h.org() + h.firm());
    // Before the page exists the period is open: an empty start and 31 December 9999 as its end.
    QVERIFY(v[s("p_summary1")].as_date().empty());
    QCOMPARE(v[s("p_summary2")].as_date(), ymd(9999, 12, 31));
    f->show_page(7);
    auto* page = forms::find_page<guests::s_guest7>(*f);
    QVERIFY(page && page->d_summary1 && page->d_summary2);
    page->pick_house(h.org(), s("002"));
    page->d_summary1->set_value(xbase::value(ymd(2030, 1, 1)));
    page->d_summary2->set_value(xbase::value(ymd(2030, 12, 31)));
    v = vars();
    QCOMPARE(v[s("p_org")].text(), h.org());
    QCOMPARE(v[s("p_firm")].text(), s("002"));
    QCOMPARE(v[s("p_summary1")].as_date(), ymd(2030, 1, 1));
    QCOMPARE(v[s("p_summary2")].as_date(), ymd(2030, 12, 31));
    // boxes emptied: no period
    page->d_summary1->set_value(xbase::value(xbase::date()));
    page->d_summary2->set_value(xbase::value(xbase::date()));
    v = vars();
    // Emptied boxes differ from a page that isn't made yet: both dates are empty then, and the end
    // doesn't fall back to 31 December 9999.
    QVERIFY(v[s("p_summary1")].as_date().empty() && v[s("p_summary2")].as_date().empty());
}

void test_guest_prices::new_guest_rows_take_its_number()
{
    house_fixture h;
    h.house();
    // Clears the counters for guests and puts in one that stands at 700, so the number drawn at
    // the save is known in advance.
    h.raw_sql(s("hqvar"), s("DELETE FROM c_number WHERE field LIKE 'guest%'"));
    h.insert(s("c_number"), {{s("field"), s("guest")}, {s("nnumber"), decimal(700)}, {s("anumber"), s("10")}});
    h.article(s("ROOM"), {{s("guestp"), s("Y")}});
    auto f = form_on(h, QString());
    // In browse mode this button starts a new record; the same button saves further down.
    f->bar->cmdadd_click();
    QVERIFY(f->bar->editmode());
    guests::address_page& a = *f->page2();
    QVERIFY(forms::input(*a.i_name2, xbase::value(s("Smith"))));
    f->show_page(7);
    auto* page = forms::find_page<guests::s_guest7>(*f);
    QVERIFY(page);
    page->pick_house(h.org(), h.firm());
    page->pick_date(ymd(2030, 6, 10));
    QVERIFY(page->new_date());
    // The guest has no number at this point, so the row is buffered without its final owner.
    page->i_grid1->writetable(0, s("jdiscount"), xbase::value(dec("12")));
    f->bar->cmdadd_click();  // save
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    // The row carries 700, the number drawn while the guest was saved: the save has to fill it
    // into the buffered price rows before they are stored.
    QCOMPARE(stored_prices(h), s("700:ROOM:10:  :12:0:ANNA"));
    QCOMPARE(page->entries(), 1);
}

void test_guest_prices::browsing_writes_nothing()
{
    house_fixture h;
    h.house();
    h.article(s("ROOM"), {{s("guestp"), s("Y")}});
    h.article(s("BREAK"), {{s("guestp"), s("Y")}});
    h.guest(no(1), s("ABC"));
    const auto old = xbase::datetime::from_parts(ymd(2029, 1, 1), 8);
    // The user "OLD" works as a mark: saves in these tests leave ANNA in that column, so a
    // rewritten row would show itself even if its values were the same.
    h.insert(s("s_guest_p"), {{s("guest"), no(1)}, {s("orgc"), h.org()}, {s("firmc"), h.firm()}, {s("article"), s("ROOM")},
                              {s("pricedate"), ymd(2030, 1, 1)}, {s("jdiscount"), dec("10")}, {s("user"), s("OLD")},
                              {s("wdate"), old}});
    // The second guest is under the edit lock, for the last part of the test.
    h.guest(no(2), s("ABC"), {{s("editlock"), true}});
    h.insert(s("s_guest_p"), {{s("guest"), no(2)}, {s("orgc"), h.org()}, {s("firmc"), h.firm()}, {s("article"), s("ROOM")},
                              {s("pricedate"), ymd(2030, 1, 1)}, {s("jdiscount"), dec("20")}, {s("user"), s("OLD")}});
    auto f = form_on(h, no(1));
    auto* page = forms::find_page<guests::s_guest7>(*f);
    QVERIFY(page);
    QCOMPARE(page->entries(), 1);
    QCOMPARE(page->i_grid1->rows(), 2);  // BREAK without a stored row is listed too
    f->refresh_later_pages();
    db::cursor& prices = f->session().at(s("s_guest_p"));
    // The line for BREAK exists in the grid alone; nothing was added to the buffer for it.
    QCOMPARE(pending_rows(prices), 0);
    QCOMPARE(stored_prices(h), no(1).trimmed() + s(":ROOM:1:  :10:0:OLD,") + no(2).trimmed() + s(":ROOM:1:  :20:0:OLD"));
    // moving on in browse mode leaves the other guest's rows alone as well; a guest under
    // the edit lock keeps its prices while the form edits
    f->bar->cmdnext_click();
    QCOMPARE(f->session().at(s("s_guest")).text(s("guest")), no(2));
    QCOMPARE(pending_rows(prices), 0);
    QCOMPARE(page->entries(), 1);
    f->bar->cmdedit_click();
    QVERIFY(f->bar->editmode());
    // For a guest without the lock, starting an edit would add the missing BREAK row here. Under
    // the lock the count stays 0, and Delete and writing to the grid have no effect either.
    QCOMPARE(pending_rows(prices), 0);
    QVERIFY(!page->cmdDel->isEnabled() && !page->delete_date());
    page->i_grid1->writetable(0, s("jdiscount"), xbase::value(dec("5")));
    QCOMPARE(pending_rows(prices), 0);
}

void test_guest_prices::grid_keeps_to_its_entry()
{
    // the next guest in key order has a row of an article this guest has none of, on the
    // same date: the grid shows this guest's rows only
    house_fixture h;
    h.house();
    h.article(s("ROOM"), {{s("guestp"), s("Y")}});
    h.article(s("BREAK"), {{s("guestp"), s("Y")}});
    h.guest(no(1), s("ABC"));
    h.guest(no(2), s("ABC"));
    // The first element names std::tuple, and the type of the list is deduced from it; the others
    // can then be plain braces.
    for (const auto& [guest, article, value] : {std::tuple{no(1), "ROOM", "10"}, {no(2), "BREAK", "30"}, {no(2), "ROOM", "20"}})
        h.insert(s("s_guest_p"), {{s("guest"), guest}, {s("orgc"), h.org()}, {s("firmc"), h.firm()}, {s("article"), s(article)},
                                  {s("pricedate"), ymd(2030, 1, 1)}, {s("jdiscount"), dec(value)}});
    auto f = form_on(h, no(1));
    auto* page = forms::find_page<guests::s_guest7>(*f);
    QVERIFY(page);
    QCOMPARE(page->entries(), 1);
    QCOMPARE(page->i_grid1->rows(), 2);
    QCOMPARE(page->i_grid1->cell(0, s("article")), s("BREAK"));
    // BREAK is listed because it is open to guest prices, but with 0.00. A 30.00 would mean that
    // the read ran on into the next guest's rows of the same date.
    QCOMPARE(page->i_grid1->cell(0, s("jdiscount")), s("0.00"));
    QCOMPARE(page->i_grid1->cell(1, s("article")), s("ROOM"));
    QCOMPARE(page->i_grid1->cell(1, s("jdiscount")), s("10.00"));
}

void test_guest_prices::buttons_closed_by_the_text_table()
{
    house_fixture h;
    h.house();
    h.article(s("ROOM"), {{s("guestp"), s("Y")}});
    h.guest(no(1), s("ABC"));
    h.insert(s("s_guest_p"), {{s("guest"), no(1)}, {s("orgc"), h.org()}, {s("firmc"), h.firm()}, {s("article"), s("ROOM")},
                              {s("pricedate"), ymd(2030, 1, 1)}});
    // Delete date closed for every level; New date only for levels below "3"
    h.insert(s("c_label"), {{s("section"), s("BC")}, {s("form"), s("s_guest")}, {s("field"), s("cmddeldate")}, {s("language"), s("E ")},
                            {s("label"), s("Delete date")}, {s("applyprops"), s("Y")}, {s("disabled"), s("Y")}});
    h.insert(s("c_label"), {{s("section"), s("BC")}, {s("form"), s("s_guest")}, {s("field"), s("cmdnewdate")}, {s("language"), s("E ")},
                            {s("label"), s("New date")}, {s("applyprops"), s("Y")}, {s("disabled"), s("2")}});
    auto f = form_on(h, no(1));
    auto* page = forms::find_page<guests::s_guest7>(*f);
    QVERIFY(page);
    f->bar->cmdedit_click();
    QCOMPARE(page->entries(), 1);
    // There is an entry and the form is editing, so the text table alone keeps the button closed.
    // The method refuses too, so the rule also holds for a call that doesn't come from the button.
    QVERIFY(!page->cmdDel->isEnabled());
    QVERIFY(!page->delete_date());
    // New and Copy need a date that has no entry yet; without this they would be closed for that
    // reason and not show the effect of the level.
    page->pick_house(h.org(), h.firm());
    page->pick_date(ymd(2030, 6, 1));
    QVERIFY(page->cmdNew->isEnabled());  // level "90"
    QVERIFY(page->cmdCpy->isEnabled());
    QVERIFY(page->new_date());
    QCOMPARE(page->entries(), 2);
}

// --- the page on a code editor -----------------------------------------------------------------

namespace {

// The least a rate-code editor gives the page: its name, house, the edited code row c_code1,
// the buffered s_guest_p and its record bar.
class rate_host : public nelvform {
public:
    // The tables are opened before the pages are built, since the builder and the bar refer to the
    // alias c_code1. The alias keeps the edited code row apart from other uses of c_code.
    rate_host() : nelvform(s("c_code_b94"))
    {
        open_table(s("c_code"), s("c_code1"), s("lkey"));
        open_table(s("s_guest_p"), {}, s("lkey"));
        pages = new nelvpageframe(this);
        forms::form_builder build(*this, pages, s("c_code1"));
        build.new_page(s("Page1"));
        build.new_page(s("Page3"));
        // The maker runs when the second page is first needed, not here. Makers count pages from 1
        // and setCurrentIndex from 0, so page 2 is index 1.
        pages->set_page_maker(2, [this](QWidget* host) { page = forms::form_registry::make_page(s("s_guest7"), *this, host); });
        bar = new nelvbtns(*this);
        bar->alias = s("c_code1");
        build.place(*this, forms::stack({forms::fill(pages), forms::widget(bar)}));
    }
    nelvpageframe* pages = nullptr;
    nelvbtns* bar = nullptr;
    // Stays null until the page maker has run.
    QWidget* page = nullptr;
};

}  // namespace

// Runs the same page on a form that edits a rate code. The page has to recognise its host and take
// owner, name and special-day letters from the code row instead of a guest.
void test_guest_prices::rate_code_editor_as_host()
{
    house_fixture h;
    h.house();
    // The control text has 100 blanks followed by six characters for the special-day letters; the
    // page reads and writes them at that place.
    h.code(s("ratecode"), s("R1"), QString(100, u' ') + s("FX    "), s("Rack rate"));
    h.article(s("ROOM"), {{s("guestp"), s("Y")}});
    nelvform::set_installation(h.installation());
    rate_host f;
    f.start();
    db::cursor& code = f.session().at(s("c_code1"));
    code.go_top();
    // Goes through the rows one by one until field and code both match. Running off the end is
    // caught by the check below the loop.
    while (!code.eof() && !(code.text(s("field")).trimmed() == u"ratecode" && code.text(s("code")).trimmed() == u"R1"))
        code.skip();
    QVERIFY(!code.eof());
    f.bar->navrefresh();
    f.pages->setCurrentIndex(1);
    auto* page = qobject_cast<guests::s_guest7*>(f.page);
    QVERIFY(page);
    QCOMPARE(page->host(), guests::s_guest7::host_kind::rate);
    // Prices of a rate code are stored under "X$" and the code, padded to ten characters, in the
    // column that otherwise has the guest's number.
    QCOMPARE(page->owner(), s("X$R1      "));
    QCOMPARE(page->owner_house().key(), h.org() + h.firm());
    QCOMPARE(page->d_guest->value().text(), s("R1"));
    QCOMPARE(page->d_name2->value().text(), s("Rack rate"));
    QCOMPARE(page->i_sdays->value().text().trimmed(), s("FX"));
    QVERIFY(!page->cmdNew->isEnabled());
    f.bar->cmdedit_click();
    QVERIFY(f.bar->editmode());
    page->pick_house(h.org(), h.firm());
    page->pick_date(ymd(2030, 6, 10));
    QVERIFY(page->new_date());
    QCOMPARE(page->i_grid1->rows(), 1);
    page->i_grid1->writetable(0, s("jdiscount"), xbase::value(dec("70")));
    page->set_sdays(s("M"));
    // The letters go into the code row at once, before the save, and are filled up to six
    // characters, so nothing of the old "FX" remains behind the M.
    QCOMPARE(code.text(s("control")).mid(100, 6), s("M     "));
    f.bar->cmdadd_click();
    QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
    // One save stores the price row under the rate code as its owner.
    QCOMPARE(stored_prices(h), s("X$R1:ROOM:10:  :70:0:ANNA"));
}

// A row of the guest's own tables is refused without its owner, whoever stores it.
void test_guest_prices::no_row_without_owner_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields");  // name=value; the owner's number left blank
    QTest::newRow("special price") << s("s_guest_p") << QStringList{s("orgc=001"), s("article=ROOM")};
    QTest::newRow("reference link") << s("s_guest_a") << QStringList{s("suborg=SRC"), s("subfirm=001"), s("subguest=7")};
}

// Tries the same row twice directly on a session, without a form: first without an owner, then
// with one. That shows the refusal comes from the missing owner and from no other field.
void test_guest_prices::no_row_without_owner()
{
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    house_fixture h;
    h.house();
    db::cursor& p = h.session().open(table, s("p"), db::buffering::table);
    p.append();
    // Splits at the first equals sign: "article=ROOM" gives the field article and the value ROOM.
    for (const QString& f : fields)
        p.replace(f.section(u'=', 0, 0), xbase::value(f.section(u'=', 1)));
    // The list holds text values only, so the date is set separately.
    if (table == u"s_guest_p")
        p.replace(s("pricedate"), xbase::value(ymd(2030, 1, 1)));
    bool refused = false;
    try {
        // A db::error counts as the refusal; an exception of another kind is not caught and makes
        // the test fail.
        h.session().save({&p});
    } catch (const db::error&) {
        refused = true;
    }
    QVERIFY(refused);
    // Drops the refused row from the buffer, as it would otherwise go along with the second save.
    p.revert_all();
    // Starts at -1 so that a query that returns no row at all can't pass for a count of 0.
    long long stored = -1;
    h.session().read_rows(s("SELECT COUNT(*) FROM ") + table, {}, [&](const std::vector<xbase::value>& r) {
        stored = r[0].number().to_int();
        return false;
    });
    QCOMPARE(stored, 0LL);
    // with its owner the same row is taken
    p.append();
    for (const QString& f : fields)
        p.replace(f.section(u'=', 0, 0), xbase::value(f.section(u'=', 1)));
    if (table == u"s_guest_p")
        p.replace(s("pricedate"), xbase::value(ymd(2030, 1, 1)));
    p.replace(s("guest"), xbase::value(no(7)));
    // No check follows: the save has to come back without an exception. The test adds no guest 7,
    // so it is a filled-in number that is asked for here.
    h.session().save({&p});
}

// Supplies main() with the application object that the forms' widgets need. The moc file is
// included below because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(test_guest_prices)
#include "test_guest_prices.moc"
