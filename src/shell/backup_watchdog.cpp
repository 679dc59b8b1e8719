#include "shell/backup_watchdog.h"

#include <sodium.h>

#include <QDir>
#include <QFile>

namespace shell {

namespace {

using key_bytes = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

key_bytes key_of(const QString& pass_phrase)
{
    key_bytes k{};
    const QByteArray p = pass_phrase.toUtf8();
    crypto_generichash(k.data(), k.size(), reinterpret_cast<const unsigned char*>(p.constData()), size_t(p.size()),
                       nullptr, 0);
    return k;
}

long long number_of(const QString& text)
{
    bool ok = false;
    const long long n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

}  // namespace

QString backup_watchdog::key_file(const QString& program_folder)
{
    return QDir(program_folder).filePath(QStringLiteral("nelvbackupkey.txt"));
}

QString backup_watchdog::encode(const QString& value, const QString& pass_phrase)
{
    if (sodium_init() < 0)
        return {};
    const key_bytes k = key_of(pass_phrase);
    const QByteArray plain = value.toUtf8();
    QByteArray out(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          size_t(plain.size()), nonce, k.data());
    return QString::fromLatin1(out.toBase64());
}

QString backup_watchdog::decode(const QString& line, const QString& pass_phrase)
{
    if (sodium_init() < 0)
        return {};
    const QByteArray box = QByteArray::fromBase64(line.trimmed().toLatin1());
    if (box.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return {};
    const key_bytes k = key_of(pass_phrase);
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const auto* sealed = nonce + crypto_secretbox_NONCEBYTES;
    const size_t sealed_size = size_t(box.size()) - crypto_secretbox_NONCEBYTES;
    QByteArray plain(int(sealed_size - crypto_secretbox_MACBYTES), '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), sealed, sealed_size, nonce, k.data()) != 0)
        return {};
    return QString::fromUtf8(plain);
}

watchdog_result backup_watchdog::judge(long long warn, long long stop, const QDateTime& last, const QDateTime& now)
{
    watchdog_result r;
    // a last backup that cannot be read counts as none at all
    const long long seconds = last.isValid() ? last.secsTo(now) : now.toSecsSinceEpoch();
    r.hours = seconds < 0 ? 0 : seconds / 3600;
    const QString hours = QString::number(r.hours);
    if (r.hours > stop && stop != 999) {
        r.outcome = watchdog_outcome::stop;
        r.caption = QStringLiteral("Error");
        r.text = QStringLiteral("There was no backup for ") + hours
                 + QStringLiteral(" hours. Please make a backup first to use the system again.");
    } else if (r.hours > warn && warn != 999) {
        r.outcome = watchdog_outcome::warning;
        r.caption = QStringLiteral("Warning");
        r.text = QStringLiteral("There was no backup for ") + hours
                 + QStringLiteral(" hours. Please make a backup to avoid that system stops working after ")
                 + QString::number(stop) + QStringLiteral(" hours without backup. ");
    }
    return r;
}

watchdog_result backup_watchdog::check(const QString& program_folder, const QString& pass_phrase, const QDateTime& now)
{
    QFile f(key_file(program_folder));
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        return judge(0, 0, {}, now);  // present but unreadable: as lines that do not decode
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    const auto line = [&](int n) { return lines.size() >= n ? decode(lines[n - 1], pass_phrase) : QString(); };
    const QDateTime last = QDateTime::fromString(line(4).trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return judge(number_of(line(2)), number_of(line(3)), last, now);
}

}  // namespace shell
