// keyed_reads: one SELECT asked for many keys at once, "... IN (?, ..., ?) ...", in blocks of
// a fixed number of keys. Every block's statement has the same number of marks (the last
// block filled up with its own last key), so the one translation of the text serves every
// block and every call; a key that stands twice in a block is asked for once.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include <QString>

#include "platform/db/session.h"
#include "platform/xbase/value.h"

namespace engines::common {

// `sql` holds "%1" where the marks of the keys stand ("... AND ident IN (%1) ..."); `leading`
// are bound before the keys. Each result row goes to `row`, which returns false to stop (the
// blocks after it are not read). Returns the number of rows handed over.
long long read_by_keys(db::session& s, const QString& sql, const std::vector<xbase::value>& leading,
                       std::span<const QString> keys, size_t per_read,
                       const std::function<bool(const std::vector<xbase::value>&)>& row);
// The same, each result row handed over as its cells (session::read_cells): for a read of
// many rows that looks at their columns in place.
long long read_cells_by_keys(db::session& s, const QString& sql, const std::vector<xbase::value>& leading,
                             std::span<const QString> keys, size_t per_read,
                             const std::function<bool(const db::session::cells&)>& row);

}  // namespace engines::common
