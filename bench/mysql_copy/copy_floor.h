// The floor of the copy of the databases to a MySQL server (bench_mysql_copy): the MariaDB
// client program loading the copy's own dump files, kept from an untimed first run, into
// tables made LIKE the copy's (so with the same keys) by LOAD DATA LOCAL INFILE, the record
// number column added for the load and dropped after it, as the copy's tables have it.
#pragma once

#include <QString>
#include <QStringList>

#include "bench_raw.h"

namespace bench::mysql_copy {

class copy_floor {
public:
    // The server on loopback at `port`; `dumps` the folder of the kept dump files ("<table>.sql").
    copy_floor(int port, const QString& dumps, const QStringList& tables);

    // The tables of database `like` loaded again into database "hqmirror_floor"; false when
    // the client failed.
    bool load(const QString& like);
    // Each table's CHECKSUM TABLE in `database`: table|checksum, a line each.
    answer checksums(const QString& database);

private:
    bool client(const QString& sql, QString* output = nullptr);

    int port_;
    QStringList tables_;
    QString dumps_, sql_;
};

}  // namespace bench::mysql_copy
