// The logged tables: which tables the audit trail logs, into which of the two logs, the tag
// by which a replay finds a row again (its key is the logged key) and the fields logged as
// "*****" (secrets: password hashes, sealed texts, card data). Declared beside the schema,
// in data/schema/audit_tables.tsv (table, log, tag, secret fields separated by commas).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

namespace db {
class row_image;
}  // namespace db

namespace engines::admin {

struct logged_table {
    QString table;      // lower case
    QString log;        // "NELV_LOG" or "AUDIT_LOG"
    QString tag;        // lower case
    QSet<QString> secret;  // lower-case field names
    // The parts of the tag's key: a field (its index and how it enters the key) or a text.
    struct part {
        int field = -1;
        enum class form { text, dtos, ttoc1, str, literal } how = form::text;
        int width = 0;
        QString literal;
    };
    std::vector<part> parts;
    bool one_value = false;  // a key of one field that is not a text: logged in its own kind

    // The row's key: the field's value for a one-field key, else the tag's key text.
    xbase::value key_of(const db::row_image& row) const;
};

class audit_tables {
public:
    // The declarations of the file, checked against the schema: an unknown table, tag or
    // field, a key part the trail cannot form or a key longer than the log's 67 characters
    // throws db::error(errc::schema) naming the line.
    static audit_tables load(const QString& file, const db::schema& schema);
    // The file of a data folder (data::schema_loader::data_dir).
    static QString file_of(const QString& root);
    // The declared table names, read from the program's own file without the schema (the
    // rule is installed before any installation is open).
    static QStringList names(const QString& file);

    const logged_table* find(const QString& table) const;
    const std::vector<logged_table>& tables() const { return tables_; }

private:
    std::vector<logged_table> tables_;
};

}  // namespace engines::admin
