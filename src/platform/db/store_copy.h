// Moving an installation between its SQLite files and a PostgreSQL database (when a house
// goes from one machine to workstations on several, or back), and the check that both
// hold the same data afterwards. The data administration forms call these; they work on
// the tables the schema declares, the store's own tables (catalogue, scripts, per-night
// totals) are made by the target as it makes its tables.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/db/installation.h"
#include "platform/db/store_settings.h"

namespace db {

class store;

enum class copy_direction {
    to_server,    // the installation's SQLite files -> the database hqstore.ini names
    from_server,  // that database -> the installation's SQLite files
};

struct copy_progress {
    QString table;            // "hqvar.s_reser_d"
    long long table_rows = 0, table_done = 0;
    long long rows = 0, done = 0;  // all tables
};

struct copy_options {
    // A target that holds rows is refused unless it is to be replaced: its rows are then
    // deleted in the same transaction that writes the copy.
    bool replace = false;
    // Called after each batch of rows; false stops the copy and leaves the target as it was.
    std::function<bool(const copy_progress&)> progress;
};

struct copy_report {
    bool stopped = false;
    long long rows = 0;
    QStringList tables;       // "hqvar.s_reser_d" in the order copied
};

// One difference the check found.
struct store_difference {
    QString table;            // "hqvar.s_reser_d"
    QString what;             // "rows: 12 / 11", "sum of beds: 24 / 23", "record 17 differs"
};

class store_copy {
public:
    // Copies every declared table of `inst` between its SQLite files and `server`.
    // Throws db::error: errc::usage when the settings name no server, errc::refused when
    // the target holds rows and `replace` is off (naming the tables), the store's errors
    // otherwise (the target unchanged).
    static copy_report copy(installation& inst, const store_settings& server, copy_direction direction,
                            const copy_options& options = {});
    // The declared tables of `inst` compared between the SQLite files and `server`: rows,
    // the sums of the number columns and every stored value. Empty when they agree.
    static std::vector<store_difference> check(installation& inst, const store_settings& server);

    // The same between two opened stores (the target's tables are made where missing).
    static copy_report copy(store& from, store& to, const schema& tables, const copy_options& options = {});
    static std::vector<store_difference> compare(store& a, store& b, const schema& tables);
};

}  // namespace db
