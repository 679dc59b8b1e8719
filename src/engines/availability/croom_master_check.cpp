/*
 * Guards conference rooms at commit time by comparing the old and new images of the written
 * s_croom rows and looking for bookings under the old code. Both lookups hand over to
 * room_master_check with the booking table and column of conference rooms; the check itself throws
 * to refuse the save.
 */
#include "engines/availability/croom_master_check.h"

#include "engines/availability/room_master_check.h"

#include <set>
#include <tuple>

#include "framework/house_key.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/trigger_set.h"
#include "platform/xbase/convert.h"

namespace engines::availability {

const QString croom_master_check::rule_name = QStringLiteral("conference rooms");

QString croom_master_check::booked_by(db::session& s, const framework::house_key& house, const QString& croom)
{
    return room_master_check::booked_by(s, QStringLiteral("s_reser_cr"), QStringLiteral("croom"), house, croom);
}

QString croom_master_check::booked_by(db::session& s, const db::cursor& croom_row)
{
    return room_master_check::booked_by(s, QStringLiteral("s_reser_cr"), QStringLiteral("croom"), croom_row);
}

void croom_master_check::install(db::trigger_set& rules)
{
    rules.add_before_commit(rule_name, {QStringLiteral("s_croom")}, &verify);
}

void croom_master_check::verify(const db::commit_event& ev)
{
    // A set, so a room written several times in one transaction is looked up once.
    std::set<std::tuple<QString, QString, QString>> guarded;
    // Inserts have no old row and pass. A deletion, or a code changed from "A1" to "A2", guards
    // "A1", the code existing bookings name; edits that keep the code cost no lookup.
    for (const db::written_row& w : ev.rows)
        if (w.table == u"s_croom" && w.old_row && (!w.new_row || w.new_row->text("croom") != w.old_row->text("croom")))
            guarded.emplace(w.old_row->text("org"), w.old_row->text("firm"), w.old_row->text("croom"));
    for (const auto& [org, firm, croom] : guarded) {
        const framework::house_key house(org, firm);
        const QString reg = booked_by(ev.s, house, croom);
        // Any non-empty answer refuses, including the "?" of a booking without its head. The first
        // booked room ends the check.
        if (!reg.isEmpty())
            throw db::error(db::errc::refused, QStringLiteral("s_croom"), house.key() + croom,
                            QStringLiteral("conference room %1 is booked (reservation %2): it is not deleted")
                                .arg(xbase::rtrim(croom), reg.trimmed()));
    }
}

}  // namespace engines::availability
