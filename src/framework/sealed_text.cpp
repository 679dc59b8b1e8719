/*
 * Seals bytes with libsodium's secret box and opens them again. Both directions derive the key
 * afresh from pass phrase and context and wipe it after use, so no state is kept between calls.
 * Each entry that needs libsodium starts it first, which may be repeated without harm.
 */
#include "framework/sealed_text.h"

#include <array>

#include <sodium.h>

namespace framework {

namespace {

using key_bytes = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

const unsigned char* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

key_bytes key_of(const QString& pass_phrase, const QByteArray& context)
{
    key_bytes k{};
    const QByteArray p = pass_phrase.toUtf8();
    crypto_generichash(k.data(), k.size(), bytes(p), size_t(p.size()), nullptr, 0);
    if (!context.isEmpty()) {
        // The first hash is copied out because k is both the key of the second hash and the place
        // its result goes.
        key_bytes base = k;
        crypto_generichash(k.data(), k.size(), bytes(context), size_t(context.size()), base.data(), base.size());
        sodium_memzero(base.data(), base.size());
    }
    return k;
}

}  // namespace

QByteArray sealed_text::seal(const QByteArray& plain, const QString& pass_phrase, const QByteArray& context)
{
    if (sodium_init() < 0)
        return {};
    key_bytes k = key_of(pass_phrase, context);
    // Room for nonce, tag and text: 10 plain bytes give 24 + 16 + 10 = 50.
    QByteArray out(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A nonce must not repeat under one key, so each call draws a new one; equal texts therefore
    // seal differently.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, bytes(plain), size_t(plain.size()), nonce, k.data());
    sodium_memzero(k.data(), k.size());
    return out;
}

std::optional<QByteArray> sealed_text::open(const QByteArray& sealed, const QString& pass_phrase, const QByteArray& context)
{
    // The length is checked before the subtractions below, which would wrap around on shorter
    // input. Exactly 40 bytes pass and stand for an empty text.
    if (sodium_init() < 0 || sealed.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    key_bytes k = key_of(pass_phrase, context);
    const auto* nonce = bytes(sealed);
    const auto* box = nonce + crypto_secretbox_NONCEBYTES;
    const size_t box_size = size_t(sealed.size()) - crypto_secretbox_NONCEBYTES;
    QByteArray plain(int(box_size - crypto_secretbox_MACBYTES), '\0');
    const bool ok = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box, box_size, nonce, k.data()) == 0;
    sodium_memzero(k.data(), k.size());
    if (!ok)
        return std::nullopt;
    return plain;
}

QString sealed_text::random_pass_phrase()
{
    if (sodium_init() < 0)
        return {};
    QByteArray raw(32, '\0');
    randombytes_buf(raw.data(), size_t(raw.size()));
    const QString phrase = QString::fromLatin1(raw.toBase64());
    wipe(raw);
    return phrase;
}

void sealed_text::wipe(QByteArray& b)
{
    if (!b.isEmpty())
        sodium_memzero(b.data(), size_t(b.size()));
    b.clear();
}

}  // namespace framework
