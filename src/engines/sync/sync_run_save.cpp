// updaterows: one booking's buffered records stored in one transaction across hqvar and
// hqshared, all or nothing.
#include "engines/sync/sync_run.h"

#include <QFile>

#include "engines/availability/room_booking_check.h"
#include "engines/guests/guest_mirror.h"
#include "engines/guests/mirror_push.h"
#include "framework/error_handler.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/next_count.h"

namespace engines::sync {

namespace {

using xbase::s;

const QString crlf = QStringLiteral("\r\n");

// A value for the error message: text trimmed, numbers in their shortest form, and empty for other
// types, a missing field or no current row, so that reporting a failure does not itself depend on
// a complete booking.
QString shown_value(const db::cursor& c, const QString& field)
{
    if (!c.on_row() || c.field_index(field) < 0)
        return {};
    const xbase::value v = c.get(field);
    if (v.is_text())
        return v.text().trimmed();
    if (v.is_numeric())
        return v.number().normalized().to_qstring();
    return {};
}

}  // namespace

run_context::save_result sync_run::save_rows(bool room_taken_kept)
{
    // The caller's selected cursor is remembered here and selected again before each return,
    // whatever the steps between have selected.
    db::cursor* selected = s_.selected();
    db::cursor& guest = table(s("s_guest"));
    // Asked before the save, because afterwards the row is stored and no longer tells whether it
    // was new.
    const bool new_guest = guest.on_row() && guest.is_added();
    // An answer out of order never takes the next booking number back.
    db::cursor& conn = stored_connection();
    if (conn.on_row()) {
        const int f = conn.field_index(s("in_count"));
        // Only a changed counter is compared with its stored value, and the buffer is written
        // again only if the number to keep differs from the one in it.
        if (f >= 0 && conn.field_changed(f)) {
            const xbase::decimal kept = next_count::kept(conn.stored_value(f).number(), conn.get_number(f));
            if (kept != conn.get_number(f))
                conn.replace(f, xbase::value(kept));
        }
    }
    std::vector<db::cursor*> cursors;
    for (const QString& alias : saved_tables())
        cursors.push_back(&table(alias));
    try {
        s_.save(cursors);
    } catch (const db::error& e) {
        // With room_taken_kept a clash over the room is not treated as an error: nothing is
        // reported and the buffers stay as they are, so the caller can change the booking and save
        // again. Without it the same clash ends as failed.
        if (room_taken_kept && engines::availability::room_booking_check::is_clash(e)) {
            if (selected)
                s_.select(*selected);
            return save_result::room_taken;
        }
        // Read before the buffers are reverted, since the revert may take the booking's row or its
        // number away.
        const QString reg = shown_value(table(s("s_reser")), s("reg"));
        // nothing of the booking stays in the buffers either: the next run fetches it again
        for (db::cursor* c : cursors)
            c->revert_all();
        // The number is padded to five places: 1062 becomes " 1062", followed by the cause.
        const QString engine = QString::number(e.number()).rightJustified(5) + u' ' + e.cause();
        // An unattended run writes to the log, an attended one tells the user interface. With
        // neither, the return value alone reports the failure.
        if (o_.autorun) {
            log_record(framework::datetime_text(os::clock::now_value()) + s(" Error number: ") + s("Error:") + engine + crlf +
                       s("Table: ") + e.table() + crlf + s("Internet-Interface") + crlf + s("Booking not processed: ") + reg +
                       crlf + crlf);
        } else if (o_.ui) {
            o_.ui->save_failed(s("Error:") + crlf + engine + crlf + s("Table: ") + e.table() + crlf + s("Internet-Interface") +
                               crlf + s("Booking not processed: ") + reg);
        }
        if (selected)
            s_.select(*selected);
        return save_result::failed;
    }
    // Reached only after a successful save, so the mirror never gets a guest that was rolled back.
    // The outcome of the push does not change the result: the booking is stored.
    if (new_guest && !framework::g().inst.g_mysql.trimmed().isEmpty()) {
        if (engines::guests::guest_mirror* m = engines::guests::mirror()) {
            // a guest the mirror did not take waits in its queue and goes with the next push
            engines::guests::mirror_push(s_, *m).push(guest, table(s("s_guest_st")), u'I', false);
        }
    }
    if (selected)
        s_.select(*selected);
    return save_result::stored;
}

}  // namespace engines::sync
