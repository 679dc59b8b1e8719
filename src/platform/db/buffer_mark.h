// A mark of a cursor's buffer, for a caller that may have to put the buffer back exactly as
// it was (a derivation that fails half-way) while most of its work leaves most buffers
// alone: the buffer is copied (as cursor::copy_buffer copies it) only when it first changes
// after the mark, every operation that changes the pending rows asking first, and put_back
// leaves a buffer that did not change since the mark as it is.
#pragma once

#include <memory>
#include <vector>

#include "platform/db/db_fwd.h"

namespace db {

struct marked_buffer;

class buffer_mark {
public:
    struct state;

private:
    friend buffer_mark mark_buffer(cursor& c);
    friend std::vector<marked_buffer> mark_buffers(session& s);
    friend void put_back(cursor& c, const buffer_mark& mark);
    std::shared_ptr<state> d_;
};

buffer_mark mark_buffer(cursor& c);

// A buffering cursor of a session and its mark (mark_buffers).
struct marked_buffer {
    cursor* c = nullptr;
    buffer_mark rows;
};
// The marks of every cursor of `s` that buffers (table or row buffering, not read-only), in
// the order opened: the session's cursors walked in place and the marks made in one piece,
// for a caller that marks them all at once and drops them together.
std::vector<marked_buffer> mark_buffers(session& s);
// The buffer as it stood at the mark, appended rows under their own numbers (the listeners
// hear of it as of a revert); nothing when it did not change since.
void put_back(cursor& c, const buffer_mark& mark);

}  // namespace db
