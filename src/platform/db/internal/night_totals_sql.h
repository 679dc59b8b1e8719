// The per-night totals of the reservation days on one connection: what the installation's
// update and the session's check and rebuild share. `schema` is the quoted name the file is
// attached as ("main" for a file opened on its own).
#pragma once

#include <string>

namespace db {

class connection;

namespace night_totals_sql {

// The file holds the totals table (its script ran).
bool present(connection& c, const std::string& schema);
// House-nights whose totals differ from the sums of the rows (a missing row counts).
long long mismatches(connection& c, const std::string& schema);
// The totals made again from the rows; inside the caller's write transaction.
void rebuild(connection& c, const std::string& schema);

}  // namespace night_totals_sql
}  // namespace db
