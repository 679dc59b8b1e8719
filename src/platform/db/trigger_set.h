// Table triggers: C++ hooks run inside a save for every inserted, updated or deleted
// (marked) row of a table. A hook sees the old and new values, may write other tables
// through the session (same transaction), and refuses the change by returning false
// or throwing; the whole save is then rolled back.
//
// Before-commit rules: run once at the outermost commit of a transaction that wrote rows of
// the tables they watch, after the last cursor is written and still inside the transaction,
// with every such row written in it (a cursor's save, an INSERT, UPDATE or DELETE of
// `session::execute`). A rule that looks at several rows together (the beds of a room on a
// night, which a booking row and the day rows of its stay decide between them) belongs here:
// a row trigger sees one row before the others are written. A rule refuses by throwing
// db::error (errc::conflict for a clash with what another writer stored); the commit is not
// made, the transaction stays open and its rollback puts every buffer back.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"
#include "platform/db/row_image.h"

namespace db {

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

// A row written in a transaction, as a before-commit rule sees it.
struct written_row {
    trigger_kind kind;
    QString table;                    // table name, lower case
    std::optional<row_image> old_row; // absent on insert
    std::optional<row_image> new_row; // absent on remove
};

struct commit_event {
    session& s;
    const std::vector<written_row>& rows;  // of the tables the rule watches, in the order written
};

using commit_fn = std::function<void(const commit_event&)>;
// The stored tables a before-commit rule will write at the commit of a change of `table` (its
// log), empty when it writes none now: a save names their files with its own, so that their
// locks are taken at its start, in the order of every writer's locks.
using writes_fn = std::function<QStringList(const QString& table)>;

class trigger_set {
public:
    // Returns an id for remove(). A table may carry several hooks; they run in order.
    int add(const QString& table, trigger_kind kind, trigger_fn fn);
    // A before-commit rule over the rows written to `tables`; the id is for remove().
    // `name` tells callers whether a session carries the rule (has_rule).
    int add_before_commit(const QString& name, const QStringList& tables, commit_fn fn, writes_fn writes = {});
    // The tables the rules over `table` will write at the commit (writes_fn).
    QStringList writes_for(const QString& table) const;
    bool has_rule(const QString& name) const;
    void remove(int id);
    bool empty() const { return hooks_.empty() && rules_.empty(); }
    // Runs the hooks of `ev.table` for `ev.kind`; false when one refused.
    bool run(const trigger_event& ev) const;

    // Whether a before-commit rule watches `table` (its written rows are then kept).
    bool watched(const QString& table) const;
    // Whether a row hook runs for `table` (it may write between the rows of a save).
    bool hooked(const QString& table) const;
    // Whether a hook or a rule concerns `table`: a save of other tables builds no images.
    bool concerns(const QString& table) const;
    // Runs every rule whose tables `rows` touch, each with the rows of its own tables.
    void before_commit(session& s, const std::vector<written_row>& rows) const;

private:
    struct hook { int id; QString table; trigger_kind kind; trigger_fn fn; };
    struct rule { int id; QString name; QStringList tables; commit_fn fn; writes_fn writes; };
    std::vector<hook> hooks_;
    std::vector<rule> rules_;
    int next_id_ = 1;
};

}  // namespace db
