// code_control: reading and writing the positional control texts of code lists.
#pragma once

#include <optional>

#include <QString>

#include "platform/db/db_fwd.h"

namespace engines::common {

class code_control {
public:
    // Positions `from`..`to` (1-based) of a control text, padded with blanks.
    static QString mid(const QString& control, int from, int to);
    // The control text with positions `from`..`to` holding `text` (padded or cut to them); a
    // shorter control is padded up to them, and what follows them is kept.
    static QString with(const QString& control, int from, int to, const QString& text);
    // A code (a reservation type, two characters) listed in a control text that names
    // codes one after another. A blank code is never listed: two blanks occur in any
    // padded control text and would list a reservation without a type everywhere.
    static bool lists(const QString& control, const QString& code);
    // The stored control text of entry pool + form + field + code of the code lists (the
    // fields as the row holds them); nullopt when it is not stored.
    static std::optional<QString> stored(db::session& s, const QString& pool, const QString& form, const QString& field,
                                         const QString& code);
};

}  // namespace engines::common
