// The guest form's later pages and what they stand on, on the files and on the server: the
// active reservations of a guest over the houses of its guest file, the stay grid's texts,
// the reference links (all removed with the stays of the linked houses, one moved), the
// payment card number as stored, and the pages' edit lock.
#include <QtTest>

#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

#include "engines/guests/card_number.h"
#include "fixtures/house_fixture.h"
#include "guest_test_support.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_page.h"
#include "framework/forms/grid_column.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/text_window.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "guests/guest_history.h"
#include "guests/guest_pages.h"
#include "guests/guest_target.h"
#include "guests/s_guest.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using guest_tests::no;

// Runs each test against a house fixture built afresh in init and taken down in cleanup, so no
// test sees the rows of another. Some tests call the guest functions directly on cursors or
// sessions; the others open the guest form, move it to a guest, show the pages they need and drive
// the navigation bar and controls as a user would. What a save left behind is then read back with
// SQL through the fixture's session rather than from the form's own cursor. Slots ending in _data
// supply the rows for the test of the same name, and Qt runs init and cleanup around every such
// row.
class test_guest_pages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void booking_values_data();
    void booking_values();
    void active_list_over_the_guest_file();
    void active_list_empty_data();
    void active_list_empty();
    void stay_type_texts();
    void removing_all_links();
    void one_link_moved_data();
    void one_link_moved();
    void card_numbers();
    void pages_under_the_edit_lock();
    void card_number_on_the_page();
    void contacts_and_their_numbers();
    void master_taken_by_a_drop_data();
    void master_taken_by_a_drop();
    void master_field_refusals_data();
    void master_field_refusals();
    void own_terms_shown_and_hidden();
    void links_page_by_user_data();
    void links_page_by_user();
    void stay_rows_for_a_supervisor();
    void roles_by_name();
    void stay_memo_window_data();
    void stay_memo_window();

private:
    // Owns the test database. What other objects of a test take from it, such as cursors from
    // open(), must not be used after cleanup resets it.
    std::unique_ptr<house_fixture> h;
    std::unique_ptr<guest_tests::answers> told;
    // Opens a table in the fixture's session, not in the session of a form. The cursor belongs to
    // that session, so the caller keeps a reference and does not close it. The default order is
    // the one the tests use for seeks by org, firm and guest number.
    db::cursor& open(const QString& table, const QString& order = QStringLiteral("lkey"));
    // Returns null when the guest is not found, so a test that might have set up its guest wrongly
    // checks the pointer before using it.
    std::unique_ptr<guests::s_guest> form_on(const QString& guest, std::initializer_list<int> pages);
};

// The order of steps matters: the form is started, its own cursor is moved to the guest, the bar
// is refreshed so the form follows the cursor, and only then are the pages shown. Pages are given
// by number, for example {4} for the card page, {5} for the bank page and {8} for the links page.
std::unique_ptr<guests::s_guest> test_guest_pages::form_on(const QString& guest, std::initializer_list<int> pages)
{
    auto f = std::make_unique<guests::s_guest>(guests::s_guest::options{h->org(), h->firm(), nullptr});
    f->start();
    db::cursor& c = f->session().at(QStringLiteral("s_guest"));
    // The key is org, firm and the guest number at full width joined together, for example 001 and
    // 001 followed by the padded number. An exact seek keeps a longer or shorter key from matching
    // a neighbouring guest.
    if (!c.seek(h->org() + h->firm() + guest, db::seek_mode::exact))
        return nullptr;
    // The seek moved the cursor behind the form's back; the refresh brings the form to the new
    // record before a page is shown.
    f->bar->navrefresh();
    for (int p : pages)
        f->show_page(p);
    return f;
}

namespace {
// Reads one field as it stands in the table, so a value that is still only in a form's edit buffer
// does not show here. The field name goes into the statement as text because a column name cannot
// be bound as a parameter; the guest number is bound. A missing row and a field that is not text
// both give an empty string.
QString stored_field(house_fixture& h, const QString& guest, const QString& field)
{
    QString v;
    h.session().read_rows(QStringLiteral("SELECT %1 FROM s_guest WHERE guest = ?").arg(field), {xbase::value(guest)},
                          [&](const std::vector<xbase::value>& r) {
                              v = r[0].is_text() ? r[0].text() : QString();
                              return false;
                          });
    return v;
}
}  // namespace

void test_guest_pages::init()
{
    // The globals outlive a test, and several tests change the security level or the history
    // setting. Resetting them first gives every run the same user, and tests that need another one
    // set it before they open a form.
    framework::g() = {};
    framework::g().user.g_user = xbase::padr(QStringLiteral("ANNA"), 10);
    framework::g().user.g_seclevel = QStringLiteral("90");
    h = std::make_unique<house_fixture>();
    h->house();
    // The forms take their database from this static setting, so the fixture has to exist before
    // it is set, and it has to be set before a form is made.
    nelvform::set_installation(h->installation());
    told = std::make_unique<guest_tests::answers>();
}

void test_guest_pages::cleanup()
{
    // Taken down in the reverse order of init.
    told.reset();
    h.reset();
}

db::cursor& test_guest_pages::open(const QString& table, const QString& order)
{
    // With table buffering, changes to several rows stay in the cursor until the session saves
    // them, and revert_all can drop them all. The link tests rely on this when they remove rows,
    // look at the result and then take it back.
    db::cursor& c = h->session().open(table, table, db::buffering::table);
    c.set_order(order);
    return c;
}

void test_guest_pages::booking_values_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero is blank") << "0" << "," << "";
    // The value is rounded before it is tested for zero: 0.40 becomes 0 and is shown as blank,
    // just like a real zero.
    QTest::newRow("under one half is blank") << "0.40" << "," << "";
    // 1234.50 lies exactly between two whole numbers and goes up to 1235, which is then grouped as
    // 1,235. Together with the 999.49 row this fixes where the rounding turns.
    QTest::newRow("one half rounds up") << "1234.50" << "," << "1,235";
    QTest::newRow("below a thousand") << "999.49" << "," << "999";
    // Seven digits need two separators, which shows that the grouping repeats, and the separator
    // comes from the argument rather than from the system's locale.
    QTest::newRow("millions, installation's separator") << "1234567" << "." << "1.234.567";
    // The minus sign stays in front and is not counted as a digit when the groups are formed.
    QTest::newRow("negative") << "-2500" << "," << "-2,500";
}

void test_guest_pages::booking_values()
{
    QFETCH(QString, value);
    QFETCH(QString, separator);
    QFETCH(QString, shown);
    QCOMPARE(guests::booking_value_text(dec(value.toLatin1().constData()), separator), shown);
}

