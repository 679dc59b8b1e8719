// Shortcut menus: the entries the text rows give, their order, marks and results; the value
// choices, the output menu, the menus of the reservation's grids and the reservation menu
// of plans and lists (with a stand-in reservation form); one menu shown and chosen.
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include "desk_api/popup_values.h"
#include "desk_api/reser_menu.h"
#include "desk_api/reser_pool.h"
#include "desk_api/row_menus.h"
#include "engines/common/reservation_context.h"
#include "framework/forms/messages.h"
#include "framework/forms/output_menu.h"
#include "framework/forms/shortcut_menu.h"
#include "framework/nelv.h"
#include "platform/db/error.h"
#include "shell_fixture.h"
#include "stand_in_reser.h"

using forms::shortcut_menu;
using fixture::stand_in_reser;

namespace {

// The padding gives the ident the width it has inside a joined key. Org, firm, ident and a path
// number of three right-aligned characters are then strung together, as in "001001" + R1 + "  1";
// an unpadded "R1" would shift the path number and the seek would miss.
const QString R1 = xbase::padr(QStringLiteral("R1"), 17);

// What a menu offered when it was shown: "text*" for a marked entry, "(text)" for a disabled
// one, "-" for a divider, "text>" for a sub-menu.
QString offered(const shortcut_menu& m, const QString& menu = shortcut_menu::main_name)
{
    // The marks are added from the inside out, parentheses last, so a disabled entry that is also
    // marked reads "(Customer*)". Tests compare these strings literally, so a change in the order
    // of the steps changes nearly every expected value.
    QStringList out;
    for (const shortcut_menu::entry& e : m.entries(menu)) {
        QString t = e.divider ? QStringLiteral("-") : e.text;
        if (e.checked)
            t += u'*';
        if (!e.submenu.isEmpty())
            t += u'>';
        if (!e.enabled)
            t = u'(' + t + u')';
        out << t;
    }
    // The separator stands between entries only. A caller can therefore cut off the last entry
    // with section(u'|', 0, -2), as rows_decide_the_entries does.
    return out.join(u'|');
}

// Answers the next menus: records what each offered and picks `bar` of `menu`.
struct menu_answer {
    // Gains one string for each menu shown while this object answers, so the index is the number
    // of the call. Tests read it with value(n), which gives an empty string instead of failing
    // hard when no such menu was shown.
    QStringList seen;
    // A bar of 0 closes the menu without a choice. The menu chosen from and the menu recorded are
    // separate arguments, so a test can record the entries of a sub-menu such as "shortcut1" while
    // it picks nothing in the main one.
    explicit menu_answer(int bar = 0, const QString& menu = shortcut_menu::main_name, const QString& look_at = shortcut_menu::main_name)
    {
        // The responder is one for the whole program and holds a pointer to this object, so the
        // object must stay where it was built while menus are shown. A second menu_answer made in
        // the same scope takes over from the first, which then records nothing more.
        shortcut_menu::set_responder([this, bar, menu, look_at](const shortcut_menu& m) {
            seen << offered(m, look_at);
            // The same answer is given to every menu shown during the object's life. The number is
            // that of the entry, not its place in the list.
            return shortcut_menu::choice{menu, bar};
        });
    }
    // Clearing the responder keeps later menus from calling into a destroyed object. It also lets
    // shown_menu_is_chosen_by_keyboard meet a real menu.
    ~menu_answer() { shortcut_menu::set_responder({}); }
};

}  // namespace

