// hqdesk from start to end: the command line, the installation (created when absent), the
// settings, the version update, the main window, the outage notice, macro mode, the backup
// watchdog, and the main loop of sign-on, menu, toolbar, work and sign-off, closed by the
// final clean-up.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QEventLoop>
#include <QObject>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/os/terminal_session.h"
#include "framework/globals.h"
#include "shell/desk_dialogs.h"
#include "shell/menu_actions.h"
#include "shell/menu_table.h"
#include "shell/signon_throttle.h"
#include "shell/start_arguments.h"

class msgtimer;

namespace shell {

class main_menu;
class main_toolbar;
class main_window;
using framework::user_replication;

class desk_program : public QObject {
    Q_OBJECT

public:
    struct options {
        start_arguments args;
        QString root;            // installation folder; the current folder when empty
        QString program_folder;  // g_appdirectory; the installation folder when empty
        std::function<std::optional<QString>()> ask_password;  // for a new installation
        std::unique_ptr<desk_dialogs> dialogs;                  // the Qt dialogs when null
        os::terminal_session terminal = os::terminal_session::current();
        bool show = true;  // show the main window (benchmarks and tests may not)
    };

    explicit desk_program(options o);
    ~desk_program() override;

    // Start-up up to the main loop; false when the program ends there (update, macro,
    // watchdog stop, an installation that cannot be opened).
    bool start();
    // The main loop until the program ends; the exit code.
    int main_loop();
    int run();  // start, main loop, final clean-up

    // The steps of a pass after a successful sign-on: menu, toolbar, closable window,
    // the forms the user's flags ask for, the installation notice.
    void after_sign_on();
    // The user's menu and toolbar built, not shown, while the sign-on checks the password
    // (with the user's session variables in force); after_sign_on shows them when the
    // variables are still the same, discard_prepared throws them away.
    void prepare_signed_on();
    void discard_prepared();
    // The end of a pass: menu bar off, toolbar released.
    void after_sign_off();

    void on_shutdown();
    void on_signoff();
    void shutdwn();

    bool available(const QString& action) const;
    void run_designer(const QString& action);
    void run_action(const QString& action);
    bool skipped(menu_skip skip, const QString& action) const;

    main_window& window() { return *window_; }
    bool has_window() const { return window_ != nullptr; }
    db::session& session() { return *session_; }
    std::shared_ptr<db::installation> installation() const { return inst_; }
    desk_dialogs& dialogs() { return *dialogs_; }
    signon_throttle& throttle() { return throttle_; }
    const options& settings() const { return o_; }
    QString root() const { return root_; }
    bool ended() const { return quit_; }
    int exit_code() const { return exit_code_; }
    // The user mirror (setting "myuser"), used by the sign-on, the password change and the user editor.
    user_replication* replication() const { return replication_.get(); }

private:
    void install_error_reports();
    // An error for the user: a message box, or standard error when there is no window.
    void tell(const QString& caption, const QString& text);
    bool update_if_due();
    bool watchdog();
    void watch_docked(const QString& action);
    menu_actions actions();

    // What prepare_signed_on built, and the variables it was built with.
    struct prepared {
        std::unique_ptr<main_menu> menu;
        main_toolbar* toolbar = nullptr;
        framework::session_variables user;
        QString language;
    };
    std::optional<prepared> prepared_;
    prepared build_signed_on();

    options o_;
    QString root_, folder_;
    std::shared_ptr<db::installation> inst_;
    std::shared_ptr<user_replication> replication_;
    std::unique_ptr<db::session> session_;
    std::unique_ptr<main_window> window_;
    std::unique_ptr<desk_dialogs> dialogs_;
    std::unique_ptr<msgtimer> msgtimer1_;   // the user-message heartbeat of the signed-on user
    signon_throttle throttle_;
    QEventLoop wait_;
    bool quit_ = false;
    bool info_filled_ = false;
    int exit_code_ = 0;
};

}  // namespace shell
