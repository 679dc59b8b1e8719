// mirror_push: a saved or deleted guest sent to the MySQL mirror (only while g_mysql is set):
// one connection per save; the guest row in the save's mode and, when the user may edit stay
// history (security level 20 or higher and the setting "editguesth" "Y") or the guest was
// deleted, its stay-history rows. A connection that fails is written to the run log ("MySQL
// Connect Failed - Guest s_guest: " and the guest's key). A guest whose push did not get
// through waits in mysqlbuf (written at once, outside any save) and is sent again, as it then
// stands, before the next push and when a guest form opens, until the mirror takes it: the
// mirror never keeps missing a change because it was down for one save.
#pragma once

#include <QChar>
#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"

namespace engines::guests {

class guest_mirror;

class mirror_push {
public:
    mirror_push(db::session& s, guest_mirror& m) : s_(s), m_(m) {}

    // The user of `state` may send stay history along with a saved guest.
    static bool stays_allowed(const framework::globals& state);

    // Sends the guest `guest` stands on ("I", "U" or "D"), with the stay-history rows of
    // `stays` (the form's s_guest_st, moved back to the guest's first row afterwards) when
    // `with_stays`; the guests waiting in the queue first. False when it did not get through
    // (the guest then waits).
    bool push(const db::cursor& guest, db::cursor& stays, QChar mode, bool with_stays);
    // Sends the waiting guests (their stay history through `stays`); false when one did not
    // get through.
    bool retry(db::cursor& stays);

private:
    bool connect(const QString& key);
    bool send(const db::cursor& guest, db::cursor& stays, QChar mode, bool with_stays);
    const db::cursor& sendable(const db::cursor& guest);
    bool send_waiting(db::cursor& stays, const QString& except);
    void wait(const QString& key, QChar mode, bool with_stays);
    void sent(const QString& key);
    db::cursor& queue();

    db::session& s_;
    guest_mirror& m_;
};

}  // namespace engines::guests
