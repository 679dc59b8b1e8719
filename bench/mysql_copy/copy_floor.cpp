/*
 * Drives the mariadb command line program as a child process, one run for each batch of SQL.
 * load() rebuilds the tables of hqmirror_floor from the dump files, and checksums() reads back one
 * value a table so that two databases can be compared.
 */
#include "copy_floor.h"

#include <cstdio>

#include <QDir>
#include <QProcess>

namespace bench::mysql_copy {

copy_floor::copy_floor(int port, const QString& dumps, const QStringList& tables) : port_(port), tables_(tables), dumps_(dumps) {}

bool copy_floor::client(const QString& sql, QString* output)
{
    QProcess p;
    // The arguments go to the program without a shell, so quotes and backticks in the SQL arrive
    // unchanged. -N and -B give plain tab-separated output without a heading, which checksums()
    // relies on.
    p.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("--local-infile=1"), QStringLiteral("-h127.0.0.1"),
                                        QStringLiteral("-P%1").arg(port_), QStringLiteral("-uhq"), QStringLiteral("-phq-test"),
                                        QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("-e"), sql});
    // -1 waits without a limit, where the default would give up after 30 seconds.
    p.waitForFinished(-1);
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitCode() != 0)
        std::fprintf(stderr, "mariadb: %s\n", p.readAllStandardError().constData());
    return p.exitCode() == 0;
}

bool copy_floor::load(const QString& like)
{
    // Built on the first call only; later calls send the same text, with the first call's `like`
    // in it.
    if (sql_.isEmpty()) {
        sql_ = QStringLiteral("CREATE DATABASE IF NOT EXISTS `hqmirror_floor` DEFAULT CHARACTER SET utf8 COLLATE utf8_swedish_ci;");
        // LOAD DATA without a column list fills columns in table order, so Recno must stand first
        // to take the dump's leading field.
        for (const QString& t : tables_)
            sql_ += QStringLiteral(
                        "DROP TABLE IF EXISTS `hqmirror_floor`.`%1`; CREATE TABLE `hqmirror_floor`.`%1` LIKE `%3`.`%1`;"
                        "ALTER TABLE `hqmirror_floor`.`%1` ADD COLUMN `Recno` INT NOT NULL FIRST;"
                        "LOAD DATA LOCAL INFILE '%2' INTO TABLE `hqmirror_floor`.`%1` CHARACTER SET utf8 FIELDS TERMINATED BY '\\t' "
                        "ENCLOSED BY '' ESCAPED BY '\\\\' LINES TERMINATED BY '\\r\\n' STARTING BY '';"
                        "ALTER TABLE `hqmirror_floor`.`%1` DROP COLUMN `Recno`;")
                        .arg(t, QDir(dumps_).filePath(t + QStringLiteral(".sql")), like);
    }
    return client(sql_);
}

answer copy_floor::checksums(const QString& database)
{
    answer a;
    for (const QString& t : tables_) {
        QString out;
        client(QStringLiteral("CHECKSUM TABLE `%1`.`%2`").arg(database, t), &out);
        // The client prints "database.table", a tab and the checksum; only the part after the tab
        // is kept, so the answers for two databases can be equal.
        a.row(t, out.section(u'\t', 1).trimmed());
    }
    return a;
}

}  // namespace bench::mysql_copy
