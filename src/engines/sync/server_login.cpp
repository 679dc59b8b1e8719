/*
 * Turns the login and password into sealed control texts and back. Both directions share the key
 * file lookup in phrase and the context bytes from context_of, so a change to either must suit
 * texts already stored. Opening runs code "0" before "1" and stops at the first failure, leaving
 * its reason in `problem`.
 */
#include "engines/sync/server_login.h"

#include <QDir>

#include "engines/prices/channel_connections.h"
#include "framework/key_file.h"
#include "framework/nelv.h"
#include "framework/sealed_text.h"

namespace engines::sync {

namespace {

// Trimmed, so " 0 " and "0" both give "c_code;in_gnorf;0".
QByteArray context_of(const QString& code) { return QStringLiteral("c_code;in_gnorf;%1").arg(code.trimmed()).toUtf8(); }

std::optional<QString> phrase(const QString& root, bool make, QString& problem)
{
    return framework::key_file::pass_phrase(QDir(root).filePath(engines::prices::channel_credentials::key_file_name()), make, problem);
}

std::optional<QString> open_code(const QString& root, nelv& config, const QString& code, QString& problem)
{
    // A missing code or blank text gives an empty string, not nullopt, and returns before the key
    // file is needed.
    if (!config.code(QStringLiteral("in_gnorf"), xbase::value(code)))
        return QString();
    const QString stored = config.control().trimmed();
    if (stored.isEmpty())
        return QString();
    const std::optional<QString> p = phrase(root, false, problem);
    if (!p)
        return std::nullopt;
    std::optional<QByteArray> clear = framework::sealed_text::open(QByteArray::fromBase64(stored.toLatin1()), *p, context_of(code));
    if (!clear) {
        problem = QStringLiteral("code %1 of list in_gnorf does not open").arg(code);
        return std::nullopt;
    }
    const QString out = QString::fromUtf8(*clear);
    // Wiping must follow the decoding above, which still reads these bytes.
    framework::sealed_text::wipe(*clear);
    return out;
}

}  // namespace

std::optional<server_login::login> server_login::open(const QString& root, nelv& config, QString& problem)
{
    login out;
    const std::optional<QString> user = open_code(root, config, QStringLiteral("0"), problem);
    if (!user)
        return std::nullopt;
    const std::optional<QString> password = open_code(root, config, QStringLiteral("1"), problem);
    if (!password)
        return std::nullopt;
    out.user = user->trimmed();
    out.password = password->trimmed();
    return out;
}

std::optional<QString> server_login::seal(const QString& root, const QString& code, const QString& clear, QString& problem)
{
    // An empty value is stored as empty text, which open_code reads back as empty without a key.
    if (clear.isEmpty())
        return QString();
    const std::optional<QString> p = phrase(root, true, problem);
    if (!p)
        return std::nullopt;
    QByteArray bytes = clear.toUtf8();
    const QByteArray sealed = framework::sealed_text::seal(bytes, *p, context_of(code));
    framework::sealed_text::wipe(bytes);
    if (sealed.isEmpty()) {
        problem = QStringLiteral("the login cannot be sealed");
        return std::nullopt;
    }
    // Base64 is pure ASCII, so open_code's toLatin1 restores it exactly.
    return QString::fromLatin1(sealed.toBase64());
}

}  // namespace engines::sync
