// Rows of stored tables copied into the same-named tables of another installation on the
// files (an export set kept in one file of its own) without leaving SQLite: the target's file
// is attached to the session's connection for the copy alone (its path bound, as every
// attach of the session, never written into a statement) and each range is one
// INSERT ... SELECT of the stored cells, all ranges in one transaction of the target's file.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/db/installation.h"

namespace db {

struct key_range_copy {
    QString table;        // a stored table of the session's installation and of the target
    QString field;        // an integer field of it
    long long above = 0;  // the live rows whose field lies in (above, upto]
    long long upto = 0;
};

// The rows copied, range by range. The target's table takes the columns both tables have
// (the record number is the target's own), the source's deleted rows are left out, the
// target's rows stay. Nothing where the store cannot copy so (the session on the server, or
// inside a transaction, which an attach would end) or where a target table numbers its pkey
// itself (its save gives the keys): the caller then writes the rows itself.
// Throws db::error (the target as it was) when a statement fails.
std::optional<std::vector<long long>> copy_key_ranges(session& s, const installation& target, const std::vector<key_range_copy>& ranges);

}  // namespace db
