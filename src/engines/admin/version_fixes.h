// The data fixes of the version steps (updatef2100, updatef2110, updatef2120, and the older
// updatef290, updatef280, updatef270, updatef260, updatef260b an administrator runs by name): each rewrites
// the affected rows of the open databases once, with the change log off for its work and
// put back after it. The version update records each fix it ran per target version, so a
// rerun after a failure never runs one twice (the guest-file consolidation of updatef2110
// would delete the moved guests).
#pragma once

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"

namespace engines::admin {

struct fix_context {
    QString org, firm;  // the installation's default house (g_org, g_firm)
    QString version;    // the stored data version (g_version)
};

class version_fixes {
public:
    // True when `program` is a fix of this build; all of them, newest first.
    static bool known(const QString& program);
    static QStringList names();
    // Runs the fix; throws std::exception (db::error) on failure.
    static void run(const QString& program, db::session& s, const fix_context& c);

    // Problem reports without a problem type get "99".
    static void updatef2100(db::session& s);
    // Stays without identity get one from their creation stamp and guest number; in
    // organisation "K&Y" at "2.10.0" the guest file is consolidated on house "K&Y000".
    static void updatef2110(db::session& s, const fix_context& c);
    // The day view and the calendar get their minimum window sizes.
    static void updatef2120(db::session& s);
    // Run by name only (the command window):
    // price paths of the own booking server's connections, due dates of bills from their
    // reservation, payment terms without leading blanks.
    static void updatef280(db::session& s);
    // paths take their reservation's allocation template; the reservation form's captions
    // apply their rules.
    static void updatef270(db::session& s);
    // card numbers stored in clear are sealed under the installation's card key (a number
    // that opens under it already is left, so a second run changes nothing).
    static void updatef290(db::session& s);
    // settled bill heads marked deleted are recalled; the change log's key table gets its row
    // (numbering from 1); the tool bar's size is capped at "1".
    static void updatef260(db::session& s);
    // bill heads that share org+firm+ident+jnumber get numbers of their own from 9999
    // downward (their lines with them), then the unique tag "pkey" of s_jhead is made anew.
    // The heads are held alone for the run.
    static void updatef260b(db::session& s);
};

}  // namespace engines::admin
