/*
 * Seals payment-card numbers for storage, opens them again and masks them for display.
 * seal_card_number and open_card_number undo each other only under the same phrase, which
 * card_phrase reads from the installation's key file. seal_stored_card_numbers walks s_guest with
 * both, trying to open each value first to tell sealed numbers from clear ones.
 */
#include "engines/guests/card_number.h"

#include <stdexcept>

#include "framework/card_log.h"
#include "framework/sealed_text.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines::guests {

namespace {
// Given to both seal and open, so the two must use one value.
const QByteArray card_context = QByteArrayLiteral("s_guest.ccnumber");
// A number is sealed padded to one length, so that its sealed text's length tells nothing.
constexpr int sealed_digits = 20;
}

// A 16-digit number gains four blanks here, which open_card_number trims off again.
QString seal_card_number(const QString& number, const QString& phrase)
{
    if (number.trimmed().isEmpty() || phrase.isEmpty())
        return {};
    QByteArray plain = xbase::padr(number, sealed_digits).toUtf8();
    const QByteArray sealed = framework::sealed_text::seal(plain, phrase, card_context);
    framework::sealed_text::wipe(plain);
    return QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> open_card_number(const QString& stored, const QString& phrase)
{
    if (stored.trimmed().isEmpty())
        return QString();
    // An empty stored value has already returned an empty number, so nullopt means that something
    // is stored but cannot be opened.
    if (phrase.isEmpty())
        return std::nullopt;
    auto plain = framework::sealed_text::open(QByteArray::fromBase64(stored.trimmed().toLatin1()), phrase, card_context);
    if (!plain)
        return std::nullopt;
    const QString out = xbase::rtrim(QString::fromUtf8(*plain));
    framework::sealed_text::wipe(*plain);
    return out;
}

QString masked_card_number(const QString& number)
{
    const QString n = number.trimmed();
    if (n.size() <= 4)
        return n;
    // A 16-digit number shows twelve stars and its last four digits.
    return QString(n.size() - 4, u'*') + n.right(4);
}

QString card_phrase(const QString& root, QString& problem)
{
    const auto keys = framework::card_keys::read(root, true, problem);
    return keys ? keys->card : QString();
}

sealed_numbers seal_stored_card_numbers(db::session& s, const QString& phrase)
{
    if (phrase.isEmpty())
        throw std::runtime_error("The card numbers cannot be sealed: the installation has no card key.");
    sealed_numbers n;
    const QString alias = QStringLiteral("cn_guest");
    db::cursor& g = s.open(QStringLiteral("s_guest"), alias);
    try {
        for (bool on = g.go_top(); on; on = g.skip()) {
            const QString stored = g.text(QStringLiteral("ccnumber"));
            if (stored.trimmed().isEmpty())
                continue;
            // a sealed number opens only under its phrase: whatever opens was sealed before
            if (open_card_number(stored, phrase)) {
                ++n.kept;
                continue;
            }
            const QString sealed = seal_card_number(stored, phrase);
            // The number is not blank and the phrase is set, so an empty result can only mean that
            // sealing failed; storing it would lose the number.
            if (sealed.isEmpty())
                throw std::runtime_error("The card numbers cannot be sealed: the cipher does not start.");
            g.replace(QStringLiteral("ccnumber"), xbase::value(sealed));
            g.save_row();
            ++n.sealed;
        }
    } catch (...) {
        s.close(alias);
        throw;
    }
    s.close(alias);
    return n;
}

}  // namespace engines::guests
