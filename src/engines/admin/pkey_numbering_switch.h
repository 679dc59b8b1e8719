// autoincoff / autoincon: the store's numbering of `pkey` switched off and on for the
// operational tables a roll forward replays, and for the stay history of the guest file when
// it lies in the installation's own shared folder. All tables or none: a table another
// workstation or the unattended program has open refuses the switch before any table is
// switched (db::pkey_numbering).
#pragma once

#include <QStringList>

#include "platform/db/db_fwd.h"

namespace engines::admin {

class pkey_numbering_switch {
public:
    // The switched tables in order; s_guest_st last, unless the guest file lies in a shared
    // folder of several installations (g_shared).
    static QStringList tables(bool shared_guest_file);
    static void autoincoff(db::session& s, bool shared_guest_file);
    static void autoincon(db::session& s, bool shared_guest_file);
    static void autoincoff_shared(db::session& s);
    static void autoincon_shared(db::session& s);
};

}  // namespace engines::admin
