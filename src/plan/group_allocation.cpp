#include "plan/group_allocation.h"

#include <algorithm>

#include "engines/f_roomres.h"
#include "engines/reservation_context.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace plan {

std::vector<group_allocation::candidate> group_allocation::select(engines::reservation_context& ctx, const QString& org,
                                                                  const QString& firm, const xbase::date& first,
                                                                  const xbase::date& departure)
{
    std::vector<candidate> out;
    ctx.session().read_rows(
        QStringLiteral("SELECT DISTINCT h.ident, h.nights, h.number FROM s_reser h JOIN s_reser_d d ON d.org = h.org "
                       "AND d.firm = h.firm AND d.ident = h.ident WHERE h.org = ? AND h.firm = ? AND d.regdate >= ? "
                       "AND d.regdate <= ? AND SUBSTR(h.regcode, 1, 1) = '2' AND h.store = 'Y' AND h.quota = '1' "
                       "AND (h.st_hqrtype <> '2' OR h.st_hqbed <> '2')"),
        {org, firm, first, departure}, [&](const std::vector<xbase::value>& r) {
            out.push_back({r[0].text(), r[1].number().to_int(), r[2].number().to_int()});
            return true;
        });
    std::sort(out.begin(), out.end(), [](const candidate& a, const candidate& b) {
        if (a.nights != b.nights)
            return a.nights > b.nights;
        if (a.persons != b.persons)
            return a.persons > b.persons;
        return a.ident < b.ident;
    });
    return out;
}

group_allocation::outcome group_allocation::run(engines::reservation_context& ctx, f_roomres& rr, const QString& org,
                                                const QString& firm, const xbase::date& first,
                                                const xbase::date& departure)
{
    outcome o;
    db::cursor& head = ctx.s_reser();
    db::cursor& path = ctx.s_reser_p();
    db::cursor& booking = ctx.s_reser_hq();
    const xbase::datetime from = xbase::datetime::from_parts(first);
    const xbase::datetime to = xbase::datetime::from_parts(departure);
    for (const candidate& c : select(ctx, org, firm, first, departure)) {
        const QString key = org + firm + c.ident;
        if (!head.seek(key, db::seek_mode::exact))
            continue;
        const long long recno = head.recno();
        const bool held_before = head.is_locked(recno);
        if (!held_before && !head.lock(recno)) {
            ++o.skipped;
            continue;
        }
        // A booking locked against changes keeps the whole reservation as it is.
        bool fixed = false;
        if (booking.seek(key))
            booking.scan_while([&](const db::cursor& b) { return b.text(QStringLiteral("ident")) == c.ident; },
                               [&](db::cursor& b) {
                                   fixed = b.logical(QStringLiteral("fix"));
                                   return !fixed;
                               });
        bool processed = false;
        if (!fixed) {
            std::vector<long long> paths;
            if (path.seek(key))
                path.scan_while([&](const db::cursor& p) { return p.text(QStringLiteral("ident")) == c.ident; },
                                [&](db::cursor& p) {
                                    if (xbase::alltrim(p.text(QStringLiteral("checkio"))).isEmpty()
                                        && p.stamp(QStringLiteral("arrival")) >= from
                                        && p.stamp(QStringLiteral("departure")) <= to)
                                        paths.push_back(p.recno());
                                    return true;
                                });
            for (long long p : paths) {
                head.go_record(recno);
                path.go_record(p);
                rr.cmd_auto();
                processed = true;
            }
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
