// The guest form's list and what surrounds it, on the files and on the server: bold
// masters and the select button of a row, the drag of a guest number to a guest box of
// another form (and drops that box refuses), the variables of the guest print lists, the
// release of the guest forms page 4 opened, the exchange directory, and the pull from the
// mirror with a change another desk makes meanwhile.
#include <QtTest>

#include <functional>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "engines/reservation/session_rules.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/cell_column.h"
#include "framework/forms/form_control.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/list_print.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "guest_test_support.h"
#include "guests/address_page.h"
#include "guests/guest_list.h"
#include "guests/guest_services.h"
#include "guests/guest_target.h"
#include "guests/s_guest.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using guests::s_guest;

namespace {

using guest_tests::answers;
using guest_tests::no;

QString stored(house_fixture& h, const QString& sql, const std::vector<xbase::value>& params = {})
{
    QString v = QStringLiteral("<none>");
    h.session().read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
        v = r[0].is_text() ? r[0].text().trimmed() : QString::number(r[0].number().to_int());
        return false;
    });
    return v;
}

// A form with one guest box, no bar: it takes every guest.
class stand_in : public nelvform {
public:
    stand_in() : nelvform(QStringLiteral("s_inquiry"))
    {
        open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
        // The form is the box's Qt parent and deletes it, so the raw pointer holds just as long as
        // the form does.
        box = new nelvtextbox(QStringLiteral("i_guest"), this);
        (new QVBoxLayout(this))->addWidget(box);
    }
    nelvtextbox* box;
};

// A guest box of another form as the system's guest boxes take drops: our guest type only,
// of the box's own guest file.
class drop_box : public QLineEdit {
public:
    explicit drop_box(QString house) : house_(std::move(house)) { setAcceptDrops(true); }
    // Plays a drag in the order Qt delivers it: the enter event first, and the drop only when the
    // enter was accepted. Both events go through sendEvent and so reach the overrides below. The
    // box does not take over data; the caller keeps and frees it.
    bool offer(QMimeData* data)
    {
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(this, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(this, &drop);
        return drop.isAccepted();
    }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        QString house, guest;
        // Two conditions: the data must read as a guest drag, and its house key must equal the
        // box's own, character for character. A guest of 001001 is thus refused by a box of 001002
        // before any drop is sent.
        e->setAccepted(forms::read_guest_drag(e->mimeData(), house, guest) && house == house_);
    }
    void dropEvent(QDropEvent* e) override
    {
        QString house, guest;
        // The drop reads the data afresh instead of relying on the enter event, and it needs house
        // and guest from it anyway. A refusal leaves the box's text as it was.
        if (!forms::read_guest_drag(e->mimeData(), house, guest) || house != house_) {
            e->ignore();
            return;
        }
        // Guest numbers travel padded with blanks on the left; the box shows the bare digits, "3"
        // for guest 3.
        setText(guest.trimmed());
        e->acceptProposedAction();
    }

private:
    QString house_;
};

// The mirror as the tests see it: the rows it answers after a time, what it was asked.
struct fake_mirror : engines::guests::guest_mirror {
    // One entry per changes_since call, as "house|since". An empty list proves that no pull was
    // tried.
    QStringList asked;
    engines::guests::mirror_changes answer;
    bool up = true;           // the server answers
    bool refuse = false;      // and takes what it is sent
    // Entries stand in the order of the calls, guests and stays mixed, so a test can check that a
    // guest goes before its stay rows.
    QStringList pushed;       // "guest mode" and "guest ident mode" of the stay rows
    bool open() override { return up; }
    QStringList cards;        // the card number of each guest pushed
    // The push is noted before the answer is given, so a refused row still appears in pushed. With
    // refuse set, a test can see both what was sent and that it did not count.
    bool push_guest(const db::cursor& c, QChar mode) override
    {
        pushed << c.text(QStringLiteral("guest")).trimmed() + u' ' + mode;
        cards << c.text(QStringLiteral("ccnumber")).trimmed();
        return !refuse;
    }
    bool push_stay(const db::cursor& c, QChar mode) override
    {
        pushed << c.text(QStringLiteral("guest")).trimmed() + u' ' + c.text(QStringLiteral("ident")).trimmed() + u' ' + mode;
        return !refuse;
    }
    std::optional<engines::guests::mirror_changes> changes_since(const framework::house_key& house, const QString& since) override
    {
        asked << house.key() + u'|' + since;
        // Times are compared as text, which works because they are written year first with fixed
        // widths: "2099-12-31 00:00:00" sorts after "2099". A house that stands at that time gets
        // an empty set of changes, whatever answer holds.
        if (since >= QStringLiteral("2099"))
            return engines::guests::mirror_changes{};
        return answer;
    }
};