void test_guest_pages::active_list_over_the_guest_file()
{
    // three houses on one guest file, a fourth of its own
    h->house_of(QStringLiteral("001"), QStringLiteral("002"), {{QStringLiteral("orgc"), QStringLiteral("001")}, {QStringLiteral("firmc"), QStringLiteral("001")}});
    // The orgc and firmc values name the house whose guest file is used. Houses 002 and 003 both
    // point to 001 001, so guest 7 is the same person in all three.
    h->house_of(QStringLiteral("001"), QStringLiteral("003"), {{QStringLiteral("orgc"), QStringLiteral("001")}, {QStringLiteral("firmc"), QStringLiteral("001")}});
    // Without orgc and firmc this house does not share the file of 001 001, so its guest 7 is a
    // different guest under the same number.
    h->house_of(QStringLiteral("009"), QStringLiteral("009"));
    h->code(QStringLiteral("regcode"), QStringLiteral("RE"), {}, QStringLiteral("Reservation"));
    h->code(QStringLiteral("catcode"), QStringLiteral("IN"), {}, QStringLiteral("Inquiry"));
    const QString me = no(7), other = no(8);
    h->guest(me, QStringLiteral("A"));
    h->guest(other, QStringLiteral("A"));
    // Three guest numbers are passed for each reservation because the guest's role is read from
    // the field that holds the number. The register number is padded on the left to 10 characters,
    // and the arrival is a date with a time, here 14:00.
    const auto reser = [&](const char* firm, const char* ident, const char* reg, const QString& r, const QString& g, const QString& i,
                           xbase::date arrival) {
        h->insert(QStringLiteral("s_reser"), {{QStringLiteral("org"), QStringLiteral("001")}, {QStringLiteral("firm"), QString::fromLatin1(firm)},
                                              {QStringLiteral("ident"), house_fixture::ident(QString::fromLatin1(ident))},
                                              {QStringLiteral("reg"), xbase::padl(QString::fromLatin1(reg), 10)},
                                              {QStringLiteral("regcode"), QStringLiteral("RE")},
                                              {QStringLiteral("guest_r"), r}, {QStringLiteral("guest_g"), g}, {QStringLiteral("guest_i"), i},
                                              {QStringLiteral("arrival"), xbase::datetime::from_qdatetime(QDateTime(arrival.to_qdate(), QTime(14, 0)))}});
    };
    reser("001", "R1", "101", other, me, me, ymd(2030, 5, 1));      // customer and invoice recipient
    reser("002", "R2", "201", me, me, me, ymd(2030, 7, 1));         // all three roles
    reser("003", "R3", "301", other, other, other, ymd(2030, 8, 1)); // not the guest's
    // Names number 7 in two roles but in the house with its own guest file. It must stay out of
    // the result, which shows that the list is limited by guest file and not by guest number
    // alone.
    h->insert(QStringLiteral("s_reser"), {{QStringLiteral("org"), QStringLiteral("009")}, {QStringLiteral("firm"), QStringLiteral("009")},
                                          {QStringLiteral("ident"), house_fixture::ident(QStringLiteral("R9"))},
                                          {QStringLiteral("reg"), xbase::padl(QStringLiteral("901"), 10)},
                                          {QStringLiteral("guest_r"), me}, {QStringLiteral("guest_g"), me}});
    // An inquiry has one guest field and no roles, and it takes its place in the list by its
    // inquiry date. It has no reservation ident either, so both parts come out blank in the
    // expected row.
    h->insert(QStringLiteral("s_inquiry"), {{QStringLiteral("org"), QStringLiteral("001")}, {QStringLiteral("firm"), QStringLiteral("003")},
                                            {QStringLiteral("reg"), xbase::padl(QStringLiteral("77"), 10)},
                                            {QStringLiteral("guest"), me}, {QStringLiteral("catcode"), QStringLiteral("IN")},
                                            {QStringLiteral("inquiry"), ymd(2030, 6, 1)}});
    const auto rows = guests::active_reservations(h->session(), h->config(), QStringLiteral("001"), QStringLiteral("001"), me, {});
    QStringList seen;
    for (const auto& r : rows)
        seen << r.firm + u'|' + r.reg.trimmed() + u'|' + r.staytype + u'|' + r.regcode_d + u'|' + r.descript + u'|' + r.ident.trimmed();
    // The newest date comes first: 1 July, then the inquiry of 1 June, then 1 May. The three
    // characters of the stay type stand for guest_r, guest_g and guest_i in that order, so R1,
    // where guest 7 is only in the last two, gives a blank followed by YY.
    QCOMPARE(seen, (QStringList{QStringLiteral("002|201|YYY|Reservation|House 001002|R2"),
                                QStringLiteral("003|77|   |Inquiry|House 001003|"),
                                QStringLiteral("001|101| YY|Reservation|House 001001|R1")}));
}

void test_guest_pages::active_list_empty_data()
{
    QTest::addColumn<QString>("guest");
    QTest::addColumn<QString>("user10");
    // The marker in user10 empties the list even though reservation R1 names this guest.
    QTest::newRow("no history") << no(7) << "*nohistory";
    // A new guest still has ten blanks for a number. Reservation R2 holds the same ten blanks, so
    // a plain comparison would wrongly list it for every new guest.
    QTest::newRow("new guest without number") << QString(10, u' ') << "";
}

void test_guest_pages::active_list_empty()
{
    QFETCH(QString, guest);
    QFETCH(QString, user10);
    // a reservation that names the guest, and one that names a blank guest
    h->reservation(house_fixture::ident(QStringLiteral("R1")), QStringLiteral("1"), no(7));
    h->reservation(house_fixture::ident(QStringLiteral("R2")), QStringLiteral("2"), QString(10, u' '));
    QVERIFY(guests::active_reservations(h->session(), h->config(), h->org(), h->firm(), guest, user10).empty());
}

