// Passwords of users (c_user): rows of older data hold three codes, every writer now stores a
// salted Argon2id hash in `pwhash` and sets the codes to 0. Both forms take the password
// padded with blanks to 10 characters together with the row's two level characters, so a
// row whose level was changed without a new password no longer signs on.
#pragma once

#include <QString>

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
    // A new hash with a fresh random salt, in the encoded form that holds the function, its
    // parameters, the salt and the hash; empty when hashing failed.
    static QString hash(const QString& password, const QString& level);
    // What sign-on and the password change accept: the hash when the row holds one,
    // otherwise the codes.
    static bool matches(const QString& typed, const QString& level, const QString& pwhash, const codes& stored);
};

}  // namespace framework