// Builds a guest row as the mirror would send it, with values that must not reach the local file
// unchanged: house 900 and the key 777777. The pull test checks that guest 41 ends up under house
// 001 with another pkey. Deleted rows carry the same fields and differ by the flag.
engines::guests::mirror_row guest_row(const QString& guest, const QString& name1, bool deleted = false)
{
    engines::guests::mirror_row r;
    r.deleted = deleted;
    r.fields = {{QStringLiteral("org"), QStringLiteral("900")},   // the mirror's own house
                {QStringLiteral("firm"), QStringLiteral("900")},
                {QStringLiteral("guest"), guest},
                {QStringLiteral("name1"), name1},
                {QStringLiteral("termch"), QStringLiteral("X")},
                {QStringLiteral("pkey"), 777777}};
    return r;
}

}  // namespace

// Qt Test runs init before and cleanup after each test function, and again for each data row, so
// every run starts on a fresh house with guests 1 to 3. Mirror, session rules and globals are
// shared by the whole process, which is why they are reset around each test rather than kept in
// the class.
class test_guest_list : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void bold_masters_and_the_select_button();
    void drag_to_a_guest_box();
    void print_variables_data();
    void print_variables();
    void page4_forms_released();
    void exchange_directory();
    void pull_from_the_mirror();
    void push_to_the_mirror();

private:
    // Forms work on this house. Those a test holds as locals are destroyed when the test function
    // returns, before cleanup lets the house go.
    std::unique_ptr<house_fixture> h;
    // Creates and starts a form but does not show it; the caller owns it. Opening is itself an
    // action under test: it may pull from the mirror, send waiting guests or turn to the exchange
    // directory. Whatever steers that in the globals or the mirror must be set before this call.
    std::unique_ptr<s_guest> open_form(s_guest::options o = {})
    {
        auto f = std::make_unique<s_guest>(o);
        f->start();
        return f;
    }
};

void test_guest_list::init()
{
    // The reset comes first, since it would wipe the user and level set below, and it also clears
    // g_mysql and the other settings a previous test left behind.
    framework::g() = {};
    framework::g().user.g_user = xbase::padr(QStringLiteral("ANNA"), 10);
    // A level high enough for stay history to be pushed; the push test lowers it to 10 to see the
    // stay rows left out.
    framework::g().user.g_seclevel = QStringLiteral("90");
    h = std::make_unique<house_fixture>();
    h->house();
    nelvform::set_installation(h->installation());
    h->guest(no(1), QStringLiteral("01"), {{QStringLiteral("name1"), QStringLiteral("Master one")}});
    // Guest 2 names guest 1 as its master in guestma. It is the one row the bold test expects in
    // normal type; guests 1 and 3 are given no master here and are expected bold.
    h->guest(no(2), QStringLiteral("01"), {{QStringLiteral("guestma"), no(1)}});
    h->guest(no(3), QStringLiteral("01"), {{QStringLiteral("name2"), QStringLiteral("Three")}});
}

void test_guest_list::cleanup()
{
    // The mirror and the rules would otherwise outlive the test that set them and take part in the
    // next one. cleanup also runs after a failed check, so the tests need not undo them
    // themselves.
    engines::guests::set_guest_mirror(nullptr);
    framework::set_session_rules(nullptr);
    h.reset();
}