// QtTest runs init before and cleanup after each test function and each data row, so every case
// starts with an installation of its own. Most cases write text rows or a reservation, put a
// menu_answer in place, call the menu function under test and then compare what was offered, what
// came back and what changed in the tables or the global settings.
class test_shell_menus : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::desk_installation> inst;
    // Works on the session owned by inst and is therefore declared after it: members are destroyed
    // in reverse order, so the screen goes first.
    std::unique_ptr<nelv> screen;

    // Adds one menu text to c_label. An empty form makes a row that belongs to no particular form,
    // and a row for "screen" with the same key wins over it. Further columns, such as the rules
    // that hide an entry, are given as name and value pairs in `more`.
    void label(const QString& form, const QString& key, const QString& text,
               std::initializer_list<std::pair<const char*, const char*>> more = {})
    {
        db::cursor& c = inst->table(QStringLiteral("c_label"));
        c.append();
        c.replace(QStringLiteral("section"), QStringLiteral("MU"));
        c.replace(QStringLiteral("form"), form);
        c.replace(QStringLiteral("field"), key);
        c.replace(QStringLiteral("language"), QStringLiteral("E "));
        c.replace(QStringLiteral("label"), text);
        for (const auto& [f, v] : more)
            c.replace(QString::fromLatin1(f), QString::fromLatin1(v));
        c.save();
    }

    // Writes a reservation R1 of house 001/001: one head and `paths` stay segments numbered from
    // 1, all with the same check-in state. With reservation(2) the head's count is 2 and the
    // segments carry 1 and 2.
    void reservation(int paths, const QString& checkio = QStringLiteral(" "))
    {
        db::cursor& h = inst->table(QStringLiteral("s_reser"));
        h.append();
        h.replace(QStringLiteral("org"), QStringLiteral("001"));
        h.replace(QStringLiteral("firm"), QStringLiteral("001"));
        h.replace(QStringLiteral("ident"), R1);
        // The head carries the number of its segments. The delete case in
        // grid_menus_offer_what_applies reads this field back to see that it follows the rows.
        h.replace(QStringLiteral("count"), xbase::decimal(paths));
        h.save();
        db::cursor& p = inst->table(QStringLiteral("s_reser_p"));
        for (int k = 1; k <= paths; ++k) {
            p.append();
            p.replace(QStringLiteral("org"), QStringLiteral("001"));
            p.replace(QStringLiteral("firm"), QStringLiteral("001"));
            p.replace(QStringLiteral("ident"), R1);
            p.replace(QStringLiteral("position"), xbase::decimal(k));
            p.replace(QStringLiteral("count"), xbase::decimal(k));
            // The default state is a single blank, not an empty string;
            // checkin_write_locks_head_and_path compares against that blank to prove that nothing
            // was written.
            p.replace(QStringLiteral("checkio"), checkio);
        }
        p.save();
    }

private slots:
    // The order matters: the installation must exist before the forms are pointed at it, and the
    // screen needs the installation's session before the menus can be given the screen.
    void init()
    {
        inst = std::make_unique<fixture::desk_installation>();
        nelvform::set_installation(inst->inst);
        framework::g().user.g_userorg = QStringLiteral("001");
        framework::g().user.g_userfirm = QStringLiteral("001");
        screen = std::make_unique<nelv>(*inst->s, nelv::owner_info{QStringLiteral("screen"), false, {}, {}});
        shortcut_menu::set_screen(screen.get());
        framework::g().user.g_seclevel = QStringLiteral("10");
        // Padded to ten characters like the user codes in the tables. The check-in test later
        // finds this code in the head of the reservation it changed.
        framework::g().user.g_user = xbase::padr(QStringLiteral("ANNA"), 10);
    }
    void cleanup()
    {
        desk_api::reser_pool::as_reser().clear();
        forms::form_registry::remove(QStringLiteral("s_reser"));
        // The menus hold a plain pointer to the screen, so it is taken back before the screen is
        // destroyed, and the screen goes before the session it works on.
        shortcut_menu::set_screen(nullptr);
        screen.reset();
        nelvform::set_installation(nullptr);
        inst.reset();
    }

    void rows_decide_the_entries_data();
    void rows_decide_the_entries();
    void value_menus();
    void output_menu_on_the_mechanism();
    void grid_menus_offer_what_applies();
    void reservation_menu_entries();
    void reservation_menu_opens_a_page();
    void checkin_write_locks_head_and_path();
    void shown_menu_is_chosen_by_keyboard();
};

