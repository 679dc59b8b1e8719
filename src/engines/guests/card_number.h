// card_number: the guest's payment-card number as s_guest.ccnumber stores it, sealed under
// the installation's card pass phrase (its key file). The guest form's card page and the
// data fix that seals numbers stored in clear share these, so a number stays readable
// whichever of them wrote it.
#pragma once

#include <optional>

#include <QString>

#include "platform/db/db_fwd.h"

namespace engines::guests {

// The card number as stored: padded or cut to 20 characters and sealed under the
// installation's card pass phrase (Base64); empty for an empty number or without the key.
QString seal_card_number(const QString& number, const QString& phrase);
// The number a stored value holds (trailing blanks trimmed); nothing when it does not open.
std::optional<QString> open_card_number(const QString& stored, const QString& phrase);
// Outside edit mode: every character but the last four digits shown as "*".
QString masked_card_number(const QString& number);
// The installation's card pass phrase (its key file, made with a random phrase when
// missing); empty with `problem` when the file cannot be had.
QString card_phrase(const QString& root, QString& problem);

struct sealed_numbers {
    int sealed = 0;   // numbers stored in clear, now sealed
    int kept = 0;     // numbers that already open under the phrase
};

// Seals every card number of s_guest that is stored in clear under `phrase`, row by row
// through `s`; a number that already opens under it is left as it is, so a second run
// changes nothing. Throws std::runtime_error without a phrase.
sealed_numbers seal_stored_card_numbers(db::session& s, const QString& phrase);

}  // namespace engines::guests