void test_guest_list::bold_masters_and_the_select_button()
{
    answers a;
    stand_in caller;
    caller.start();
    s_guest::options o;
    o.org = QStringLiteral("001");
    o.firm = QStringLiteral("001");
    // The target hands the chosen guest to the caller's box. The caller is declared before the
    // picker and so is destroyed after it.
    o.target = std::make_shared<guests::control_target>(caller, *caller.box);
    auto f = open_form(o);
    f->resize(900, 600);
    f->show();
    // The pictures and the click further down need cells that are laid out and painted, which
    // takes a window really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    auto* list = qobject_cast<guests::guest_list*>(f->grid);
    QVERIFY(list);
    // Finds a guest's row by its padded number, or -1 when the list does not show it. It searches
    // anew on each call, so it does not depend on how the list is sorted.
    const auto row_of = [&](int guest) {
        for (int r = 0; r < list->model_().rowCount(); ++r)
            if (list->model_().value_at(r, guests::guest_list::guest_column).text() == no(guest))
                return r;
        return -1;
    };
    for (const auto& [guest, bold] : {std::pair{1, true}, {2, false}, {3, true}}) {
        const int r = row_of(guest);
        QVERIFY(r >= 0);
        const QFont font = list->model_().data(list->model_().index(r, 4), Qt::FontRole).value<QFont>();
        QCOMPARE(font.bold(), bold);
    }
    // the select button of a row takes that row's guest
    auto* select = qobject_cast<forms::cell_column*>(f->grid->columns().front());
    QVERIFY(select && select->cell(QStringLiteral("cmdsel")));
    QCOMPARE(f->grid->cell(0), nullptr);  // no search cell
    // the button's picture follows what the button shows (kept while that stays the same)
    QWidget* button = select->cell(QStringLiteral("cmdsel"))->widget();
    auto* push = qobject_cast<QAbstractButton*>(button);
    // Grabs what the list has painted in the first column of the guest's row, not the button
    // widget itself. That way a picture kept from an earlier state would be noticed.
    const auto cell_image = [&](int guest) {
        return list->viewport()->grab(list->visualRect(list->model_().index(row_of(guest), 0))).toImage();
    };
    const QImage shown = cell_image(1);
    QCOMPARE(cell_image(3), shown);
    const QString caption = push->text();
    // Each entry changes the button when called with false and puts it back with true: first the
    // enabled state, then the caption. After the change rows 1 and 3 must both show the new
    // picture, and after the return the first one again, so the second round starts from the same
    // state as the first.
    for (const auto& change : std::vector<std::function<void(bool)>>{[&](bool back) { button->setEnabled(back); },
                                                                      [&](bool back) { push->setText(back ? caption : QStringLiteral("?")); }}) {
        change(false);
        const QImage changed = cell_image(1);
        QVERIFY(changed != shown);
        QCOMPARE(cell_image(3), changed);
        change(true);
        QCOMPARE(cell_image(3), shown);
    }
    const QRect cell = list->visualRect(list->model_().index(row_of(3), 0));
    // The click goes to the list's viewport at the middle of guest 3's cell, as a user's would, so
    // the list has to work out the row from the position. A pick of any other row would put a
    // different number in the box.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(caller.box->value().text().trimmed(), QStringLiteral("3"));
    QVERIFY(!f->isVisible());  // the picker closed
}

void test_guest_list::drag_to_a_guest_box()
{
    auto f = open_form();
    auto* list = qobject_cast<guests::guest_list*>(f->grid);
    list->model_().rowCount();
    int row = -1;
    for (int r = 0; r < list->model_().rowCount(); ++r)
        if (list->model_().value_at(r, guests::guest_list::guest_column).text() == no(3))
            row = r;
    QVERIFY(row >= 0);
    // Two boxes that differ in nothing but the house: the guests of the test belong to 001001, so
    // one must take the drag and the other refuse it.
    drop_box same(QStringLiteral("001001")), other(QStringLiteral("001002"));
    // The drag data belongs to the caller; the pointer frees it after the last offer.
    std::unique_ptr<QMimeData> data(list->drag_data(row));
    QVERIFY(data);
    QVERIFY(!data->hasText());  // no plain text for boxes of other programs
    QVERIFY(!other.offer(data.get()));
    QCOMPARE(other.text(), QString());
    QVERIFY(same.offer(data.get()));
    QCOMPARE(same.text(), QStringLiteral("3"));
    // a number dropped from elsewhere is no guest of ours
    QMimeData foreign;
    foreign.setText(no(1));
    // Our type name, but a bare guest number as content, without the house being given as a drag
    // from the list gives it. It carries guest 1 while the box holds 3, so a drop wrongly taken
    // would show in the text.
    foreign.setData(QStringLiteral("application/x-hq-guest"), no(1).toUtf8());
    QVERIFY(!same.offer(&foreign));
    QCOMPARE(same.text(), QStringLiteral("3"));
}

