// move_history: the room moves saved from one bed plan page, oldest first, kept for the
// undo of the day view. Only a move whose save went through is recorded; a switch of the
// house empties the list. The undo replays the newest entry backwards through a hidden
// reservation form and drops it once that form has left edit mode.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "desk_api/reser_operations.h"

namespace plan {

struct move_entry {
    QString ident;       // the reservation, 17 characters
    QString newroom;     // the room the booking went to
    QString oldroom;     // the room it came from
    QString oldbedkey;   // bed key of the row it came from ("++" the room as a whole)
    // The room-type use the old booking had when the move asked which type it counts as;
    // none: the move left the use alone, so its undo does too.
    std::optional<QString> rtypeused;
    QString text;        // the move as its question named it
    int position = 0;    // the path
};

class move_history {
public:
    const std::vector<move_entry>& entries() const { return entries_; }
    int count() const { return int(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    // The newest entry; the history must not be empty.
    const move_entry& last() const { return entries_.back(); }

    void append(move_entry e);
    void drop_last();
    void clear();

    // The texts of the newest `max` entries, newest first, one per line (CR LF): the undo
    // button's tooltip. Empty for an empty history.
    QString tooltip(int max = 10) const;

    // The move that takes `e` back on reservation record `record`: from its new room to the
    // room and bed key it came from, its room-type use put back when the move changed it.
    static desk_api::move_request backwards(const move_entry& e, int record);

    // What became of an undo of the newest entry.
    struct undo_result {
        bool ran = false;        // a form was found and positioned on the reservation
        bool editing = false;    // the form stayed in edit mode (its save did not go through)
        desk_api::move_outcome outcome;
    };
    // Replays the newest entry backwards in a hidden form of the pool for house org+firm.
    // The entry is dropped and the form closed once the form is out of edit mode (saved,
    // refused or taken back); a form still editing stays open and keeps the entry. Nothing
    // happens, the entry kept, when the reservation is gone.
    undo_result undo_last(const QString& org, const QString& firm);

    // Told after every change of the list (the undo button's state and tooltip).
    std::function<void()> changed;

private:
    void notify() const
    {
        if (changed)
            changed();
    }
    std::vector<move_entry> entries_;
};

}  // namespace plan