// Follows the text of a stay through its three sources: the reservation code list, the inquiry
// category list, and, for a row whose code is in neither list and which has no register number,
// the given prefix with the first line of the memo.
void test_guest_pages::stay_type_texts()
{
    h->code(QStringLiteral("regcode"), QStringLiteral("RE"), {}, QStringLiteral("Reservation"));
    h->code(QStringLiteral("catcode"), QStringLiteral("IQ"), {}, QStringLiteral("Phone inquiry"));
    const auto stay = [&](const char* ident, const char* reg, const char* code, const QString& info) {
        h->insert(QStringLiteral("s_guest_st"), {{QStringLiteral("guest"), no(7)}, {QStringLiteral("orgc"), QStringLiteral("001")},
                                                 {QStringLiteral("firmc"), QStringLiteral("001")},
                                                 {QStringLiteral("ident"), xbase::padr(QString::fromLatin1(ident), 17)},
                                                 {QStringLiteral("reg"), QString::fromLatin1(reg)},
                                                 {QStringLiteral("regcode"), QString::fromLatin1(code)},
                                                 {QStringLiteral("infoh"), xbase::value::memo(info)}});
    };
    stay("A", "1", "RE", {});
    stay("B", "2", "IQ", {});
    // Code MA is not set up in either list and the register number is empty, so the text is built
    // from the memo. The prefix "VIP " loses its trailing blank, a hyphen joins the parts, and the
    // second memo line is left out, which gives VIP-Spring letter.
    stay("C", "", "MA", QStringLiteral("Spring letter\nsecond line"));
    // Ordering by ident makes the rows come out as A, B, C, so the texts can be compared with a
    // fixed list.
    db::cursor& st = open(QStringLiteral("s_guest_st"), QStringLiteral("ident"));
    QStringList texts;
    for (st.go_top(); !st.eof(); st.skip(1))
        texts << guests::history_type_text(h->config(), st, QStringLiteral("VIP "));
    QCOMPARE(texts, (QStringList{QStringLiteral("Reservation"), QStringLiteral("Phone inquiry"), QStringLiteral("VIP-Spring letter")}));
}

void test_guest_pages::removing_all_links()
{
    const QString me = no(7);
    // Both fields start with values that differ from the cleared state, so the checks after the
    // removal cannot pass by accident.
    h->guest(me, QStringLiteral("A"), {{QStringLiteral("stays"), xbase::decimal(9)}, {QStringLiteral("last_stay"), ymd(2030, 1, 5)}});
    for (const char* sub : {"11", "12"})
        h->insert(QStringLiteral("s_guest_a"), {{QStringLiteral("guest"), me}, {QStringLiteral("suborg"), QStringLiteral("SRC")},
                                                {QStringLiteral("subfirm"), QStringLiteral("001")},
                                                {QStringLiteral("subguest"), xbase::padl(QString::fromLatin1(sub), 10)}});
    // The house in orgc decides what goes: the two stays of SRC belong to a linked house, while
    // the stay of 001 was made in the guest's own house and has to remain.
    const auto stay = [&](const char* org, const char* ident) {
        h->insert(QStringLiteral("s_guest_st"), {{QStringLiteral("guest"), me}, {QStringLiteral("orgc"), QString::fromLatin1(org)},
                                                 {QStringLiteral("firmc"), QStringLiteral("001")},
                                                 {QStringLiteral("ident"), xbase::padr(QString::fromLatin1(ident), 17)},
                                                 {QStringLiteral("position"), xbase::decimal(1)}, {QStringLiteral("type"), QStringLiteral("1")}});
    };
    stay("SRC", "S1");
    stay("SRC", "S2");
    stay("001", "OWN");
    db::cursor& g = open(QStringLiteral("s_guest"));
    // The removal is handed only the session and the guest cursor, so the link and stay tables are
    // opened in that session beforehand. Their buffering is what makes the later revert possible.
    open(QStringLiteral("s_guest_a"));
    db::cursor& st = open(QStringLiteral("s_guest_st"));
    QVERIFY(g.seek(h->org() + h->firm() + me, db::seek_mode::exact));
    QCOMPARE(int(guests::guest_links(h->session(), h->org(), h->firm(), me).size()), 2);
    guests::remove_all_links(h->session(), g);
    QVERIFY(guests::guest_links(h->session(), h->org(), h->firm(), me).empty());
    // The stay count goes from 9 to 0 and the last stay is emptied, although the row OWN is still
    // there: the removal clears these fields on the guest record instead of counting the remaining
    // rows.
    QCOMPARE(g.number(QStringLiteral("stays")).to_int(), 0LL);
    QVERIFY(g.day(QStringLiteral("last_stay")).empty());
    QStringList left;
    for (st.go_top(); !st.eof(); st.skip(1))
        left << st.text(QStringLiteral("ident")).trimmed();
    QCOMPARE(left, QStringList{QStringLiteral("OWN")});
    // a revert gives everything back
    for (const char* t : {"s_guest", "s_guest_a", "s_guest_st"})
        h->session().at(QString::fromLatin1(t)).revert_all();
    QCOMPARE(int(guests::guest_links(h->session(), h->org(), h->firm(), me).size()), 2);
    QCOMPARE(st.count(), 3LL);
    // The guest is sought again after the revert, so that the following check reads the right
    // record.
    QVERIFY(g.seek(h->org() + h->firm() + me, db::seek_mode::exact));
    QCOMPARE(g.number(QStringLiteral("stays")).to_int(), 9LL);
    // saved: the deletions are stored
    guests::remove_all_links(h->session(), g);
    // The guest, its links and its stays are saved in one call, because the removal changed all
    // three and they have to agree with each other.
    h->session().save({&g, &h->session().at(QStringLiteral("s_guest_a")), &st});
    // Starts at a value no count can have, so a query that delivers no row fails the comparison
    // with 0.
    long long links = -1;
    h->session().read_rows(QStringLiteral("SELECT COUNT(*) FROM s_guest_a WHERE guest = ?"), {xbase::value(me)},
                           [&](const std::vector<xbase::value>& r) {
                               links = r[0].number().to_int();
                               return false;
                           });
    QCOMPARE(links, 0LL);
}

void test_guest_pages::one_link_moved_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("moved");
    // The target is written as a user might type it, without padding. Finding guest 8 from it
    // shows that the move brings the number to its stored width itself.
    QTest::newRow("to another guest") << QStringLiteral("8") << true;
    QTest::newRow("to its own number") << QStringLiteral("7") << false;
    QTest::newRow("to no number") << QStringLiteral("  ") << false;
    QTest::newRow("to a number no guest has") << QStringLiteral("99") << false;
}

void test_guest_pages::one_link_moved()
{
    QFETCH(QString, target);
    QFETCH(bool, moved);
    h->guest(no(7), QStringLiteral("A"));
    h->guest(no(8), QStringLiteral("A"));
    h->insert(QStringLiteral("s_guest_a"), {{QStringLiteral("guest"), no(7)}, {QStringLiteral("suborg"), QStringLiteral("SRC")},
                                            {QStringLiteral("subfirm"), QStringLiteral("001")}, {QStringLiteral("subguest"), no(11)}});
    db::cursor& g = open(QStringLiteral("s_guest"));
    open(QStringLiteral("s_guest_a"));
    QVERIFY(g.seek(h->org() + h->firm() + no(7), db::seek_mode::exact));
    // The return value says whether the link was moved. A refused target has to leave the link
    // exactly where it was, so the counts of both guests are checked in every row and their sum
    // stays 1.
    QCOMPARE(guests::move_link(h->session(), g, QStringLiteral("SRC"), QStringLiteral("001"), no(11), target), moved);
    QCOMPARE(int(guests::guest_links(h->session(), h->org(), h->firm(), no(7)).size()), moved ? 0 : 1);
    QCOMPARE(int(guests::guest_links(h->session(), h->org(), h->firm(), no(8)).size()), moved ? 1 : 0);
}

