/*
 * Changes the check-in state of one path through two table-buffered cursors on a session opened
 * for this call alone. Both rows are found by exact key, locked, read again, changed and handed to
 * a single save, and the returned value tells the caller how far that got.
 */
#include "engines/desklists/checkin_state.h"

#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines::desklists {

checkin_write write_checkin_state(db::session& from, const framework::house_key& house, const QString& ident, int position,
                                  const QString& state, const QString& user)
{
    const QString &org = house.org(), &firm = house.firm();
    db::session s(from.inst_ptr());
    s.set_lock_timeout(from.lock_timeout());
    db::cursor& head = s.open(QStringLiteral("s_reser"), QStringLiteral("s_reser"), db::buffering::table);
    db::cursor& path = s.open(QStringLiteral("s_reser_p"), QStringLiteral("s_reser_p"), db::buffering::table);
    head.set_order(QStringLiteral("lkey"));
    path.set_order(QStringLiteral("lkey"));
    if (!head.seek_fields({org, firm, ident}, db::seek_mode::exact)
        || !path.seek_fields({org, firm, ident, xbase::decimal(position)}, db::seek_mode::exact))
        return checkin_write::not_stored;
    // The path is tried only once the head is locked. If the path then fails, the head's lock is
    // already held, so this exit releases both.
    if (!head.lock() || !path.lock()) {
        s.unlock_all();
        return checkin_write::locked;
    }
    try {
        head.refresh_row();
        path.refresh_row();
        head.replace(QStringLiteral("cdate"), os::clock::now_value());
        head.replace(QStringLiteral("user"), user);
        // Only the first character is kept: "18" would be stored as "1".
        path.replace(QStringLiteral("checkio"), state.isEmpty() ? QStringLiteral(" ") : state.left(1));
        s.save({&head, &path});
    } catch (const db::error&) {
        s.unlock_all();
        return checkin_write::failed;
    }
    path.unlock();
    head.unlock();
    return checkin_write::stored;
}

}  // namespace engines::desklists
