// The stores the store tests run on: SQLite always, PostgreSQL when the test run started
// its server (HQ_PG_SERVER names the file holding the server's socket folder). Each
// place is fresh: a temporary installation folder, on the server a database of its own.
#pragma once

#include <QCoreApplication>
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
        : kind_(kind), inst_(std::make_shared<db::installation>(dir_.path(), std::move(s)))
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
        return std::make_unique<db::sqlite_store>(*inst_, dir_.filePath(QStringLiteral("session.db")));
    }

private:
    QString kind_;
    QTemporaryDir dir_;
    std::shared_ptr<db::installation> inst_;
    QString database_;
};

}  // namespace store_test
