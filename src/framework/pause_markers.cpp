/*
 * Keeps marker files whose lines name the processes that want a pause. Writing and removing both
 * read the owner lines, drop those of dead processes and this process's own, and put the rest
 * back. The paths this process wrote are also kept in memory behind a mutex, so that it later
 * withdraws only from those. Wherever an owner cannot be judged, the marker goes on pausing.
 */
#include "framework/pause_markers.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <set>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QLockFile>

namespace framework {

namespace {

struct own_markers {
    std::mutex lock;
    std::set<QString> paths;
};

// One set for the whole process, created at first use; its lock must be held whenever paths is
// touched.
own_markers& own()
{
    static own_markers m;
    return m;
}

QString path_of(const QString& folder, const QString& name)
{
    return QFileInfo(QDir(folder).filePath(name)).absoluteFilePath();
}

QString host() { return QSysInfo::machineHostName(); }

// Gives for example "desk1 4711 kov". live() and mine() split it at the blanks and use only the
// first two parts.
QString own_line(const QString& form)
{
    const QString who = form.isEmpty() ? QCoreApplication::applicationName() : form;
    return host() + u' ' + QString::number(QCoreApplication::applicationPid()) + u' ' + who;
}

// An owner line "host pid form" of a process that still runs (another host's owner is taken
// as running: its processes cannot be asked from here).
bool live(const QString& line)
{
    const QStringList p = line.split(u' ', Qt::SkipEmptyParts);
    // A line that cannot be read as host and process number counts as a live owner, so a damaged
    // marker does not lift a pause.
    if (p.size() < 2)
        return true;
    if (p[0] != host())
        return true;
    bool ok = false;
    const long long pid = p[1].toLongLong(&ok);
    if (!ok || pid <= 0)
        return true;
    // Signal 0 is not delivered, it only asks whether the process exists. EPERM means that it
    // does, under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// The form is not compared, so a process has one line per marker whatever form wrote it.
bool mine(const QString& line)
{
    const QStringList p = line.split(u' ', Qt::SkipEmptyParts);
    return p.size() >= 2 && p[0] == host() && p[1] == QString::number(QCoreApplication::applicationPid());
}

// An unreadable file and an empty one both give an empty list; `read` tells them apart.
QStringList owner_lines(const QString& path, bool* read = nullptr)
{
    QFile f(path);
    if (read)
        *read = f.open(QIODevice::ReadOnly);
    else
        f.open(QIODevice::ReadOnly);
    QStringList out;
    for (const QByteArray& l : f.readAll().split('\n')) {
        const QString t = QString::fromUtf8(l).trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

bool put_lines(const QString& path, const QStringList& lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QString& l : lines)
        f.write(l.toUtf8() + "\r\n");
    return true;
}

// The programs that edit one marker take turns (a lock file beside it, gone with its holder).
struct marker_turn {
    QLockFile lock;
    explicit marker_turn(const QString& path) : lock(path + QStringLiteral(".lock"))
    {
        lock.setStaleLockTime(10000);
        lock.tryLock(5000);
    }
};

}  // namespace

QStringList pause_markers::names()
{
    return {QStringLiteral("no-kovauto.txt"), QStringLiteral("no-updauto.txt")};
}

bool pause_markers::write(const QString& folder, const QString& name, const QString& form)
{
    const QString path = path_of(folder, name);
    marker_turn turn(path);
    if (QFileInfo::exists(path)) {
        // a marker without owners is an administrator's (or another program's): it stays theirs
        QStringList lines = owner_lines(path);
        if (lines.isEmpty())
            return false;
        // This process's earlier line goes before the new one is added, so writing twice does not
        // list it twice.
        lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QString& l) { return !live(l) || mine(l); }), lines.end());
        lines << own_line(form);
        if (!put_lines(path, lines))
            return false;
    } else {
        QFile f(path);
        // NewOnly makes the open fail when another program created the marker after the check
        // above, rather than overwrite it.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        f.write(own_line(form).toUtf8() + "\r\n");
    }
    std::lock_guard g(own().lock);
    own().paths.insert(path);
    return true;
}

bool pause_markers::owns(const QString& folder, const QString& name)
{
    std::lock_guard g(own().lock);
    return own().paths.count(path_of(folder, name)) != 0;
}

namespace {

// This process's line goes; the marker goes with the last live owner.
void drop_own_line(const QString& path)
{
    marker_turn turn(path);
    QStringList lines = owner_lines(path);
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QString& l) { return mine(l) || !live(l); }), lines.end());
    if (lines.isEmpty())
        QFile::remove(path);
    else
        put_lines(path, lines);
}

}  // namespace

void pause_markers::remove(const QString& folder, const QString& name)
{
    const QString path = path_of(folder, name);
    std::lock_guard g(own().lock);
    // A marker that this process did not write, or has already withdrawn from, is left untouched.
    if (own().paths.erase(path) != 0)
        drop_own_line(path);
}

bool pause_markers::present(const QString& folder, const QString& name)
{
    const QString path = path_of(folder, name);
    if (!QFileInfo::exists(path))
        return false;
    bool read = false;
    const QStringList lines = owner_lines(path, &read);
    // A marker that is there but cannot be read pauses too.
    if (!read || lines.isEmpty())
        return true;  // a marker without owners pauses until someone removes it
    return std::any_of(lines.begin(), lines.end(), live);
}

bool pause_markers::lift(const QString& folder, const QString& name)
{
    const QString path = path_of(folder, name);
    std::lock_guard g(own().lock);
    // Forgotten here as well, so that remove_own() does not come back to a marker that may by then
    // be another program's.
    own().paths.erase(path);
    return !QFile::exists(path) || QFile::remove(path);
}

void pause_markers::remove_own()
{
    std::lock_guard g(own().lock);
    // drop_own_line() does not take own().lock, which is held here and cannot be taken twice by
    // one thread.
    for (const QString& p : own().paths)
        drop_own_line(p);
    own().paths.clear();
}

}  // namespace framework