// The expected strings leave out the last entry, "Shown, no rule applies", because the test cuts
// it off and checks separately that it was defined.
void test_shell_menus::rows_decide_the_entries_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("want");
    QTest::newRow("level 10") << "10" << "From the screen|-";
    QTest::newRow("level 20") << "20" << "From the screen|Hidden from 10|-";
}

// Sets up one text row for each rule that decides about an entry, then defines the entries from
// them. At level 10 the full menu is "From the screen|-|Shown, no rule applies"; at level 20
// "Hidden from 10" stands between the first entry and the divider.
void test_shell_menus::rows_decide_the_entries()
{
    QFETCH(QString, level);
    QFETCH(QString, want);
    label(QStringLiteral("screen"), QStringLiteral("zz_1"), QStringLiteral("From the screen"));
    label(QString(), QStringLiteral("zz_1"), QStringLiteral("Blank form"));
    // The rule hides the entry from the levels listed in format, here 10 and 30. Level 20 is not
    // in the list, which is why only the second data row expects it.
    label(QString(), QStringLiteral("zz_2"), QStringLiteral("Hidden from 10"), {{"applyprops", "Y"}, {"format", "10,30"}});
    label(QString(), QStringLiteral("zz_3"), QStringLiteral("Deleted"), {{"delete", "Y"}});
    // A row with an empty text gives no entry, just as a missing row does.
    label(QString(), QStringLiteral("zz_4"), QString());
    // Without a list of levels, applyprops together with invisible hides the entry from both
    // levels tested.
    label(QString(), QStringLiteral("zz_5"), QStringLiteral("Not for anybody"), {{"applyprops", "Y"}, {"invisible", "Y"}});
    // Here applyprops is missing, so neither invisible nor the level list counts and the entry
    // shows even at level 10.
    label(QString(), QStringLiteral("zz_6"), QStringLiteral("Shown, no rule applies"), {{"invisible", "Y"}, {"format", "10"}});
    label(QString(), QStringLiteral("zz_9"), QStringLiteral("-"));
    framework::g().user.g_seclevel = level;
    shortcut_menu m(*screen);
    QStringList keys;
    for (int k : {1, 2, 3, 4, 5, 9, 7})
        if (m.definebar(k, QStringLiteral("zz_%1").arg(k)))
            keys << QString::number(k);
    // entries are numbered apart from their place: number 9 before 7 (no row: absent)
    QVERIFY(!m.find(7));
    // Defined after the loop so that it is the last entry, the one the next comparison cuts off.
    const bool six = m.definebar(6, QStringLiteral("zz_6"));
    QVERIFY(six);
    QCOMPARE(offered(m).section(u'|', 0, -2), want);
    // a hidden entry has no action: choosing it does nothing
    QVERIFY(!m.choose(3));
    QVERIFY(!m.choose(9));  // a divider
    bool ran = false;
    m.on_choose(1, [&ran] { ran = true; });
    QVERIFY(m.choose(1));
    QVERIFY(ran);
    // unattended: nothing shows, nothing runs
    framework::g().run.g_autostart = true;
    // The choice above has set the flag to true, so it must be cleared before the check that an
    // unattended run starts no action.
    ran = false;
    QVERIFY(!m.show(QPoint()));
    QVERIFY(!ran);
    // The setting is global and would silence the menus of whatever runs next, so it is put back
    // at once.
    framework::g().run.g_autostart = false;
}

