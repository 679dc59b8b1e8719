/*
 * Holds ended sessions' connections in one pool for the process, a vector ordered oldest first
 * behind a mutex. keep() appends and trims, take() searches from the newest, and clear() swaps the
 * whole vector out. What they discard goes into a local vector declared outside the locked block,
 * so the idle_store destructors, which close connections and delete scratch files, run after the
 * mutex is released.
 */
#include "platform/db/internal/idle_stores.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include <QFile>

#include "platform/db/internal/sqlite_store.h"
#include "platform/db/internal/table_layout.h"

namespace db {

std::optional<file_identity> file_identity::of(const QString& path)
{
    struct stat s {};
    if (::stat(QFile::encodeName(path).constData(), &s) != 0)
        return std::nullopt;
    return file_identity{s.st_dev, s.st_ino};
}

idle_store::idle_store() = default;
idle_store::idle_store(idle_store&&) noexcept = default;
idle_store& idle_store::operator=(idle_store&&) noexcept = default;

idle_store::~idle_store()
{
    // Moving from an object leaves its st null, so of the objects a connection passed through only
    // the one still holding it closes it and deletes the scratch file.
    if (!st)
        return;
    st.reset();
    if (!scratch.isEmpty()) {
        QFile::remove(scratch);
        QFile::remove(scratch + QStringLiteral("-journal"));
    }
}

namespace {

struct pool {
    std::mutex m;
    std::vector<idle_store> stores;  // the oldest first
};

pool& the_pool()
{
    static pool p;
    return p;
}

}  // namespace

void idle_stores::keep(idle_store s)
{
    std::vector<idle_store> gone;  // closed outside the lock
    pool& p = the_pool();
    {
        std::lock_guard lock(p.m);
        // Entries whose installation is gone leave first, so they do not push out a usable one
        // when the count is trimmed below.
        for (auto it = p.stores.begin(); it != p.stores.end();) {
            if (it->inst.expired()) {
                gone.push_back(std::move(*it));
                it = p.stores.erase(it);
            } else {
                ++it;
            }
        }
        p.stores.push_back(std::move(s));
        while (p.stores.size() > kept) {
            gone.push_back(std::move(p.stores.front()));
            p.stores.erase(p.stores.begin());
        }
    }
}

std::optional<idle_store> idle_stores::take(const std::shared_ptr<const installation>& inst, const QString& code_page)
{
    std::vector<idle_store> gone;
    std::optional<idle_store> found;
    pool& p = the_pool();
    const long long pid = ::getpid();
    {
        std::lock_guard lock(p.m);
        // After an erase the iterator stands on an entry already visited or at the end, so the
        // decrement still reaches the next older one. The walk goes on after a match to drop dead
        // entries.
        for (auto it = p.stores.end(); it != p.stores.begin();) {
            --it;
            const auto owner = it->inst.lock();
            if (!owner || it->pid != pid) {
                gone.push_back(std::move(*it));
                it = p.stores.erase(it);
                continue;
            }
            if (!found && owner == inst && it->code_page == code_page) {
                found = std::move(*it);
                it = p.stores.erase(it);
            }
        }
    }
    // A process made by fork must not close its parent's connections: their files and
    // locks are the parent's.
    for (idle_store& g : gone)
        if (g.pid != pid) {
            (void)g.st.release();
            g.scratch.clear();
        }
    return found;
}

void idle_stores::clear()
{
    std::vector<idle_store> gone;
    pool& p = the_pool();
    {
        std::lock_guard lock(p.m);
        gone.swap(p.stores);
    }
}

}  // namespace db
