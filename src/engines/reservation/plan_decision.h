// plan_decision: the allocation changes a room-plan window holds back in its own data session
// until the front desk decides about them as a whole. The automatic allocation of the plan
// and the optimisation dialog both make their changes in the window's session and hand the
// heads they changed (each locked by the session's s_reser) to the window's decision; the
// plan meanwhile shows the pending allocation.
//
// Held back together: the room bookings, paths, heads, day rows and board rows of the
// changed reservations. `write` stores them in one transaction through the session's save,
// so the room-booking rule every save meets decides about the beds; it first confirms that
// every changed head is still locked by this session. A refused or failed write is rolled
// back whole and everything stays pending, the locks too. `revert` throws all five away and
// releases the locks.
//
// While changes wait the window cannot be closed, its exit and house switch are refused, and
// the other of the two allocation runs is disabled (`made_by`).
#pragma once

#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"

namespace engines::reservation {

class plan_decision : public QObject {
    Q_OBJECT
public:
    enum class origin { none, automatic, optimiser };

    struct result {
        bool ok = true;
        bool lock_lost = false;  // a head is no longer locked by this session and could not be again
        QString detail;          // what refused or failed, as the store says it
    };

    explicit plan_decision(db::session& s, QObject* parent = nullptr);

    // The tables held back, in the order the write stores them.
    static const QStringList& held_tables();

    // Changes wait for a decision.
    bool waiting() const { return !heads_.empty(); }
    origin made_by() const { return origin_; }
    // The changed heads' record numbers, separated by a blank (the host's recordstoupdate).
    QString recordstoupdate() const;
    const std::vector<long long>& heads() const { return heads_; }

    // A run changed these heads (locked by the session's s_reser). The heads of earlier runs
    // that still wait stay in the list: their rows are as pending as the new ones. A run
    // that changed nothing (empty list) changes nothing here.
    void hold(const std::vector<long long>& heads, origin by);

    // Confirms every head's lock, then writes the held tables in one transaction and
    // releases the locks. On failure nothing is written and everything stays as it was.
    result write();
    // Throws away the pending rows of the held tables, releases the locks, empties the list.
    void revert();

signals:
    // The list or the state changed (idle to pending, pending to idle, more heads).
    void changed();

private:
    void clear();

    db::session& s_;
    std::vector<long long> heads_;
    origin origin_ = origin::none;
};

}  // namespace engines::reservation