// The rows all print guest 1200 and differ in how many of its last digits give way to underscores,
// which is also p_prec. With control N the count follows the step of the guest counter: 100 gives
// 2 and "12__", 10 gives 1 and "120_", 1 gives 0. A digit as control sets the count itself: 3
// gives "1___" although the step is 1.
void test_guest_list::print_variables_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("guest");
    QTest::addColumn<int>("prec");
    QTest::newRow("N, increment 100") << "N" << "100" << "A" << "      12__" << 2;
    QTest::newRow("N, increment 10") << "N" << "10" << "A" << "      120_" << 1;
    QTest::newRow("N, increment 1") << "N" << "1" << "A" << "      1200" << 0;
    QTest::newRow("a digit") << "3" << "1" << "A" << "      1___" << 3;
    QTest::newRow("no list chosen") << "3" << "1" << "" << "      1200" << 0;
}

void test_guest_list::print_variables()
{
    QFETCH(QString, control);
    QFETCH(QString, step);
    QFETCH(QString, list);
    QFETCH(QString, guest);
    QFETCH(int, prec);
    // Removes the fixture's guest counters, so the one inserted next, with the row's step in
    // anumber, is the one that counts.
    h->raw_sql(QStringLiteral("hqvar"), QStringLiteral("DELETE FROM c_number WHERE field LIKE 'guest%'"));
    h->insert(QStringLiteral("c_number"), {{QStringLiteral("field"), QStringLiteral("guest")}, {QStringLiteral("nnumber"), xbase::decimal(5000)},
                                           {QStringLiteral("anumber"), step}});
    // Defines print list A with the row's control; the last data row leaves the list unchosen and
    // must therefore ignore this control.
    h->code(QStringLiteral("printlist"), QStringLiteral("A"), control);
    h->guest(no(1200), QStringLiteral("01"), {{QStringLiteral("name2"), QStringLiteral("Block owner")}});
    auto f = open_form();
    // The print takes the form's current guest. The key is house and padded number run together,
    // "001001" followed by the ten places of 1200.
    QVERIFY(f->cursor(QStringLiteral("s_guest"))->seek(QStringLiteral("001001") + no(1200)));
    auto* lp = f->bar->findChild<list_print*>();
    QVERIFY(lp && lp->x_printlist);
    lp->x_printlist->setEditText(list);
    // Collected by name, so the checks do not depend on the order in which the form returns its
    // variables.
    std::map<QString, xbase::value> v;
    for (const auto& [name, value] : f->print_variables())
        v[name] = value;
    // Compared without trimming: the leading blanks are part of the value and keep it ten places
    // wide.
    QCOMPARE(v[QStringLiteral("p_guest")].text(), guest);
    QCOMPARE(int(v[QStringLiteral("p_prec")].number().to_int()), prec);
    QCOMPARE(v[QStringLiteral("p_name")].text().trimmed(), QStringLiteral("Block owner"));  // name1 blank
    QCOMPARE(v[QStringLiteral("p_org")].text(), QStringLiteral("001"));
    // With no dates entered the first one is blank and the second is the last day of the year
    // 9999.
    QVERIFY(v[QStringLiteral("p_summary1")].as_date().empty());
    QCOMPARE(v[QStringLiteral("p_summary2")].as_date(), xbase::date::from_ymd(9999, 12, 31));
}

void test_guest_list::page4_forms_released()
{
    answers a;
    auto* owner = new s_guest;
    // Closing the owner also deletes it, so the test must neither delete it nor touch it after
    // close.
    owner->setAttribute(Qt::WA_DeleteOnClose);
    owner->start();
    owner->show_page(2);
    forms::form_control& box = *owner->page2()->i_guest;
    // A QPointer turns null when its form is destroyed, which lets the test ask afterwards which
    // of the two survived.
    QPointer<s_guest> idle = s_guest::open_picker(*owner, box, QStringLiteral("001"), QStringLiteral("001"));
    QPointer<s_guest> editing = s_guest::open_picker(*owner, box, QStringLiteral("001"), QStringLiteral("001"));
    // Both pickers are handed to the owner in separate places. They differ in one thing when it
    // closes: the second is in the middle of an entry.
    owner->keep_page4_form(0, idle);
    owner->keep_page4_form(1, editing);
    editing->bar->cmdadd_click();
    QVERIFY(editing->bar->editmode());
    owner->close();
    // Deletion on close is deferred until the event loop runs, and the test runs none, so the
    // pending deletions are carried out here. Without this the idle form would still exist at the
    // next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(idle.isNull());
    // The form being edited stays open so that the clerk's entry is not lost. The box it was to
    // paste into has gone with the owner, so pasting must be off.
    QVERIFY(!editing.isNull());
    QVERIFY(editing->isVisible());
    QVERIFY(!editing->pastemode);
    QVERIFY(!editing->paste_enabled());
    // Ends the entry before the form goes. Its owner no longer exists, so the test deletes it by
    // hand.
    editing->bar->cmdedit_click(true);  // undo
    delete editing.data();
}

