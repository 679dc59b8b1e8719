/*
 * Keeps the list of changed heads and ends it in one of two ways: write saves the held tables,
 * revert discards their pending rows. Both then release the locks and call clear, which empties
 * the list and signals. A refused write leaves list and origin untouched, so it can be tried again
 * or reverted.
 */
#include "engines/reservation/plan_decision.h"

#include <algorithm>

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"

namespace engines::reservation {

plan_decision::plan_decision(db::session& s, QObject* parent) : QObject(parent), s_(s) {}

const QStringList& plan_decision::held_tables()
{
    // Bookings first: the room-booking rule reads them with the day rows at the commit.
    static const QStringList t{QStringLiteral("s_reser_hq"), QStringLiteral("s_reser_p"), QStringLiteral("s_reser"),
                               QStringLiteral("s_reser_d"), QStringLiteral("s_reser_bo")};
    return t;
}

QString plan_decision::recordstoupdate() const
{
    QStringList l;
    for (long long r : heads_)
        l << QString::number(r);
    return l.join(u' ');
}

void plan_decision::hold(const std::vector<long long>& heads, origin by)
{
    if (heads.empty())
        return;
    // A head changed by two runs is listed once: holding 5 and 7, then 7 and 9, gives 5, 7, 9. The
    // origin becomes that of the latest run.
    for (long long r : heads)
        if (std::find(heads_.begin(), heads_.end(), r) == heads_.end())
            heads_.push_back(r);
    origin_ = by;
    emit changed();
}

plan_decision::result plan_decision::write()
{
    result r;
    if (!waiting())
        return r;
    // Another workstation may edit a head only once this session lets it go; a head whose
    // lock is gone (and taken elsewhere) is not written over.
    db::cursor& h = s_.at(QStringLiteral("s_reser"));
    for (long long rec : heads_) {
        if (h.is_locked(rec))
            continue;
        // The first head that cannot be locked again ends the write before anything is saved; its
        // record number is the detail.
        if (!h.lock(rec)) {
            r.ok = false;
            r.lock_lost = true;
            r.detail = QString::number(rec);
            return r;
        }
    }
    std::vector<db::cursor*> cursors;
    for (const QString& t : held_tables())
        if (db::cursor* c = s_.find(t))
            cursors.push_back(c);
    try {
        s_.save(cursors);
    } catch (const db::error& e) {
        // Only errors marked as expected become a result; others pass on to the caller, with the
        // list still in place.
        if (!e.expected())
            throw;
        r.ok = false;
        r.detail = e.message();
        return r;
    }
    s_.unlock_all();
    clear();
    return r;
}

void plan_decision::revert()
{
    for (auto it = held_tables().rbegin(); it != held_tables().rend(); ++it)
        if (db::cursor* c = s_.find(*it))
            c->revert_all();
    s_.unlock_all();
    clear();
}

void plan_decision::clear()
{
    // Read before the list is emptied, so that clearing an idle decision emits nothing.
    const bool was = waiting();
    heads_.clear();
    origin_ = origin::none;
    if (was)
        emit changed();
}

}  // namespace engines::reservation
