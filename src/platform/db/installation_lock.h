// A lock of a whole installation that every program of it sees, wherever its data lie (a
// version update holds one while it converts the data): a lock byte of hqvar.db on the
// files, an advisory lock of a server connection of its own on the server. Either is gone
// when its holder ends or dies.
#pragma once

#include <memory>

#include <QString>

namespace db {

class installation_lock {
public:
    // The lock `name` of the installation in `root` (not taken yet). On the server this
    // connects; throws db::error(errc::io) when the server cannot be reached.
    installation_lock(const QString& root, const QString& name);
    ~installation_lock();
    installation_lock(const installation_lock&) = delete;
    installation_lock& operator=(const installation_lock&) = delete;

    // One attempt: true when granted (or held already by this object).
    bool try_lock();
    // Waits in turn up to `timeout_ms`.
    bool lock(int timeout_ms);
    void unlock();

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace db
