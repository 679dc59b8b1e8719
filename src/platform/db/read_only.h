// read_only: an installation whose databases every session opens read-only (another
// installation, read while it works on): its files are attached in SQLite's read-only mode,
// and on the server every transaction of the connection is read-only. Such a session reads
// by read_rows(): a work cursor would be a write of its connection. Nothing it does leaves
// its connection to a session that writes.
#pragma once

#include <memory>

#include <QString>

#include "platform/db/db_fwd.h"

namespace db {

// Marks `inst` (for as long as it lives) and returns it. Its sessions on the files keep
// their scratch file in `scratch_folder` (the reader's own work folder), never in the
// installation read: the system's temporary folder when none is given.
std::shared_ptr<const installation> read_only(std::shared_ptr<const installation> inst, const QString& scratch_folder = {});
bool is_read_only(const installation& inst);
// The folder of the scratch files of a read-only installation's sessions; empty for one
// that is not marked.
QString read_only_scratch_folder(const installation& inst);

}  // namespace db
