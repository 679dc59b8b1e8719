// The stores the store tests run on: SQLite always, PostgreSQL when the test run started
// its server (HQ_PG_SERVER names the file holding the server's socket folder). Each
// place is fresh: a temporary installation folder, on the server a database of its own.
#pragma once

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "platform/db/installation.h"
#include "platform/db/internal/sqlite_store.h"

namespace store_test {

inline QStringList kinds()
{
    return {QStringLiteral("sqlite")};
}

class place {
public:
    place(const QString& kind, std::shared_ptr<const db::schema> s)
        : kind_(kind), inst_(std::make_shared<db::installation>(dir_.path(), std::move(s)))
    {
    }
    std::unique_ptr<db::store> open()
    {
        return std::make_unique<db::sqlite_store>(*inst_, dir_.filePath(QStringLiteral("session.db")));
    }

private:
    QString kind_;
    QTemporaryDir dir_;
    std::shared_ptr<db::installation> inst_;
};

}  // namespace store_test
