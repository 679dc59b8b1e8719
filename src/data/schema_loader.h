// Where the declarations and seed rows of the three databases are (data/schema,
// data/seed), and the creation or update of an installation from them.
#pragma once

#include <memory>

#include <QString>

#include "platform/db/installation.h"
#include "platform/db/schema.h"

namespace data {

class schema_loader {
public:
    // The data folder: the installation's own copy (<root>/data) when it has one, else the
    // one the programs were built with.
    static QString data_dir(const QString& root = {});
    // The declarations and seed rows the programs were built with.
    static QString program_data_dir();
    // The declarations of data/schema, read once per folder; an installation's own copy is
    // completed by every table of the program's own declarations that it lacks (a newer
    // program's tables on an installation made before them). Throws db::error.
    static std::shared_ptr<const db::schema> load(const QString& dir = data_dir());
    // The width the program's declarations give `table.field`, where no session is at hand
    // (a value composed of stored fields by a helper without one). An unknown table or field
    // throws db::error (errc::not_found).
    static int declared_width(const QString& table, const QString& field);
    // The stored blank of `table.field`: as many spaces as its declared width (an unset
    // reservation ident, guest number or room of a value composed without a session).
    static QString blank_of(const QString& table, const QString& field);
    // Creates the installation's files or brings them up to date; tables created now get
    // the seed rows of data/seed/<database>/<table>.tsv (of the program's own data for a
    // table that `dir` does not declare). Throws db::error (errc::damaged for a damaged
    // installation).
    static db::update_report prepare(db::installation& inst, const QString& dir = data_dir());
    // Appends the rows of every <folder>/<database>/<table>.tsv to its table (the demo
    // installation's house, rooms and reservations on top of the seed); rows of the general
    // settings (c_genera) replace the installation's rows of their keys; every date and
    // date-time of the rows moved by `shift_days`. Throws db::error.
    static void add_rows(const std::shared_ptr<db::installation>& inst, const QString& folder, int shift_days = 0);
    // The seed files of one table in a database's seed folder, in the order they are read.
    static QStringList seed_files(const QString& db_folder, const QString& table);
    // The installation at `root` (with the guest database in `shared_folder` when given),
    // prepared as above.
    static std::shared_ptr<db::installation> open(const QString& root, const QString& shared_folder = {});
};

}  // namespace data
