/*
 * Runs the desktop program from start to end: run() calls start(), then main_loop() if that
 * returned true, and shutdwn() in either case. start() opens the databases, builds the window,
 * loads the settings and applies the update and backup checks; false ends the run, which is not
 * always an error. main_loop() takes one signed-on user per turn and waits in wait_ while menu and
 * toolbar call run_action(). on_signoff() and on_shutdown() leave that wait, and quit_ together
 * with the sign-off marker decides whether another sign-on follows.
 */
#include "shell/desk_program.h"

#include "desk_api/audit_hooks.h"

#include "engines/guests/mirror_install.h"

#include <QDockWidget>
#include "shell/m_about.h"
#include "shell/m_entrance.h"
#include "shell/m_password.h"

#include "engines/reservation/session_rules.h"
#include "framework/general_settings.h"

#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStyleFactory>

#include "desk_api/reser_pool.h"
#include "framework/error_handler.h"
#include "framework/forms/data_environment.h"
#include "framework/forms/edit_commands.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/modal_state.h"
#include "framework/forms/msgtimer.h"
#include "framework/forms/nelvform.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/startup.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/telephone_line_sim.h"
#include "platform/os/clock.h"
#include "platform/os/secret_file.h"
#include "platform/xbase/convert.h"
#include "shell/backup_watchdog.h"
#include "shell/desk_dialogs.h"
#include "shell/input_driver.h"
#include "shell/installation_setup.h"
#include "shell/layout_designer.h"
#include "shell/macro_mode.h"
// the cash drawer the form libraries open
#include "desk_api/desk_drawer.h"
#include "shell/cash_drawer.h"
#include "shell/main_menu.h"
#include "shell/main_toolbar.h"
#include "shell/main_window.h"
#include "shell/qt_desk_dialogs.h"
#include "shell/s_msg.h"
#include "shell/shutdown_sequence.h"
#include "shell/version_update.h"

Q_LOGGING_CATEGORY(lc_desk, "hq.desk")