// Covers the card number functions without a form: the phrase kept for the installation, sealing
// and opening, the limit on length, and the masked text for display.
void test_guest_pages::card_numbers()
{
    QString problem;
    // The phrase is looked up under the installation's root. An empty result means failure, and
    // the reason is then in the second argument.
    const QString phrase = engines::guests::card_phrase(h->root(), problem);
    QVERIFY2(!phrase.isEmpty(), qPrintable(problem));
    QCOMPARE(engines::guests::card_phrase(h->root(), problem), phrase);   // the one key of the installation
    const QString sealed = engines::guests::seal_card_number(QStringLiteral("4111111111111111"), phrase);
    QVERIFY(!sealed.contains(QStringLiteral("4111")));
    // Opening gives an optional. The question mark stands in for a failed opening, so a failure
    // cannot be mistaken for an empty card number.
    QCOMPARE(engines::guests::open_card_number(sealed, phrase).value_or(QStringLiteral("?")), QStringLiteral("4111111111111111"));
    // cut to 20 characters
    const QString longer = engines::guests::seal_card_number(QStringLiteral("1234567890123456789012345"), phrase);
    // The limit is applied before sealing: of 25 digits the first 20 come back, and opening such a
    // value reports no error.
    QCOMPARE(engines::guests::open_card_number(longer, phrase).value_or(QStringLiteral("?")), QStringLiteral("12345678901234567890"));
    // Blanks count as no number and are stored as nothing, not as a sealed row of blanks.
    QVERIFY(engines::guests::seal_card_number(QStringLiteral("   "), phrase).isEmpty());
    // The counterpart of the line above: an empty field opens successfully to an empty number,
    // which is different from a value that cannot be opened.
    QCOMPARE(engines::guests::open_card_number(QString(), phrase).value_or(QStringLiteral("?")), QString());
    // A wrong phrase is detected and gives no value, instead of returning unreadable characters as
    // a card number.
    QVERIFY(!engines::guests::open_card_number(sealed, QStringLiteral("another phrase")).has_value());
    // All but the last four digits are replaced one for one, so 16 digits become 12 stars and 1111
    // and the length stays visible. A number of three digits has nothing before its last four and
    // is shown unchanged.
    QCOMPARE(engines::guests::masked_card_number(QStringLiteral("4111111111111111")), QStringLiteral("************1111"));
    QCOMPARE(engines::guests::masked_card_number(QStringLiteral("123")), QStringLiteral("123"));
    // the installation's own installation stores it in the field
    QVERIFY(sealed.size() <= 120);
}

// The edit lock works on single controls, not on the edit mode as a whole: the form does go into
// edit mode for a locked guest, and the controls are then checked by name.
void test_guest_pages::pages_under_the_edit_lock()
{
    h->guest(no(7), QStringLiteral("A"), {{QStringLiteral("editlock"), true}, {QStringLiteral("termch"), true}});
    guests::s_guest f(guests::s_guest::options{h->org(), h->firm(), nullptr});
    f.start();
    db::cursor& c = f.session().at(QStringLiteral("s_guest"));
    QVERIFY(c.seek(h->org() + h->firm() + no(7), db::seek_mode::exact));
    f.bar->navrefresh();
    // The controls checked below are spread over these pages, so the pages are shown before edit
    // mode sets what is enabled.
    for (int p : {3, 4, 5, 6, 8})
        f.show_page(p);
    f.bar->cmdedit_click();
    QVERIFY(f.bar->editmode());
    // Looks through the whole form, so the caller does not need to know the page. A name without a
    // control counts as not enabled, which also keeps a null pointer from being used.
    const auto enabled = [&](const char* name) {
        forms::form_control* ctl = forms::find_control(&f, QString::fromLatin1(name));
        return ctl && ctl->widget()->isEnabled();
    };
    // locked: the guest's fields; open: the lock, the deletion mark and the history
    for (const char* name : {"i_memo", "i_note", "i_stays", "i_ccname", "i_ccnumber", "i_bank", "i_user05", "i_user11"})
        QVERIFY2(!enabled(name), name);
    // The lock itself has to stay open, otherwise a locked guest could not be unlocked on the form
    // again.
    for (const char* name : {"i_editlock", "i_delete", "i_history"})
        QVERIFY2(enabled(name), name);
    auto* bank = forms::find_page<guests::bank_page>(f);
    // The terms are visible because the guest was stored with termch set; the lock closes fields
    // but does not hide them.
    QVERIFY(bank && bank->terms_shown());
    f.bar->cmdexit_click();
}

void test_guest_pages::card_number_on_the_page()
{
    // Put in before the form opens, so the setting is in place when the save writes the history
    // that is checked further down.
    h->insert(QStringLiteral("c_genera"), {{QStringLiteral("field"), QStringLiteral("guesthist")}, {QStringLiteral("code"), QStringLiteral("Y")}});
    h->guest(no(7), QStringLiteral("A"));
    auto f = form_on(no(7), {4});
    QVERIFY(f);
    auto* page = forms::find_page<guests::card_page>(*f);
    QVERIFY(page);
    f->bar->cmdedit_click();
    QVERIFY(forms::input(*page->i_ccnumber, xbase::value(QStringLiteral("4111111111111111"))));
    // A second, harmless change in the same save. It proves that the change log was written at
    // all, without which the checks that the card number is absent would mean nothing.
    f->session().at(QStringLiteral("s_guest")).replace(QStringLiteral("name3"), xbase::value(QStringLiteral("Card Holder")));
    // The button has two meanings: while the form edits it saves, and while it browses it starts a
    // new guest. A refused save leaves the form in edit mode, so the next line tests for that and
    // prints the findings.
    f->bar->cmdadd_click();   // save
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    const QString sealed = stored_field(*h, no(7), QStringLiteral("ccnumber"));
    QVERIFY(!sealed.trimmed().isEmpty());
    // The last four digits may be shown on the page, but they must not be readable in the stored
    // field either.
    QVERIFY(!sealed.contains(QStringLiteral("1111")));
    // the change log names the other change, never the card number, plain or sealed
    QString log;
    h->session().read_rows(QStringLiteral("SELECT history FROM s_guest WHERE guest = ?"), {xbase::value(no(7))},
                           [&](const std::vector<xbase::value>& r) {
                               log = r[0].text();
                               return false;
                           });
    QVERIFY2(log.contains(QStringLiteral("Card Holder")), qPrintable(log));
    QVERIFY(!log.contains(QStringLiteral("4111")) && !log.contains(sealed.trimmed()) && !log.contains(QStringLiteral("ccnumber")));
    QString problem;
    // Opening the stored value with the installation's phrase shows that the page sealed the
    // number with that same phrase, so other code of the installation can read it.
    QCOMPARE(engines::guests::open_card_number(sealed, engines::guests::card_phrase(h->root(), problem)).value_or(QString()),
             QStringLiteral("4111111111111111"));
    // browsing shows the last four digits only, editing the whole number
    QCOMPARE(page->i_ccnumber->value().text().trimmed(), QStringLiteral("************1111"));
    f->bar->cmdedit_click();
    QCOMPARE(page->i_ccnumber->value().text().trimmed(), QStringLiteral("4111111111111111"));
    // cleared, the stored number is empty
    QVERIFY(forms::input(*page->i_ccnumber, xbase::value(QString())));
    // Clearing the field has to reach the table as an empty value, so that no sealed remainder of
    // the old number is kept.
    f->bar->cmdadd_click();
    QVERIFY(stored_field(*h, no(7), QStringLiteral("ccnumber")).trimmed().isEmpty());
}