// Each value menu gets its current value and marks the entry that matches. The result is the code
// of the chosen entry, for example "F" for "Free beds", while popup014 stores the choice itself
// and only tells whether it changed something.
void test_shell_menus::value_menus()
{
    QString out;
    {
        menu_answer a(2);  // the second entry defined
        out = desk_api::popup_values::popup008(*screen, QStringLiteral("R"), {});
        QCOMPARE(a.seen.value(0), QStringLiteral("All bookings|Free beds|Rooms*|Beds"));
    }
    QCOMPARE(out, QStringLiteral("F"));
    {
        menu_answer a(0);  // closed without a choice
        // The value "xyz" matches no entry, so nothing is marked. The third argument selects
        // between the arrival and the departure wording: "D" here, "A" in the next call.
        QCOMPARE(desk_api::popup_values::popup018(*screen, QStringLiteral("xyz"), QStringLiteral("D"), {}), QString());
        QVERIFY(!a.seen.value(0).contains(u'*'));
        QVERIFY(!a.seen.value(0).contains(QStringLiteral("Order by arrival")));
        QVERIFY(a.seen.value(0).contains(QStringLiteral("Order by departure")));
        desk_api::popup_values::popup018(*screen, QStringLiteral("arrival"), QStringLiteral("A"), {});
        QVERIFY(a.seen.value(1).contains(QStringLiteral("Order by arrival*")));
        QVERIFY(!a.seen.value(1).contains(QStringLiteral("Order by departure")));
    }
    framework::g().inst.g_ar_order = QStringLiteral("1");
    {
        menu_answer a(1);  // the marked entry: nothing changes
        // Choosing the order already in force counts as no change and gives false. The next block
        // picks the other entry, gets true and finds g_ar_order changed from "1" to "2".
        QVERIFY(!desk_api::popup_values::popup014(*screen, {}));
        QCOMPARE(a.seen.value(0), QStringLiteral("Articles by code*|Articles by matchcode"));
    }
    {
        menu_answer a(2);
        QVERIFY(desk_api::popup_values::popup014(*screen, {}));
    }
    QCOMPARE(framework::g().inst.g_ar_order, QStringLiteral("2"));
    // unattended: the starting value
    framework::g().run.g_autostart = true;
    QCOMPARE(desk_api::popup_values::popup009(*screen, QStringLiteral("A"), {}), QString());
    framework::g().run.g_autostart = false;
}

// Follows the two standing settings through three menus. They start as printer Y and export N,
// entry 5 of the sub-menu turns them into N and Y, a plain choice of entry 2 leaves them alone,
// and entry 4 of popup004 sets the printer back to Y.
void test_shell_menus::output_menu_on_the_mechanism()
{
    framework::g().inst.g_printer = QStringLiteral("Y");
    framework::g().inst.g_export = QStringLiteral("N");
    // the rows come from the screen's texts, whatever the calling form's say
    nelv caller(*inst->s, nelv::owner_info{QStringLiteral("s_room"), false, {}, {}});
    label(QStringLiteral("screen"), QStringLiteral("popup004_1"), QStringLiteral("Printer here"));
    {
        menu_answer a(5, QStringLiteral("shortcut1"), QStringLiteral("shortcut1"));  // the standing choice: export dialog
        // Changing the standing choice is finished inside the menu, so the caller gets 0 and has
        // nothing to print or export. Number 5 is valid although the sub-menu lists four entries,
        // since numbers are independent of places.
        QCOMPARE(output_menu::popup004_export(caller, {}), 0);
        QCOMPARE(a.seen.value(0), QStringLiteral("Printer here|Print, choosing the printer|Export with the dialog|Export at once"));
    }
    // Joins both settings so that one comparison covers them, the printer first.
    QCOMPARE(framework::g().inst.g_printer + framework::g().inst.g_export, QStringLiteral("NY"));
    {
        menu_answer a(2);
        QCOMPARE(output_menu::popup004_export(caller, {}), 2);
        QCOMPARE(a.seen.value(0), QStringLiteral("Printer here|Print, choosing the printer|Export with the dialog*|Export at once|"
                                                 "Send by e-mail|-|Standing output choice>|-|Choose the default printer..."));
    }
    QCOMPARE(framework::g().inst.g_printer + framework::g().inst.g_export, QStringLiteral("NY"));
    {
        menu_answer a(4);
        QCOMPARE(output_menu::popup004(caller, {}), 0);  // switches the printer choice
    }
    QCOMPARE(framework::g().inst.g_printer, QStringLiteral("Y"));
}

