// Table triggers: C++ hooks run inside a save for every inserted, updated or deleted
// (marked) row of a table. A hook sees the old and new values, may write other tables
// through the session (same transaction), and refuses the change by returning false
// or throwing; the whole save is then rolled back.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QString>

#include "platform/db/row_image.h"

namespace db {

class session;

enum class trigger_kind { insert, update, remove };

struct trigger_event {
    trigger_kind kind;
    const QString& table;       // table name (not the alias)
    const row_image* old_row;   // nullptr on insert
    const row_image* new_row;   // nullptr on remove
    session& s;
};

// Result false = refuse; the save fails with errc::refused naming table and key.
using trigger_fn = std::function<bool(const trigger_event&)>;

class trigger_set {
public:
    // Returns an id for remove(). A table may carry several hooks; they run in order.
    int add(const QString& table, trigger_kind kind, trigger_fn fn);
    void remove(int id);
    bool empty() const { return hooks_.empty(); }
    // Runs the hooks of `ev.table` for `ev.kind`; false when one refused.
    bool run(const trigger_event& ev) const;

private:
    struct hook { int id; QString table; trigger_kind kind; trigger_fn fn; };
    std::vector<hook> hooks_;
    int next_id_ = 1;
};

}  // namespace db
