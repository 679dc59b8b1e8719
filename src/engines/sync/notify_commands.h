// notify_commands: the notification command of a run (code list in_msg: "S"/"SI" bookings
// arrived, "W"/"WI" warnings, "LO", "PF", "PL"), run in the evaluator's sandbox. It sees
// `w_this`, the run (booking_count, warnings, autorun, house: read only), and the actions
// of this list alone:
//   sendmessage(recipients, text)  a message to users' mailboxes (recipients as the
//                                  messages form takes them: user codes or "*" + level,
//                                  one per line or separated by ";")
//   runlog(text)                   a line in the run log
// No file, process, network, macro or EVALUATE(). A command that fails is logged and the
// run goes on. Editing the list's commands needs security level 30 (the c_code save's rule).
#pragma once

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"

namespace engines::sync {

class notify_commands {
public:
    notify_commands(db::session& s, nelv& config) : s_(s), config_(config) {}

    void set_run(int booking_count, const QString& warnings, bool autorun, const QString& house);
    // Runs `command` as a script; false when it did not compile or failed (logged).
    bool run(const QString& command);

    // The security level a user needs to change a command of the list.
    static QString editing_level() { return QStringLiteral("30"); }

private:
    db::session& s_;
    nelv& config_;
    int booking_count_ = 0;
    QString warnings_, house_;
    bool autorun_ = false;
};

}  // namespace engines::sync