// The menus work on the rows on which the tables of the session stand, so the context must use the
// same session that is passed to them. Moving a cursor between two calls changes what the next
// menu offers.
void test_shell_menus::grid_menus_offer_what_applies()
{
    reservation(1);
    db::session s(inst->inst);
    engines::common::reservation_context ctx(s, nullptr, QStringLiteral("s_reser"), framework::g());
    ctx.open_tables();
    QVERIFY(ctx.s_reser().seek(QStringLiteral("001001") + R1));
    // The path number is three characters wide and right-aligned, hence the two blanks before the
    // 1.
    QVERIFY(ctx.s_reser_p().seek(QStringLiteral("001001") + R1 + QStringLiteral("  1")));
    {
        // one path: copy and add, no delete; the entry keyed "popup005_1" adds
        menu_answer a(1);
        // Entry number 1 is the second in the list and adds, which is reported as 2. Afterwards
        // the session stands on the new segment, so its position reads 2.
        QCOMPARE(desk_api::row_menus::popup005(*screen, s, {}), 2);
        QCOMPARE(a.seen.value(0), QStringLiteral("Copy the stay segment|Add a stay segment"));
        QCOMPARE(ctx.s_reser_p().number(QStringLiteral("position")).to_int(), 2);
        // two paths now: delete is offered and deletes
        menu_answer b(2);
        // Entry number 2 is the third in the list. Deleting is reported as 1 and brings the head's
        // count back from 2 to 1.
        QCOMPARE(desk_api::row_menus::popup005(*screen, s, {}), 1);
        QCOMPARE(b.seen.value(0), QStringLiteral("Copy the stay segment|Add a stay segment|Delete the stay segment"));
        QCOMPARE(ctx.s_reser().number(QStringLiteral("count")).to_int(), 1);
    }
    {
        menu_answer a(1);
        // One menu_answer serves all five menus of this block, so the indexes of `seen` run on
        // from popup001 (0 to 2) into popup003 (3 and 4).
        QCOMPARE(desk_api::row_menus::popup001(*screen, s, {}), 2);  // on no board row: add only
        QCOMPARE(a.seen.value(0), QStringLiteral("Add a board row"));
        QCOMPARE(desk_api::row_menus::popup001(*screen, s, {}), 2);
        QVERIFY(ctx.at(QStringLiteral("s_reser_bo")).seek(QStringLiteral("001001") + R1 + QStringLiteral("  1")));
        QCOMPARE(desk_api::row_menus::popup001(*screen, s, {}), 2);
        QCOMPARE(a.seen.value(2), QStringLiteral("Add a board row|Delete the board row"));  // a row by hand
        QCOMPARE(desk_api::row_menus::popup003(*screen, s, {}), 2);
        QCOMPARE(a.seen.value(3), QStringLiteral("Add a due date"));
        QCOMPARE(desk_api::row_menus::popup003(*screen, s, {}), 2);
        QCOMPARE(a.seen.value(4), QStringLiteral("Add a due date|Delete the due date"));  // on the manual date just added
    }
    {
        menu_answer a(1);
        // The third argument is the selected article, with 0 for none. It decides whether deleting
        // is offered; adding is possible in both cases.
        QCOMPARE(desk_api::row_menus::popup013(*screen, s, 0, {}), 2);
        QCOMPARE(a.seen.value(0), QStringLiteral("Add an article"));  // nothing selected: no delete
        QCOMPARE(desk_api::row_menus::popup013(*screen, s, 3, {}), 2);
        QCOMPARE(a.seen.value(1), QStringLiteral("Add an article|Delete the article"));
        QCOMPARE(ctx.at(QStringLiteral("s_reser_pr")).number(QStringLiteral("prorder")).to_int(), 3);
    }
    framework::g().run.g_autostart = true;
    QCOMPARE(desk_api::row_menus::popup005(*screen, s, {}), 0);
    framework::g().run.g_autostart = false;
}

