/*
 * Allocates a period's group reservations in one pass: run builds the candidate list, copies its
 * idents, then seeks, locks and walks each head. each_eligible_path visits a head's paths and
 * hands the eligible ones to a callback, which here calls cmd_auto. Both work through the current
 * rows of the shared head and path cursors, so the walk puts these back on their records before
 * each path.
 */
#include "engines/reservation/group_allocation.h"

#include "engines/common/reservation_context.h"
#include "engines/reservation/f_roomres.h"
#include "engines/reservation/reser_nights.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines::reservation {

group_allocation::outcome group_allocation::run(engines::common::reservation_context& ctx, f_roomres& rr, const framework::house_key& house,
                                                const xbase::date& first,
                                                const xbase::date& departure)
{
    outcome o;
    db::session& s = ctx.session();
    db::cursor& head = ctx.s_reser();
    db::cursor& path = ctx.s_reser_p();
    engines::reservation::reser_nights::request r;
    r.house = house;
    r.first = first;
    r.last = departure;
    r.unallocated_only = true;
    r.rule = QStringLiteral("nights");
    engines::reservation::reser_nights::build(s, r);
    // The identities first: the candidates' cursor is dropped before anything can fail.
    QStringList idents;
    {
        db::cursor& n = s.at(engines::reservation::reser_nights::alias);
        n.scan({}, [&](db::cursor& c) {
            idents << c.text(QStringLiteral("ident"));
            return true;
        });
    }
    engines::reservation::reser_nights::drop(s);

    for (const QString& ident : idents) {
        const QString key = house.key() + ident;
        if (!head.seek(key, db::seek_mode::exact))
            continue;
        const long long recno = head.recno();
        // The head may already be locked because an earlier run's changes still wait in this
        // session. Such a lock is kept below even when no path is processed now, since those
        // pending rows depend on it.
        const bool held_before = head.is_locked(recno);
        if (!held_before && !head.lock(recno)) {
            ++o.skipped;
            continue;
        }
        bool processed = false;
        each_eligible_path(head, path, rr, recno, first, departure, [&](long long) {
            rr.cmd_auto();
            processed = true;
        });
        // One processed path is enough: roomstatus then runs once for the head, after all its
        // paths.
        if (processed) {
            rr.roomstatus();
            o.heads.push_back(recno);
        } else if (!held_before) {
            head.unlock(recno);
        }
    }
    return o;
}

void group_allocation::each_eligible_path(db::cursor& heads, db::cursor& paths, f_roomres& rr, long long head,
                                          const xbase::date& first, const xbase::date& departure,
                                          const std::function<void(long long position)>& fn)
{
    // Record numbers are gathered before fn runs, because fn may change or move the paths cursor
    // and so disturb a scan in progress.
    std::vector<long long> list;
    heads.go_record(head);
    db::order_guard keep(paths);
    paths.set_order(QStringLiteral("lkey"));
    paths.scan_key({heads.get(QStringLiteral("org")), heads.get(QStringLiteral("firm")), heads.get(QStringLiteral("ident"))},
            [&](db::cursor& c) {
                list.push_back(c.recno());
                return true;
            });
    for (long long p : list) {
        // The previous fn may have left either cursor elsewhere, and auto_eligible gets only the
        // dates, so both rows are made current again.
        heads.go_record(head);
        paths.go_record(p);
        if (rr.auto_eligible(first, departure))
            fn(paths.number(QStringLiteral("position")).to_int());
    }
    heads.go_record(head);
}

}  // namespace engines::reservation
