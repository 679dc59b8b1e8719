// The stores the store tests run on: SQLite always, PostgreSQL when the test run started
// its server (HQ_PG_SERVER names the file holding the server's socket folder). Each
// place is fresh: a temporary installation folder, on the server a database of its own.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "platform/db/installation.h"
#include "platform/db/internal/pg_store.h"
#include "platform/db/internal/sqlite_store.h"

namespace store_test {

// The socket folder of the run's server; empty when the run has none.
inline QString pg_server()
{
    QFile f(qEnvironmentVariable("HQ_PG_SERVER"));
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

inline db::store_settings pg_settings(const QString& database)
{
    db::store_settings s;
    s.server = true;
    s.host = pg_server();
    s.database = database;
    s.user = QStringLiteral("hq");
    return s;
}

inline QStringList kinds()
{
    QStringList k{QStringLiteral("sqlite")};
    if (!pg_server().isEmpty())
        k << QStringLiteral("postgresql");
    return k;
}

class place {
public:
    place(const QString& kind, std::shared_ptr<const db::schema> s)
        : kind_(kind), inst_(std::make_shared<db::installation>(dir_.path(), s)), schema_(std::move(s))
    {
        if (kind_ == QLatin1String("postgresql")) {
            static int seq = 0;
            database_ = QStringLiteral("hq_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++seq);
            db::pg_store(pg_settings(QStringLiteral("postgres"))).exec("CREATE DATABASE " + database_.toStdString());
        }
    }
    ~place()
    {
        if (!database_.isEmpty()) {
            try {
                db::pg_store(pg_settings(QStringLiteral("postgres")))
                    .exec("DROP DATABASE IF EXISTS " + database_.toStdString() + " WITH (FORCE)");
            } catch (...) {
            }
        }
    }
    place(const place&) = delete;
    place& operator=(const place&) = delete;

    std::unique_ptr<db::store> open()
    {
        if (!database_.isEmpty())
            return std::make_unique<db::pg_store>(pg_settings(database_));
        return std::make_unique<db::sqlite_store>(*inst_, dir_.filePath(QStringLiteral("session%1.db").arg(++sessions_)));
    }
    // What another process needs to open a store of this place (see opened_elsewhere).
    QStringList address() const { return {kind_, dir_.path(), database_}; }

    // A store of the place at `address` for a child process, with the installation it
    // opens the SQLite files of (kept alive by the caller).
    static std::unique_ptr<db::store> opened_elsewhere(const QStringList& address, std::shared_ptr<const db::schema> s,
                                                       std::shared_ptr<db::installation>& inst)
    {
        if (address.value(0) == QLatin1String("postgresql"))
            return std::make_unique<db::pg_store>(pg_settings(address.value(2)));
        inst = std::make_shared<db::installation>(address.value(1), std::move(s));
        return std::make_unique<db::sqlite_store>(
            *inst, QDir(address.value(1)).filePath(QStringLiteral("child%1.db").arg(QCoreApplication::applicationPid())));
    }

private:
    QString kind_;
    QTemporaryDir dir_;
    std::shared_ptr<db::installation> inst_;
    std::shared_ptr<const db::schema> schema_;
    QString database_;
    int sessions_ = 0;
};

}  // namespace store_test
