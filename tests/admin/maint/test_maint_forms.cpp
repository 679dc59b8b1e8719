// The maintenance dialogs as the administrator uses them: the command window's statement mode
// (DO FORM against the registered forms, DO with the program's procedures, "=" and "?", the
// history and its keys, "Command Error"), the level they all ask for, the reorganisation's
// opening (defaults, markers) and run, the repair's messages, and the re-save driving a hidden
// reservation form, stopped by a reservation another desk holds.
#include <QtTest>

#include <QDockWidget>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "admin/admin_maint_forms.h"
#include "admin/m_update.h"
#include "admin/w_command.h"
#include "admin/w_invalid.h"
#include "admin/w_reorg.h"
#include "admin/w_update.h"
#include "engines/admin/reorganisation.h"
#include "app/every_form.h"
#include "desk_api/reser_pool.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/pause_markers.h"
#include "framework/general_procedures.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

struct desk : fixtures::form_desk {
    desk()
    {
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
        h.house();
        h.room(s("101"), 4);
        h.guest(house_fixture::guest_no(1), s("ST"), {{s("name1"), value(s("North Star Travel"))}});
        fixtures::sign_on();
        framework::g().user.g_seclevel = s("30");
        ready();
    }
    ~desk()
    {
        desk_api::reser_pool::as_reser().clear();
        os::clock::reset();
    }
    // A reservation arriving `day` of June 2030 for two nights.
    void reser(const char* tag, const char* reg, int day)
    {
        const QString ident = house_fixture::ident(s(tag));
        h.reservation(ident, s(reg), house_fixture::guest_no(1),
                      {{s("store"), value(s("Y"))},
                       {s("guest_g"), value(house_fixture::guest_no(1))},
                       {s("arrival"), value(xbase::datetime::from_parts(ymd(2030, 6, day), 14))},
                       {s("departure"), value(xbase::datetime::from_parts(ymd(2030, 6, day + 2), 10))}});
        h.path(ident, 1, ymd(2030, 6, day), 2, 1);
        house_fixture::stay st;
        st.ident = ident;
        st.beds = dec("1");
        st.number = 1;
        h.days(st, ymd(2030, 6, day), 2);
    }
};

void type(admin::w_command& w, const QString& text, int key = Qt::Key_Return)
{
    w.txtCommand->setPlainText(text);
    QTest::keyClick(w.txtCommand, Qt::Key(key));
}

}  // namespace

class test_maint_forms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { app::register_every_form(); }
    void command_window();
    void below_level_thirty();
    void reorganisation_form();
    void reorganisation_waits_for_the_search_bar();
    void repair_form_messages();
    void resave_of_future_reservations();
    void resave_recalculates_the_rooms();
    void update_dialog();
};

void test_maint_forms::update_dialog()
{
    desk d;
    // An entry whose server does not answer (a closed loopback port); the counter row there.
    const QString c = xbase::padr(s("Y"), 5) + xbase::padr(s("127.0.0.1"), 19) + u'Y' + xbase::padr(s("anna"), 10)
                      + xbase::padr(s("secret"), 10) + xbase::padr(s("upd"), 20) + s("   1");
    d.h.code(s("aupd"), s("A1"), c, s("Loopback packages"));
    d.h.insert(s("c_number"), {{s("field"), value(s("aupd"))}});
    auto uw = std::unique_ptr<nelvform>(forms::form_registry::make(s("m_update"), {}));
    auto& f = *qobject_cast<admin::m_update*>(uw.get());
    f.session().at(s("m_update")).replace(s("aupd2"), value(s("A")));
    f.getentries();
    QCOMPARE(f.action->count(), 1);
    QCOMPARE(f.action->item(0)->text(), s("Loopback packages"));
    QVERIFY(f.internet_do_all());
    QCOMPARE(f.StatusDisplay->item(0)->text(), s("Loopback packages"));
    QVERIFY(f.ErrorDisplay->toPlainText().startsWith(s("Server 127.0.0.1 cannot be reached (#7)")));
    QVERIFY(!f.ErrorDisplay->toPlainText().contains(s("secret")));
}