void test_guest_list::exchange_directory()
{
    answers a;
    auto mirror = std::make_shared<fake_mirror>();
    engines::guests::set_guest_mirror(mirror);
    // Mirror and connection are set up as for normal work, so the empty asked list below shows
    // that the exchange form leaves the mirror alone, not that there was none to ask.
    framework::g().inst.g_mysql = QStringLiteral("dsn,001,001,u,p");
    h->raw_sql(QStringLiteral("hqvar"), QStringLiteral("DELETE FROM c_number WHERE field LIKE 'guest%'"));
    // The counter stands at 500 with step 1, so the guest added below gets number 500, the one
    // searched for at the end.
    h->insert(QStringLiteral("c_number"), {{QStringLiteral("field"), QStringLiteral("guest")}, {QStringLiteral("nnumber"), xbase::decimal(500)},
                                           {QStringLiteral("anumber"), QStringLiteral("1")}});
    QTemporaryDir dir;
    // Set before the form opens, which takes the directory and clears the setting. It serves one
    // opening and has to be set again for the next.
    framework::g().run.g_custom = dir.path();
    const QString live_guests = stored(*h, QStringLiteral("SELECT COUNT(*) FROM s_guest"));
    {
        auto f = open_form();
        QCOMPARE(f->form_name(), QStringLiteral("s_guest_c"));
        QVERIFY(f->exchange_mode());
        QVERIFY(framework::g().run.g_custom.isEmpty());
        QVERIFY(mirror->asked.isEmpty());  // nothing exchanged with the mirror
        // A search by the house alone finds nothing, while the installation has guests 1 to 3 in
        // that house: the cursor works on the package.
        QVERIFY(f->cursor(QStringLiteral("s_guest"))->seek(QStringLiteral("001001")) == false);  // the package's guests
        f->bar->cmdadd_click();
        QVERIFY(f->bar->editmode());
        forms::input(*f->page2()->i_name2, xbase::value(QStringLiteral("Exchanged")));
        // The same button begins an entry and saves it: the first click enters edit mode, this
        // second one stores the guest and leaves it.
        f->bar->cmdadd_click();
        QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    }
    QCOMPARE(stored(*h, QStringLiteral("SELECT COUNT(*) FROM s_guest")), live_guests);
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("hqpar.db"))));
    // the next form opens on the installation again, and the package holds the guest
    auto f = open_form();
    QCOMPARE(f->form_name(), QStringLiteral("s_guest"));
    framework::g().run.g_custom = dir.path();
    auto again = open_form();
    // Opened while the normal form f still stands, so the two work side by side on different data.
    db::cursor& c = *again->cursor(QStringLiteral("s_guest"));
    QVERIFY(c.seek(QStringLiteral("001001") + no(500), db::seek_mode::exact));
    // What was typed into i_name2 is found in the field lastname of the package's row.
    QCOMPARE(c.text(QStringLiteral("lastname")).trimmed(), QStringLiteral("Exchanged"));
}

