// hqdesk's shell under the offscreen platform: start-up against a fresh and a used
// installation, the version update and macro mode at start, the menu and the toolbar for
// two levels and both cash modes, the sign-on dialog, and sign-off and shut-down with a
// form in edit mode.
#include <map>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "config/config_forms.h"
#include "framework/error_handler.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/nelv.h"
#include "shell/desk_dialogs.h"
#include "shell/desk_program.h"
#include "framework/forms/form_registry.h"
#include "shell/m_about.h"
#include "shell/m_signon.h"
#include "shell/main_menu.h"
#include "shell/main_toolbar.h"
#include "shell/main_window.h"
#include "shell/signon.h"
#include "shell/signon_throttle.h"
#include "shell_fixture.h"

namespace {

// Answers of a user, and what was asked.
struct answers : shell::desk_dialogs {
    QStringList asked;
    QStringList messages;
    bool end_answer = true;
    bool close_edited_answer = true;
    std::function<bool()> on_sign_on = [] { return false; };
    bool sign_on() override { asked << "signon"; return on_sign_on(); }
    bool change_password(const QString&) override { asked << "password"; return false; }
    bool confirm_end(int mode) override { asked << QStringLiteral("end%1").arg(mode); return end_answer; }
    bool confirm_close_edited(const QStringList& forms) override
    {
        asked << QStringLiteral("edited:") + forms.join(u',');
        return close_edited_answer;
    }
    void message(const QString& caption, const QString& text, shell::message_icon) override { messages << caption + u'|' + text; }
    void about() override { asked << "about"; }
};

struct desk {
    QTemporaryDir dir;
    answers* said = nullptr;
    std::unique_ptr<shell::desk_program> p;

    explicit desk(const QString& root = {}, QStringList args = {QStringLiteral("--supervisor-password=Secret1")})
    {
        framework::g() = {};
        shell::desk_program::options o;
        o.args = shell::start_arguments::parse(args);
        o.root = root.isEmpty() ? dir.path() : root;
        // a new installation keeps its data where the run's do (the server in its second run)
        if (!QFileInfo::exists(QDir(o.root).filePath(db::store_settings::file_name())) && !db::installation::exists(o.root))
            test_store::place(o.root);
        o.show = false;
        o.terminal = os::terminal_session::from(QProcessEnvironment(), QStringLiteral("DESK1"));
        auto a = std::make_unique<answers>();
        said = a.get();
        o.dialogs = std::move(a);
        p = std::make_unique<shell::desk_program>(std::move(o));
    }
    // Signs a user on through the sign-on logic, then builds what a pass builds; `prepared`:
    // as the sign-on dialog does, the menu built while the password is checked.
    bool sign_on(const QString& user, const QString& password, bool prepared = false)
    {
        shell::signon s(p->session(), p->root(), p->throttle());
        shell::signon_preparation meanwhile;
        if (prepared)
            meanwhile = {[this] { p->prepare_signed_on(); }, [this] { p->discard_prepared(); }};
        if (!s.sign_on(user, password, {}, meanwhile).signed_on)
            return false;
        p->after_sign_on();
        return true;
    }
    shell::main_menu& menu() { return *p->window().menu(); }
};

// A form that is being edited, as a maintenance form is between edit and save.
QWidget* edited_form(shell::main_window& w, const QString& name, bool editing)
{
    auto* f = new QWidget;
    f->setObjectName(name);
    f->setWindowTitle(name + QStringLiteral(" window"));
    f->setProperty("editmode", editing);
    w.add_form(f);
    return f;
}

}  // namespace

class test_desk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { config::register_forms(); }  // as the program's main does
    void cleanup()
    {
        framework::error_handler::set_report({});
        framework::error_handler::set_end_program({});
        framework::error_handler::install(&framework::errhand);
        forms::form_registry::remove(QStringLiteral("m_search"));
    }

    void start_fresh_and_used();
    void start_runs_due_update();
    void start_runs_macro();
    void menu_for_two_levels();
    void menu_prepared_while_the_password_is_checked();
    void menu_shows_a_form_a_macro_could_open();
    void closing_a_form_takes_its_frame();
    void menu_for_cash_modes();
    void menu_access_keys_distinct();
    void skipped_while_open();
    void docked_bar_while_open();
    void toolbar_by_level();
    void signon_dialog();
    void about_lines();
    void shutdown_with_form_in_edit_mode();
    void signoff_sets_marker();
    void notices_and_terminal_session();
    void end_questions_worded_by_texts();
    void edit_menu_follows_the_focus();
    void window_menu_lists_open_windows();
};

