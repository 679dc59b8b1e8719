/*
 * Takes a snapshot of the session's writable buffered cursors (pending rows, order and position)
 * on construction and puts it back in restore(). Restoring first reverts what is pending by then,
 * so the cursors end with the pending changes of the snapshot and not with later ones.
 */
#include "engines/buffer_guard.h"

#include <map>

#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace engines {

buffer_guard::buffer_guard(db::session& s) : s_(s)
{
    for (db::cursor* c : s.cursors()) {
        if (c->is_read_only() || c->buffer_mode() == db::buffering::none)
            continue;
        buffer b;
        b.c = c;
        b.order = c->order();
        // 0 stands for "on no row"; it must be read before the walk over the pending rows moves
        // the cursor.
        b.recno = c->eof() || c->bof() ? 0 : c->recno();
        if (c->has_pending()) {
            const int n = c->field_count();
            for (long long recno : c->pending_rows()) {
                if (!c->go_record(recno))
                    continue;
                row r;
                r.recno = recno;
                r.added = c->is_added();
                r.deleted = c->is_deleted();
                // A row both added and deleted in the buffer leaves nothing to bring back, so it
                // is not recorded.
                if (r.added && r.deleted)
                    continue;
                r.values.reserve(size_t(n));
                for (int i = 0; i < n; ++i)
                    r.values.push_back(c->get(i));
                b.rows.push_back(std::move(r));
            }
            if (b.recno != 0)
                c->go_record(b.recno);
            else
                c->go_bottom(), c->skip();
        }
        buffers_.push_back(std::move(b));
    }
}

void buffer_guard::restore()
{
    for (buffer& b : buffers_) {
        db::cursor& c = *b.c;
        if (!s_.find(c.alias()))
            continue;
        c.revert_all();
        // An appended row may get another record number than it had. If the saved position was
        // added row 7 and append() now gives 9, the cursor has to go to 9.
        std::map<long long, long long> renumbered;
        for (const row& r : b.rows) {
            if (r.added) {
                c.append();
                renumbered[r.recno] = c.recno();
            } else if (!c.go_record(r.recno)) {
                continue;
            }
            // Only rows that existed before their deletion get here, as the constructor leaves out
            // the added ones; the mark alone is renewed, not the field values.
            if (r.deleted) {
                c.mark_deleted();
                continue;
            }
            // Only fields that differ are replaced, so the others are not written a second time.
            for (int i = 0; i < int(r.values.size()); ++i)
                if (!(c.get(i) == r.values[size_t(i)]))
                    c.replace(i, r.values[size_t(i)]);
        }
        if (c.order() != b.order)
            c.set_order(b.order);
        long long recno = b.recno;
        if (auto it = renumbered.find(recno); it != renumbered.end())
            recno = it->second;
        if (recno == 0 || !c.go_record(recno)) {
            c.go_bottom();
            c.skip();
        }
    }
}

}  // namespace engines