void test_shell_menus::reservation_menu_entries()
{
    reservation(1);
    // Plays the plan or list from which the menu is opened. It is built directly and so takes no
    // slot in the pool.
    stand_in_reser list(QStringLiteral("001"), QStringLiteral("001"));
    list.start();
    desk_api::reser_menu::caller c;
    c.form = &list;
    framework::g().inst.g_reseredit = QStringLiteral("3");
    {
        // without a reservation form every entry that opens one is disabled
        menu_answer a(0);
        // No check-in state is passed, and the menu then has no check-in entry at all, as opposed
        // to a disabled one.
        QCOMPARE(desk_api::reser_menu::popup020(c, R1, 1, true, {}, std::nullopt, false, false, false), 0);
        const QString seen = a.seen.value(0);
        QVERIFY2(seen.startsWith(QStringLiteral("(Reservation)|-|(Stay)|(Customer*)|")), qPrintable(seen));
        QVERIFY(seen.contains(QStringLiteral("(Summary)")));
        QVERIFY(!seen.contains(QStringLiteral("Check-in state")));
        QVERIFY(!seen.contains(QStringLiteral("Extend")));
    }
    // From here on a reservation form can be opened, so the entries seen in parentheses above lose
    // them. Moving this line up would break the first block.
    stand_in_reser::enlist();
    {
        menu_answer a(0);
        desk_api::reser_menu::popup020(c, R1, 1, true, QStringLiteral("101"), QStringLiteral("1"), true, true, false);
        const QString seen = a.seen.value(0);
        // the extension's heading is a divider, never a choice that does nothing
        QVERIFY2(seen.startsWith(QStringLiteral("Reservation|-|Extend by nights...|-|Stay|Customer*|")), qPrintable(seen));
        QVERIFY(seen.contains(QStringLiteral("(Billing)")));  // no billing page registered
        QVERIFY(seen.endsWith(QStringLiteral("Check-in state>|-|Default action of a click>|-|Split the stay segment here")));
    }
    {
        // no check-in entry for a user who may neither edit nor change check-in states
        framework::g().user.g_r02 = true;
        // Two settings decide together: with g_r02 set the check-in entry disappears, and
        // g_userchio brings it back while g_r02 is still set.
        menu_answer a(0, shortcut_menu::main_name);
        desk_api::reser_menu::popup020(c, R1, 1, true, {}, QStringLiteral("1"), false, false, false);
        QVERIFY(!a.seen.value(0).contains(QStringLiteral("Check-in")));
        framework::g().user.g_userchio = true;
        desk_api::reser_menu::popup020(c, R1, 1, true, {}, QStringLiteral("1"), false, false, false);
        QVERIFY(a.seen.value(1).contains(QStringLiteral("Check-in")));
        framework::g().user.g_r02 = false;
    }
    {
        // the check-in sub-menu of state "0": "1", "8", "0" marked, not " "
        menu_answer a(0, shortcut_menu::main_name, QStringLiteral("shortcut1"));
        desk_api::reser_menu::popup020(c, R1, 1, true, {}, QStringLiteral("0"), false, false, false);
        QCOMPARE(a.seen.value(0), QStringLiteral("Checked in|Checked out|Web check-in*"));
    }
    {
        // the Gantt plan's sub-menu has no web check-in: state "0" is offered the check-in
        // alone, state "1" the check-in (marked), the check-out and expected
        desk_api::reser_menu::caller gantt = c;
        // Set on a copy, so the later blocks that use `c` still get the full check-in sub-menu.
        gantt.plain_checkin = true;
        menu_answer a(0, shortcut_menu::main_name, QStringLiteral("shortcut1"));
        desk_api::reser_menu::popup020(gantt, R1, 1, true, {}, QStringLiteral("0"), false, false, false);
        desk_api::reser_menu::popup020(gantt, R1, 1, true, {}, QStringLiteral("1"), false, false, false);
        desk_api::reser_menu::popup020(gantt, R1, 1, true, {}, QStringLiteral("8"), false, false, false);
        // Compares the whole record at once: three calls, for the states "0", "1" and "8" in that
        // order.
        QCOMPARE(a.seen, (QStringList{QStringLiteral("Checked in"), QStringLiteral("Checked in*|Checked out|Expected"),
                                      QStringLiteral("Checked in|Checked out*")}));
    }
    {
        menu_answer a(0);
        // Closed without a choice, this menu gives back the state it was given, unlike popup018,
        // which gives an empty string.
        QCOMPARE(desk_api::reser_menu::popup017(*screen, QStringLiteral("8"), true, {}), QStringLiteral("8"));
        QCOMPARE(a.seen.value(0), QStringLiteral("Checked in|Checked out*|Web check-in|Check out all listed guests"));
    }
    {
        // the default-action sub-menu sets g_reseredit
        menu_answer a(30, QStringLiteral("shortcut2"));
        // Entry 30 of the sub-menu only stores a setting, so the result is 0 and g_reseredit goes
        // from "3" to "E".
        QCOMPARE(desk_api::reser_menu::popup020(c, R1, 1, true, {}, std::nullopt, false, false, true), 0);
    }
    QCOMPARE(framework::g().inst.g_reseredit, QStringLiteral("E"));
    {
        menu_answer a(120);
        // An entry numbered 120 in the main menu comes back to the caller under its own number.
        QCOMPARE(desk_api::reser_menu::popup020(c, R1, 1, true, {}, std::nullopt, false, false, true), 120);
    }
    QCOMPARE(desk_api::reser_menu::default_code(QStringLiteral("N")) + desk_api::reser_menu::default_code(QStringLiteral("7")), 27);
    // A letter that stands for no default action gives 0.
    QCOMPARE(desk_api::reser_menu::default_code(QStringLiteral("x")), 0);
}