void test_guest_pages::contacts_and_their_numbers()
{
    // Removes the number settings for guests that the fixture brought along, so that the row
    // inserted next is the one in force.
    h->raw_sql(QStringLiteral("hqvar"), QStringLiteral("DELETE FROM c_number WHERE field LIKE 'guest%'"));
    h->insert(QStringLiteral("c_number"), {{QStringLiteral("field"), QStringLiteral("guest")},
                                          {QStringLiteral("nnumber"), xbase::decimal(2000)},
                                          {QStringLiteral("anumber"), QStringLiteral("10")}});
    // The two guests are ten apart, which leaves free numbers between them for contacts. The new
    // contact is expected to take one of those and not the 2000 set above.
    h->guest(no(1230), QStringLiteral("A"), {{QStringLiteral("name2"), QStringLiteral("Master Ltd")}});
    h->guest(no(1240), QStringLiteral("A"), {{QStringLiteral("name2"), QStringLiteral("Other Ltd")}});
    auto f = form_on(no(1230), {4});
    QVERIFY(f);
    auto* page = forms::find_page<guests::card_page>(*f);
    QCOMPARE(page->guestco->count(), 0);
    // What this call does depends on the list: with no row selected it opens a form for a new
    // contact, with a row selected it opens a picker on that contact. The test uses both.
    page->contact(false);   // no contact chosen: a new contact of this guest
    // The opened form is kept by the first form and is asked for by position. It is not owned by
    // the test and may be gone after it is closed, so it is fetched again later.
    guests::s_guest* other = f->page4_form(1);
    QVERIFY(other);
    QVERIFY(other->bar->editmode());
    db::cursor& c = other->session().at(QStringLiteral("s_guest"));
    QCOMPARE(c.text(QStringLiteral("guestma")), no(1230));
    // The contact gets the next number after its master, 1231 after 1230, so the numbers of a
    // master and its contacts lie together.
    QCOMPARE(c.text(QStringLiteral("guest")), no(1231));
    // a contact stored elsewhere shows in the master's list; the master's name beside the
    // contact's master field
    h->guest(no(1232), QStringLiteral("A"), {{QStringLiteral("name2"), QStringLiteral("Ann Contact")}, {QStringLiteral("guestma"), no(1230)}});
    // The new contact 1231 is left without saving. That is why the list below has one row, the
    // stored contact 1232, and not two.
    other->bar->cmdexit_click();
    // The contact was inserted through another session, so the list has to be read again before it
    // can show it.
    f->bar->navrefresh();
    QCOMPARE(page->guestco->count(), 1);
    QVERIFY(page->guestco->item(0)->text().startsWith(QStringLiteral("Ann Contact")));
    // the buttons under their names; the contact button opens a picker on the selected
    // contact, and what it pastes back becomes the list's selection, a contact of another
    // master never
    QVERIFY(f->findChild<QPushButton*>(QStringLiteral("f_button_g1")) == page->master_button);
    QVERIFY(f->findChild<QPushButton*>(QStringLiteral("f_button_g2")) == page->contact_button);
    if (f->page4_form(1))
        f->page4_form(1)->close();  // the new contact left unsaved: its form closed
    // The closed form does not have to disappear at once. This check lets events run and tries
    // again until the form is gone, so that the next call is sure to open a fresh one.
    QTRY_VERIFY(!f->page4_form(1));
    page->guestco->setCurrentRow(0);
    page->contact(false);
    guests::s_guest* picker = f->page4_form(1);
    // A form opened as a picker has a target to paste into, and it browses. The form for a new
    // contact above was in edit mode instead.
    QVERIFY(picker && picker->target());
    QVERIFY(!picker->bar->editmode());
    QCOMPARE(picker->session().at(QStringLiteral("s_guest")).text(QStringLiteral("guest")), no(1232));
    // The selection is taken away first, so that the contact found selected afterwards can only
    // have come from the paste.
    page->guestco->setCurrentRow(-1);
    QVERIFY(picker->paste());
    QCOMPARE(page->selected_contact(), no(1232));
    // Guest 1240 has no master and so is not a contact of 1230. The paste reports the refusal and
    // the earlier selection stays.
    QVERIFY(!picker->target()->paste(no(1240), QString()));
    QCOMPARE(page->selected_contact(), no(1232));
    // Moves the first form to the contact itself to see the relation from the other side: the
    // master's name is shown, and the contact list is empty because a contact has no contacts of
    // its own.
    f->session().at(QStringLiteral("s_guest")).seek(h->org() + h->firm() + no(1232), db::seek_mode::exact);
    f->bar->navrefresh();
    QVERIFY(page->master_text().startsWith(QStringLiteral("Master Ltd")));
    QCOMPARE(page->guestco->count(), 0);
}

// A guest number dragged from a guest list onto the master field: taken in edit mode from
// this guest file only, with the master's name shown beside it; anything else leaves the
// field as it was.
void test_guest_pages::master_taken_by_a_drop_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("other_file");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("taken");
    QTest::newRow("same guest file, editing") << true << false << false << true;
    QTest::newRow("another guest file") << true << true << false << false;
    QTest::newRow("browsing") << false << false << false << false;
    // The lock row differs from the first only in editlock. The form is editing there too, so the
    // refusal comes from the closed field and not from the mode.
    QTest::newRow("edit lock") << true << false << true << false;
}

