// The cases of bench_admin: each file defines its case and registers it with
// `static const bool registered = bench::add_case("pack", run);`; bench_admin runs them in
// name order, or those named on its command line. Shared: a fresh installation of the
// program's declarations, the rounds, and file copies for putting a case's files back.
#pragma once

#include "bench_cases.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "data/schema_loader.h"
#include "platform/db/installation.h"

namespace bench_admin {

inline int rounds(int fallback = 5) { return qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : fallback; }

inline long long size(const char* variable, long long fallback)
{
    bool ok = false;
    const long long v = qEnvironmentVariable(variable).toLongLong(&ok);
    return ok && v > 0 ? v : fallback;
}

// An installation of the program's declarations and seed rows in a folder of its own.
struct installation {
    QTemporaryDir dir;
    std::shared_ptr<db::installation> inst;
    installation() { inst = data::schema_loader::open(dir.path()); }
    QString file(const char* database) const { return inst->database_file(QString::fromLatin1(database)); }
};

// `from` copied over `to` (a new file: a connection kept for the old one meets a new file).
inline void put_file(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile::remove(to + QStringLiteral("-journal"));
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
}

}  // namespace bench_admin
