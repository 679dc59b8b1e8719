/*
 * Starts and shuts down the program that runs without a user at the screen. start installs the
 * unattended error handler, opens an existing installation with its session, runs the framework
 * startup and sets the program's own user; an exception on the way goes to that handler, and the
 * result tells whether it ended the program. The marker functions need no started program: they
 * let runs signal their state through files in a folder.
 */
#include "shell/auto_program.h"

#include "engines/guests/mirror_install.h"

#include <QDir>
#include <QFile>

#include "data/schema_loader.h"
#include "desk_api/audit_hooks.h"
#include "engines/reservation/session_rules.h"
#include "framework/error_handler.h"
#include "framework/forms/nelvform.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "framework/startup.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/store_settings.h"
#include "platform/xbase/convert.h"

namespace shell {

// The root is made absolute at once, so a later change of the current directory does not affect
// it; an empty root means the current directory.
auto_program::auto_program(start_arguments args, QString root, QString program_folder)
    : args_(std::move(args)), root_(QDir(root.isEmpty() ? QDir::currentPath() : root).absolutePath())
{
    // Without a folder of its own the program is taken to lie in the root.
    folder_ = program_folder.isEmpty() ? root_ : QDir(program_folder).absolutePath();
}

auto_program::~auto_program() { shutdown(); }

bool auto_program::start()
{
    // Every data session of the program meets the engines' rules in its saves.
    const desk_api::audit_hooks& audit = desk_api::audit_hooks::get();
    // The rules must be in place before the session is created below. An audit hook, if present,
    // receives the engines' rules and returns the set to use.
    framework::set_session_rules(audit.rules ? audit.rules(engines::reservation::session_rules()) : engines::reservation::session_rules());
    // the unattended handler from the first moment: no dialog ever waits for nobody
    framework::g().run.g_appdirectory = folder_ + u'/';
    framework::g().run.g_exe = QStringLiteral("kovauto");
    framework::g().run.g_autostart = true;
    framework::error_handler::install(&framework::errhandauto);
    // The end-program callback only sets this flag, so the handler can ask for an end while start
    // still returns normally.
    bool ended = false;
    framework::error_handler::set_end_program([&ended] { ended = true; });
    try {
        // This program does not create an installation. The message names the database and server
        // when the store settings point to one, otherwise the folder.
        if (!db::installation::exists(root_)) {
            const db::store_settings server = db::store_settings::read(root_);
            throw std::runtime_error(
                (server.server ? QStringLiteral("No installation in the database %1 on the server %2 (named in %3): start hqdesk "
                                                "in %4 first to create it there.")
                                     .arg(server.database, server.server_name(),
                                          QDir(root_).filePath(db::store_settings::file_name()), root_)
                               : QStringLiteral("No installation in %1: start hqdesk there first to create it.").arg(root_))
                    .toStdString());
        }
        inst_ = data::schema_loader::open(root_, args_.shared_folder());
        framework::startup_options so;
        so.program_folder = folder_;
        so.program_name = QStringLiteral("kovauto");
        so.unattended = true;
        session_ = std::make_unique<db::session>(inst_, db::session_options::unattended());
        const framework::startup_result started = framework::startup(*session_, so);
        session_->set_lock_timeout(framework::session_options().lock_timeout_ms);
        framework::g().run.g_shared = args_.has_shared();
        // the unattended program makes both logs' objects at once
        if (audit.start)
            audit.start(*session_, started.audit.varnak, started.audit.varnak, true);
        engines::guests::install_mirrors(*inst_, framework::g(), true, {});  // never a dialog: the log only
        // --- synchronisation run
        // the unattended program works as its own user
        framework::g().user.g_user = QStringLiteral("*KOVAUTO  ");
        framework::g().user.g_seclevel = QStringLiteral("10");
        // the forms the run opens work on this installation
        nelvform::set_installation(inst_);
        // --- end synchronisation run
    } catch (const std::exception& e) {
        framework::error_handler::raise(framework::error_from(e, QStringLiteral("kovauto startup")));
    }
    // The callback refers to the local flag, so it has to be removed before start returns.
    framework::error_handler::set_end_program({});
    return !ended;
}

// --- synchronisation run
bool auto_program::paused(const QString& folder)
{
    const QDir d(folder);
    // When the pause marker exists, the running marker is removed too, so a paused folder does not
    // look as if a run were still active.
    if (!QFile::exists(d.filePath(pause_marker())))
        return false;
    QFile::remove(d.filePath(running_marker()));
    return true;
}

void auto_program::mark_running(const QString& folder)
{
    // The marker is an empty file whose existence is the whole signal; one already there is left
    // untouched.
    QFile f(QDir(folder).filePath(running_marker()));
    if (!f.exists() && f.open(QIODevice::WriteOnly))
        f.close();
}

void auto_program::unmark_running(const QString& folder) { QFile::remove(QDir(folder).filePath(running_marker())); }
// --- end synchronisation run

void auto_program::shutdown()
{
    // start may have failed before creating the session, hence the check. The session is released
    // before the installation it was opened on, and a second call, such as the destructor's, finds
    // nothing left to do.
    if (session_)
        session_->close_all();
    session_.reset();
    inst_.reset();
}

}  // namespace shell