void test_maint_forms::command_window()
{
    desk d;
    auto w = std::unique_ptr<nelvform>(forms::form_registry::make(s("w_command"), {}));
    QVERIFY(w);
    auto& c = *qobject_cast<admin::w_command*>(w.get());
    QCOMPARE(c.windowTitle(), s("Command"));
    // Blank runs nothing; "?" prints; "=" evaluates quietly; a statement sets a variable.
    type(c, s("   "));
    QVERIFY(c.history().isEmpty());
    type(c, s("? 1 + 2"));
    QCOMPARE(c.printed(), QStringList{s("3")});
    type(c, s("= 2 * 3"));
    // The program's variables stay set from one statement to the next.
    type(c, s("g_firm = '002'"));
    type(c, s("? g_firm"));
    QCOMPARE(c.printed().last(), s("002"));
    QVERIFY(c.txtCommand->toPlainText().isEmpty());
    // The program's own procedures and forms, nothing else.
    type(c, s("DO release_reser_hide"));
    QVERIFY(d.told.isEmpty());
    type(c, s("DO nosuch"));
    QCOMPARE(d.told.size(), 1);
    type(c, s("DO FORM nosuch"));
    QCOMPARE(d.told.size(), 2);
    QVERIFY(d.told.last().contains(s("NOSUCH")));
    QVERIFY(c.txtCommand->toPlainText().isEmpty());
    type(c, s("DO FORM w_activex"));
    QCOMPARE(d.told.size(), 2);
    // The maintenance programs and the data fixes by name, their lines printed.
    type(c, s("DO newlang"));
    QCOMPARE(c.printed().last(), s("No language parameter"));
    type(c, s("DO newlang WITH 'D '"));
    QCOMPARE(c.printed().last(), s("OK"));
    framework::general_settings::write(d.h.session(), s("toolsize"), s("3"));
    type(c, s("DO updatef260"));
    QCOMPARE(framework::general_settings::text(d.h.session(), s("toolsize")).trimmed(), s("1"));
    QCOMPARE(d.told.size(), 2);
    // Newest first; a statement run twice stands twice; the failed ones stay.
    type(c, s("? 1 + 2"));
    QCOMPARE(c.history().first(), s("? 1 + 2"));
    QCOMPARE(c.history().count(s("? 1 + 2")), 2);
    QCOMPARE(c.history().count(s("DO nosuch")), 1);
    // "8" in the empty box goes to the history and brings its newest statement back.
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    c.txtCommand->setFocus();
    QTest::keyClick(c.txtCommand, Qt::Key_8);
    QCOMPARE(c.txtCommand->toPlainText(), s("? 1 + 2"));
    QTest::keyClick(c.lstHistory, Qt::Key_Return);
    QVERIFY(c.txtCommand->hasFocus());
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other->objectName() == u"w_activex")
            other->close();
}

void test_maint_forms::below_level_thirty()
{
    desk d;
    framework::g().user.g_seclevel = s("20");
    auto w = std::unique_ptr<nelvform>(forms::form_registry::make(s("w_command"), {}));
    auto& c = *qobject_cast<admin::w_command*>(w.get());
    type(c, s("? 1"));
    QVERIFY(c.printed().isEmpty());
    QCOMPARE(d.told.size(), 1);
    auto iv = std::unique_ptr<nelvform>(forms::form_registry::make(s("w_invalid"), {}));
    QVERIFY(qobject_cast<admin::w_invalid*>(iv.get())->delete_paths().isEmpty());
    QCOMPARE(d.told.size(), 2);
}

void test_maint_forms::reorganisation_form()
{
    desk d;
    d.h.code(s("regcode"), s("H2"), QString(39, u' ') + s("12"), s("history"));
    d.reser("R1", "1", 1);
    d.h.session().execute(s("UPDATE s_reser SET regcode = 'H2'"));
    const QString root = d.h.root();
    auto* f = qobject_cast<admin::w_reorg*>(forms::form_registry::make(s("w_reorg"), {}));
    QVERIFY(f);
    QVERIFY(f->windowTitle().endsWith(framework::date_text(ymd(2030, 6, 10))));
    for (const QString& name : framework::pause_markers::names())
        QVERIFY2(QFile::exists(root + u'/' + name), qPrintable(name));
    QCOMPARE(f->session().at(s("w_reorg")).day(s("date3")), ymd(2030, 5, 11));
    QPointer<admin::w_reorg> alive(f);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    QVERIFY(f->reorg());
    QCOMPARE(f->last().historised, 1LL);
    QTRY_VERIFY(!alive);
    for (const QString& name : framework::pause_markers::names())
        QVERIFY2(!QFile::exists(root + u'/' + name), qPrintable(name));
}

