/*
 * Entries are added and removed at the back of one vector, so an undo takes back the newest move
 * first, by running its reversed request through change_reservation.
 */
#include "plan/move_history.h"

#include <QStringList>

#include "plan/plan_change.h"

namespace plan {

void move_history::append(move_entry e)
{
    entries_.push_back(std::move(e));
    notify();
}

void move_history::drop_last()
{
    if (entries_.empty())
        return;
    entries_.pop_back();
    notify();
}

void move_history::clear()
{
    const bool had = !entries_.empty();
    entries_.clear();
    if (had)
        notify();
}

QString move_history::tooltip(int max) const
{
    QStringList lines;
    for (auto it = entries_.rbegin(); it != entries_.rend() && lines.size() < max; ++it)
        lines << it->text;
    return lines.join(QStringLiteral("\r\n"));
}

desk_api::move_request move_history::backwards(const move_entry& e, int record)
{
    desk_api::move_request r;
    r.record = record;
    r.position = e.position;
    // The rooms swap: a move from 101 to 205 is taken back as one from 205 to 101, onto the bed
    // key of the row it left.
    r.oldroom = e.newroom;
    r.newroom = e.oldroom;
    r.bedkey = e.oldbedkey;
    r.setnewrt = e.rtypeused;
    return r;
}

move_history::undo_result move_history::undo_last(const QString& org, const QString& firm)
{
    undo_result u;
    if (entries_.empty())
        return u;
    // A copy, so the replay does not depend on the list staying as it is while the form runs.
    const move_entry e = entries_.back();
    const reser_change c = change_reservation(org, firm, e.ident, e.position, [&](desk_api::reser_operations& o, int record) {
        u.outcome = o.move_room(backwards(e, record));
    });
    u.ran = c.ran;
    u.editing = c.editing;
    if (c.ran && !c.editing)
        drop_last();
    return u;
}

}  // namespace plan
