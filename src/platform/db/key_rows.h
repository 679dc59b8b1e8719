// The stored rows of one key, read without moving a cursor.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

namespace db {

// The stored rows whose key in the cursor's current order begins with `key`, where `key`
// gives whole leading key columns (its text ends where a column part of the key ends): one
// statement of those columns' equality over the order's index, within the cursor's scope,
// in the order's order. It stops at the index entry past the run without reading that row,
// where a seek's window reads the row after the run too, to tell where the run ends.
// Each row's values of `fields` (field numbers of the cursor's table) go to `row`, valid
// for that call, which returns false to stop. The cursor neither moves nor reads again:
// for lookups on a cursor kept for them. Returns the rows handed over; -1, reading
// nothing, where a seek serves the key instead (it does not give whole key columns, the
// key is not a text, there is no order, or the cursor holds pending rows, which such a
// read would not see). `record_number` in `fields` reads the row's record number (an
// integer), as recno() gives it on the row.
inline constexpr int record_number = -2;
long long read_key_rows(cursor& c, const QString& key, const std::vector<int>& fields,
                        const std::function<bool(const std::vector<xbase::value>&)>& row);

}  // namespace db