void test_maint_forms::reorganisation_waits_for_the_search_bar()
{
    desk d;
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.show();
    nelvform::set_mdi_area(area);
    QVERIFY(forms::form_registry::open(s("m_search"), area));
    QVERIFY(forms::form_registry::is_open(s("m_search")));
    admin::w_reorg::open_from_menu(&main);
    QCOMPARE(d.told.size(), 1);   // "close every other window"
    for (const QString& name : framework::pause_markers::names())
        QVERIFY2(!QFile::exists(d.h.root() + u'/' + name), qPrintable(name));
    QVERIFY(area->subWindowList().isEmpty());
    // the bar closed, the reorganisation opens alone
    QDockWidget* bar = main.findChild<QDockWidget*>();
    QVERIFY(bar);
    bar->close();
    QTRY_VERIFY(!forms::form_registry::is_open(s("m_search")));
    admin::w_reorg::open_from_menu(&main);
    QCOMPARE(d.told.size(), 1);
    for (const QString& name : framework::pause_markers::names())
        QVERIFY2(QFile::exists(d.h.root() + u'/' + name), qPrintable(name));
    for (QMdiSubWindow* w : area->subWindowList())
        w->close();
    nelvform::set_mdi_area(nullptr);
}

void test_maint_forms::repair_form_messages()
{
    desk d;
    auto iv = std::unique_ptr<nelvform>(forms::form_registry::make(s("w_invalid"), {}));
    auto& f = *qobject_cast<admin::w_invalid*>(iv.get());
    QCOMPARE(f.windowTitle(), s("Find Invalid Reservations"));
    QCOMPARE(f.delete_paths(), s("No errors found. All resevations are valid!"));
    QCOMPARE(f.show_splits(), s("No errors found. All split records are valid!"));
    d.h.path(house_fixture::ident(s("LOST")), 1, ymd(2030, 6, 1), 1, 1);
    QVERIFY(f.show_paths().contains(s(" Arrival: ")));
    QCOMPARE(f.delete_paths(), s("All invalid reservation data has been deleted!"));
    QCOMPARE(d.told.size(), 3);
}

void test_maint_forms::resave_of_future_reservations()
{
    desk d;
    d.reser("R1", "1", 9);    // arrived yesterday
    d.reser("R2", "2", 10);   // arrives today
    d.reser("R3", "3", 12);
    auto uw = std::unique_ptr<nelvform>(forms::form_registry::make(s("w_update"), {}));
    auto& f = *qobject_cast<admin::w_update*>(uw.get());
    // The installation's house and every reservation at the opening.
    QVERIFY(f.Nelvcheckbox1->isChecked());
    QVERIFY(!f.Nelvcheckbox2->isChecked());
    QCOMPARE(f.i_org->currentText().left(3), s("001"));
    f.Nelvcheckbox1->setChecked(false);
    f.session().at(s("w_update")).replace(s("pastfuture"), value(false));
    QVERIFY2(f.updatereser(), qPrintable(d.told.join(u'|')));
    QCOMPARE(f.progress().size(), 2);
    QVERIFY(f.progress()[0].startsWith(s("Found: ")) && f.progress()[0].trimmed().endsWith(u'2'));
    QVERIFY(f.progress()[1].trimmed().endsWith(u'3'));
    QVERIFY(d.told.isEmpty());
    // Another desk holds R3: the batch stops there, saying so.
    db::session other(d.h.installation());
    db::cursor& held = other.open(s("s_reser"));
    held.set_order(s("lkey"));
    QVERIFY(held.seek_fields({d.h.org(), d.h.firm(), house_fixture::ident(s("R3"))}, db::seek_mode::exact));
    QVERIFY(held.lock());
    d.told.clear();
    QVERIFY(!f.updatereser());
    QVERIFY2(d.told.contains(s("Edit not possible: 3")), qPrintable(d.told.join(u'|')));
    held.unlock();
    // A save the store refuses: the batch stops there, the hidden form's edit is undone and
    // its lock let go, so another desk can take the reservation at once.
    // (The day rows changed past the program, so that the save writes them again.)
    d.h.raw_sql(s("hqvar"), s("UPDATE s_reser_d SET number = 5"));
    d.h.refuse(s("s_reser_d"), s("UPDATE"), s("1 = 1"));
    d.told.clear();
    QVERIFY(!f.updatereser());
    QVERIFY2(d.told.contains(s("Save not possible: 2")), qPrintable(d.told.join(u'|')));
    d.h.lift_refusal(s("s_reser_d"));
    QVERIFY(held.seek_fields({d.h.org(), d.h.firm(), house_fixture::ident(s("R2"))}, db::seek_mode::exact));
    other.set_lock_timeout(200);
    QVERIFY(held.lock());
    held.unlock();
}

