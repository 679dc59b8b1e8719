/*
 * Turns holds of whole tables into calls on the lock holder of the table's database. A hold is
 * taken by the public constructor or try_take and given back by the destructor, which must use the
 * same kind. The holder is borrowed from the session, not owned.
 */
#include "platform/db/table_hold.h"

#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/record_locks.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"

namespace db {

namespace {

lock_holder* holder_of(session& s, const QString& table)
{
    const table_def& def = s.inst().tables().at(table);
    // The session's own databases stay attached while it lives, with their lock holders.
    return detail::access::of(s).database(s.inst(), def.database()).locks.get();
}

bool take(lock_holder* h, const QString& table, table_hold::kind k)
{
    switch (k) {
    case table_hold::kind::exclusive: return h->use_table(table, use_kind::exclusive);
    case table_hold::kind::alone: return h->use_table(table, use_kind::alone);
    // A whole-table lock is a record-lock matter, not a use of the table, and goes to lock_table
    // below.
    case table_hold::kind::lock: break;
    }
    return h->lock_table(table);
}

}  // namespace

QString table_hold::refusal(const QString& table)
{
    return QStringLiteral("File access is denied: the table %1 is in use by another workstation or program. "
                          "Close it there (or wait for the unattended program to end) and try again.")
        .arg(table.toLower());
}

table_hold::table_hold(session& s, const QString& table, kind k) : holder_(holder_of(s, table)), table_(table.toLower()), kind_(k)
{
    // When this throws, the destructor does not run, so a refused hold gives back nothing it never
    // had.
    if (!take(holder_, table_, kind_))
        throw error(errc::locked, table_, {}, refusal(table_));
}

std::unique_ptr<table_hold> table_hold::try_take(session& s, const QString& table, kind k)
{
    lock_holder* h = holder_of(s, table);
    if (!take(h, table.toLower(), k))
        return nullptr;
    // The private constructor only records the hold taken above; the public one would take it a
    // second time.
    return std::unique_ptr<table_hold>(new table_hold(h, table.toLower(), k));
}

std::vector<std::unique_ptr<table_hold>> table_hold::take_all(session& s, const QStringList& tables, kind k)
{
    std::vector<std::unique_ptr<table_hold>> held;
    for (const QString& t : tables)
        held.push_back(std::make_unique<table_hold>(s, t, k));  // a refusal lets the others go
    return held;
}

table_hold::~table_hold()
{
    // A destructor must not let an exception out, least of all while take_all unwinds after a
    // refusal.
    try {
        if (kind_ == kind::lock)
            holder_->unlock_table(table_);
        else
            holder_->end_use(table_, kind_ == kind::exclusive ? use_kind::exclusive : use_kind::alone);
    } catch (...) {
        // a connection that dropped took the hold with it
    }
}

}  // namespace db
