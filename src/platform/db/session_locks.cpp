/*
 * Named locks go through one lock object per database, made at the first lock and reused after;
 * their waits and the store's busy waits both report to the session's current on_wait hook.
 */
#include "platform/db/session.h"

#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/session_impl.h"

// Locks of a session beyond its cursors' records: named locks, the busy wait of the store
// and the hook that is told of every wait.
namespace db {

void session::unlock_all()
{
    for (auto& c : d_->cursors)
        c->unlock_all();
    for (cursor* c : d_->side_cursors)
        c->unlock_all();
}

bool session::lock_name(const QString& database, const QString& name)
{
    auto& l = d_->named_locks[database];
    if (!l) {
        if (d_->pg)
            l = std::make_unique<store_locks>(*d_->st, database);
        else
            l = std::make_unique<record_locks>(inst_->database_file(database));
    }
    // The hook sees this wait as a record_lock one, with the database as its table and 0 as its
    // record number.
    return l->lock(name, 1, opts_.lock_timeout_ms, d_->lock_wait(name, 0));
}

void session::set_busy_timeout(int ms)
{
    opts_.busy_timeout_ms = ms;
    // Only set_wait_hook hands the timeout to the store, so the present hook is set again.
    set_wait_hook(opts_.on_wait);
}

void session::set_wait_hook(wait_hook h)
{
    opts_.on_wait = std::move(h);
    std::function<bool(int)> between;
    if (opts_.on_wait)
        between = [this](int waited) {
            return opts_.on_wait(wait_state{wait_state::what::busy, {}, 0, waited, opts_.busy_timeout_ms});
        };
    d_->st->set_busy_wait(opts_.busy_timeout_ms, std::move(between));
}

std::function<bool(int)> session::impl::lock_wait(const QString& table, long long recno) const
{
    const session_options& o = self->options();
    if (!o.on_wait)
        return {};
    // Options are held by reference, so they must outlive the returned function; table and recno
    // are copied.
    return [&o, table, recno](int waited) {
        return o.on_wait(wait_state{wait_state::what::record_lock, table, recno, waited, o.lock_timeout_ms});
    };
}

void session::unlock_name(const QString& database, const QString& name)
{
    auto it = d_->named_locks.find(database);
    // Looked up with find, so unlocking in a database without an entry creates none.
    if (it != d_->named_locks.end())
        it->second->unlock(name, 1);
}

}  // namespace db