// Goes the whole way from a menu choice to an open form: the form is taken from the pool, switched
// to the reservation and the path, set to the page and shown. Then it checks the two cases in
// which the rows are gone by the time the choice is carried out.
void test_shell_menus::reservation_menu_opens_a_page()
{
    reservation(2);
    stand_in_reser::enlist();
    stand_in_reser list(QStringLiteral("001"), QStringLiteral("001"));
    list.start();
    int activations = 0;
    desk_api::reser_menu::caller c;
    c.form = &list;
    c.activate = [&activations] { ++activations; };
    {
        menu_answer a(4);  // "Conditions and due dates": page 5
        // The result is the number of the page, one more than the entry chosen: entry 4 leads to
        // page 5.
        QCOMPARE(desk_api::reser_menu::popup020(c, R1, 2, true, {}, std::nullopt, false, false, false), 4 + 1);
    }
    desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
    auto* f = dynamic_cast<stand_in_reser*>(pool.at(1));
    QVERIFY(f);
    QCOMPARE(f->pages->active_page(), 5);
    QCOMPARE(f->mode(), 1);
    QVERIFY(f->log.contains(QStringLiteral("path 2")));
    QVERIFY(desk_api::reser_pool::is_shown(f));
    // a reservation deleted meanwhile opens nothing; the caller refreshes
    desk_api::reser_menu::popup020_1(19, c, xbase::padr(QStringLiteral("GONE"), 17), 0, true, {});
    // The count is exactly 1, so the successful opening above did not call activate; only the
    // failed one did. The pool still holds one form, which shows that none was opened for the
    // missing reservation.
    QCOMPARE(activations, 1);
    QCOMPARE(pool.size(), 1);
    // a path that is gone: the same
    desk_api::reser_menu::popup020_1(2, c, R1, 7, true, {});
    // The reservation has two paths, so path 7 does not exist and the caller is told to refresh a
    // second time.
    QCOMPARE(activations, 2);
}

