// forms::cursor_watch: whether anything happened to a cursor since a reader took note of it.
//
// A reader that keeps what it derived from a cursor's rows (a grid that fills a work table and
// compares each cell before writing it) may leave its walk out while the cursor is the one it
// watched and nothing came to it since: no field replaced, no row added, deleted or recalled,
// nothing saved, reverted or read again, no change of order or scope, no move and no close.
// The watch listens to the cursor; every event the cursor tells its listeners counts. Its
// holder lets go (release) before the cursor's session goes, as a grid lets go of its
// source (form_grid::release_source).
#pragma once

#include "platform/db/db_fwd.h"

namespace forms {

class cursor_watch {
public:
    cursor_watch() = default;
    ~cursor_watch();
    cursor_watch(const cursor_watch&) = delete;
    cursor_watch& operator=(const cursor_watch&) = delete;

    // From now on `c` is watched and nothing has happened to it.
    void note(db::cursor& c);
    // Whether `c` is the cursor noted last and nothing has happened to it since.
    bool unchanged(const db::cursor& c) const { return &c == cursor_ && !changed_; }
    // Something happened that the cursor does not tell (the reader's own state changed).
    void forget() { changed_ = true; }
    // No cursor watched from now on.
    void release();

private:
    db::cursor* cursor_ = nullptr;
    int listener_ = -1;
    bool changed_ = true;
};

}  // namespace forms
