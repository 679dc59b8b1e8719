#include "engines/common/buffer_guard.h"

#include <map>

#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace engines::common {

buffer_guard::buffer_guard(db::session& s) : s_(s)
{
    // Most derivations change few of the buffers: each is copied (without moving the cursor
    // or reading the store) only when it first changes. The buffering cursors are marked
    // together, in one piece.
    std::vector<db::marked_buffer> marks = db::mark_buffers(s);
    buffers_.reserve(marks.size());
    for (db::marked_buffer& m : marks) {
        db::cursor* c = m.c;
        buffers_.push_back({c, c->order(), c->eof() || c->bof() ? 0 : c->recno(), std::move(m.rows)});
    }
}

void buffer_guard::restore()
{
    for (buffer& b : buffers_) {
        db::cursor& c = *b.c;
        if (!s_.find(c.alias()))
            continue;
        // The rows as they stood, appended ones under their own numbers; a buffer the
        // derivation left alone stays as it is.
        db::put_back(c, b.rows);
        if (c.order() != b.order)
            c.set_order(b.order);
        if (b.recno == 0 || !c.go_record(b.recno)) {
            c.go_bottom();
            c.skip();
        }
    }
}

}  // namespace engines::common
