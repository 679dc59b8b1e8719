/*
 * Keeps one listener on one cursor at a time and turns each event it hears into a single flag,
 * which only note() clears.
 */
#include "framework/forms/cursor_watch.h"

#include "platform/db/cursor.h"

namespace forms {

cursor_watch::~cursor_watch() { release(); }

void cursor_watch::release()
{
    if (cursor_ && listener_ >= 0)
        cursor_->unlisten(listener_);
    cursor_ = nullptr;
    listener_ = -1;
    changed_ = true;
}

void cursor_watch::note(db::cursor& c)
{
    // Noting the same cursor again keeps its listener and only clears the flag.
    if (cursor_ != &c) {
        release();
        cursor_ = &c;
        listener_ = c.listen([this](const db::cursor_event& e) {
            changed_ = true;
            if (e.kind == db::event_kind::closed) {
                cursor_ = nullptr;   // it goes, and its listeners with it
                listener_ = -1;
            }
        });
    }
    changed_ = false;
}

}  // namespace forms
