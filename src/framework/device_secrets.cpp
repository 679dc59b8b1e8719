/*
 * Keeps the installation's "name=value" file: values are sealed when written and opened when read,
 * under the pass phrase of the key file. stored() parses the lines without opening anything, and
 * read(), value() and write() all start from it. Names are trimmed and lower-cased both in parsing
 * and in lookup, because the name is also part of the context a value is sealed under. write()
 * seals one value and replaces the whole file, passing the other entries through unopened.
 */
#include "framework/device_secrets.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "framework/key_file.h"
#include "framework/sealed_text.h"
#include "platform/os/secret_file.h"

namespace framework {

namespace {

const QString k_sealed = QStringLiteral("sealed:");

// Sealing and opening must build the same context: the entry "card.01" is tied to
// "hqdevices:card.01", so its box does not open under another name.
QByteArray context_of(const QString& name)
{
    return (QStringLiteral("hqdevices:") + name).toUtf8();
}

std::optional<QString> device_key(const QString& root, bool make, QString& problem)
{
    return key_file::pass_phrase(QDir(root).filePath(device_secrets::key_file_name()), make, problem);
}

// The clear text of one stored value; `phrase` is read from the key file at the first sealed
// value (an empty phrase: there is no key).
std::optional<QString> opened(const QString& root, const QString& name, const QString& value, std::optional<QString>& phrase)
{
    if (!value.startsWith(k_sealed))
        return value;
    // A missing key is remembered as an empty phrase, so the key file is tried once per call of
    // read(), however many sealed values follow. No key is made here, since a fresh one could not
    // open boxes that already exist.
    if (!phrase) {
        QString why;
        phrase = device_key(root, false, why).value_or(QString());
    }
    if (phrase->isEmpty())
        return std::nullopt;
    auto clear = sealed_text::open(QByteArray::fromBase64(value.mid(k_sealed.size()).toLatin1()), *phrase, context_of(name));
    if (!clear)
        return std::nullopt;
    QString out = QString::fromUtf8(*clear);
    sealed_text::wipe(*clear);
    return out;
}

QString refused_entries(const QString& root, const QStringList& names)
{
    return QStringLiteral("%1 of %2 does not open under this installation's device key (%3)")
        .arg(names.join(QStringLiteral(", ")), QDir(root).filePath(device_secrets::file_name()),
             device_secrets::key_file_name());
}

}  // namespace

std::optional<std::map<QString, QString>> device_secrets::stored(const QString& root, QString& problem)
{
    const QString path = QDir(root).filePath(file_name());
    std::map<QString, QString> out;
    // A missing file is an empty set and not a failure, which lets write() create the file with
    // its first entry.
    if (!QFileInfo::exists(path))
        return out;
    auto text = os::secret_file::contents(path, problem);
    if (!text)
        return std::nullopt;
    for (const QByteArray& raw : text->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Only the first "=" divides the line, so Base64 padding stays in the value:
        // "card=sealed:QUI=" gives "card" and "sealed:QUI=". A line without "=" or without a name
        // before it is skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (line.isEmpty() || line.startsWith(u'#') || eq <= 0)
            continue;
        // When a name occurs twice, the later line wins.
        out[line.left(eq).trimmed().toLower()] = line.mid(eq + 1).trimmed();
    }
    sealed_text::wipe(*text);
    return out;
}

std::optional<std::map<QString, QString>> device_secrets::read(const QString& root, QString& problem)
{
    auto all = stored(root, problem);
    if (!all)
        return std::nullopt;
    std::optional<QString> phrase;
    QStringList refused;
    // The loop steps by hand because erase() already returns the next entry.
    for (auto it = all->begin(); it != all->end();) {
        if (!it->second.startsWith(k_sealed)) {
            ++it;
            continue;
        }
        auto clear = opened(root, it->first, it->second, phrase);
        if (!clear) {
            refused << it->first;
            it = all->erase(it);
            continue;
        }
        it->second = *clear;
        ++it;
    }
    // The map is returned even when entries were refused, so a caller learns of them only from
    // `problem`.
    if (!refused.isEmpty())
        problem = refused_entries(root, refused);
    return all;
}

QString device_secrets::value(const QString& root, const QString& name, QString* problem)
{
    QString why;
    const QString key = name.trimmed().toLower();
    std::optional<QString> out;
    if (const auto all = stored(root, why)) {
        // Only the requested entry is opened, so another one that does not open has no effect
        // here. A name that is not there leaves `problem` empty.
        if (const auto it = all->find(key); it != all->end()) {
            std::optional<QString> phrase;
            out = opened(root, key, it->second, phrase);
            if (!out)
                why = refused_entries(root, {key});
        }
    }
    if (problem)
        *problem = why;
    return out.value_or(QString());
}

bool device_secrets::write(const QString& root, const QString& name, const QString& value, QString& problem)
{
    auto all = stored(root, problem);
    if (!all)
        return false;
    const QString key = name.trimmed().toLower();
    // Either character would break the one-line form: the name would be cut at its first "=", and
    // a line break would start another entry.
    if (key.isEmpty() || key.contains(u'=') || key.contains(u'\n') || value.contains(u'\n')) {
        problem = QStringLiteral("\"%1\" cannot be stored in the device file").arg(name);
        return false;
    }
    // Removing an entry needs no key, so the key file is neither read nor made.
    if (value.isEmpty()) {
        all->erase(key);
    } else {
        const auto phrase = device_key(root, true, problem);
        if (!phrase)
            return false;
        QByteArray clear = value.toUtf8();
        const QByteArray box = sealed_text::seal(clear, *phrase, context_of(key));
        sealed_text::wipe(clear);
        if (box.isEmpty()) {
            problem = QStringLiteral("the value of \"%1\" cannot be sealed").arg(name);
            return false;
        }
        (*all)[key] = k_sealed + QString::fromLatin1(box.toBase64());
    }
    const QString path = QDir(root).filePath(file_name());
    const QString fresh = path + QStringLiteral(".new");
    // NewOnly refuses an existing file, so one left by an interrupted write has to go first.
    QFile::remove(fresh);
    QFile f(fresh);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        problem = QStringLiteral("the file %1 cannot be written").arg(path);
        return false;
    }
    QByteArray text;
    for (const auto& [k, v] : *all)
        text += (k + u'=' + v + u'\n').toUtf8();
    // A short write or failed flush counts as failure; the new file is then removed and the old
    // one stays in place.
    const bool written = f.write(text) == text.size() && f.flush();
    sealed_text::wipe(text);
    f.close();
    // rename() puts the new file in the old one's place in one step.
    if (!written || std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(fresh);
        problem = QStringLiteral("the file %1 cannot be written").arg(path);
        return false;
    }
    return true;
}

}  // namespace framework