void test_guest_pages::master_taken_by_a_drop()
{
    QFETCH(bool, edit);
    QFETCH(bool, other_file);
    QFETCH(bool, locked);
    QFETCH(bool, taken);
    h->guest(no(500), QStringLiteral("A"), {{QStringLiteral("name2"), QStringLiteral("Parent Ltd")}});
    h->guest(no(7), QStringLiteral("A"), {{QStringLiteral("editlock"), locked}});
    auto f = form_on(no(7), {4});
    QVERIFY(f);
    auto* page = forms::find_page<guests::card_page>(*f);
    QVERIFY(page);
    if (edit)
        f->bar->cmdedit_click();
    QCOMPARE(f->bar->editmode(), edit);
    forms::form_control* box = forms::find_control(page, QStringLiteral("i_guestma"));
    QVERIFY(box);
    // The control takes part in drag and drop in every row, also while browsing. The decision to
    // refuse is made when an event arrives, from the state of the form and the content of the
    // drag.
    QVERIFY(box->widget()->acceptDrops());
    // A drag carries the house of its guest file as org and firm joined, six characters such as
    // 001001. Any other value means that the same guest number would point to another person.
    const QString house = other_file ? QStringLiteral("999999") : h->org() + h->firm();
    // The test owns the data and has to keep it until both events are handled, because an event
    // only holds a pointer to it.
    std::unique_ptr<QMimeData> data(forms::make_guest_drag(house, no(500)));
    // The events are made by hand and delivered directly, so no real mouse drag is needed and the
    // answer can be read straight after the call.
    QDragEnterEvent in(QPoint(2, 2), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->widget(), &in);
    QCOMPARE(in.isAccepted(), taken);
    // The drop is sent even where the enter was refused. The control therefore has to make its
    // checks again on the drop and cannot rely on the earlier answer.
    QDropEvent put(QPointF(2, 2), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->widget(), &put);
    QCOMPARE(put.isAccepted(), taken);
    db::cursor& c = f->session().at(QStringLiteral("s_guest"));
    // In the refused rows the field must still be empty, not merely hold a value that is not
    // shown.
    QCOMPARE(c.text(QStringLiteral("guestma")).trimmed(), taken ? no(500).trimmed() : QString());
    QCOMPARE(page->master_text().startsWith(QStringLiteral("Parent Ltd")), taken);
    // a plain text drag is no guest of ours
    if (taken) {
        QMimeData plain;
        // The text is the number of an existing guest, so it is the kind of the data that is
        // refused and not its content.
        plain.setText(no(7));
        QDragEnterEvent text(QPoint(2, 2), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box->widget(), &text);
        QVERIFY(!text.isAccepted());
        f->bar->cmdadd_click();   // save
        QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
        // The dropped number is stored by the normal save, so up to then it is an edit like any
        // other and could still be reverted.
        QCOMPARE(stored_field(*h, no(7), QStringLiteral("guestma")), no(500));
    }
    if (f->bar->editmode())
        f->bar->cmdexit_click();
}

// Masters and contacts are one level: the save refuses a guest as its own master, a
// contact as master and a master of contacts made a contact, and names the reason.
void test_guest_pages::master_field_refusals_data()
{
    QTest::addColumn<int>("guest");
    QTest::addColumn<int>("master");
    QTest::addColumn<QString>("refusal");  // empty: stored
    QTest::newRow("a master") << 7 << 500 << QString();
    QTest::newRow("its own master") << 7 << 7 << QStringLiteral("is not its own master");
    // Guest 501 already belongs to 500, so accepting it would make a chain of three: 7 under 501
    // under 500.
    QTest::newRow("a contact as master") << 7 << 501 << QStringLiteral("is a contact");
    // The same chain built from the other end: 500 has the contact 501, so putting 500 under 7
    // would leave 501 two levels down.
    QTest::newRow("a master of contacts") << 500 << 7 << QStringLiteral("has contacts");
}

void test_guest_pages::master_field_refusals()
{
    QFETCH(int, guest);
    QFETCH(int, master);
    QFETCH(QString, refusal);
    h->guest(no(500), QStringLiteral("A"), {{QStringLiteral("name2"), QStringLiteral("Parent Ltd")}});
    h->guest(no(501), QStringLiteral("A"), {{QStringLiteral("guestma"), no(500)}});
    h->guest(no(7), QStringLiteral("A"));
    auto f = form_on(no(guest), {4});
    QVERIFY(f);
    f->bar->cmdedit_click();
    // The number is written to the cursor directly and does not pass through the field on the
    // page. What refuses it is therefore the check made by the save.
    f->session().at(QStringLiteral("s_guest")).replace(QStringLiteral("guestma"), xbase::value(no(master)));
    f->bar->cmdadd_click();  // save
    if (refusal.isEmpty()) {
        QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
        QCOMPARE(stored_field(*h, no(guest), QStringLiteral("guestma")), no(master));
        return;
    }
    // A refused save keeps the form in edit mode with the entry still there, so the user can
    // correct it. The table is untouched, as the read of the stored field below shows.
    QVERIFY(f->bar->editmode());
    QVERIFY2(f->bar->last_findings().contains(refusal), qPrintable(f->bar->last_findings()));
    QCOMPARE(stored_field(*h, no(guest), QStringLiteral("guestma")).trimmed(), QString());
    f->bar->cmdexit_click();
}

void test_guest_pages::own_terms_shown_and_hidden()
{
    h->guest(no(7), QStringLiteral("A"), {{QStringLiteral("termch"), true}, {QStringLiteral("tpinad1d"), xbase::decimal(14)}});
    auto f = form_on(no(7), {5});
    auto* page = forms::find_page<guests::bank_page>(*f);
    QVERIFY(page && page->terms_shown());
    f->bar->cmdedit_click();
    // The tick box shows and hides the terms at once, before anything is saved. It is switched
    // off, on and off again to see both directions and to leave it off for the save.
    QVERIFY(forms::input(*page->i_termch, xbase::value(false)));
    QVERIFY(!page->terms_shown());
    QVERIFY(forms::input(*page->i_termch, xbase::value(true)));
    QVERIFY(page->terms_shown());
    QVERIFY(forms::input(*page->i_termch, xbase::value(false)));
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    // the values stay
    long long days = -1;
    // Starts as the opposite of what is expected, so a query without a row cannot pass.
    bool own = true;
    h->session().read_rows(QStringLiteral("SELECT tpinad1d, termch FROM s_guest WHERE guest = ?"), {xbase::value(no(7))},
                           [&](const std::vector<xbase::value>& r) {
                               days = r[0].number().to_int();
                               own = r[1].logical();
                               return false;
                           });
    // Switching the terms off changes only the flag. The 14 days stay stored and are there again
    // when the guest's own terms are switched back on.
    QCOMPARE(days, 14LL);
    QVERIFY(!own);
}

// Being a supervisor here takes both conditions: a high enough level, which 20 meets and 10 does
// not, and the installation's setting Y. The last row shows that even level 90 does not help
// against N.
void test_guest_pages::links_page_by_user_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("editguesth");
    QTest::addColumn<bool>("supervisor");
    QTest::newRow("supervisor") << "20" << "Y" << true;
    QTest::newRow("level too low") << "10" << "Y" << false;
    QTest::newRow("installation keeps history closed") << "90" << "N" << false;
}

