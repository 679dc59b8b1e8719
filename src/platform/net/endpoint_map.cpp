/*
 * Keeps a process-wide table that redirects a host and port to a loopback port, filled by set or
 * from a text file, and compiled to stubs that map nothing unless HQ_TEST_ENDPOINTS is defined.
 * The first find reads the file of the working folder, but only if no set, clear or load came
 * before it; the asked flag records that. One mutex guards both the table and the flag.
 */
#include "platform/net/endpoint_map.h"

#include <map>
#include <mutex>
#include <utility>

#include <QDir>
#include <QFile>

namespace net {

#ifdef HQ_TEST_ENDPOINTS

namespace {

struct state {
    std::mutex m;
    std::map<QString, endpoint_map::target> entries;  // "host:port", host lower case
    bool asked = false;  // set, loaded or looked up once
};

// A local static is built on first use, so look-ups during start-up do not depend on
// initialisation order.
state& the_map()
{
    static state s;
    return s;
}

// " Example.org " with port 443 gives "example.org:443"; set and find must build their keys alike.
QString key_of(const QString& host, int port) { return host.trimmed().toLower() + u':' + QString::number(port); }

}  // namespace

bool endpoint_map::honoured() { return true; }

std::optional<endpoint_map::target> endpoint_map::find(const QString& host, int port)
{
    state& s = the_map();
    bool first = false;
    {
        std::lock_guard hold(s.m);
        // exchange returns the old value, so one caller alone sees false and becomes the first.
        first = !std::exchange(s.asked, true);
    }
    // A program started in an installation folder (the working folder) reads its map there
    // unless it loaded or set one itself.
    QString problem;
    // The lock is released by now: load and set take the same mutex, which is not recursive.
    if (first)
        load(QDir::current().filePath(file_name()), problem);
    std::lock_guard hold(s.m);
    const auto it = s.entries.find(key_of(host, port));
    if (it == s.entries.end())
        return std::nullopt;
    return it->second;
}

void endpoint_map::set(const QString& host, int port, const target& to)
{
    state& s = the_map();
    std::lock_guard hold(s.m);
    s.asked = true;
    s.entries[key_of(host, port)] = to;
}

void endpoint_map::clear()
{
    state& s = the_map();
    std::lock_guard hold(s.m);
    // An emptied table counts as asked, so the next find does not fill it again from the file.
    s.asked = true;
    s.entries.clear();
}

bool endpoint_map::load(const QString& path, QString& problem)
{
    {
        state& s = the_map();
        std::lock_guard hold(s.m);
        s.asked = true;
    }
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        problem = QStringLiteral("%1 cannot be read").arg(QDir::toNativeSeparators(path));
        return false;
    }
    int line_no = 0;
    while (!f.atEnd()) {
        // Blank and comment lines count too, so the number in the message matches an editor's.
        ++line_no;
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // A run of blanks separates like one, and a CA path holding a blank gives a fifth part,
        // which is refused.
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        bool port_ok = false, to_ok = false;
        // value() gives an empty string for a missing part, which toInt reports as not ok.
        const int port = parts.value(1).toInt(&port_ok);
        const int to = parts.value(2).toInt(&to_ok);
        if (parts.size() < 3 || parts.size() > 4 || !port_ok || !to_ok || port <= 0 || to <= 0 || to > 65535) {
            problem = QStringLiteral("line %1 of %2 is not \"host port loopback-port [CA file]\"").arg(line_no).arg(path);
            return false;
        }
        set(parts[0], port, {to, parts.value(3)});
    }
    return true;
}

#else

// Callers need no condition of their own: find sends them to the real host, and load reports
// success without touching a file.
bool endpoint_map::honoured() { return false; }
std::optional<endpoint_map::target> endpoint_map::find(const QString&, int) { return std::nullopt; }
void endpoint_map::set(const QString&, int, const target&) {}
void endpoint_map::clear() {}
bool endpoint_map::load(const QString&, QString&) { return true; }

#endif

bool endpoint_map::load_installation(const QString& root, QString& problem)
{
    return load(QDir(root).filePath(file_name()), problem);
}

}  // namespace net
