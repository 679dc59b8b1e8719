/*
 * Reads hqstore.ini from an installation's folder and turns it into store_settings, or throws with
 * the file's name and the reason. parse knows only the shape of the text: one section, key=value
 * lines, no key twice. store_settings::read then judges what the keys say, in a fixed order: a
 * password first, then unknown keys, the port, database and user, and last the passfile on disk. A
 * missing file is the one case that yields the SQLite default; once the file exists, the result is
 * either a server or an error.
 */
#include "platform/db/store_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStringList>

#include <map>

#include "platform/db/error.h"
#include "platform/os/secret_file.h"

namespace db {

namespace {

// The file as an administrator writes it, read the way INI readers do: sections and keys
// without regard to case, blanks around names and values dropped, ";" and "#" lines
// comments, a value in double quotes taken without them. Anything else is not understood.
struct ini_text {
    std::map<QString, QString> postgresql;  // lower-case key -> value
    // Empty when the text was understood. parse returns at the first problem with the keys read so
    // far still in the map, so test this before using them.
    QString problem;                        // why the file is not understood
};

ini_text parse(const QByteArray& bytes)
{
    ini_text t;
    bool in_section = false, seen_section = false;
    // A byte-order mark, as some editors write one, is not part of the first line.
    const QList<QByteArray> lines = (bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes).split('\n');
    // Blank and comment lines are counted too, so i + 1 in a message is the line number an editor
    // shows. Trimming also takes off the carriage return of Windows line ends.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        const auto where = [&](const QString& what) { return QStringLiteral("line %1 %2").arg(i + 1).arg(what); };
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']')) {
                t.problem = where(QStringLiteral("is not a section name in brackets"));
                return t;
            }
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (name.compare(QStringLiteral("postgresql"), Qt::CaseInsensitive) != 0) {
                t.problem = where(QStringLiteral("names the section [%1]; the only section is [postgresql]").arg(name));
                return t;
            }
            if (seen_section) {
                t.problem = where(QStringLiteral("begins the section [postgresql] a second time"));
                return t;
            }
            in_section = seen_section = true;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // The line is trimmed, so an "=" at position 0 means an empty key and -1 means no "=" at
        // all. Only the first "=" divides: "passfile=/a=b" gives the value "/a=b".
        if (eq <= 0) {
            t.problem = where(QStringLiteral("is not key=value"));
            return t;
        }
        if (!in_section) {
            t.problem = where(QStringLiteral("stands before the section [postgresql]"));
            return t;
        }
        const QString key = line.left(eq).trimmed().toLower();
        QString value = line.mid(eq + 1).trimmed();
        // Blanks were dropped before the quotes are taken off, so blanks inside them survive. A
        // lone quote character is shorter than two and stays as the value. A ";" behind a value is
        // not a comment: "port=5432 ; main" keeps the whole text and read refuses it as a port.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        if (t.postgresql.contains(key)) {
            t.problem = where(QStringLiteral("gives \"%1\" a second time").arg(key));
            return t;
        }
        t.postgresql[key] = value;
    }
    // An empty file, or one of comments only, ends here and is refused as well.
    if (!seen_section)
        t.problem = QStringLiteral("holds no section [postgresql]");
    return t;
}

}  // namespace

store_settings store_settings::read(const QString& root)
{
    store_settings s;
    const QString file = QDir(root).filePath(file_name());
    if (!QFileInfo::exists(file))
        return s;
    // Builds the error and leaves the throwing to the caller, so that each throw stays visible at
    // its check.
    auto refuse = [&](const QString& why) { return error(errc::schema, {}, {}, QStringLiteral("%1: %2").arg(file, why)); };
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw refuse(QStringLiteral("cannot be read"));
    // A file that is there but not understood never means "the files": taking it so would
    // make a second, empty installation beside the one the administrator meant.
    const ini_text ini = parse(f.readAll());
    if (!ini.problem.isEmpty())
        throw refuse(QStringLiteral("%1; the file is not understood, so nothing was opened or made").arg(ini.problem));
    // Tested before the unknown keys so that a password gets its own message. The key alone is
    // enough, even with an empty value.
    if (ini.postgresql.contains(QStringLiteral("password")))
        throw refuse(QStringLiteral("a password does not belong in this shared file; name a passfile readable by its owner only"));
    static const QStringList known{QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("database"),
                                   QStringLiteral("user"), QStringLiteral("passfile")};
    for (const auto& [key, value] : ini.postgresql)
        if (!known.contains(key))
            throw refuse(QStringLiteral("the key \"%1\" is not one of %2").arg(key, known.join(QStringLiteral(", "))));
    // Gives an empty string for an absent key, so "host=" and no host line at all come to the
    // same. Names asked for must be lower case, as parse stores them.
    const auto value = [&](const QString& key) {
        const auto it = ini.postgresql.find(key);
        return it == ini.postgresql.end() ? QString() : it->second;
    };
    s.server = true;
    s.host = value(QStringLiteral("host"));
    // An absent or empty port keeps the default 5432 and leaves ok true. Otherwise "abc" fails in
    // toInt and "70000" fails on the range.
    bool ok = true;
    if (!value(QStringLiteral("port")).isEmpty())
        s.port = value(QStringLiteral("port")).toInt(&ok);
    if (!ok || s.port <= 0 || s.port > 65535)
        throw refuse(QStringLiteral("port is not a port number"));
    s.database = value(QStringLiteral("database"));
    s.user = value(QStringLiteral("user"));
    s.passfile = value(QStringLiteral("passfile"));
    if (s.database.isEmpty() || s.user.isEmpty())
        throw refuse(QStringLiteral("database and user must be named"));
    // The passfile is optional, but once named it must exist as a file and be closed to others
    // before any settings are returned.
    if (!s.passfile.isEmpty()) {
        const QFileInfo pf(s.passfile);
        if (!pf.isFile())
            throw refuse(QStringLiteral("the passfile %1 is not there").arg(s.passfile));
        if (os::secret_file::open_to_others(s.passfile))
            throw refuse(QStringLiteral("the passfile %1 may be read by others than its owner").arg(s.passfile));
    }
    return s;
}

}  // namespace db