void test_guest_pages::links_page_by_user()
{
    QFETCH(QString, level);
    QFETCH(QString, editguesth);
    QFETCH(bool, supervisor);
    // Both settings have to be in place before the form is made, because they decide which
    // controls the links page gets.
    framework::g().user.g_seclevel = level;
    framework::g().inst.g_editguesth = editguesth;
    h->guest(no(7), QStringLiteral("A"));
    h->insert(QStringLiteral("s_guest_a"), {{QStringLiteral("guest"), no(7)}, {QStringLiteral("suborg"), QStringLiteral("SRC")},
                                            {QStringLiteral("subfirm"), QStringLiteral("001")}, {QStringLiteral("subguest"), no(11)}});
    auto f = form_on(no(7), {8});
    auto* page = forms::find_page<guests::links_page>(*f);
    QVERIFY(page);
    QCOMPARE(page->link_rows(), 1);
    // For other users the supervisor's controls are not just disabled, they do not exist. Code
    // that uses these pointers has to test them for null first.
    QCOMPARE(page->i_jcmddel != nullptr, supervisor);
    QCOMPARE(page->i_subguest != nullptr, supervisor);
    QVERIFY(!page->cmdDel->isEnabled());   // browsing
    f->bar->cmdedit_click();
    // The button for removing all links depends on edit mode and not on the user, so it is open in
    // all three rows.
    QVERIFY(page->cmdDel->isEnabled());
    if (supervisor)
        QVERIFY(page->i_jcmddel->isEnabled());
    page->cmdDel->click();
    QCOMPARE(page->link_rows(), 0);
    // With no link left the button closes although the form is still editing.
    QVERIFY(!page->cmdDel->isEnabled());
    // With the argument true the edit button drops the changes instead of starting an edit. The
    // removed link was only gone from the buffer, so it is back after the refresh.
    f->bar->cmdedit_click(true);
    f->bar->navrefresh();
    QCOMPARE(page->link_rows(), 1);
}

// A supervisor may work on stay rows even when the guest is locked. The level from init is already
// high enough, so setting Y is all that is added here, and the guest is given the edit lock on
// purpose.
void test_guest_pages::stay_rows_for_a_supervisor()
{
    framework::g().inst.g_editguesth = QStringLiteral("Y");
    h->guest(no(7), QStringLiteral("A"), {{QStringLiteral("editlock"), true}});
    for (const char* ident : {"S1", "S2"})
        h->insert(QStringLiteral("s_guest_st"), {{QStringLiteral("guest"), no(7)}, {QStringLiteral("orgc"), QStringLiteral("001")},
                                                 {QStringLiteral("firmc"), QStringLiteral("001")},
                                                 {QStringLiteral("ident"), xbase::padr(QString::fromLatin1(ident), 17)},
                                                 {QStringLiteral("position"), xbase::decimal(1)}, {QStringLiteral("type"), QStringLiteral("1")}});
    // a row of a blank guest is no row of any guest
    h->insert(QStringLiteral("s_guest_st"), {{QStringLiteral("guest"), QString(10, u' ')}, {QStringLiteral("orgc"), QStringLiteral("001")},
                                             {QStringLiteral("firmc"), QStringLiteral("001")}, {QStringLiteral("ident"), xbase::padr(QStringLiteral("S3"), 17)}});
    auto f = form_on(no(7), {3});
    auto* page = forms::find_page<guests::guest_stays_page>(*f);
    QVERIFY(page && page->supervisor());
    // Two rows, not three: the row with the blank guest number is in the table but belongs to
    // nobody.
    QCOMPARE(page->history_rows(), 2);
    QCOMPARE(page->history->objectName(), QStringLiteral("i_grid3"));
    // the rows' deletion marks show while the form edits only; no button of its own
    QVERIFY(!page->findChild<QPushButton*>(QStringLiteral("cmddelst")));
    QVERIFY(!page->history->deletion_mark_shown());
    // Deleting is refused while browsing, through the method as well as through the hidden mark in
    // the grid.
    QVERIFY(!page->delete_history_row(0));
    // the house: its name, never typed
    auto& grid = *page->history;
    // Columns are found by name, so the test does not depend on their order in the grid.
    const int firm = grid.column_named(QStringLiteral("firm"))->column();
    QCOMPARE(grid.model_().data(grid.model_().index(0, firm)).toString(), QStringLiteral("House ") + h->org() + h->firm());
    f->bar->cmdedit_click();
    QVERIFY(page->history->deletion_mark_shown());
    // The house name is derived from the house codes and stays closed even in edit mode. The room
    // in the same row can be edited, which shows that the whole grid was not simply closed.
    QVERIFY(!(grid.model_().flags(grid.model_().index(0, firm)) & Qt::ItemIsEditable));
    QVERIFY(grid.model_().flags(grid.model_().index(0, grid.column_named(QStringLiteral("room"))->column())) & Qt::ItemIsEditable);
    // the lock leaves the stay rows to the supervisor while the guest's fields are closed
    QVERIFY(page->history->isEnabled());
    QVERIFY(!forms::find_control(page, QStringLiteral("i_memo"))->widget()->isEnabled());
    // The row leaves the grid at once, but the table changes only with the guest's save a few
    // lines down.
    QVERIFY(page->delete_history_row(0));
    QCOMPARE(page->history_rows(), 1);
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    long long left = -1;
    h->session().read_rows(QStringLiteral("SELECT COUNT(*) FROM s_guest_st WHERE guest = ?"), {xbase::value(no(7))},
                           [&](const std::vector<xbase::value>& r) {
                               left = r[0].number().to_int();
                               return false;
                           });
    QCOMPARE(left, 1LL);
    // a new guest shows no rows, also not those of a blank number
    f->bar->cmdadd_click();
    // While browsing, the same button as for saving starts a new guest. Its number is still blank
    // and would match the row S3, which must not be shown.
    QCOMPARE(page->history_rows(), 0);
    // Drops the new guest, so the form is not left in the middle of an edit when it is destroyed.
    f->bar->cmdedit_click(true);
}

