/*
 * Maps a stored data version to a row of update steps and runs them under an installation-wide
 * lock. version_update::run() finds the row, takes the lock, writes the pause markers, runs the
 * steps on the live set and then on the second set, and afterwards removes the markers and
 * releases the lock. The steps go through the update_programs interface, whose done and mark_done
 * calls let a rerun skip what an earlier attempt completed. Step failures arrive as exceptions and
 * become a failed result.
 */
#include "shell/version_update.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include "data/schema_loader.h"
#include "framework/error_handler.h"
#include "framework/globals.h"
#include "framework/pause_markers.h"
#include "platform/db/installation.h"
#include "platform/db/installation_lock.h"
#include "platform/xbase/convert.h"

namespace shell {

namespace {

update_step db_update() { return {QStringLiteral("updatedb"), {}}; }
update_step conversion(const char* name) { return {QString::fromLatin1(name), {}}; }
update_step package(const char* name) { return {QStringLiteral("updatec"), QString::fromLatin1(name)}; }

const QString lock_table = QStringLiteral("_update");  // the lock of a running update

}  // namespace

const std::vector<update_row>& version_update::table()
{
    // Rows are searched from the top and their steps run in the order written. The first version
    // of a row is also the key of its completed steps: an update from 2.10.1 is recorded under
    // 2.10.0. Changing that first entry would orphan the record of a half-finished update, and its
    // completed steps would run again.
    static const std::vector<update_row> t{
        {{QStringLiteral("2.9.0")}, {db_update(), conversion("updatef2100"), package("custom210")}},
        {{QStringLiteral("2.10.0"), QStringLiteral("2.10.1")},
         {db_update(), conversion("updatef2110"), package("custom211"), package("custom211-2"), package("custom211-3"),
          package("custom211-4")}},
        {{QStringLiteral("2.10.2")}, {db_update(), package("custom211-4")}},
        {{QStringLiteral("2.11.0")}, {db_update(), conversion("updatef2120"), package("custom212")}},
        {{QStringLiteral("2.12.0")}, {conversion("create_audit2"), db_update(), package("custom213-1"), package("custom214-1")}},
        {{QStringLiteral("2.14.0")}, {db_update(), package("custom214-3"), package("custom215-1"), package("custom215-2")}},
    };
    return t;
}

namespace {
update_programs_factory& factory()
{
    // A static inside the function is built at first use, so set_programs() works whatever the
    // initialisation order of other source files.
    static update_programs_factory f;
    return f;
}

// A step's name in the record of completed steps.
void run_steps(const update_row& row, update_programs& programs)
{
    const QString& from = row.versions.front();
    for (const update_step& step : row.steps) {
        if (programs.done(from, step))
            continue;  // completed by an earlier run that failed later
        // The step is marked just after run() returns. A step that throws stays unmarked and is
        // repeated in full at the next attempt, so it has to cope with data it has already partly
        // changed.
        programs.run(step);
        programs.mark_done(from, step);
    }
}
}  // namespace

void version_update::set_programs(update_programs_factory f) { factory() = std::move(f); }

std::unique_ptr<update_programs> version_update::programs_for(std::shared_ptr<db::installation> inst, const QString& program_folder)
{
    if (factory())
        return factory()(std::move(inst), program_folder);
    return std::make_unique<installed_update_programs>(std::move(inst), program_folder);
}

const update_row* version_update::row_for(const QString& stored_version)
{
    // Trailing blanks go first, so a blank stored version counts as empty and gets no row. The
    // match is by prefix: "2.10.1 b" finds the row listing 2.10.1, while 2.13.0 matches none and
    // the program starts normally.
    const QString v = xbase::rtrim(stored_version);
    if (v.isEmpty())
        return nullptr;
    for (const update_row& r : table())
        for (const QString& listed : r.versions)
            if (v.startsWith(listed))
                return &r;
    return nullptr;
}

installed_update_programs::installed_update_programs(std::shared_ptr<db::installation> inst, QString program_folder)
    : inst_(std::move(inst)), folder_(std::move(program_folder))
{
}

QString installed_update_programs::package_folder(const QString& package) const
{
    return QDir(folder_).filePath(QStringLiteral("update/") + package);
}

void installed_update_programs::run(const update_step& step)
{
    if (step.program == QLatin1String("updatedb")) {
        data::schema_loader::prepare(*inst_, data::schema_loader::data_dir(inst_->root()));
        return;
    }
    if (step.program == QLatin1String("create_audit2"))
        return;  // the second audit log's switch starts false, as declared
    if (step.program == QLatin1String("updatec")) {
        if (!QFileInfo(package_folder(step.package)).isDir())
            throw std::runtime_error(QStringLiteral("The update package %1 is missing.").arg(step.package).toStdString());
        throw std::runtime_error(
            QStringLiteral("The update package %1 cannot be applied by this program.").arg(step.package).toStdString());
    }
    throw std::runtime_error(QStringLiteral("The data conversion %1 is not part of this program.").arg(step.program).toStdString());
}

update_result version_update::run(const QString& version, update_programs& programs, const options& o)
{
    update_result r;
    const update_row* row = row_for(version);
    if (!row)
        return r;

    // Every program of the installation sees the lock, on the files or on the server.
    db::installation_lock lock(o.root, lock_table);
    // Remembering whether the first attempt succeeded matters: a program that had to wait may hold
    // an outdated version, one that got the lock at once skips the second look.
    const bool first_try = lock.try_lock();
    if (!first_try) {
        // another program updates: wait for it, then look at the version again
        if (!lock.lock(o.wait_ms)) {
            // The wait ran out without the lock, so there is nothing to release and no marker has
            // been written.
            r.outcome = update_outcome::busy;
            r.caption = QStringLiteral("Update Status");
            r.message = QStringLiteral("The data of this installation is being updated by another program. "
                                       "Please start again when that update has ended.");
            return r;
        }
        // If the version read again still has a row, the other program did not complete the update
        // and this one goes on with it. Without a read_version function it also goes on.
        if (o.read_version && !row_for(o.read_version())) {
            lock.unlock();
            return r;  // done meanwhile: start normally
        }
    }

    // the pause markers first, so that the unattended programs keep off the data
    for (const QString& m : framework::pause_markers::names())
        framework::pause_markers::write(o.program_folder, m);
    // Kept so that a failed update can put the switch back.
    const bool audit = framework::g().inst.g_audit;
    framework::g().inst.g_audit = false;  // the update's own changes are not logged
    try {
        // The live set comes first; if it throws, the second set is not touched. Each call asks
        // its own programs object which steps are done, so a step completed on the live set is not
        // thereby skipped on the second.
        run_steps(*row, programs);
        if (o.second_set)
            if (std::unique_ptr<update_programs> back = o.second_set())
                run_steps(*row, *back);
    } catch (const std::exception& e) {
        framework::g().inst.g_audit = audit;
        for (const QString& m : framework::pause_markers::names())
            framework::pause_markers::remove(o.program_folder, m);
        // The markers are removed before the lock is released. A waiting program that obtains the
        // lock writes markers of the same names, and removing them later would delete its markers.
        lock.unlock();
        r.outcome = update_outcome::failed;
        r.caption = QStringLiteral("Nelv-Error");
        r.message = QString::fromUtf8(e.what());
        return r;
    }
    for (const QString& m : framework::pause_markers::names())
        framework::pause_markers::remove(o.program_folder, m);
    lock.unlock();
    r.outcome = update_outcome::updated;
    r.caption = QStringLiteral("Update Status");
    // The language code is two characters wide and compared with its trailing blank; any other
    // value gets the English text.
    r.message = framework::g().inst.g_language == QLatin1String("D ") ? QStringLiteral("Nelv Software-Update erfolgreich!")
                                                                       : QStringLiteral("Nelv software updated successfully.");
    return r;
}

}  // namespace shell