namespace shell {

using forms::form_registry;

namespace {

// Commands of the main window, by their name in the menu table.
const QStringList& commands()
{
    // available() reports a "#" action as present only when it is in this list, apart from those
    // it answers itself. A new command therefore needs its name here as well as a branch in
    // run_action().
    static const QStringList c{QStringLiteral("#signoff"), QStringLiteral("#shutdown"), QStringLiteral("#undo"),
                               QStringLiteral("#redo"),    QStringLiteral("#cut"),      QStringLiteral("#copy"),
                               QStringLiteral("#paste"),   QStringLiteral("#selectall"), QStringLiteral("#clear"),
                               QStringLiteral("#cascade"), QStringLiteral("#tile"),     QStringLiteral("#hide_all"),
                               QStringLiteral("#show_all"), QStringLiteral("#next_window"), QStringLiteral("#newhelp"),
                               QStringLiteral("#start_reser"), QStringLiteral("#release_reser_hide"),
                               QStringLiteral("#modify_report"), QStringLiteral("#modify_letter"),
                               QStringLiteral("#modify_list"), QStringLiteral("#create_list"),
                               QStringLiteral("#modify_label"), QStringLiteral("#create_label")};
    return c;
}

// A dialog of the shell made for a macro or hidden use: built and started, not shown.
template <class Dialog, class... Args>
nelvform* make_dialog(Args&&... args)
{
    auto* f = new Dialog(std::forward<Args>(args)...);
    f->start();
    return f;
}

}  // namespace

desk_program::desk_program(options o) : o_(std::move(o))
{
    // Both folders are made absolute, so a later change of the current directory does not move
    // them. Without a program folder the root serves as both.
    root_ = QDir(o_.root.isEmpty() ? QDir::currentPath() : o_.root).absolutePath();
    folder_ = o_.program_folder.isEmpty() ? root_ : QDir(o_.program_folder).absolutePath();
    dialogs_ = o_.dialogs ? std::move(o_.dialogs) : std::make_unique<qt_desk_dialogs>(*this);
    // --- money count
    // The form libraries open a desk's cash drawer through desk_api.
    desk_api::desk_drawer::set([](nelv& n, const QString& desk) { return cash_drawer::open_for_desk(n, desk); });
    // --- end money count
    // the shell's own dialogs; the form libraries add theirs in their register_forms()
    form_registry::add_form(
        QStringLiteral("m_password"),
        [this](std::span<const xbase::value>) { return make_dialog<m_password>(nelvform::installation(), QString(), replication()); },
        [this](QMdiArea*) { dialogs_->change_password({}); });
    // Two functions for one form: the first builds and starts it unshown, the second opens it for
    // the user through dialogs_. The second captures this, so the entry must not be used once the
    // program object is gone.
    form_registry::add_form(
        QStringLiteral("m_about"), [](std::span<const xbase::value>) { return make_dialog<m_about>(nelvform::installation()); },
        [this](QMdiArea*) { dialogs_->about(); });
    form_registry::add_form(
        QStringLiteral("m_entrance"),
        [](std::span<const xbase::value>) { return make_dialog<m_entrance>(nelvform::installation()); },
        [](QMdiArea*) {
            // The tour lives on the stack for the length of run(); without pages nothing is shown.
            m_entrance tour(nelvform::installation());
            if (tour.has_pages())
                tour.run();
        });
    form_registry::add_form(QStringLiteral("s_msg"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new s_msg(nelvform::installation());
        f->start();
        return f;
    });
    form_registry::add_form(QStringLiteral("m_new"), [](std::span<const xbase::value>) -> nelvform* {
        auto* w = new m_new(nelvform::installation());
        // Without a page there is nothing to show: the form is deleted here, as nobody else holds
        // it yet, and the caller gets a null pointer.
        if (!w->has_page()) {
            delete w;
            return nullptr;
        }
        w->start();
        return w;
    });
}

desk_program::~desk_program()
{
    // The window was built on *session_, so it goes first. After run() both are already empty and
    // these lines do nothing.
    window_.reset();
    session_.reset();
}

void desk_program::tell(const QString& caption, const QString& text)
{
    // Without a window nobody would see a message box, and the program would wait for it.
    if (o_.args.prepare) {
        std::fputs(qPrintable(caption + QStringLiteral(": ") + text + u'\n'), stderr);
        return;
    }
    dialogs_->message(caption, text, message_icon::error);
}

void desk_program::install_error_reports()
{
    framework::error_handler::set_report([this](const QString& caption, const QString& text) { tell(caption, text); });
    // Ending after an error works through quit_ as well as through the loops: wait_.exit() frees a
    // signed-on wait, while an error during start() or the sign-on dialog is noticed by the tests
    // of quit_ that follow them. The exit code 1 is what run() returns.
    framework::error_handler::set_end_program([this] {
        quit_ = true;
        exit_code_ = 1;
        wait_.exit(1);
        QCoreApplication::exit(1);
    });
}

bool desk_program::start()
{
    // Every data session of the program meets the engines' rules in its saves, from the
    // first one on (the set-up of a new installation too).
    const desk_api::audit_hooks& audit = desk_api::audit_hooks::get();
    // When an audit hook supplies rules, it is given the engines' rules and its result is
    // installed in their place; otherwise the engines' rules are installed as they are.
    framework::set_session_rules(audit.rules ? audit.rules(engines::reservation::session_rules()) : engines::reservation::session_rules());
    install_error_reports();
    // first of all, so that the starter can answer every window, the first password's too
    if (o_.args.driven && !o_.args.prepare)
        input_driver::start();
    if (!o_.args.themes())
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // the databases, created with the first supervisor when the data folders are absent
    try {
        setup_options so;
        so.root = root_;
        so.shared_folder = o_.args.shared_folder();
        so.supervisor_password = o_.args.supervisor_password;
        so.ask_password = o_.ask_password;
        // A password file takes the place of o_.ask_password. It is read only when the set-up
        // calls this function, and a file that cannot be read throws setup_error, which ends in
        // the handler below with the reason in the message.
        if (const auto file = o_.args.supervisor_password_file)
            so.ask_password = [file] {
                QString problem;
                std::optional<QString> p = os::secret_file::first_line(*file, problem);
                if (!p)
                    throw setup_error(QStringLiteral("The first supervisor's password cannot be read: %1.").arg(problem));
                return p;
            };
        so.demo = o_.args.demo;
        inst_ = installation_setup::open(so).inst;
        // The demonstration has no telephone system: caller identification listens on a
        // simulated line there.
        if (o_.args.demo && !devices::telephone_line::installed())
            devices::telephone_line::install(std::make_shared<devices::telephone_line_sim>(QStringList{QStringLiteral("Demonstration line")}));
        session_ = std::make_unique<db::session>(inst_);
        nelvform::set_installation(inst_);
        replication_ = engines::guests::install_mirrors(*inst_, framework::g(), false, [this](const QString& text) {
            dialogs_->message(QStringLiteral("Error"), text, message_icon::warning);
        });
    } catch (const setup_error& e) {
        // framework::errhand is not installed yet at this stage, so these two handlers tell the
        // user directly and set the exit code themselves. In a prepare run tell() writes to stderr
        // instead of opening a box.
        tell(QStringLiteral("New installation"), e.message());
        exit_code_ = 1;
        return false;
    } catch (const db::error& e) {
        tell(QStringLiteral("Nelv-Error"), QStringLiteral("The databases cannot be opened: ") + e.message());
        exit_code_ = 1;
        return false;
    }

    // False is no failure here: exit_code_ is left alone, and run() goes straight on to shutdwn()
    // without a window ever having been made.
    if (o_.args.prepare)
        return false;  // the installation is ready; no window wanted

    window_ = std::make_unique<main_window>(*session_);
    nelvform::set_mdi_area(&window_->area());
    // modal windows switch the toolbar off while they run
    forms::modal_state::hooks hooks;
    // The hooks look window_ up at each call instead of keeping a pointer, and do nothing without
    // a window or toolbar. shutdwn() replaces them with empty ones before it destroys the window.
    hooks.toolbar = [this](bool on) {
        if (main_toolbar* t = window_ ? window_->toolbar() : nullptr)
            on ? t->on() : t->off();
    };
    // the docked search bar is disabled while a modal window is open
    hooks.search_bar = [this](bool on) {
        if (QDockWidget* d = window_ ? window_->findChild<QDockWidget*>(QStringLiteral("m_search")) : nullptr)
            d->setEnabled(on);
    };
    hooks.clear_status = [this] {
        if (window_ && !window_->statusBar()->isHidden())
            window_->statusBar()->clearMessage();
    };
    forms::modal_state::set_hooks(std::move(hooks));
    // --- cash-desk sale
    // --- end cash-desk sale
    window_->on_close_request = [this] { on_shutdown(); };
    if (o_.args.has_macro())
        window_->set_macro_appearance();

    try {
        framework::startup_options so;
        so.program_folder = folder_;
        so.program_name = QStringLiteral("hqdesk");
        so.terminal = o_.terminal;
        const framework::startup_result started = framework::startup(*session_, so);
        // Set a second time so that, whatever startup() leaves in the error handler, reports and
        // the end of the program still come to this object.
        install_error_reports();
        session_->set_lock_timeout(framework::session_options().lock_timeout_ms);
        framework::g().run.g_shared = o_.args.has_shared();
        if (const auto& audit = desk_api::audit_hooks::get(); audit.start)
            audit.start(*session_, started.audit.varnak, started.audit.varnak2, false);

        // Runs before the window is shown. A completed update also returns false, so the run ends
        // after its message and the new version is met by the next start.
        if (!update_if_due())
            return false;

        window_->apply_settings();
        window_->set_caption_from_texts();
        framework::g().run.g_ts = o_.terminal.is_remote();
        if (!framework::g().inst.g_tseausfall.isEmpty())
            window_->show_outage_notice();
        framework::error_handler::install(&framework::errhand);

        // A macro runs only when the command line names one and g_macro begins with "Y"; the run
        // then ends without a sign-on. With the argument alone the program goes on as usual, but
        // its window opens minimized.
        if (o_.args.has_macro() && framework::g().inst.g_macro.startsWith(u'Y')) {
            window_->setWindowTitle(QStringLiteral("Nelv Macro"));
            macro_mode::run(folder_, o_.args.p_macro);
            return false;
        }
        if (o_.show) {
            if (o_.args.has_macro())
                window_->showMinimized();
            else if (framework::g().inst.g_max.startsWith(u'Y'))
                window_->showMaximized();
            else
                window_->show();
        }
        if (!watchdog())
            return false;
    } catch (const std::exception& e) {
        framework::error_handler::raise(framework::error_from(e, QStringLiteral("startup")));
        return false;
    }
    // An error told through the error handler need not arrive here as an exception; it sets quit_,
    // and start() must then not report success.
    return !quit_;
}

bool desk_program::update_if_due()
{
    // No row for the stored version means nothing to update, and the update programs are not even
    // fetched.
    if (!version_update::row_for(framework::g().inst.g_version))
        return true;
    const std::unique_ptr<update_programs> programs = version_update::programs_for(inst_, folder_);
    version_update::options uo;
    uo.root = root_;
    uo.program_folder = folder_;
    // Reads the settings again from the database before answering, since the value in
    // framework::g() would still be the one from before the update programs ran.
    uo.read_version = [this] {
        framework::read_general_settings(*session_);
        return framework::g().inst.g_version;
    };
    // Builds the "BACK" set of databases on demand, under the same root and with the same schema
    // as the main one. A null result tells the update that there is no second set.
    uo.second_set = [this]() -> std::unique_ptr<update_programs> {
        if (!db::installation::has_second_set(root_))
            return nullptr;
        auto back = std::make_shared<db::installation>(root_, inst_->schema_ptr(), QString(), QStringLiteral("BACK"));
        return version_update::programs_for(back, folder_);
    };
    const update_result r = version_update::run(framework::g().inst.g_version, *programs, uo);
    // Only "none" lets the start continue. The other outcomes, and any value not listed, end it
    // with false.
    switch (r.outcome) {
    case update_outcome::none:
        return true;
    case update_outcome::failed:
        framework::error_handler::raise({1098, r.message, QString(), QStringLiteral("version update"), 0});
        return false;
    case update_outcome::updated:
        dialogs_->message(r.caption, r.message, message_icon::information);
        return false;
    case update_outcome::busy:
        dialogs_->message(r.caption, r.message, message_icon::warning);
        return false;
    }
    return false;
}

bool desk_program::watchdog()
{
    // The pass phrase is a setting in the database, so this check cannot come before the session
    // is open. A warning is shown and the start goes on; only the stop outcome returns false.
    const QString phrase = framework::general_settings::text(*session_, QStringLiteral("backupkey"));
    const watchdog_result r = backup_watchdog::check(folder_, phrase, os::clock::now());
    if (r.outcome == watchdog_outcome::none)
        return true;
    dialogs_->message(r.caption, r.text, message_icon::warning);
    return r.outcome != watchdog_outcome::stop;
}

bool desk_program::available(const QString& action) const
{
    // The actions with a provider of their own are tested before the general "#" rule.
    // "#start_reser" is in commands() too, so in the other order it would be offered even when no
    // reservation pool is available.
    if (action == QLatin1String("#start_reser"))
        return desk_api::reser_pool::available();
    if (action == QLatin1String("#viewlog") || action == QLatin1String("#viewlog2")) {
        const desk_api::audit_hooks& audit = desk_api::audit_hooks::get();
        return audit.present && audit.view && audit.present(action == QLatin1String("#viewlog") ? 1 : 2);
    }
    if (action.startsWith(u'#'))
        return commands().contains(action);
    return form_registry::has(action);
}

bool desk_program::skipped(menu_skip skip, const QString& action) const
{
    switch (skip) {
    case menu_skip::never: return false;
    case menu_skip::open: return window_->is_open(action);
    case menu_skip::output_open: return window_->is_open(QStringLiteral("output"));
    case menu_skip::viewlog_open: return window_->is_open(QStringLiteral("viewlog"));
    // An edit command is skipped when the widget that has the focus cannot carry it out at this
    // moment.
    case menu_skip::focus: return !forms::edit_commands::can(action, QApplication::focusWidget());
    case menu_skip::borderless: {
        QMdiSubWindow* w = window_->area().activeSubWindow();
        // Without an active sub-window the entry is not skipped.
        return w && (w->windowFlags() & Qt::FramelessWindowHint);
    }
    }
    return false;
}

void desk_program::run_action(const QString& action)
{
    // Called from menu and toolbar, so ordinary exceptions are caught here and do not run on into
    // Qt's event handling. They go to the error handler with the action as the place of the error.
    try {
        QMdiArea& area = window_->area();
        if (action == QLatin1String("#signoff"))
            on_signoff();
        else if (action == QLatin1String("#shutdown"))
            on_shutdown();
        else if (action == QLatin1String("#start_reser"))
            desk_api::reser_pool::as_reser().start_reser();
        else if (action == QLatin1String("#release_reser_hide"))
            desk_api::reser_pool::as_reser().release_reser_hide();
        else if (action == QLatin1String("#viewlog") || action == QLatin1String("#viewlog2")) {
            if (const auto& audit = desk_api::audit_hooks::get(); audit.view)
                audit.view(action == QLatin1String("#viewlog") ? 1 : 2, &area);
        }
        else if (action.startsWith(QLatin1String("#modify_")) || action.startsWith(QLatin1String("#create_")))
            run_designer(action);
        // --- cash-desk sale
        else if (action == QLatin1String("#quick_cash")) {
            const xbase::value quick[] = {xbase::value(true)};
            // make() only builds the form, and nothing here keeps the pointer. WA_DeleteOnClose
            // lets the form delete itself when the user closes it.
            if (nelvform* f = form_registry::make(QStringLiteral("s_cash"), quick)) {
                f->setAttribute(Qt::WA_DeleteOnClose);
                f->show_form(&area);
            }
        }
        // --- end cash-desk sale
        else if (action == QLatin1String("#cascade"))
            area.cascadeSubWindows();
        else if (action == QLatin1String("#tile"))
            area.tileSubWindows();
        else if (action == QLatin1String("#next_window"))
            area.activateNextSubWindow();
        else if (action == QLatin1String("#newhelp"))
            // No help viewer is installed with the program: the what's-new page stands in.
            form_registry::open(QStringLiteral("m_new"), &window_->area());
        else if (action == QLatin1String("#hide_all") || action == QLatin1String("#show_all")) {
            for (QMdiSubWindow* w : area.subWindowList())
                w->setVisible(action == QLatin1String("#show_all"));
        } else if (forms::edit_commands::is_command(action))
            forms::edit_commands::run(action, QApplication::focusWidget());
        else {
            // What no branch above has taken is treated as the name of a form. It may have opened
            // as a docked bar, which watch_docked() then finds by the same name.
            form_registry::open(action, &window_->area());
            watch_docked(action);
        }
    } catch (const forms::action_ended&) {
        // a form's own data-environment handler has told it and ended the action
    } catch (const std::exception& e) {
        framework::error_handler::raise(framework::error_from(e, action));
    }
}

void desk_program::run_designer(const QString& action)
{
    layout_designer::toolbar = [this](bool on) {
        if (main_toolbar* t = window_->toolbar())
            t->setEnabled(on);
    };
    using w = layout_designer::what;
    // The kind is the part after the first underscore: "#modify_letter" gives "letter" and
    // "#create_list" gives "list". A kind that is not letter, list or label, "report" among them,
    // falls to the report designer.
    const QString kind = action.mid(action.indexOf(u'_') + 1);
    const w which = kind == u"letter" ? w::letter : kind == u"list" ? w::list : kind == u"label" ? w::label : w::report;
    if (action.startsWith(QLatin1String("#create_")))
        layout_designer::create(window_->config(), which);
    else
        layout_designer::modify(window_->config(), which);
}

// The three functions capture this, and menu and toolbar receive copies or references of them, so
// both have to be gone before the program object is.
menu_actions desk_program::actions()
{
    menu_actions a;
    a.available = [this](const QString& action) { return available(action); };
    a.run = [this](const QString& action) { run_action(action); };
    a.skipped = [this](menu_skip s, const QString& action) { return skipped(s, action); };
    return a;
}

// Builds menu and toolbar for the user in framework::g() without handing them to the window yet.
// User and language are kept beside them so that after_sign_on() can tell whether they still fit.
desk_program::prepared desk_program::build_signed_on()
{
    const auto& g = framework::g();
    prepared p;
    p.user = g.user;
    p.language = g.inst.g_language;
    try {
        const menu_actions a = actions();
        p.menu = std::make_unique<main_menu>(*window_->menuBar(), window_->config(), a);
        p.menu->build(g.run.g_old1, g.user.g_aroom);
        // With g_toolbar "5" no toolbar is made, and after_sign_on() skips the placing.
        if (g.inst.g_toolbar != QLatin1String("5"))
            p.toolbar = new main_toolbar(*window_, window_->config(), a, g.inst.g_toolsize == QLatin1String("0"), g.run.g_old1);
    } catch (...) {
        // The menu is built on the window's own menu bar, so a half-built one is cleared before
        // the error goes on to the caller.
        if (p.menu)
            p.menu->clear();
        throw;
    }
    return p;
}

void desk_program::prepare_signed_on()
{
    // An earlier preparation goes first, because two menus would otherwise be built on the same
    // menu bar.
    discard_prepared();
    try {
        prepared_ = build_signed_on();
    } catch (const std::exception& e) {
        // after_sign_on builds them again and meets the same error there, where it is told
        qCWarning(lc_desk).noquote() << "the menu was not prepared:" << e.what();
    }
}

void desk_program::discard_prepared()
{
    if (!prepared_)
        return;
    // Until after_sign_on() passes them to the window, menu and toolbar belong to prepared_. The
    // toolbar is a plain pointer and has to be deleted by hand; a null one does no harm.
    prepared_->menu->clear();
    delete prepared_->toolbar;
    prepared_.reset();
}

void desk_program::after_sign_on()
{
    const auto& g = framework::g();
    // A prepared menu serves only the user and language it was built for. If it was prepared for
    // one user and another signs on, or the same user with another language, it is discarded and
    // built again below.
    if (prepared_ && !(prepared_->user == g.user && prepared_->language == g.inst.g_language))
        discard_prepared();
    prepared p = prepared_ ? std::move(*prepared_) : build_signed_on();
    // The contents were moved out above; without the reset a later discard_prepared() would call
    // clear() on a menu pointer that is empty.
    prepared_.reset();
    window_->menuBar()->setVisible(true);
    window_->set_menu(std::move(p.menu));
    if (p.toolbar) {
        window_->set_toolbar(p.toolbar);
        p.toolbar->place(*window_, g.inst.g_toolbar);
    }
    window_->set_closable(true);
    // the forms the user's flags ask for, where this program has them
    if (g.user.g_tapi)
        form_registry::open(QStringLiteral("x_callerid"), &window_->area());
    if (g.user.g_aroomplan)
        form_registry::open(QStringLiteral("a_dayview"), &window_->area());
    if (g.user.g_autodates) {
        // "A": automatic mode, released unseen when nothing under automatic control is due
        const xbase::value automatic[] = {xbase::value(QStringLiteral("A"))};
        form_registry::open(QStringLiteral("a_dates"), &window_->area(), automatic);
    }
    if (g.user.g_seclevel.startsWith(u'2'))
        form_registry::open(QStringLiteral("m_tripadv"), &window_->area());
    form_registry::run_start(&window_->area());
    // The user-message heartbeat, for the users it applies to.
    if (msgtimer::applies() && !msgtimer1_) {
        // At most one heartbeat exists: after_sign_off() and shutdwn() log it out and release it,
        // which lets the next sign-on make a new one.
        msgtimer1_ = std::make_unique<msgtimer>();
        msgtimer1_->setObjectName(QStringLiteral("msgtimer1"));
        msgtimer1_->message_button = window_->findChild<QAbstractButton*>(QStringLiteral("menu138"));
        msgtimer1_->open_messages = [this] { form_registry::open(QStringLiteral("s_msg"), &window_->area()); };
        msgtimer1_->begin();
    }
    // main_loop() clears the information again after the user's wait, but only if something was
    // filled in here.
    info_filled_ = window_->fill_info(folder_);
}

// The counterpart of after_sign_on(), called only when another sign-on is to follow; at the end of
// the program shutdwn() does its own clearing up.
void desk_program::after_sign_off()
{
    desk_api::reser_pool::as_reser().release_reser_hide();
    // Signed off: absent in the mailbox, and no heartbeat until the next sign-on.
    if (msgtimer1_) {
        msgtimer1_->logout();
        msgtimer1_.reset();
    }
    // The entries are cleared while the menu object still exists, before the window gives it up.
    if (window_->menu())
        window_->menu()->clear();
    window_->set_menu(nullptr);
    window_->set_toolbar(nullptr);
    window_->menuBar()->setVisible(false);
}

void desk_program::on_shutdown()
{
    shutdown_sequence seq(window_->area(), *dialogs_, framework::g().run.g_ts);
    // Any result other than done means the user stays in the program, so neither quit_ nor the
    // wait is touched.
    if (seq.shutdown() != end_result::done)
        return;
    // Set before the wait is left, because main_loop() reads it as soon as exec() returns;
    // otherwise the sign-off marker alone would decide what follows.
    quit_ = true;
    wait_.exit(0);
}

void desk_program::on_signoff()
{
    shutdown_sequence seq(window_->area(), *dialogs_, framework::g().run.g_ts);
    if (seq.signoff() != end_result::done)
        return;
    // the bars docked at the window's edges go with the user
    for (QDockWidget* d : window_->findChildren<QDockWidget*>())
        delete d;
    wait_.exit(0);
}

void desk_program::watch_docked(const QString& action)
{
    // A form the menu opened as a bar docked at the window's edge: its menu entry is skipped
    // (menu_skip::open) and its toolbar button off while it is open.
    QDockWidget* d = window_->findChild<QDockWidget*>(action);
    // No dock widget means the form did not open as a docked bar. The property marks one that is
    // already watched, so choosing the menu entry again does not connect a second handler.
    if (!d || d->property("hq_watched").toBool())
        return;
    d->setProperty("hq_watched", true);
    main_toolbar* t = window_->toolbar();
    if (!t)
        return;
    t->set_form_open(action, true);
    // told by the toolbar's own connection: none once the toolbar has gone (at sign-off or
    // while the window is being destroyed)
    QPointer<QStatusBar> status = window_->statusBar();
    // The toolbar is the context object of the connection, so Qt drops the handler when it is
    // destroyed. The status bar may go independently, which the QPointer shows by becoming null.
    QObject::connect(d, &QObject::destroyed, t, [t, status, action] {
        t->set_form_open(action, false);
        if (status && !status->isHidden())
            status->clearMessage();
    });
}

// Also runs after a start that failed at any stage, hence the tests for window and session.
// Everything that could call back into the window is detached first, then the window goes, and the
// session it was built on is closed last.
void desk_program::shutdwn()
{
    desk_api::reser_pool::as_reser().release_reser_hide();
    if (msgtimer1_) {
        msgtimer1_->logout();
        msgtimer1_.reset();
    }
    if (window_) {
        window_->setUpdatesEnabled(false);
        window_->set_closable(false);
        // Closing must no longer lead to on_shutdown(), which would ask its end question in the
        // middle of the clearing up.
        window_->on_close_request = nullptr;
        window_->hide();
    }
    nelvform::set_mdi_area(nullptr);
    forms::modal_state::set_hooks({});
    window_.reset();
    if (session_)
        session_->close_all();
    session_.reset();
}

int desk_program::main_loop()
{
    while (!quit_) {
        // The window cannot be closed while nobody is signed on; after_sign_on() allows it again.
        window_->set_closable(false);
        // the welcome tour before the first sign-on of a run, where this program has it
        if (framework::g().inst.g_entrance == QLatin1String("Y") && !shutdown_sequence::signoff_marker())
            form_registry::open(QStringLiteral("m_entrance"), &window_->area());
        // A closed sign-on dialog ends the program with exit_code_ as it stands.
        if (!dialogs_->sign_on())
            break;
        if (quit_)
            break;
        after_sign_on();
        wait_.exec();
        if (info_filled_)
            window_->clear_info();
        // The wait has ended. Example: after a sign-off quit_ is false and the marker is set, so
        // the session's remains are cleared and the loop asks for the next user; after a shutdown
        // quit_ is true and the loop ends.
        if (quit_ || !shutdown_sequence::signoff_marker())
            break;
        after_sign_off();
    }
    return exit_code_;
}

int desk_program::run()
{
    // The result of main_loop() can be ignored, since it is the same exit_code_ that is returned
    // below, where a failed start has left its code too.
    if (start())
        main_loop();
    shutdwn();
    return exit_code_;
}

}  // namespace shell
