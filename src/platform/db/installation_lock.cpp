#include "platform/db/installation_lock.h"

#include <QDir>
#include <QFileInfo>

#include "platform/db/internal/pg_store.h"
#include "platform/db/internal/record_locks.h"
#include "platform/db/store_settings.h"

namespace db {

struct installation_lock::impl {
    QString name;
    std::unique_ptr<store> server;        // on the server: the lock's own connection
    std::unique_ptr<lock_holder> holder;
    record_locks* files = nullptr;        // on the files
};

installation_lock::installation_lock(const QString& root, const QString& name) : d_(std::make_unique<impl>())
{
    d_->name = name;
    const store_settings s = store_settings::read(root);
    if (s.server) {
        d_->server = std::make_unique<pg_store>(s);
        d_->holder = std::make_unique<store_locks>(*d_->server, QStringLiteral("hqvar"));
        return;
    }
    // A byte of the operational database itself, as every record lock: no separate lock
    // file exists that could be deleted while the lock is held.
    const QString file = QDir(root).filePath(QStringLiteral("DATA_VAR/hqvar.db"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    auto files = std::make_unique<record_locks>(file);
    d_->files = files.get();
    d_->holder = std::move(files);
}

installation_lock::~installation_lock() = default;

bool installation_lock::try_lock()
{
    return d_->files ? d_->files->try_lock(d_->name, 1) : d_->holder->lock(d_->name, 1, 0);
}

bool installation_lock::lock(int timeout_ms)
{
    return d_->holder->lock(d_->name, 1, timeout_ms);
}

void installation_lock::unlock()
{
    d_->holder->unlock(d_->name, 1);
}

}  // namespace db
