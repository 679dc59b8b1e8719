/*
 * Refuses a commit that would remove, retype or renumber a booked room, or store a closing period
 * that ends before it starts. install() registers verify() for the two tables; verify() first
 * walks the written rows, checking closings at once and collecting touched rooms, then asks
 * booked_by() about each collected room. The booked_by() overloads all lead to the one that runs
 * the query.
 */
#include "engines/availability/room_master_check.h"

#include <set>
#include <tuple>

#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/trigger_set.h"
#include "platform/xbase/convert.h"

namespace engines::availability {

QString room_master_check::booked_by(db::session& s, const framework::house_key& house, const QString& room)
{
    return booked_by(s, QStringLiteral("s_reser_hq"), QStringLiteral("room"), house, room);
}

QString room_master_check::booked_by(db::session& s, const db::cursor& room_row)
{
    return booked_by(s, QStringLiteral("s_reser_hq"), QStringLiteral("room"), room_row);
}

QString room_master_check::booked_by(db::session& s, const QString& bookings, const QString& field, const db::cursor& master)
{
    // Off a stored row there is no house or code to ask about, and the empty result reads as not
    // booked.
    if (master.eof() || master.bof() || master.recno() < 0)
        return {};
    return booked_by(s, bookings, field, framework::house_key::of_row(master), master.text(field));
}

// `bookings` and `field` are names of the code, never typed input.
QString room_master_check::booked_by(db::session& s, const QString& bookings, const QString& field, const framework::house_key& house, const QString& code)
{
    QString reg;
    // Keeps a booking without a head, where the join gives no reg, apart from no booking at all:
    // the first returns "?", the second an empty text.
    bool any = false;
    s.read_rows(QStringLiteral("SELECT r.reg FROM %1 h LEFT JOIN s_reser r ON r.org = h.org AND r.firm = h.firm "
                               "AND r.ident = h.ident WHERE h.org = ? AND h.firm = ? AND h.%2 = ?")
                    .arg(bookings, field),
                {house.org(), house.firm(), code}, [&](const std::vector<xbase::value>& r) {
                    any = true;
                    reg = r[0].is_text() ? r[0].text() : QString();
                    // One booking is enough, so reading stops at the first row.
                    return false;
                });
    return any ? (reg.trimmed().isEmpty() ? QStringLiteral("?") : reg) : QString();
}

const QString room_master_check::rule_name = QStringLiteral("rooms and closing periods");

void room_master_check::install(db::trigger_set& rules)
{
    rules.add_before_commit(rule_name, {QStringLiteral("s_room"), QStringLiteral("s_closed")}, &verify);
}

void room_master_check::verify(const db::commit_event& ev)
{
    using key = std::tuple<QString, QString, QString>;
    // A set, so a room written several times in one commit is queried once.
    std::set<key> guarded;
    for (const db::written_row& w : ev.rows) {
        // A newly inserted room has no old row and needs no check.
        if (w.table == u"s_room" && w.old_row) {
            const db::row_image& o = *w.old_row;
            const bool removed = !w.new_row;
            const bool retyped = w.new_row && w.new_row->text("rtype") != o.text("rtype");
            const bool renamed = w.new_row && w.new_row->text("room") != o.text("room");
            // The old number is the key, because existing bookings name the room by it: renaming
            // 101 to 102 looks up the bookings of 101.
            if (removed || retyped || renamed)
                guarded.emplace(o.text("org"), o.text("firm"), o.text("room"));
        } else if (w.table == u"s_closed" && w.new_row) {
            const xbase::date from = w.new_row->get(QStringLiteral("dfrom")).as_date();
            const xbase::date to = w.new_row->get(QStringLiteral("dto")).as_date();
            // An empty dto means open-ended and passes; equal dates pass too, as a closing of one
            // day.
            if (!to.empty() && to < from)
                throw db::error(db::errc::refused, QStringLiteral("s_closed"), framework::house_key(w.new_row->text("org"), w.new_row->text("firm")).key(),
                                QStringLiteral("the closing period ends on %1, before it starts on %2")
                                    .arg(xbase::dtoc(to), xbase::dtoc(from)));
        }
    }
    for (const auto& [org, firm, room] : guarded) {
        const framework::house_key house(org, firm);
        const QString reg = booked_by(ev.s, house, room);
        if (!reg.isEmpty())
            throw db::error(db::errc::refused, QStringLiteral("s_room"), house.key() + room,
                            QStringLiteral("room %1 is booked (reservation %2): its type stays and it is not deleted")
                                .arg(xbase::rtrim(room), reg.trimmed()));
    }
}

}  // namespace engines::availability