void test_shell_menus::checkin_write_locks_head_and_path()
{
    // The clock stands still, so the time stamp written to the head can be compared for equality
    // further down.
    os::fixed_clock clock(QDateTime(QDate(2030, 5, 10), QTime(15, 0)));
    reservation(1);
    stand_in_reser list(QStringLiteral("001"), QStringLiteral("001"));
    list.start();
    // A short wait, so that the attempt against the locked head gives up quickly instead of
    // holding up the test.
    list.session().set_lock_timeout(200);
    desk_api::reser_menu::caller c;
    c.form = &list;
    QStringList told;
    // Collects the messages instead of showing them and answers each with 1. The responder in
    // force before is kept and put back at the end.
    auto keep = forms::messages::set_responder([&told](const forms::question& q) {
        told << q.message;
        return 1;
    });
    // Reads the state with a query through the fixture's own session, so it shows what was really
    // stored and not what the list's cursor holds.
    auto stored_state = [this] {
        QString st;
        inst->s->read_rows(QStringLiteral("SELECT checkio FROM s_reser_p WHERE ident = ?"), {R1},
                           [&st](const std::vector<xbase::value>& r) {
                               st = r[0].text();
                               return false;
                           });
        return st;
    };
    // another workstation edits the head: nothing is written, the user is told
    db::session other(inst->inst);
    db::cursor& head = other.open(QStringLiteral("s_reser"));
    head.set_order(QStringLiteral("lkey"));
    QVERIFY(head.seek(QStringLiteral("001001") + R1));
    // The lock belongs to a second session, which stands for the other workstation. It must be
    // released below before the same call can succeed.
    QVERIFY(head.lock());
    QVERIFY(!desk_api::reser_menu::set_checkin(c, R1, 1, {}, QStringLiteral("1")));
    QCOMPARE(told, QStringList{QStringLiteral("The reservation is in use at another workstation; the check-in state was not changed.")});
    QCOMPARE(stored_state(), QStringLiteral(" "));
    head.unlock();
    // free again: path and head written together, the head stamped with the user
    QVERIFY(desk_api::reser_menu::set_checkin(c, R1, 1, {}, QStringLiteral("1")));
    QCOMPARE(stored_state(), QStringLiteral("1"));
    // This cursor was positioned before the write and belongs to another session, so its row is
    // read again before user and cdate are compared.
    head.refresh_row();
    QCOMPARE(xbase::rtrim(head.text(QStringLiteral("user"))), QStringLiteral("ANNA"));
    QCOMPARE(head.stamp(QStringLiteral("cdate")), os::clock::now_value());
    // with check-in per room the reservation form does it
    stand_in_reser::enlist();
    framework::g().inst.g_checkinext = QStringLiteral("Y");
    QVERIFY(desk_api::reser_menu::set_checkin(c, R1, 1, QStringLiteral("101"), QStringLiteral("8")));
    // The pool was empty until now, so a form in slot 1 proves that set_checkin opened it for this
    // call.
    auto* f = dynamic_cast<stand_in_reser*>(desk_api::reser_pool::as_reser().at(1));
    QVERIFY(f);
    QVERIFY(f->log.last().startsWith(QStringLiteral("checkin ")));
    // Only the start and the end of the entry are compared: path 1, then "101", then the new state
    // in brackets.
    QVERIFY(f->log.last().endsWith(QStringLiteral(" 1 101 [8]")));
    framework::g().inst.g_checkinext.clear();
    forms::messages::set_responder(keep);
}

void test_shell_menus::shown_menu_is_chosen_by_keyboard()
{
    // shown under the offscreen platform: the first entry chosen with the keyboard
    QString result = QStringLiteral("none");
    // The timer must be set before the menu is opened, because popup011 does not return until the
    // menu is closed. The timer fires inside the menu's own event loop, when the popup is already
    // active.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    result = desk_api::popup_values::popup011(*screen, QStringLiteral("B"), QCursor::pos());
    // The menu was opened with "B" as its value, so "A" can only come from the keys: Down moves to
    // the first entry and Return chooses it.
    QCOMPARE(result, QStringLiteral("A"));
}

// Builds a full application object, which the real QMenu of the last test needs.
QTEST_MAIN(test_shell_menus)
#include "test_shell_menus.moc"
