// The data update at start: when the stored data version is one of the older versions in
// the table, that version's update programs run (schema update, data conversions, the
// customisation packages) and the program ends with a message. The update holds an
// installation-wide lock and writes the pause markers of the unattended programs before it
// touches the data; a program that starts meanwhile waits for the lock and, when the update
// has finished, starts normally, or quits with a message when it waits too long. A package
// that is missing, or a program that fails, ends the update as an error: the stored version
// stays, so the next start runs it again.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"

namespace shell {

struct update_step {
    QString program;  // "updatedb", "updatef2100", "updatec", "create_audit2"
    QString package;  // updatec: the package name
    bool operator==(const update_step&) const = default;
};

struct update_row {
    QStringList versions;  // stored versions it serves (a stored text beginning with one)
    std::vector<update_step> steps;
};

// The update programs of the data administration; each throws std::exception on failure.
class update_programs {
public:
    virtual ~update_programs() = default;
    virtual void run(const update_step& step) = 0;
    // The steps of the update from `from` (its row's first version) that completed before:
    // skipped on a rerun. Programs that keep no record run every step.
    virtual bool done(const QString& from, const update_step& step) { (void)from; (void)step; return false; }
    virtual void mark_done(const QString& from, const update_step& step) { (void)from; (void)step; }
};

// Makes the programs over one data set (the data administration installs its own).
using update_programs_factory =
    std::function<std::unique_ptr<update_programs>(std::shared_ptr<db::installation> inst, const QString& program_folder)>;

// The programs as this build has them: the schema update, and the packages of the folder
// "update" below the program folder. Conversions that this build lacks are errors.
class installed_update_programs : public update_programs {
public:
    installed_update_programs(std::shared_ptr<db::installation> inst, QString program_folder);
    void run(const update_step& step) override;
    QString package_folder(const QString& package) const;

private:
    std::shared_ptr<db::installation> inst_;
    QString folder_;
};

enum class update_outcome {
    none,     // no row applies: start normally
    updated,  // the update ran: show the message and end
    busy,     // another program holds the update: show the message and end
    failed,   // an update program failed: the error handler reports and ends
};

struct update_result {
    update_outcome outcome = update_outcome::none;
    QString caption;
    QString message;
};

class version_update {
public:
    static const std::vector<update_row>& table();
    // The programs of this build: the installed factory's, else installed_update_programs.
    static void set_programs(update_programs_factory f);
    static std::unique_ptr<update_programs> programs_for(std::shared_ptr<db::installation> inst, const QString& program_folder);
    static const update_row* row_for(const QString& stored_version);

    struct options {
        QString root;            // installation folder (the lock: db::installation_lock)
        QString program_folder;  // where the pause markers go
        int wait_ms = 60000;     // how long a second starter waits for the lock
        // The stored version read again after the wait (another program may have updated).
        std::function<QString()> read_version;
        // The programs over the installation's second data set (BACK_FIX, BACK_VAR,
        // BACK_SHARED), which the same steps bring up to date after the live set; nullptr
        // (or no function) when the installation keeps none.
        std::function<std::unique_ptr<update_programs>()> second_set;
    };
    // The update for the stored version `version` (g_version), with the lock and markers.
    static update_result run(const QString& version, update_programs& programs, const options& o);
};

}  // namespace shell
