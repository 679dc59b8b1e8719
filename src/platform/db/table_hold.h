// Holds of whole tables that every program of an installation sees, on the files and on the
// server, gone when their holder ends or its process dies:
// - an exclusive open: granted only while no other session (of this process or another)
//   has the table open, and while it lasts no other session can open it. Every cursor a
//   session opens on a stored table uses its table; SQL statements of other sessions are
//   not stopped by it (they wait for the holder's transactions as always).
// - alone: the same against other programs only: no session of another process has the
//   table open, and none can open it meanwhile; this program's own sessions go on (the
//   screen keeps its texts open while a maintenance works).
// - a whole-table lock: granted while no other session locks a record of the table or the
//   table, and while it lasts their record locks are refused; others may read and open it.
// Both are a session's own: its cursors use and lock the held table as before. A hold must
// not outlive its session. Neither waits: a table someone else holds is refused at once
// with `refusal`'s text.
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"

namespace db {

class lock_holder;

class table_hold {
public:
    enum class kind { exclusive, alone, lock };

    // Takes the hold of `table` (of the session's installation) for `s`; throws
    // db::error(errc::locked) with `refusal(table)` when someone else holds the table.
    table_hold(session& s, const QString& table, kind k);
    ~table_hold();
    table_hold(const table_hold&) = delete;
    table_hold& operator=(const table_hold&) = delete;

    // nullptr where someone else holds the table.
    static std::unique_ptr<table_hold> try_take(session& s, const QString& table, kind k);
    // Holds of every table of `tables`, or none: the first one held elsewhere throws as the
    // constructor does, and the holds taken before it are let go.
    static std::vector<std::unique_ptr<table_hold>> take_all(session& s, const QStringList& tables, kind k);

    const QString& table() const { return table_; }
    // "File access is denied: ..." naming the table.
    static QString refusal(const QString& table);

private:
    table_hold(lock_holder* h, QString table, kind k) : holder_(h), table_(std::move(table)), kind_(k) {}
    lock_holder* holder_;
    QString table_;
    kind kind_;
};

}  // namespace db
