// read_only: an installation whose databases every session opens read-only (another
// installation, read while it works on): its files are attached in SQLite's read-only mode,
// and on the server every transaction of the connection is read-only. Such a session reads
// by read_rows(): a work cursor would be a write of its connection. Nothing it does leaves
// its connection to a session that writes.
#pragma once

#include <memory>

namespace db {

class installation;

// Marks `inst` (for as long as it lives) and returns it.
std::shared_ptr<const installation> read_only(std::shared_ptr<const installation> inst);
bool is_read_only(const installation& inst);

}  // namespace db
