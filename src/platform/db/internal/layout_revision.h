// The revision of what the layer makes of a table's declaration on the SQLite files.
#pragma once

namespace db {

// The columns, indexes and signatures table_layout makes of a declaration: raise it with any
// change of those. Each file keeps a digest of the declarations, the scripts, this revision
// and its own schema as the last update left them; a start whose digest matches skips the
// table by table check (installation::create_or_update).
inline constexpr int layout_revision = 1;

}  // namespace db
