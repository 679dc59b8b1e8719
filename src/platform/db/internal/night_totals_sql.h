// The per-night totals of the reservation days on one connection: what the installation's
// update and the session's check and rebuild share. `schema` is the quoted name the file is
// attached as ("main" for a file opened on its own).
#pragma once

#include <string>

#include <QString>

namespace db {

class connection;
class store;

namespace night_totals_sql {

// The file attached as `name` (unquoted: "main", or an attached file's bare name) holds the
// totals table (its script ran).
bool present(connection& c, const std::string& name);
// House-nights whose totals differ from the sums of the rows (a missing row counts).
long long mismatches(connection& c, const std::string& schema);
// The totals made again from the rows; inside the caller's write transaction.
void rebuild(connection& c, const std::string& schema);

// The same for the tables of `database` in a store (the database server's schema).
bool present(store& st, const QString& database);
long long mismatches(store& st, const QString& database);
void rebuild(store& st, const QString& database);

}  // namespace night_totals_sql
}  // namespace db
