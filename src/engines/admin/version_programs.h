// The programs of the start-up version update as this build has them, over one data set of
// an installation: the structure update ("updatedb", db::structure_update with the seed
// rows of new tables), the data fixes (version_fixes) and the configuration packages
// ("updatec" of the folder update/<package> below the program folder, every kind taken).
// Each step that completed is recorded in the data set's general settings under the row
// "upd" + the version the update starts from, so a rerun after a failure skips it. A
// missing package is an error: the stored version stays, and the next start tries again.
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"

namespace engines::admin {

class version_programs {
public:
    // `welcome_from`: for the second data set, the main set, whose welcome-tour table
    // (s_entrance) the structure update carries over; the second set's other data stay its own.
    version_programs(std::shared_ptr<db::installation> inst, QString program_folder,
                     std::shared_ptr<const db::installation> welcome_from = nullptr);
    ~version_programs();

    // Throws std::exception on failure.
    void run(const QString& program, const QString& package);
    // The record of completed steps of the update from `from_version` (the first version
    // of its row).
    bool done(const QString& from_version, const QString& step);
    void mark_done(const QString& from_version, const QString& step);
    static QString record_key(const QString& from_version);
    QString package_folder(const QString& package) const;

private:
    db::session& session();
    void copy_welcome_tour();
    std::shared_ptr<db::installation> inst_;
    QString folder_;
    std::shared_ptr<const db::installation> main_;
    std::unique_ptr<db::session> session_;
};

}  // namespace engines::admin