void test_desk::start_fresh_and_used()
{
    QTemporaryDir root;
    {
        desk d(root.path());
        QVERIFY(d.p->start());
        QCOMPARE(d.p->window().windowTitle(), QStringLiteral("Nelv Hostel Quarters"));
        QVERIFY(d.p->window().menuBar()->isHidden());  // no menu before sign-on
        QVERIFY(!d.p->window().closable());
        QVERIFY(!d.p->window().statusBar()->isHidden());  // the seed's setting "statusbar" is "Y"
        QVERIFY(d.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1")));
        shell::installation_setup::add_user(d.p->session(), QStringLiteral("ANNA"), QStringLiteral("Anna"),
                                            QStringLiteral("20"), QStringLiteral("Harbour7"));
        d.p->shutdwn();
    }
    // the second start takes the same installation as it is, asks for nothing, keeps the rows
    {
        QFile zv(root.filePath(QStringLiteral("zv.txt")));
        QVERIFY(zv.open(QIODevice::WriteOnly));
    }
    desk d(root.path(), {});
    QVERIFY(d.p->start());
    QCOMPARE(d.p->window().windowTitle(), QStringLiteral("ZORVI Hostel Quarters"));
    QVERIFY(d.sign_on(QStringLiteral("ANNA"), QStringLiteral("Harbour7")));
    QVERIFY(d.said->messages.isEmpty());

    // a new installation without a password: a message, and no installation
    desk none({}, {});
    QVERIFY(!none.p->start());
    QCOMPARE(none.said->messages.size(), 1);
    QVERIFY(!db::installation::exists(none.dir.path()));
}

void test_desk::start_runs_due_update()
{
    fixture::desk_installation fx;
    db::cursor& g = fx.table(QStringLiteral("c_genera"));
    QVERIFY(g.seek(QStringLiteral("version"), db::seek_mode::prefix));
    g.replace(QStringLiteral("code"), QStringLiteral("2.14.0"));
    g.save();
    fx.s.reset();
    desk d(fx.dir.path(), {});
    bool ended = false;
    QVERIFY(!d.p->start());  // no sign-on, no main loop
    ended = framework::g().run.g_error;
    QVERIFY(ended);  // the missing package is an error, not an update that succeeded
    QVERIFY(QFile(fx.dir.filePath(QStringLiteral("nelverror.txt"))).size() > 0);
    QVERIFY(!d.said->asked.contains(QStringLiteral("signon")));
    for (const QString& m : d.said->messages)
        QVERIFY(!m.contains(QLatin1String("successfully")));
    // the stored version stays, so the next start runs the update again
    db::session s(d.p->installation());
    db::cursor& again = s.open(QStringLiteral("c_genera"));
    again.set_order(QStringLiteral("lkey"));
    QVERIFY(again.seek(QStringLiteral("version"), db::seek_mode::prefix));
    QCOMPARE(xbase::rtrim(again.text(QStringLiteral("code"))), QStringLiteral("2.14.0"));
}

void test_desk::start_runs_macro()
{
    fixture::desk_installation fx;
    db::cursor& g = fx.table(QStringLiteral("c_genera"));
    QVERIFY(g.seek(QStringLiteral("macro"), db::seek_mode::prefix));
    g.replace(QStringLiteral("code"), QStringLiteral("Y"));
    g.save();
    fx.s.reset();
    QDir().mkpath(fx.dir.filePath(QStringLiteral("macros")));
    QFile script(fx.dir.filePath(QStringLiteral("macros/night.txt")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // the counter editor opened hidden, its bar moved, then a failing step
    script.write("f = macrorunform('c_number')\nf.cmdnext_click()\nIF f.name == 'c_number' AND !f.editmode\n  y = 1 / 0\nENDIF\n");
    script.close();
    // an overdue backup does not stop a macro
    QFile key(fx.dir.filePath(QStringLiteral("nelvbackupkey.txt")));
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.close();
    desk d(fx.dir.path(), {QStringLiteral("XP"), QString(), QString(), QString(), QStringLiteral("night")});
    framework::error_handler::set_end_program([] {});
    QVERIFY(!d.p->start());
    QCOMPARE(d.p->window().windowTitle(), QStringLiteral("Nelv Macro"));
    QVERIFY(d.said->asked.isEmpty() && d.said->messages.isEmpty());  // no dialog at all
    QFile log(fx.dir.filePath(QStringLiteral("hqdeskerror.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString record = QString::fromUtf8(log.readAll());
    QVERIFY2(record.contains(QLatin1String("Line number of error: 4\r\n")), qPrintable(record));
    QVERIFY(d.p->window().findChildren<nelvform*>().isEmpty());  // closed with the macro
}

void test_desk::menu_shows_a_form_a_macro_could_open()
{
    // one registration serves both: the menu shows what the maker made, a macro holds it hidden
    desk d;
    QVERIFY(d.p->start());
    QVERIFY(forms::form_registry::can_make(QStringLiteral("c_number")));
    QVERIFY(forms::form_registry::open(QStringLiteral("c_number"), &d.p->window().area()));
    const QList<nelvform*> shown = d.p->window().area().findChildren<nelvform*>(QStringLiteral("c_number"));
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0]->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!shown[0]->isHidden());
    delete shown[0];
}

void test_desk::closing_a_form_takes_its_frame()
{
    desk d;
    QVERIFY(d.p->start());
    QVERIFY(d.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1")));
    QMdiArea& area = d.p->window().area();
    for (QMdiSubWindow* w : area.subWindowList())
        delete w;  // what sign-on opened
    // the form's own close: its Close button, the settings' Cancel
    const std::pair<const char*, std::function<void(nelvform&)>> own[] = {
        {"c_number", [](nelvform& f) { f.findChild<nelvbtns*>()->cmdexit_click(); }},
        {"s_firm", [](nelvform& f) { f.findChild<nelvbtns*>()->button(QStringLiteral("cmdExit"))->click(); }},
        {"c_genera", [](nelvform& f) { f.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); }},
    };
    for (const auto& [name, close] : own) {
        QVERIFY(forms::form_registry::open(QString::fromLatin1(name), &area));
        QCOMPARE(area.subWindowList().size(), 1);
        QPointer<nelvform> f = area.findChild<nelvform*>(QString::fromLatin1(name));
        QVERIFY2(f, name);
        close(*f);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(area.subWindowList().isEmpty(), name);  // no empty frame stays behind
        QVERIFY2(!f, name);                              // the form went with it
    }
    // the frame's close box closes the form once, and the frame
    QVERIFY(forms::form_registry::open(QStringLiteral("c_number"), &area));
    QPointer<nelvform> f = area.findChild<nelvform*>(QStringLiteral("c_number"));
    int closings = 0;
    f->on_close({}, [&closings] { ++closings; });
    area.subWindowList().at(0)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(area.subWindowList().isEmpty());
    QVERIFY(!f);
    QCOMPARE(closings, 1);
}

void test_desk::menu_for_two_levels()
{
    desk d;
    QVERIFY(d.p->start());
    shell::installation_setup::add_user(d.p->session(), QStringLiteral("ANNA"), QStringLiteral("Anna"), QStringLiteral("20"),
                                        QStringLiteral("Harbour7"));
    QVERIFY(d.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1")));
    const QStringList all{"menu100", "menu000", "menu200", "menu300", "menu600", "menu700", "menu800", "menu900", "menua00"};
    QCOMPARE(d.menu().pads(), all);
    QVERIFY(d.menu().action(QStringLiteral("menu690")));
    // entries whose forms are not built show their texts, disabled; the shell's own work
    QAction* guest = d.menu().action(QStringLiteral("menu110"));
    QCOMPARE(guest->text(), QStringLiteral("&Guest file"));
    QVERIFY(!guest->isEnabled());
    QCOMPARE(guest->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    for (const char* key : {"menu175", "menu180", "menu190", "menua95", "menu905"})
        QVERIFY2(d.menu().action(QString::fromLatin1(key))->isEnabled(), key);
    d.p->after_sign_off();
    QVERIFY(d.p->window().menuBar()->isHidden());

    QVERIFY(d.sign_on(QStringLiteral("ANNA"), QStringLiteral("Harbour7")));
    QStringList front = all;
    front.removeAll(QStringLiteral("menu800"));  // a hidden pad takes its list with it
    QCOMPARE(d.menu().pads(), front);
    QVERIFY(!d.menu().action(QStringLiteral("menu690")));  // no placeholder either
    QVERIFY(!d.menu().action(QStringLiteral("menu810")));
    // format is searched as text: "1020" hides the entry from level "02" too
    nelv& n = d.p->window().config();
    QVERIFY(n.readlabel(QStringLiteral("MU"), QStringLiteral("menu140")));
    n.c_label().replace(QStringLiteral("applyprops"), QStringLiteral("Y"));
    n.c_label().replace(QStringLiteral("format"), QStringLiteral("1020"));
    n.c_label().save();
    framework::g().user.g_seclevel = QStringLiteral("02");
    QVERIFY(!shell::main_menu::visible(n, QStringLiteral("menu140")));
    framework::g().user.g_seclevel = QStringLiteral("30");
    QVERIFY(shell::main_menu::visible(n, QStringLiteral("menu140")));
}

// Every pad with its entries' keys and states, and the toolbar's buttons, as the user sees them.
QStringList shown_menu(shell::main_window& w)
{
    QStringList out;
    for (QAction* pad : w.menuBar()->actions()) {
        out << pad->text();
        if (QMenu* m = pad->menu())
            for (QAction* a : m->actions())
                out << QStringLiteral("  %1 %2 %3").arg(a->objectName(), a->text()).arg(a->isEnabled());
    }
    for (auto* t : w.findChildren<shell::main_toolbar*>())
        for (QAction* a : t->actions())
            out << QStringLiteral("tool %1 %2").arg(a->objectName()).arg(a->isEnabled());
    return out;
}

void test_desk::menu_prepared_while_the_password_is_checked()
{
    desk d;
    QVERIFY(d.p->start());
    shell::installation_setup::add_user(d.p->session(), QStringLiteral("ANNA"), QStringLiteral("Anna"), QStringLiteral("20"),
                                        QStringLiteral("Harbour7"));
    shell::main_window& w = d.p->window();
    QVERIFY(d.sign_on(QStringLiteral("ANNA"), QStringLiteral("Harbour7")));
    const QStringList built_after = shown_menu(w);
    QVERIFY(built_after.size() > 20);
    d.p->after_sign_off();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the toolbar signed off

    // a wrong password: nothing prepared stays, the variables are those of before
    const framework::session_variables signed_off = framework::g().user;
    const QString language = framework::g().inst.g_language;
    QVERIFY(!d.sign_on(QStringLiteral("ANNA"), QStringLiteral("Harbour8"), true));
    QVERIFY(framework::g().user == signed_off);
    QCOMPARE(framework::g().inst.g_language, language);
    QVERIFY(w.menuBar()->actions().isEmpty());
    QVERIFY(w.findChildren<shell::main_toolbar*>().isEmpty());

    // the right one: the same menu and toolbar as built after the check, built once
    QVERIFY(d.sign_on(QStringLiteral("ANNA"), QStringLiteral("Harbour7"), true));
    QCOMPARE(shown_menu(w), built_after);
    QVERIFY(!w.menuBar()->isHidden());
    d.p->after_sign_off();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the toolbar signed off

    // a preparation whose variables no longer hold by the time the menu is shown (the level
    // changed after it): the menu is built anew for the variables in force, and only once
    QVERIFY(d.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1"), true));
    QVERIFY(d.menu().pads().contains(QStringLiteral("menu800")));
    d.p->after_sign_off();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the toolbar signed off
    d.p->prepare_signed_on();
    framework::g().user.g_seclevel = QStringLiteral("20");
    d.p->after_sign_on();
    QVERIFY(!d.menu().pads().contains(QStringLiteral("menu800")));
    QCOMPARE(w.menuBar()->actions().size(), d.menu().pads().size());
    QCOMPARE(w.findChildren<shell::main_toolbar*>().size(), 1);
}

// The access key of a pad or entry (the letter after "&") takes the user there at one press:
// two entries of one menu with the same letter make the first press stop on the first, and
// the clerk must press Return. No letter serves twice in a menu or at the bar, in every cash
// mode; every entry has a letter of its own unless the menu's entries over the cash modes
// outnumber the letters of their texts (the data menu: its texts are the same in each mode).
void test_desk::menu_access_keys_distinct()
{
    desk d;
    QVERIFY(d.p->start());
    QVERIFY(d.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1")));
    const auto key_of = [](const QString& text) {
        for (qsizetype at = text.indexOf(u'&'); at >= 0 && at + 1 < text.size(); at = text.indexOf(u'&', at + 2))
            if (text.at(at + 1) != u'&')
                return text.at(at + 1).toLower();
        return QChar();
    };
    QStringList faults;
    std::map<QString, std::map<QString, QString>> every_mode;  // menu -> entry -> text
    const auto check = [&](const QString& mode, const QString& menu, const QList<QAction*>& actions) {
        std::map<QChar, QStringList> by_key;
        for (QAction* a : actions) {
            if (a->isSeparator())
                continue;
            every_mode[menu][a->objectName()] = a->text();
            if (const QChar k = key_of(a->text()); !k.isNull())
                by_key[k] << a->text();
        }
        for (const auto& [k, texts] : by_key)
            if (texts.size() > 1)
                faults << mode + menu + QStringLiteral(": ") + texts.join(QStringLiteral(", "));
    };
    QMenuBar* bar = d.p->window().menuBar();
    for (const char* old1 : {"0", "1", "2"}) {
        framework::g().run.g_old1 = QString::fromLatin1(old1);
        framework::g().user.g_aroom = true;
        d.p->after_sign_on();
        const QString mode = QStringLiteral("cash mode %1, ").arg(QLatin1String(old1));
        check(mode, QStringLiteral("the menu bar"), bar->actions());
        for (QAction* pad : bar->actions())
            if (QMenu* m = pad->menu())
                check(mode, pad->text(), m->actions());
    }
    for (const auto& [menu, entries] : every_mode) {
        QSet<QChar> letters;
        QStringList without;
        for (const auto& [key, text] : entries) {
            const QString plain = QString(text).remove(u'&');
            for (const QChar c : plain)
                if (c.isLetter())
                    letters.insert(c.toLower());
            if (key_of(text).isNull())
                without << text;
        }
        if (!without.isEmpty() && qsizetype(entries.size()) <= letters.size())
            faults << menu + QStringLiteral(" without a letter: ") + without.join(QStringLiteral(", "));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void test_desk::menu_for_cash_modes()
{
    desk d;
    QVERIFY(d.p->start());
    QVERIFY(d.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1")));
    QVERIFY(d.menu().pad(QStringLiteral("menu000")));
    QVERIFY(d.menu().action(QStringLiteral("menu365")) && !d.menu().action(QStringLiteral("menu672")));
    QVERIFY(!d.menu().action(QStringLiteral("menu625")));  // no automatic room allocation
    framework::g().run.g_old1 = QStringLiteral("1");
    framework::g().user.g_aroom = true;
    d.p->after_sign_on();
    QVERIFY(!d.menu().pad(QStringLiteral("menu000")));
    for (const char* key : {"menu360", "menu365", "menu375", "menu679", "menu686"})
        QVERIFY2(!d.menu().action(QString::fromLatin1(key)), key);
    for (const char* key : {"menu672", "menu678", "menu784", "menu785", "menu625"})
        QVERIFY2(d.menu().action(QString::fromLatin1(key)), key);
    QVERIFY(!d.p->window().toolbar()->button(QStringLiteral("menu010")));  // cash desk only in mode "0"
}

void test_desk::skipped_while_open()
{
    desk d;
    QVERIFY(d.p->start());
    forms::form_registry::add_form(QStringLiteral("m_search"), {}, [&d](QMdiArea*) { edited_form(d.p->window(), QStringLiteral("m_search"), false); });
    QVERIFY(d.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1")));
    QAction* search = d.menu().action(QStringLiteral("menu135"));
    QVERIFY(search->isEnabled());  // registered: enabling an entry is registering its form
    search->trigger();
    QVERIFY(d.p->window().is_open(QStringLiteral("m_search")));
    QMenu* pad = d.menu().pad(QStringLiteral("menu100"));
    emit pad->aboutToShow();
    QVERIFY(!search->isEnabled());
    for (QMdiSubWindow* w : d.p->window().area().subWindowList())
        delete w;
    emit pad->aboutToShow();
    QVERIFY(search->isEnabled());  // without building the menu again
}

// A form the menu opens as a bar docked at the window's edge (the search bar): its entry is
// skipped and its toolbar button off while the dock is there, both back once it has gone; a
// bar still docked when the program ends goes with the window.
void test_desk::docked_bar_while_open()
{
    desk d;
    QVERIFY(d.p->start());
    forms::form_registry::add_form(QStringLiteral("m_search"), {}, [&d](QMdiArea*) {
        auto* dock = new QDockWidget(&d.p->window());
        dock->setObjectName(QStringLiteral("m_search"));
        d.p->window().addDockWidget(Qt::TopDockWidgetArea, dock);
    });
    QVERIFY(d.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1")));
    shell::main_toolbar* t = d.p->window().toolbar();
    QVERIFY(t && t->button(QStringLiteral("menu135"))->isEnabled());
    t->button(QStringLiteral("menu135"))->defaultAction()->trigger();
    QVERIFY(d.p->window().is_open(QStringLiteral("m_search")));
    QVERIFY(!t->button(QStringLiteral("menu135"))->isEnabled());
    // a modal window's end gives the other buttons back, not this one
    t->off();
    t->on();
    QVERIFY(!t->button(QStringLiteral("menu135"))->isEnabled());
    QVERIFY(t->button(QStringLiteral("menu180"))->isEnabled());
    delete d.p->window().findChild<QDockWidget*>(QStringLiteral("m_search"));
    QVERIFY(!d.p->window().is_open(QStringLiteral("m_search")));
    QVERIFY(t->button(QStringLiteral("menu135"))->isEnabled());
    // open again and left open to the end
    t->button(QStringLiteral("menu135"))->defaultAction()->trigger();
    QVERIFY(!t->button(QStringLiteral("menu135"))->isEnabled());
    d.p->shutdwn();
    forms::form_registry::remove(QStringLiteral("m_search"));
}

void test_desk::toolbar_by_level()
{
    desk d;
    QVERIFY(d.p->start());
    QVERIFY(d.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1")));
    shell::main_toolbar* t = d.p->window().toolbar();
    QVERIFY(t);
    QCOMPARE(t->user_box()->text(), QStringLiteral("SUPERVISOR"));
    QVERIFY(t->button(QStringLiteral("menu180"))->isEnabled());
    QVERIFY(!t->button(QStringLiteral("menu310"))->isEnabled());  // the room plan is not built
    // ... and looks it: its disabled picture is drawn faint, whatever the glyph's colours
    const auto ink = [&](const char* key, QIcon::Mode m) {
        const QImage im = t->button(QString::fromLatin1(key))->icon().pixmap(32, 32, m).toImage();
        long long sum = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                sum += qAlpha(im.pixel(x, y));
        return sum;
    };
    QVERIFY(t->button(QStringLiteral("menu138"))->isEnabled());  // the messages form is there
    for (const char* key : {"menu310", "menu320", "menu135", "menu410"}) {
        QVERIFY2(!t->button(QString::fromLatin1(key))->isEnabled(), key);
        QVERIFY2(ink(key, QIcon::Normal) > 0, key);
        QVERIFY2(ink(key, QIcon::Disabled) * 2 < ink(key, QIcon::Normal), key);
    }
    QCOMPARE(t->button(QStringLiteral("menu180"))->toolTip(), QStringLiteral("Sign off and let another user sign on"));
    t->off();
    QVERIFY(!t->button(QStringLiteral("menu180"))->isEnabled());
    t->on();
    QVERIFY(t->button(QStringLiteral("menu180"))->isEnabled());
    QVERIFY(!t->button(QStringLiteral("menu310"))->isEnabled());
    // a level listed in the sign-off row's format loses the entry and the button
    nelv& n = d.p->window().config();
    QVERIFY(n.readlabel(QStringLiteral("MU"), QStringLiteral("menu180")));
    n.c_label().replace(QStringLiteral("applyprops"), QStringLiteral("Y"));
    n.c_label().replace(QStringLiteral("format"), QStringLiteral("30"));
    n.c_label().save();
    d.p->after_sign_on();
    QVERIFY(!d.menu().action(QStringLiteral("menu180")));
    QVERIFY(!d.p->window().toolbar()->button(QStringLiteral("menu180")));
}

void test_desk::signon_dialog()
{
    fixture::desk_installation fx;
    nelvform::set_installation(fx.inst);  // the forms' installation, as the program sets it
    shell::signon_throttle throttle;
    int asked = 0;
    shell::m_signon dlg(fx.inst, fx.dir.path(), throttle, shell::workstation{},
                        [&](const QString&) { return ++asked, false; });
    dlg.start();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Sign on"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("passwd"))->text(), QStringLiteral("Password"));
    QCOMPARE(dlg.password_box()->echoMode(), QLineEdit::Password);
    dlg.user_box()->setText(QStringLiteral("supervisor"));
    dlg.password_box()->setText(QStringLiteral("Secret1"));
    QTest::mouseClick(dlg.sign_on_button(), Qt::LeftButton);
    QVERIFY(!dlg.finished());  // codes are kept as typed
    QVERIFY(m_errormsg::find());
    QVERIFY(m_errormsg::find()->text().startsWith(QLatin1String("Error User/Password!")));
    QVERIFY(m_errormsg::find()->text().contains(QLatin1String("Failed sign-on 1 in a row")));
    // the list lies over the dialog, in a window of its own, not behind it in the main window
    QCOMPARE(m_errormsg::find()->window()->parentWidget(), &dlg);
    QVERIFY(dlg.password_box()->text().isEmpty());
    // a second refusal in the same words says that it is a new one
    dlg.user_box()->setText(QStringLiteral("supervisor"));
    dlg.password_box()->setText(QStringLiteral("Secret1"));
    QTest::mouseClick(dlg.sign_on_button(), Qt::LeftButton);
    QVERIFY(m_errormsg::find()->text().contains(QLatin1String("Failed sign-on 2 in a row")));
    dlg.user_box()->setText(QStringLiteral("SUPERVISOR"));
    dlg.password_box()->setText(QStringLiteral("Secret1"));
    QTest::mouseClick(dlg.sign_on_button(), Qt::LeftButton);
    QVERIFY(dlg.finished() && dlg.result());
    QCOMPARE(framework::g().user.g_user, QStringLiteral("SUPERVISOR"));
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_errormsg::find());  // released once the sign-on succeeded
    nelvform::set_installation(nullptr);
}

void test_desk::about_lines()
{
    QCOMPARE(shell::m_about::product_line(QStringLiteral("E ")), QStringLiteral("NELV Hostel Quarters"));
    QCOMPARE(shell::m_about::product_line(QStringLiteral("D ")), QStringLiteral("NELV Herberge und Quartier"));
    QCOMPARE(shell::m_about::version_line(QStringLiteral("2.15.0")), QStringLiteral("Version 2.15.30"));
}

void test_desk::shutdown_with_form_in_edit_mode()
{
    desk d;
    QVERIFY(d.p->start());
    QVERIFY(d.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1")));
    shell::main_window& w = d.p->window();
    // the houses form with its record button bar (not editing yet) and a window in edit mode
    auto* houses = new nelvform(QStringLiteral("s_firm"), d.p->installation());
    houses->open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
    auto* bar = new nelvbtns(*houses);
    houses->start();
    w.add_form(houses);
    // no form in edit mode: the end question alone; Cancel leaves everything
    d.said->end_answer = false;
    d.p->on_shutdown();
    QCOMPARE(d.said->asked, QStringList{"end1"});
    QCOMPARE(w.area().subWindowList().size(), 1);
    // a form in edit mode: one question lists it in place of the end question
    edited_form(w, QStringLiteral("s_guest"), true);
    d.said->close_edited_answer = false;
    d.said->asked.clear();
    d.p->on_shutdown();
    QCOMPARE(d.said->asked, QStringList{"edited:s_guest window"});
    QCOMPARE(w.area().subWindowList().size(), 2);
    QVERIFY(!d.p->ended());
    // answered OK: every form closes without a question of its own, and the program ends
    bar->cmdedit_click(true);
    QVERIFY(bar->editmode());
    QStringList form_questions;
    const auto before = forms::messages::set_responder([&](const forms::question& q) {
        form_questions << q.row;
        return 1;
    });
    d.said->close_edited_answer = true;
    d.said->asked.clear();
    const QString houses_title = houses->windowTitle();
    d.p->on_shutdown();
    forms::messages::set_responder(before);
    QCOMPARE(d.said->asked, QStringList{QStringLiteral("edited:") + houses_title + QStringLiteral(",s_guest window")});
    QCOMPARE(form_questions, QStringList{});
    QVERIFY(w.area().subWindowList().isEmpty());
    QVERIFY(d.p->ended());
}

void test_desk::signoff_sets_marker()
{
    desk d;
    QVERIFY(d.p->start());
    QVERIFY(d.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1")));
    edited_form(d.p->window(), QStringLiteral("s_guest"), true);
    d.p->on_signoff();
    QCOMPARE(d.said->asked, QStringList{"edited:s_guest window"});  // the one question
    QCOMPARE(framework::g().user.g_user, QString(10, u' '));
    QCOMPARE(framework::g().user.g_seclevel, QStringLiteral("%*"));
    QVERIFY(d.p->window().area().subWindowList().isEmpty());
    QVERIFY(!d.p->ended());  // back to the sign-on
    // during a fatal error the shut-down asks nothing, not even on a form in edit mode
    QVERIFY(d.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1")));
    edited_form(d.p->window(), QStringLiteral("s_guest"), true);
    framework::g().run.g_error = true;
    d.said->asked.clear();
    d.p->on_shutdown();
    QVERIFY(d.said->asked.isEmpty());
    QVERIFY(d.p->ended());
}

void test_desk::notices_and_terminal_session()
{
    fixture::desk_installation fx;
    db::cursor& g = fx.table(QStringLiteral("c_genera"));
    QVERIFY(g.seek(QStringLiteral("tseausfall"), db::seek_mode::prefix));
    g.replace(QStringLiteral("code"), QStringLiteral("TSE out of service"));
    g.save();
    fx.s.reset();
    QFile info(fx.dir.filePath(QStringLiteral("info.txt")));
    QVERIFY(info.open(QIODevice::WriteOnly));
    info.write(QByteArray(70000, 'x'));
    info.close();
    desk d(fx.dir.path(), {});
    QProcessEnvironment remote;
    remote.insert(QStringLiteral("SESSIONNAME"), QStringLiteral("RDP-Tcp"));
    shell::desk_program::options o;
    o.root = fx.dir.path();
    o.show = false;
    o.terminal = os::terminal_session::from(remote, QStringLiteral("DESK1"));
    auto a = std::make_unique<answers>();
    answers* said = a.get();
    o.dialogs = std::move(a);
    d.p = std::make_unique<shell::desk_program>(std::move(o));
    d.said = said;
    QVERIFY(d.p->start());
    QVERIFY(framework::g().run.g_ts);
    QVERIFY(d.p->window().findChild<QWidget*>(QStringLiteral("d_tse")));  // the outage notice
    QVERIFY(d.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1")));
    QCOMPARE(d.p->window().info_box()->toPlainText().size(), 65535);  // the first 65,535 bytes
    // on a terminal server the shut-down does not ask
    d.p->on_shutdown();
    QVERIFY(said->asked.isEmpty());
    QVERIFY(d.p->ended());
}

void test_desk::end_questions_worded_by_texts()
{
    QTemporaryDir root;
    framework::g() = {};
    shell::desk_program::options o;
    o.args = shell::start_arguments::parse({QStringLiteral("--supervisor-password=Secret1")});
    o.root = root.path();
    o.show = false;
    shell::desk_program p(std::move(o));  // the program's own dialogs
    QVERIFY(p.start());
    std::vector<forms::question> asked;
    const auto before = forms::messages::set_responder([&](const forms::question& q) {
        asked.push_back(q);
        return 2;  // Cancel
    });
    QVERIFY(!p.dialogs().confirm_end(1));
    QVERIFY(!p.dialogs().confirm_end(2));
    QVERIFY(!p.dialogs().confirm_close_edited({QStringLiteral("Guest file")}));
    forms::messages::set_responder(before);
    QCOMPARE(asked.size(), size_t(3));
    QCOMPARE(asked[0].caption, QStringLiteral("Exit"));
    QCOMPARE(asked[0].message, QStringLiteral("Do you want to close the program?"));
    QCOMPARE(asked[0].buttons, (QStringList{"OK", "Cancel"}));
    QCOMPARE(asked[1].message, QStringLiteral("Do you want to sign off?"));
    QVERIFY(asked[2].message.startsWith(QLatin1String("Guest file\n\n")));
    QCOMPARE(asked[2].default_button(), 2);  // losing changes is never the default
    p.shutdwn();
}

QTEST_MAIN(test_desk)
#include "test_desk.moc"

// The editing entries act on the field that has the focus and are offered only where it can
// carry them out; on a list none is, so its Delete key never reaches the menu (which sent it
// back to the list as a key press, again and again).
void test_desk::edit_menu_follows_the_focus()
{
    desk d;
    QVERIFY(d.p->start());
    QVERIFY(d.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1")));
    shell::main_window& w = d.p->window();
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QWidget* form = edited_form(w, QStringLiteral("s_room"), false);
    auto* layout = new QVBoxLayout(form);
    auto* name = new QLineEdit(QStringLiteral("Harbour"), form);
    auto* list = new QTableWidget(3, 2, form);
    layout->addWidget(name);
    layout->addWidget(list);
    form->show();
    struct row {
        const char* key;
        bool on_selection, on_list;
    };
    const row rows[] = {{"menu201", false, false}, {"menu205", true, false}, {"menu210", true, false},
                        {"menu215", true, false},  {"menu223", true, false}, {"menu225", true, false}};
    QApplication::clipboard()->setText(QStringLiteral("Quay"));
    name->setFocus();
    name->setSelection(0, 3);
    QApplication::processEvents();
    emit d.menu().pad(QStringLiteral("menu200"))->aboutToShow();
    for (const row& r : rows)
        QVERIFY2(d.menu().action(QString::fromLatin1(r.key))->isEnabled() == r.on_selection, r.key);
    list->setFocus();
    list->setCurrentCell(1, 1);
    QApplication::processEvents();
    for (const row& r : rows)  // the focus moved: judged again without the menu opening
        QVERIFY2(d.menu().action(QString::fromLatin1(r.key))->isEnabled() == r.on_list, r.key);
    d.menu().action(QStringLiteral("menu225"))->trigger();
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(list->rowCount(), 3);
    // the command itself acts once on the field
    name->setFocus();
    name->setSelection(0, 3);
    QApplication::processEvents();
    d.menu().action(QStringLiteral("menu225"))->trigger();
    QCOMPARE(name->text(), QStringLiteral("bour"));
    w.hide();
}

// The Window pad lists the open forms after its own entries; choosing one activates it.
void test_desk::window_menu_lists_open_windows()
{
    desk d;
    QVERIFY(d.p->start());
    QVERIFY(d.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1")));
    shell::main_window& w = d.p->window();
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QMenu* pad = d.menu().pad(QStringLiteral("menu900"));
    QVERIFY(pad);
    const auto listed = [&] {
        emit pad->aboutToShow();
        QList<QAction*> out;
        for (QAction* a : pad->actions())
            if (a->property("hq_window").toInt() > 0)
                out << a;
        return out;
    };
    QVERIFY(listed().isEmpty());
    edited_form(w, QStringLiteral("s_firm"), false);
    edited_form(w, QStringLiteral("c_user"), false);
    const QList<QAction*> two = listed();
    QCOMPARE(two.size(), 2);
    QVERIFY(two[0]->text().contains(QLatin1String("s_firm window")));
    QVERIFY(two[1]->text().contains(QLatin1String("c_user window")));
    QVERIFY(two[1]->isChecked() && !two[0]->isChecked());  // the active one
    two[0]->trigger();
    QCOMPARE(w.area().activeSubWindow()->widget()->objectName(), QStringLiteral("s_firm"));
    QCOMPARE(listed().size(), 2);  // listed anew, not added again
    w.hide();
}
