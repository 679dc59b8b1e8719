// sealed_text: authenticated secret-key encryption under a pass phrase (libsodium's secret
// box, XSalsa20-Poly1305). A sealed text is the 24-byte nonce followed by the box; it opens
// only under the same pass phrase and the same context, and a single changed byte makes it
// not open at all.
//
// The key is the BLAKE2b hash of the pass phrase; with a context (bytes that tie the text
// to where it is stored, a row's identity) the key is the hash of the context keyed with
// that hash, so a sealed text moved to another row does not open there either.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace framework {

class sealed_text {
public:
    // Empty when libsodium cannot start.
    static QByteArray seal(const QByteArray& plain, const QString& pass_phrase, const QByteArray& context = {});
    // Nothing when the text was changed, is cut short or was sealed under another phrase or
    // context.
    static std::optional<QByteArray> open(const QByteArray& sealed, const QString& pass_phrase,
                                          const QByteArray& context = {});
    // A new random pass phrase (32 random bytes, Base64).
    static QString random_pass_phrase();
    // Overwrites the bytes before they are let go.
    static void wipe(QByteArray& bytes);
};

}  // namespace framework
