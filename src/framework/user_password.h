// Passwords of users (c_user): rows of older data hold three codes, every writer now stores a
// salted Argon2id hash in `pwhash` and sets the codes to 0. Both forms take the password
// padded with blanks to 10 characters together with the row's two level characters, so a
// row whose level was changed without a new password no longer signs on.
#pragma once

#include <functional>

#include <QString>

#include "platform/db/db_fwd.h"

namespace framework {

class user_password {
public:
    struct codes {
        long long code1 = 0, code2 = 0, code3 = 0;
        bool operator==(const codes&) const = default;
    };

    // The codes of older rows: four characters each, read as digits of base 117 (a
    // character's code in the stored code page, 116 for every code above); only the first
    // ten characters of the password count.
    static codes codes_of(const QString& password, const QString& level);
    // The width both forms pad a password to, and a typed password in that form (padded with
    // blanks, cut to the width) as sign-on and the password change compare it.
    static constexpr int password_width = 10;
    static QString typed_form(const QString& typed);
    // A new hash with a fresh random salt, in the encoded form that holds the function, its
    // parameters, the salt and the hash; empty when hashing failed.
    static QString hash(const QString& password, const QString& level);
    // What sign-on and the password change accept: the hash when the row holds one,
    // otherwise the codes.
    static bool matches(const QString& typed, const QString& level, const QString& pwhash, const codes& stored);

    // --- the password of a c_user row: the one place that reads and writes both forms ---
    // Whether `typed` is the password of the current row of `u`, tested with the row's
    // current level: against `pwhash` when the row holds one, otherwise against its codes.
    static bool row_matches(const db::cursor& u, const QString& typed);
    // The same test taken from the row now and run later, on any thread: it holds copies of
    // the row's values it needs (a hash check takes about 100 ms by design, which the
    // sign-on spends on other work meanwhile).
    static std::function<bool()> row_check(const db::cursor& u, const QString& typed);
    // Whether the row still holds its password in the old code form only.
    static bool row_has_codes_only(const db::cursor& u);
    // Stores `password` on the current row of `u` (in its buffer, the caller saves): a
    // fresh hash over the row's current level in `pwhash`, the three codes 0. False when
    // no hash could be made; the row is then left as it was.
    static bool store(db::cursor& u, const QString& password);
};

}  // namespace framework
