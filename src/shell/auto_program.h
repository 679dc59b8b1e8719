// kovauto's start-up: the installation of the working folder (never created here: a new
// installation needs its supervisor's password from a person), the settings with the
// unattended error handler, no dialogs. A failure goes to kovautoerror.txt and ends the run.
// The synchronisation cycle itself runs on top of this.
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"
#include "shell/start_arguments.h"

namespace shell {

class auto_program {
public:
    auto_program(start_arguments args, QString root, QString program_folder = {});
    ~auto_program();

    bool start();   // false: the run ends (the error record is written)
    void shutdown();  // OnShutdownserver: no notice, no question

    // --- synchronisation run
    // The markers in the working folder: the pause marker "no-kovauto.txt" (at start: the
    // running marker goes and nothing is done) and the running marker "kovauto.txt", made
    // at start when absent and removed once the run has ended normally (a run ended by the
    // error handler leaves it).
    static QString pause_marker() { return QStringLiteral("no-kovauto.txt"); }
    static QString running_marker() { return QStringLiteral("kovauto.txt"); }
    // True when paused (the running marker then removed).
    static bool paused(const QString& folder);
    static void mark_running(const QString& folder);
    static void unmark_running(const QString& folder);
    // --- end synchronisation run
    db::session* session() { return session_.get(); }

private:
    start_arguments args_;
    QString root_, folder_;
    std::shared_ptr<db::installation> inst_;
    std::unique_ptr<db::session> session_;
};

}  // namespace shell