// The clerk's stay history and active list name the guest's roles from the code list
// "staytype" of the seed, not by their Y flags.
void test_guest_pages::roles_by_name()
{
    h->guest(no(7), QStringLiteral("A"));
    // The flags are padded to three characters: the first is the guest and the second the
    // customer, so "YY " is expected as Guest and customer and " Y " as Customer.
    const auto stay = [&](const char* ident, const char* staytype) {
        h->insert(QStringLiteral("s_guest_st"), {{QStringLiteral("guest"), no(7)}, {QStringLiteral("orgc"), QStringLiteral("001")},
                                                 {QStringLiteral("firmc"), QStringLiteral("001")},
                                                 {QStringLiteral("ident"), xbase::padr(QString::fromLatin1(ident), 17)},
                                                 {QStringLiteral("staytype"), QString::fromLatin1(staytype)},
                                                 {QStringLiteral("position"), xbase::decimal(1)}, {QStringLiteral("type"), QStringLiteral("1")}});
    };
    stay("S1", "YY ");
    stay("S2", " Y ");
    // The reservation has no stored role flags. The active list works them out from guest_r and
    // guest_g and then has to show the same name as the stay history does for "YY ".
    h->insert(QStringLiteral("s_reser"), {{QStringLiteral("org"), h->org()}, {QStringLiteral("firm"), h->firm()},
                                          {QStringLiteral("ident"), house_fixture::ident(QStringLiteral("R1"))},
                                          {QStringLiteral("reg"), xbase::padl(QStringLiteral("101"), 10)},
                                          {QStringLiteral("guest_r"), no(7)}, {QStringLiteral("guest_g"), no(7)},
                                          {QStringLiteral("arrival"), xbase::datetime::from_qdatetime(QDateTime(QDate(2030, 7, 1), QTime(14, 0)))}});
    auto f = form_on(no(7), {3});
    auto* page = forms::find_page<guests::guest_stays_page>(*f);
    // Level 90 alone is not enough: init cleared the history setting and this test leaves it so,
    // which gives the clerk's view of the page.
    QVERIFY(page && !page->supervisor());
    // Reads the texts through the grid's model, which is what the user sees, and not the flags in
    // the table. The result is sorted so that the comparison does not depend on the order of the
    // rows.
    const auto shown = [](nelvgridbase& grid) {
        QStringList out;
        const int c = grid.column_named(QStringLiteral("staytype"))->column();
        for (int r = 0; r < grid.model_().rowCount(); ++r)
            out << grid.model_().data(grid.model_().index(r, c)).toString();
        std::sort(out.begin(), out.end());
        return out;
    };
    QCOMPARE(page->history_rows(), 2);
    QCOMPARE(shown(*page->history), (QStringList{QStringLiteral("Customer"), QStringLiteral("Guest and customer")}));
    QCOMPARE(page->active_rows(), 1);
    QCOMPARE(shown(*page->active), QStringList{QStringLiteral("Guest and customer")});
}

// The memo of a stay row opens in its own window from the grid's memo column: a supervisor
// of the stay history changes it while the form edits (kept with the guest's save, dropped
// with its revert); anyone else, and a supervisor browsing, only reads it.
void test_guest_pages::stay_memo_window_data()
{
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("writable");
    QTest::newRow("supervisor editing, saved") << true << true << true << true;
    // The window can be written to in this row as well. What differs from the row above is only
    // the end of the edit, so the old memo has to be found in the table.
    QTest::newRow("supervisor editing, reverted") << true << true << false << true;
    QTest::newRow("supervisor browsing") << true << false << false << false;
    QTest::newRow("user editing") << false << true << true << false;
}

void test_guest_pages::stay_memo_window()
{
    QFETCH(bool, supervisor);
    QFETCH(bool, edit);
    QFETCH(bool, save);
    QFETCH(bool, writable);
    // Set before the form is made, because the page takes the user's rights from it.
    framework::g().inst.g_editguesth = supervisor ? QStringLiteral("Y") : QStringLiteral("N");
    h->guest(no(7), QStringLiteral("A"));
    for (const char* ident : {"S1", "S2"})
        h->insert(QStringLiteral("s_guest_st"), {{QStringLiteral("guest"), no(7)}, {QStringLiteral("orgc"), QStringLiteral("001")},
                                                 {QStringLiteral("firmc"), QStringLiteral("001")},
                                                 {QStringLiteral("ident"), xbase::padr(QString::fromLatin1(ident), 17)},
                                                 {QStringLiteral("position"), xbase::decimal(1)}, {QStringLiteral("type"), QStringLiteral("1")},
                                                 {QStringLiteral("infoh"), QStringLiteral("note of ") + QString::fromLatin1(ident)}});
    auto f = form_on(no(7), {3});
    auto* page = forms::find_page<guests::guest_stays_page>(*f);
    QVERIFY(page);
    QCOMPARE(page->supervisor(), supervisor);
    // The rows count from 0, so with two stays the number 2 is the first one outside. The call
    // then gives no window.
    QVERIFY(!page->open_memo(2));   // past the rows
    if (edit)
        f->bar->cmdedit_click();
    // The window is not owned by the test. A guarded pointer becomes null when the window is
    // destroyed, which is how the checks below see that it is gone.
    QPointer<text_window> w = page->open_memo(1);
    QVERIFY(w);
    QCOMPARE(w->text(), QStringLiteral("note of S2"));
    QCOMPARE(!w->errorm->isReadOnly(), writable);
    // one window at a time
    QPointer<text_window> first = page->open_memo(0);
    // Opening the memo of another row replaces the window that was open, so two memos cannot be
    // changed side by side.
    QVERIFY(first && first->text() == QStringLiteral("note of S1"));
    // A window deleted later is destroyed only when such events are handled, and no event loop
    // runs here. Sending them by hand makes the old window go before the pointer is tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
    if (writable)
        first->errorm->setPlainText(QStringLiteral("changed"));
    // Saving and reverting are both done with the memo window still open. It has to follow the
    // form: its changes go or stay with the guest, and afterwards it can only be read.
    if (edit) {
        if (save)
            f->bar->cmdadd_click();
        else
            f->bar->cmdedit_click(true);
        QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
        QVERIFY(first->errorm->isReadOnly());   // browsing now
    }
    QString stored;
    // The ident is padded to 17 characters, the width it was stored with, so that the comparison
    // finds the row.
    h->session().read_rows(QStringLiteral("SELECT infoh FROM s_guest_st WHERE guest = ? AND ident = ?"),
                           {xbase::value(no(7)), xbase::value(xbase::padr(QStringLiteral("S1"), 17))},
                           [&](const std::vector<xbase::value>& r) {
                               stored = r[0].text().trimmed();
                               return false;
                           });
    // Only the first row of the data both writes and saves, so it alone expects the new text; the
    // other three expect the memo as it was inserted.
    QCOMPARE(stored, writable && save ? QStringLiteral("changed") : QStringLiteral("note of S1"));
    f.reset();   // the window goes with the form
    // The window may be waiting for a deferred deletion once the form is gone, so these events are
    // handled before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
}

// The macro supplies main with the application object that the widgets need. The moc output is
// included after it because the class with Q_OBJECT is declared in this source and not in a
// header.
QTEST_MAIN(test_guest_pages)
#include "test_guest_pages.moc"