void test_guest_list::pull_from_the_mirror()
{
    answers a;
    auto mirror = std::make_shared<fake_mirror>();
    engines::guests::set_guest_mirror(mirror);
    // The 900s are the house as the mirror numbers it, the same as in guest_row; locally the house
    // is 001001.
    framework::g().inst.g_mysql = QStringLiteral("dsn,900,900,u,p");
    // A stay row for guest 41, a guest that is new here and comes just before it in the answer. It
    // names no org or firm of its own, and the test expects it stored under the local 001.
    engines::guests::mirror_row stay;
    stay.stay = true;
    stay.fields = {{QStringLiteral("guest"), no(41)}, {QStringLiteral("orgc"), QStringLiteral("002")}, {QStringLiteral("firmc"), QStringLiteral("002")},
                   {QStringLiteral("ident"), QStringLiteral("R1")}, {QStringLiteral("position"), 1}, {QStringLiteral("type"), QStringLiteral("1")}};
    // The time up to which the answer reaches. After a successful pull it is stored and becomes
    // the since of the next one.
    mirror->answer.until = QStringLiteral("2026-12-27 10:00:00");
    mirror->answer.rows = {guest_row(no(1), QStringLiteral("From the mirror")), guest_row(no(41), QStringLiteral("New one")), stay,
                           guest_row(no(3), {}, true), guest_row(no(2), {}, true)};
    // guest 2 is still booked here: its deletion elsewhere does not delete it
    h->reservation(QStringLiteral("R9"), QStringLiteral("9"), no(2));
    // a card number from elsewhere is never taken over: the guest keeps its own
    mirror->answer.rows[0].fields.push_back({QStringLiteral("ccnumber"), xbase::value(QStringLiteral("FOREIGN"))});
    h->raw_sql(QStringLiteral("hqshared"), QStringLiteral("UPDATE s_guest SET ccnumber = 'OURS' WHERE guest = '%1'").arg(no(1)));
    // The time of the last pull is kept per house in c_number, under "my" and the house key.
    const QString time = QStringLiteral("SELECT anumber FROM c_number WHERE field = 'my001001'");
    {
        // a first opening adds the house's row with a time in 2099 and pulls nothing
        auto f = open_form();
        QCOMPARE(stored(*h, time), QStringLiteral("2099-12-31 00:00:00"));
        QCOMPARE(stored(*h, QStringLiteral("SELECT name1 FROM s_guest WHERE guest = ?"), {xbase::value(no(1))}), QStringLiteral("Master one"));
    }
    // another desk edits guest 1 meanwhile
    auto desk = open_form();  // (pulls nothing yet)
    QVERIFY(desk->cursor(QStringLiteral("s_guest"))->seek(QStringLiteral("001001") + no(1)));
    desk->bar->navrefresh();
    desk->bar->cmdedit_click();
    QVERIFY(desk->bar->editmode());
    // Changes the name in the desk's cursor without saving it. The pull below then alters the same
    // row in the database underneath the entry.
    desk->cursor(QStringLiteral("s_guest"))->replace(QStringLiteral("name1"), xbase::value(QStringLiteral("Desk B")));
    // Turns the stored time back from 2099, so the next form to open asks for the changes since
    // then and gets the prepared rows.
    h->raw_sql(QStringLiteral("hqvar"), QStringLiteral("UPDATE c_number SET anumber = '2026-12-01 00:00:00' WHERE field LIKE 'my001001%'"));
    {
        auto f = open_form();
        QCOMPARE(mirror->asked.last(), QStringLiteral("001001|2026-12-01 00:00:00"));
        // The time moves on to the answer's until only together with the rows checked below.
        QCOMPARE(stored(*h, time), QStringLiteral("2026-12-27 10:00:00"));
        QCOMPARE(stored(*h, QStringLiteral("SELECT name1 FROM s_guest WHERE guest = ?"), {xbase::value(no(1))}), QStringLiteral("From the mirror"));
        QCOMPARE(stored(*h, QStringLiteral("SELECT ccnumber FROM s_guest WHERE guest = ?"), {xbase::value(no(1))}), QStringLiteral("OURS"));
        QCOMPARE(stored(*h, QStringLiteral("SELECT name1 FROM s_guest WHERE org = '001' AND firm = '001' AND guest = ?"), {xbase::value(no(41))}),
                 QStringLiteral("New one"));
        QCOMPARE(stored(*h, QStringLiteral("SELECT COUNT(*) FROM s_guest WHERE guest = ?"), {xbase::value(no(3))}), QStringLiteral("0"));
        QCOMPARE(stored(*h, QStringLiteral("SELECT COUNT(*) FROM s_guest WHERE guest = ?"), {xbase::value(no(2))}), QStringLiteral("1"));
        // The ident is padded to 17 places to match the stored field.
        QCOMPARE(stored(*h, QStringLiteral("SELECT org FROM s_guest_st WHERE guest = ? AND ident = ?"), {xbase::value(no(41)), xbase::value(xbase::padr(QStringLiteral("R1"), 17))}),
                 QStringLiteral("001"));
        QVERIFY(stored(*h, QStringLiteral("SELECT pkey FROM s_guest WHERE guest = ?"), {xbase::value(no(41))}) != QStringLiteral("777777"));
    }
    // the desk's save meets the pulled change: a conflict, and the clerk edits on with the
    // entry kept
    {
        // Any question asked during the save is answered with the third choice. The earlier
        // responder is put back before the next check, so a failing check cannot leave this one in
        // place.
        const forms::messages::responder before = forms::messages::set_responder([](const forms::question&) { return 3; });
        desk->bar->cmdadd_click();
        forms::messages::set_responder(before);
    }
    QVERIFY(desk->bar->editmode());
    QCOMPARE(desk->cursor(QStringLiteral("s_guest"))->text(QStringLiteral("name1")).trimmed(), QStringLiteral("Desk B"));
    QCOMPARE(stored(*h, QStringLiteral("SELECT name1 FROM s_guest WHERE guest = ?"), {xbase::value(no(1))}), QStringLiteral("From the mirror"));
    desk->bar->cmdedit_click(true);
    // a pull the save refuses (a guest without a number) stores nothing and keeps the time
    framework::set_session_rules(engines::reservation::session_rules());
    mirror->answer.until = QStringLiteral("2026-12-28 10:00:00");
    // A good row ahead of the refused one: guest 42 must not be stored either, because a pull is
    // saved as a whole or not at all.
    mirror->answer.rows = {guest_row(no(42), QStringLiteral("Would be new")), guest_row(QString(), QStringLiteral("No number"))};
    {
        auto f = open_form();
        // The time stays at the previous pull, so the next opening asks for the same changes again
        // and none is skipped.
        QCOMPARE(stored(*h, time), QStringLiteral("2026-12-27 10:00:00"));
        QCOMPARE(stored(*h, QStringLiteral("SELECT COUNT(*) FROM s_guest WHERE guest = ?"), {xbase::value(no(42))}), QStringLiteral("0"));
        // The refused rows must not linger in the cursor, where a later save of this form would
        // try to write them.
        QVERIFY(!f->cursor(QStringLiteral("s_guest"))->has_pending());
    }
}

