/*
 * Checks and stores user passwords in two forms: a salted libsodium hash, and three numeric codes
 * consulted only for rows whose hash is blank. The user's level enters both forms, so a password
 * has to be stored again after the level changes. Storing writes the hash and sets the codes to
 * zero, which moves a row to the hash for good.
 */
#include "framework/user_password.h"

#include "framework/security_level.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

#include <sodium.h>

#include "platform/xbase/code_page.h"
#include "platform/xbase/convert.h"

namespace framework {

namespace {

// Padding makes "abc" and "abc  " the same input, so it does not matter whether a caller has
// already padded the password.
QByteArray hash_input(const QString& password, const QString& level)
{
    // padded, never cut: a longer password keeps all its characters in the hash
    QString p = password;
    if (p.size() < user_password::password_width)
        p = xbase::padr(p, user_password::password_width);
    return (p + security_level::stored(level)).toUtf8();
}

bool sodium_ready()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

QString user_password::typed_form(const QString& typed) { return xbase::padr(typed, password_width); }

// Ten password bytes and two level bytes are spread over three numbers of four digits each, every
// byte used once. The order of positions is part of the stored format: changing it would
// invalidate existing codes.
user_password::codes user_password::codes_of(const QString& password, const QString& level)
{
    const xbase::code_page& cp = xbase::code_page::by_name(xbase::settings::defaults().code_page);
    const QByteArray pw = cp.encode(xbase::padr(password, password_width));
    const QByteArray lv = cp.encode(security_level::stored(level));
    auto digit = [](const QByteArray& b, int position) {  // 1-based
        // 116 is the highest digit in base 117: 'A' counts as 65, 'z' (122) as 116.
        return std::min<long long>(static_cast<unsigned char>(b.at(position - 1)), 116);
    };
    auto number = [](long long d1, long long d2, long long d3, long long d4) {
        // Four digits of 65 give 105002300; the largest result is 117^4 - 1 = 187388720.
        return ((d1 * 117 + d2) * 117 + d3) * 117 + d4;
    };
    codes c;
    c.code1 = number(digit(pw, 4), digit(lv, 2), digit(pw, 8), digit(pw, 10));
    c.code2 = number(digit(pw, 9), digit(pw, 2), digit(lv, 1), digit(pw, 1));
    c.code3 = number(digit(pw, 6), digit(pw, 5), digit(pw, 3), digit(pw, 7));
    return c;
}

QString user_password::hash(const QString& password, const QString& level)
{
    if (!sodium_ready())
        return {};
    const QByteArray in = hash_input(password, level);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, in.constData(), static_cast<unsigned long long>(in.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

// A present hash alone decides: if it fails, or libsodium cannot start, the codes are not tried.
bool user_password::matches(const QString& typed, const QString& level, const QString& pwhash, const codes& stored)
{
    const QString h = xbase::alltrim(pwhash);
    if (!h.isEmpty()) {
        if (!sodium_ready())
            return false;
        const QByteArray in = hash_input(typed, level);
        const QByteArray encoded = h.toLatin1();
        return crypto_pwhash_str_verify(encoded.constData(), in.constData(), static_cast<unsigned long long>(in.size())) == 0;
    }
    return codes_of(typed, level) == stored;
}

namespace {


}  // namespace

std::function<bool()> user_password::row_check(const db::cursor& u, const QString& typed)
{
    const codes stored{u.get_integer(u.index_of(QStringLiteral("code1"))), u.get_integer(u.index_of(QStringLiteral("code2"))),
                       u.get_integer(u.index_of(QStringLiteral("code3")))};
    // The row's values are captured by copy, so the check can run later, after the cursor has
    // moved.
    return [typed = typed_form(typed), level = u.text(QStringLiteral("seclevel")), pwhash = xbase::rtrim(u.text(QStringLiteral("pwhash"))),
            stored] { return matches(typed, level, pwhash, stored); };
}

bool user_password::row_matches(const db::cursor& u, const QString& typed)
{
    return row_check(u, typed)();
}

bool user_password::row_has_codes_only(const db::cursor& u)
{
    return xbase::rtrim(u.text(QStringLiteral("pwhash"))).isEmpty();
}

bool user_password::store(db::cursor& u, const QString& password)
{
    // The level comes from the row, so a new level must be written there first. If hashing fails,
    // the row stays untouched.
    const QString h = hash(typed_form(password), u.text(QStringLiteral("seclevel")));
    if (h.isEmpty())
        return false;
    u.replace(QStringLiteral("pwhash"), h);
    for (const char* f : {"code1", "code2", "code3"})
        u.replace(QString::fromLatin1(f), xbase::decimal(0));
    return true;
}

}  // namespace framework
