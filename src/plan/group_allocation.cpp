/*
 * Builds the night list for the requested period, copies its identities out, then handles one
 * reservation at a time: seek the head, lock it, gather its path records, allocate the eligible
 * ones. The two cursors belong to the context and are shared with the engine, so they are put back
 * on the wanted records before each use. The outcome separates changed heads from those whose lock
 * was refused.
 */
#include "plan/group_allocation.h"

#include "engines/f_roomres.h"
#include "engines/reservation_context.h"
#include "engines/reser_nights.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace plan {

group_allocation::outcome group_allocation::run(engines::reservation_context& ctx, f_roomres& rr, const QString& org,
                                                const QString& firm, const xbase::date& first,
                                                const xbase::date& departure)
{
    outcome o;
    db::session& s = ctx.session();
    db::cursor& head = ctx.s_reser();
    db::cursor& path = ctx.s_reser_p();
    engines::reser_nights::request r;
    // House codes are padded to three characters because the seek key is plain concatenation: a
    // one-character org takes two blanks, so firm starts at position four and the identity at
    // seven.
    r.org = xbase::padr(org, 3);
    r.firm = xbase::padr(firm, 3);
    r.first = first;
    r.last = departure;
    r.unallocated_only = true;
    r.rule = QStringLiteral("nights");
    engines::reser_nights::build(s, r);
    // The identities first: the candidates' cursor is dropped before anything can fail.
    QStringList idents;
    {
        db::cursor& n = s.at(engines::reser_nights::alias);
        n.scan({}, [&](db::cursor& c) {
            idents << c.text(QStringLiteral("ident"));
            return true;
        });
    }
    engines::reser_nights::drop(s);

    for (const QString& ident : idents) {
        const QString key = r.org + r.firm + ident;
        if (!head.seek(key, db::seek_mode::exact))
            continue;
        const long long recno = head.recno();
        // A lock held before the run is remembered, so an unchanged head gives back only a lock
        // taken here.
        const bool held_before = head.is_locked(recno);
        if (!held_before && !head.lock(recno)) {
            ++o.skipped;
            continue;
        }
        std::vector<long long> paths;
        if (path.seek(key))
            path.scan_while([&](const db::cursor& p) { return p.text(QStringLiteral("ident")) == ident; },
                            [&](db::cursor& p) {
                                // Record numbers are gathered before any allocation, so the scan
                                // doesn't depend on a cursor the allocation may move.
                                paths.push_back(p.recno());
                                return true;
                            });
        bool processed = false;
        for (long long p : paths) {
            head.go_record(recno);
            path.go_record(p);
            if (!rr.auto_eligible(first, departure))
                continue;
            rr.cmd_auto();
            processed = true;
        }
        if (processed) {
            head.go_record(recno);
            rr.roomstatus();
            o.heads.push_back(recno);
        } else if (!held_before) {
            head.unlock(recno);
        }
    }
    return o;
}

}  // namespace plan
