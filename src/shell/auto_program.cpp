#include "shell/auto_program.h"

#include "engines/guests/mirror_install.h"

#include <QDir>

#include "data/schema_loader.h"
#include "desk_api/audit_hooks.h"
#include "engines/allotments/allotment_float.h"
#include "engines/guests/guest_mirror.h"
#include "engines/guests/mirror_pull.h"
#include "engines/prices/formula_prices.h"
#include "engines/reservation/session_rules.h"
#include "framework/error_handler.h"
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

auto_program::auto_program(start_arguments args, QString root, QString program_folder)
    : args_(std::move(args)), root_(QDir(root.isEmpty() ? QDir::currentPath() : root).absolutePath())
{
    folder_ = program_folder.isEmpty() ? root_ : QDir(program_folder).absolutePath();
}

auto_program::~auto_program() { shutdown(); }

bool auto_program::start()
{
    // Every data session of the program meets the engines' rules in its saves.
    const desk_api::audit_hooks& audit = desk_api::audit_hooks::get();
    framework::set_session_rules(audit.rules ? audit.rules(engines::session_rules()) : engines::session_rules());
    // the unattended handler from the first moment: no dialog ever waits for nobody
    framework::g().run.g_appdirectory = folder_ + u'/';
    framework::g().run.g_exe = QStringLiteral("kovauto");
    framework::g().run.g_autostart = true;
    framework::error_handler::install(&framework::errhandauto);
    bool ended = false;
    framework::error_handler::set_end_program([&ended] { ended = true; });
    try {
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
        engines::install_mirrors(*inst_, framework::g(), true, {});  // never a dialog: the log only
        // --- synchronisation run
        // the unattended program works as its own user
        framework::g().user.g_user = QStringLiteral("*KOVAUTO  ");
        // --- end synchronisation run
    } catch (const std::exception& e) {
        framework::error_handler::raise(framework::error_from(e, QStringLiteral("kovauto startup")));
    }
    framework::error_handler::set_end_program({});
    return !ended;
}

// --- synchronisation run
void auto_program::run_cycle()
{
    if (!session_)
        return;
    pull_mirror();
    // the houses whose bookings were downloaded in this run
    const QStringList downloaded;
    update_prices(downloaded);
    update_floats(downloaded);
}

QStringList auto_program::pull_mirror()
{
    QStringList pulled;
    guests::guest_mirror* m = guests::mirror();
    if (!session_ || !m || framework::g().inst.g_mysql.trimmed().isEmpty())
        return pulled;
    // once per guest-file house of the installation's houses
    QStringList houses;
    session_->read_rows(QStringLiteral("SELECT orgc, firmc, org, firm FROM s_firm ORDER BY org, firm"), {},
                        [&](const std::vector<xbase::value>& r) {
                            const QString org = r[0].text().trimmed().isEmpty() ? r[2].text() : r[0].text();
                            const QString firm = r[1].text().trimmed().isEmpty() ? r[3].text() : r[1].text();
                            const QString house = xbase::padr(org, 3) + xbase::padr(firm, 3);
                            if (!houses.contains(house))
                                houses << house;
                            return true;
                        });
    for (const QString& house : houses) {
        db::session s(inst_, db::session_options::unattended());
        nelv config(s, nelv::owner_info{QStringLiteral("s_guest"), true, house.left(3), house.mid(3, 3)});
        config.init();
        try {
            if (guests::mirror_pull_house(s, config, framework::g(), *m, house.left(3), house.mid(3, 3), QStringLiteral("kovauto")))
                pulled << house;
        } catch (const db::error& e) {
            framework::run_log::write(QStringLiteral("kovauto"), e.message());
        }
    }
    return pulled;
}

void auto_program::update_floats(const QStringList& houses)
{
    if (!session_)
        return;
    for (const QString& house : houses) {
        // Each house in a session of its own, as the desk's window has.
        db::session s(inst_, db::session_options::unattended());
        nelv config(s, nelv::owner_info{QStringLiteral("m_float"), true});
        engines::allotment_float run(s, &config, house.left(3), house.mid(3, 3), framework::g());
        const engines::allotment_float::result r = run.run();
        if (r.ok)
            continue;
        // Nobody answers a message here: the text goes to the error file and the log, and
        // the run of this house ends with the night that failed.
        framework::append_error_record(framework::unattended_log_file(),
                                       framework::error_info{0, r.message, {}, QStringLiteral("m_float"), 0});
        framework::run_log::write(QStringLiteral("m_float"), r.message);
    }
}

void auto_program::update_prices(const QStringList& houses)
{
    if (!session_ || houses.isEmpty())
        return;
    nelv config(*session_, nelv::owner_info{QStringLiteral("m_price"), true});
    engines::update_prices(*session_, config, houses, framework::g().user.g_user, QDir(root_).filePath(QStringLiteral("EXCHANGE")));
}
// --- end synchronisation run

void auto_program::shutdown()
{
    if (session_)
        session_->close_all();
    session_.reset();
    inst_.reset();
}

}  // namespace shell