void test_maint_forms::resave_recalculates_the_rooms()
{
    // A house that counts beds takes its guests from the rooms written back; one that books
    // whole rooms ("Z") counts the rooms booked and keeps the path at 0 guests.
    struct house_kind {
        const char* housetype2;
        const char *guests, *beds, *booked, *second_guests;   // of the first path, the second's guests
    };
    for (const house_kind& k : {house_kind{"", "6", "6.0", "6.000", "2"}, house_kind{"   Z", "0", "0.0", "2.000", "0"}}) {
        desk d;
        d.h.session().execute(s("UPDATE s_firm SET housetype2 = ?"), {value(s(k.housetype2))});
        d.h.room(s("102"), 2);
        d.h.room(s("103"), 2);
        const QString ident = house_fixture::ident(s("R1"));
        d.h.reservation(ident, s("1"), house_fixture::guest_no(1),
                        {{s("store"), value(s("Y"))},
                         {s("guest_g"), value(house_fixture::guest_no(1))},
                         {s("arrival"), value(xbase::datetime::from_parts(ymd(2030, 6, 12), 14))},
                         {s("departure"), value(xbase::datetime::from_parts(ymd(2030, 6, 16), 10))}});
        // the paths' counters say one guest each, whatever their rooms hold
        d.h.path(ident, 1, ymd(2030, 6, 12), 2, 1);
        d.h.path(ident, 2, ymd(2030, 6, 14), 2, 1);
        d.h.booking(ident, 1, s("101"), {{s("beds"), dec("4")}, {s("b1"), dec("4")}});
        d.h.booking(ident, 1, s("102"), {{s("beds"), dec("2")}, {s("b1"), dec("2")}});
        d.h.booking(ident, 2, s("103"), {{s("beds"), dec("2")}, {s("b1"), dec("2")}});
        auto uw = std::unique_ptr<nelvform>(forms::form_registry::make(s("w_update"), {}));
        auto& f = *qobject_cast<admin::w_update*>(uw.get());
        f.Nelvcheckbox2->setChecked(true);
        f.session().at(s("w_update")).replace(s("roomcalc"), value(true));
        QVERIFY2(f.updatereser(), qPrintable(d.told.join(u'|')));
        QStringList progress;
        for (const QString& l : f.progress())
            progress << xbase::rtrim(l).replace(QRegularExpression(s(":  +")), s(": "));
        QCOMPARE(progress, (QStringList{s("Found: 1"), s("  first path"), s("101"), s("102"), s("  new path"), s("103")}));
        const auto path_value = [&](const char* field, int position) {
            QString out;
            d.h.session().read_rows(s("SELECT %1 FROM s_reser_p WHERE ident = ? AND position = ?").arg(s(field)),
                                    {value(ident), value::integer(position)}, [&](const std::vector<value>& r) {
                                        out = r[0].number().to_qstring();
                                        return false;
                                    });
            return out;
        };
        QVERIFY2(path_value("number", 1) == s(k.guests), k.housetype2);
        QVERIFY2(path_value("beds", 1) == s(k.beds), k.housetype2);
        QVERIFY2(path_value("bedsbooked", 1) == s(k.booked), k.housetype2);
        QVERIFY2(path_value("number", 2) == s(k.second_guests), k.housetype2);
        QVERIFY(d.told.isEmpty());
    }
}

QTEST_MAIN(test_maint_forms)
#include "test_maint_forms.moc"