QTEST_MAIN(test_guest_list)
#include "test_guest_list.moc"

// A saved guest goes to the mirror with its stay-history rows when the user may edit stay
// history; a save the mirror does not take (down, or refusing) is logged, waits in mysqlbuf
// and goes again before the next push, or when a guest form opens, until it gets through.
void test_guest_list::push_to_the_mirror()
{
    answers a;
    auto mirror = std::make_shared<fake_mirror>();
    engines::guests::set_guest_mirror(mirror);
    framework::g().inst.g_mysql = QStringLiteral("dsn,001,001,u,p");
    // Together with the level 90 from init this lets stay history go along with the guest.
    framework::g().inst.g_editguesth = QStringLiteral("Y");
    QStringList logged;
    // The sink writes into a local list, so it must be taken out again before the test ends.
    framework::run_log::set_sink([&](const QString& source, const QString& text) { logged << source + u':' + text; });
    // Two stay rows for guest 3 and none for guest 1: a full push of guest 3 makes three entries,
    // one of guest 1 a single entry.
    for (const char* ident : {"R1", "R2"})
        h->insert(QStringLiteral("s_guest_st"), {{QStringLiteral("guest"), no(3)}, {QStringLiteral("orgc"), QStringLiteral("001")},
                                                 {QStringLiteral("firmc"), QStringLiteral("001")}, {QStringLiteral("ident"), QString::fromLatin1(ident)},
                                                 {QStringLiteral("position"), xbase::decimal(1)}, {QStringLiteral("type"), QStringLiteral("1")}});
    const QString waiting = QStringLiteral("SELECT COUNT(*) FROM mysqlbuf");
    auto f = open_form();
    // Changes a guest's name the way a clerk would: find, edit, type, save. The search moves the
    // cursor directly, so the bar is refreshed before editing starts. A failed check in here
    // leaves the lambda but not the test.
    const auto save = [&](int guest, const QString& name) {
        QVERIFY(f->cursor(QStringLiteral("s_guest"))->seek(QStringLiteral("001001") + no(guest), db::seek_mode::exact));
        f->bar->navrefresh();
        f->bar->cmdedit_click();
        QVERIFY(f->bar->editmode());
        forms::input(*f->page2()->i_name2, xbase::value(name));
        f->bar->cmdadd_click();
        QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    };
    const QString three = no(3).trimmed(), one = no(1).trimmed();

    // the sealed card number stays here: the mirror gets the row without it
    h->raw_sql(QStringLiteral("hqshared"), QStringLiteral("UPDATE s_guest SET ccnumber = 'SEALED' WHERE guest = '%1'").arg(no(3)));
    save(3, QStringLiteral("Anna"));
    // The guest goes first, then its stays R1 and R2, each with mode U.
    QCOMPARE(mirror->pushed, (QStringList{three + QStringLiteral(" U"), three + QStringLiteral(" R1 U"), three + QStringLiteral(" R2 U")}));
    QCOMPARE(mirror->cards, QStringList{QString()});
    QCOMPARE(stored(*h, QStringLiteral("SELECT ccnumber FROM s_guest WHERE guest = ?"), {xbase::value(no(3))}), QStringLiteral("SEALED"));
    QCOMPARE(stored(*h, waiting), QStringLiteral("0"));

    // the server down: logged, kept; the save itself stands
    mirror->pushed.clear();
    mirror->up = false;
    save(3, QStringLiteral("Berta"));
    // When open fails nothing is sent at all, unlike a refusal, where the attempt is recorded.
    QVERIFY(mirror->pushed.isEmpty());
    QVERIFY(logged.contains(QStringLiteral("s_guest:MySQL Connect Failed - Guest s_guest: 001001") + no(3)));
    // One waiting row stands for the guest, not one for each of its stay rows.
    QCOMPARE(stored(*h, waiting), QStringLiteral("1"));
    QCOMPARE(stored(*h, QStringLiteral("SELECT name2 FROM s_guest WHERE guest = ?"), {xbase::value(no(3))}), QStringLiteral("Berta"));

    // back again: the waiting guest first, as it now stands, then the one saved
    mirror->up = true;
    save(1, QStringLiteral("Carl"));
    // Saving guest 1 first sends the waiting guest 3 with both stays. Had the order been the other
    // way, "1 U" would come first.
    QCOMPARE(mirror->pushed, (QStringList{three + QStringLiteral(" U"), three + QStringLiteral(" R1 U"), three + QStringLiteral(" R2 U"),
                                          one + QStringLiteral(" U")}));
    QCOMPARE(stored(*h, waiting), QStringLiteral("0"));

    // a statement refused counts as not sent; a user below level 20 sends no stay history
    mirror->pushed.clear();
    mirror->refuse = true;
    framework::g().user.g_seclevel = QStringLiteral("10");
    save(3, QStringLiteral("Dora"));
    // The attempt is recorded although it was refused, and without R1 and R2 because of the user's
    // level.
    QCOMPARE(mirror->pushed, QStringList{three + QStringLiteral(" U")});
    QCOMPARE(stored(*h, waiting), QStringLiteral("1"));
    // Starts as true, so the check below fails as well when no row is found.
    bool stays = true;
    h->session().read_rows(QStringLiteral("SELECT stays FROM mysqlbuf WHERE guest = ?"), {xbase::value(no(3))},
                           [&](const std::vector<xbase::value>& r) {
                               stays = r[0].logical();
                               return false;
                           });
    // Whether the stay history goes along is kept with the waiting guest, so the later push can be
    // as limited as the first one was.
    QVERIFY(!stays);

    // the next guest form sends it when it opens
    mirror->pushed.clear();
    mirror->refuse = false;
    // The old form is closed before the new one opens, so the push that follows comes from the
    // opening and not from a save.
    f.reset();
    auto g = open_form();
    QCOMPARE(mirror->pushed, QStringList{three + QStringLiteral(" U")});
    QCOMPARE(stored(*h, waiting), QStringLiteral("0"));
    // Removes the sink while the list it writes to still exists.
    framework::run_log::set_sink({});
}
