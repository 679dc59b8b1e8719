#include "platform/db/work_folder.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/db/internal/connection.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"

namespace db {

namespace {
std::atomic<int> scratch_counter{0};

bool process_gone(long long pid) { return pid > 0 && pid != getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

// The journals a super-journal lists: file names, each ended by a NUL.
QStringList children_of(const QString& super_journal)
{
    QFile f(super_journal);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QByteArray& name : f.readAll().split('\0'))
        if (!name.isEmpty())
            out << QFile::decodeName(name);
    return out;
}
// Whether `journal` is one SQLite would still play back and it names `super_journal`.
// The name stands at the journal's end: the name, its length (4 bytes, big-endian), a
// checksum (4 bytes) and the 8-byte journal magic. A journal whose header was never
// written (first byte 0) is never played and only waits for the next write to go.
bool still_names(const QString& journal, const QString& super_journal)
{
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    const QByteArray first = f.read(1);
    if (size < 16 || first.isEmpty() || first[0] == '\0')
        return false;
    f.seek(size - 16);
    const QByteArray tail = f.read(16);
    if (tail.size() != 16 || tail.mid(8) != magic)
        return false;
    const quint32 len = (quint32(uchar(tail[0])) << 24) | (quint32(uchar(tail[1])) << 16) | (quint32(uchar(tail[2])) << 8)
                        | quint32(uchar(tail[3]));
    if (len == 0 || qint64(len) > size - 16)
        return false;
    f.seek(size - 16 - len);
    QByteArray name = f.read(len);
    while (name.endsWith('\0'))
        name.chop(1);
    return name == QFile::encodeName(super_journal);
}
}  // namespace

QString work_folder::path(const installation& inst) { return inst.folder(QStringLiteral("hqvar")) + QStringLiteral("/work"); }

QString work_folder::new_scratch(const installation& inst) { return new_scratch_in(path(inst)); }

QString work_folder::new_scratch_in(const QString& dir)
{
    if (!QDir().mkpath(dir))
        throw error(errc::io, {}, {}, QStringLiteral("cannot create %1").arg(dir));
    const QString f = dir + QStringLiteral("/s%1-%2.db").arg(getpid()).arg(++scratch_counter);
    QFile::remove(f);
    return f;
}

int work_folder::remove_stale_scratch(const QString& folder)
{
    static const QRegularExpression name(QStringLiteral("^s(\\d+)-\\d+\\.db(-journal)?$"));
    QDir d(folder);
    int removed = 0;
    if (d.exists())
        for (const QString& f : d.entryList(QDir::Files))
            if (const QRegularExpressionMatch m = name.match(f); m.hasMatch() && process_gone(m.captured(1).toLongLong()) && QFile::remove(d.filePath(f)))
                ++removed;
    return removed;
}

void work_folder::play_back_journals(const installation& inst)
{
    for (const QString& dbname : schema::databases()) {
        const QString file = inst.database_file(dbname);
        if (!QFileInfo::exists(file + QStringLiteral("-journal")))
            continue;
        try {
            connection c(file);
            c.exec("SELECT count(*) FROM sqlite_master");
        } catch (const error&) {
            // Busy or damaged: the opening that follows tells which.
        }
    }
}

int work_folder::remove_stale(const installation& inst)
{
    static const QRegularExpression name(QStringLiteral("^s(\\d+)-\\d+\\.db(-journal|-mj[0-9A-Fa-f]+)?$"));
    QDir d(path(inst));
    if (!d.exists())
        return 0;
    int removed = 0;
    QStringList supers;
    for (const QString& f : d.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = name.match(f);
        if (!m.hasMatch() || !process_gone(m.captured(1).toLongLong()))
            continue;
        if (m.captured(2).startsWith(u"-mj"))
            supers << d.filePath(f);
        else if (QFile::remove(d.filePath(f)))
            ++removed;
    }
    if (supers.isEmpty())
        return removed;
    // Reading a file rolls its hot journal back, which needs the super-journal it names.
    play_back_journals(inst);
    for (const QString& s : supers) {
        bool needed = false;
        for (const QString& child : children_of(s))
            needed = needed || still_names(child, s);
        if (!needed && QFile::remove(s))
            ++removed;
    }
    return removed;
}

}  // namespace db
