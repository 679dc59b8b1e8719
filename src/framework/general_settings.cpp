/*
 * Reads and writes single rows of c_genera by a key padded to fixed width. Reading and writing
 * both pass the key through stored_key(), so they agree on its form; text() adds trimming and a
 * fallback to read().
 */
#include "framework/general_settings.h"

#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace framework {

QString general_settings::stored_key(const QString& key)
{
    return xbase::padr(xbase::rtrim(key), key_width);
}

std::optional<QString> general_settings::read(db::session& s, const QString& key)
{
    std::optional<QString> out;
    const QString k = stored_key(key);
    if (xbase::rtrim(key).size() > key_width)
        return out;  // no stored key is longer than the field
    s.read_rows(QStringLiteral("SELECT field, code FROM c_genera WHERE field = ?"), {xbase::value(k)},
                [&](const std::vector<xbase::value>& r) {
                    // the comparison of the store may pass over trailing blanks of either side
                    if (xbase::padr(r[0].text(), key_width) != k)
                        return true;
                    // A row whose code is not text yields an empty string, not nullopt, so text()
                    // then returns "" and not the fallback.
                    out = r[1].is_text() ? r[1].text() : QString();
                    return false;
                });
    return out;
}

QString general_settings::text(db::session& s, const QString& key, const QString& fallback)
{
    const std::optional<QString> v = read(s, key);
    return v ? xbase::alltrim(*v) : fallback;
}

bool general_settings::write(db::session& s, const QString& key, const QString& value, QString* error)
{
    const QString k = stored_key(key);
    try {
        s.begin();
        try {
            const long long changed =
                s.execute(QStringLiteral("UPDATE c_genera SET code = ? WHERE field = ?"), {xbase::value(value), xbase::value(k)});
            // No row updated means the key is new; the insert shares the transaction with the
            // update.
            if (changed == 0)
                s.execute(QStringLiteral("INSERT INTO c_genera (field, code) VALUES (?, ?)"), {xbase::value(k), xbase::value(value)});
            s.commit();
        } catch (...) {
            // Undone first, then passed to the outer catch, which turns it into false and the
            // error text. A failing begin() goes there directly, without a rollback.
            s.rollback();
            throw;
        }
    } catch (const std::exception& e) {
        // any failure, of the store or of the statement, is the caller's to report
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

}  // namespace framework
