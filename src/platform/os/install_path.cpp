#include "platform/os/install_path.h"

#include <sys/stat.h>

#include <ctime>
#include <mutex>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace os {

namespace {

// The names of a folder by their case-folded form, the first of each as the folder lists them (by
// name, case ignored): what a part matched without regard to case becomes. A folder's listing
// is read once and kept while the folder stays as it was (the same folder, its modification
// and change times unchanged: an entry added, removed or renamed moves both). A listing taken
// while the folder's times are not yet in the past by more than the file system's
// granularity of time is not kept: a change in the same tick would leave the times as they
// were.
class folder_names {
public:
    static QString match(const QString& folder, const QString& name)
    {
        static folder_names kept;
        return kept.find(folder, name);
    }

private:
    struct state {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{}, changed{};
        bool operator==(const state& o) const
        {
            return device == o.device && inode == o.inode && modified.tv_sec == o.modified.tv_sec
                   && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
                   && changed.tv_nsec == o.changed.tv_nsec;
        }
    };
    struct listing {
        state at;
        QHash<QString, QString> names;
    };
    static constexpr int folders_kept = 64;
    std::mutex lock_;
    QHash<QString, listing> folders_;

    static bool settled(const state& s)
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const auto later = [](const timespec& a, const timespec& b) {
            return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
        };
        timespec edge = now;
        edge.tv_sec -= 1;  // well past the coarsest tick of the file systems' clocks
        return !later(s.modified, edge) && !later(s.changed, edge);
    }

    QString find(const QString& folder, const QString& name)
    {
        struct stat st{};
        const QByteArray path = QFile::encodeName(folder);
        if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return {};
        const state now{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
        const QString key = name.toCaseFolded();
        {
            const std::lock_guard<std::mutex> g(lock_);
            if (const auto it = folders_.constFind(folder); it != folders_.constEnd() && it->at == now)
                return it->names.value(key);
        }
        listing l{now, {}};
        for (const QString& e : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString lower = e.toCaseFolded();
            if (!l.names.contains(lower))
                l.names.insert(lower, e);
        }
        QString found = l.names.value(key);
        if (settled(now)) {
            const std::lock_guard<std::mutex> g(lock_);
            if (folders_.size() >= folders_kept)
                folders_.clear();
            folders_.insert(folder, std::move(l));
        }
        return found;
    }
};

}  // namespace

QStringList install_path::parts(const QString& relative)
{
    const QString t = relative.trimmed();
    if (t.isEmpty() || t.startsWith(u'\\') || t.startsWith(u'/'))
        return {};
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(t).hasMatch())
        return {};
    QStringList out;
    for (const QString& p : t.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".") || p == QLatin1String(".."))
            return {};
        out << p;
    }
    return out;
}

bool install_path::is_relative_inside(const QString& relative)
{
    return !parts(relative).isEmpty();
}

QString install_path::resolve(const QString& base, const QString& relative)
{
    const QStringList ps = parts(relative);
    if (ps.isEmpty())
        return {};
    QString cur = QDir::cleanPath(QDir(base).absolutePath());
    for (const QString& p : ps) {
        QDir dir(cur);
        QString chosen = p;
        if (!QFileInfo::exists(dir.filePath(p)))
            if (QString e = folder_names::match(cur, p); !e.isEmpty())
                chosen = std::move(e);
        cur = dir.filePath(chosen);
    }
    return cur;
}

QString install_path::first_existing(const QString& base, const QStringList& candidates)
{
    for (const QString& c : candidates) {
        const QString p = resolve(base, c);
        if (!p.isEmpty() && QFileInfo(p).isFile())
            return p;
    }
    return {};
}

bool install_path::is_plain_file_name(const QString& name)
{
    const QStringList ps = parts(name);
    return ps.size() == 1 && !name.contains(u'\\') && !name.contains(u'/');
}

}  // namespace os
