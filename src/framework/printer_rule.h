// Printer rules (c_printer): which of the four keys a rule fills decides its rank, the
// order in which sign-on tries the rules. Four filled keys come first, then three, two, one
// and none; among equal counts the order of the table in printer_rule.cpp.
#pragma once

#include <optional>

#include <QString>

#include "platform/db/db_fwd.h"

namespace framework {

class printer_rule {
public:
    // The rank " 1" to "16" (two characters, right-aligned) of a rule whose computer,
    // terminal client, system user and program user are filled or blank.
    static QString rank(const QString& pmachine, const QString& pterminal, const QString& pwinuser,
                        const QString& usercode);

    // What a session is matched by: computer and system user of the machine identity,
    // the terminal client (empty at a console), the signed-on user's code and the number
    // of the terminal session (0 when it cannot be read).
    struct session_values {
        QString machine, winuser, client, usercode;
        int session_id = 0;
        // The three names upper-cased, the user code without trailing blanks: as the keys
        // of a rule are stored and compared.
        session_values normalised() const;
    };
    struct printers {
        QString printer, printerpos;
        QString key;  // the winning rule's lkey (its four keys, padded), to find it again
    };
    // The rule that wins for the session: among the rules whose four keys are each empty or
    // equal to the session's value (whole values, trailing blanks aside), the first in rank
    // order; its printers without trailing blanks and with "#SESS#" replaced by the session
    // number. nullopt when no rule matches.
    static std::optional<printers> for_session(db::session& s, const session_values& v);
    // The rule's key: the four keys padded to 20, 20, 20 and 10 characters, in key order.
    static QString key(const QString& pmachine, const QString& pterminal, const QString& pwinuser,
                       const QString& usercode);
};

}  // namespace framework
