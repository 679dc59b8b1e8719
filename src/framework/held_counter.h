// Counters drawn for a save that writes them with its own rows.
//
// nelv::draw stores the raised counter in a commit of its own, so that a number handed out
// is never handed out again. A save that draws its numbers and then writes its rows in one
// transaction can let that transaction carry the raises instead: a held draw leaves the
// raised row in the counter cursor's buffer (a cursor that keeps its changes until save(),
// as a form's cursors do) and keeps the row's record lock, so that no other desk draws the
// same number meanwhile; the save, which writes that cursor with its own tables, stores the
// raises with its rows in its one commit. What is still pending when the hold ends (the
// save refused before its write, or its transaction rolled back) is stored alone then, as
// the plain draw would have stored it at once: the numbers stay used, and the locks go.
//
// The lock is held only while the save runs: end() (or arm(): a rollback of the session's
// write ends the hold) before anything may wait for the user.
#pragma once

#include <vector>

#include <QString>

#include "framework/nelv.h"

namespace framework {

class held_counters {
public:
    held_counters() = default;
    ~held_counters();  // end()
    held_counters(const held_counters&) = delete;
    held_counters& operator=(const held_counters&) = delete;

    // Draws as n.draw(name, request) does (a missing row created as there, committed at
    // once), the raise left pending under the row's lock; a counter held already is raised
    // again in the buffer. Where the counter cursor stores every change at once, or another
    // object's counters are held, this is n.draw itself.
    nelv::draw_result draw(nelv& n, const QString& name, const nelv::draw_request& request = {});
    // From now on the session's rollback (the save's write refused) ends the hold at once.
    void arm();
    // Stores what the caller's commit did not, alone; the locks go. The record numbers it
    // stored.
    std::vector<long long> end();
    // For counters drawn together with no save of the caller's to carry them: their raises
    // in one short transaction of their own (the counter file's alone, one commit for all),
    // then the locks go. What that transaction could not store is stored as end() does;
    // inside an open transaction, whose commit would come after the locks went, this is end().
    void end_together();
    // A buffer put back after end() (a save's derivation undone) may hold the raises end()
    // stored as pending again: those copies go, the rows read as stored.
    static void drop_copies(db::cursor& c, const std::vector<long long>& stored);
    bool held() const { return c_ != nullptr; }

private:
    void forget();

    db::cursor* c_ = nullptr;
    std::vector<long long> rows_;  // the held counters' record numbers
    int listener_ = -1;
    bool armed_ = false;
};

}  // namespace framework
