// Errors of the table layer. Every failure names the table (alias or table name),
// the key of the record concerned where there is one, and the cause.
#pragma once

#include <stdexcept>

#include <QString>

namespace db {

enum class errc {
    usage,      // a call the state does not allow (no current record, unknown alias ...)
    schema,     // a declaration that cannot be read or applied
    not_found,  // unknown table, field, tag or alias
    io,         // a file or folder that cannot be opened or created
    engine,     // the SQL engine failed (see engine_code)
    locked,     // a record lock was not granted within the retry time
    busy,       // the database stayed locked by another writer beyond the retry time
    conflict,   // update conflict: the row changed since it was read
    unique,     // a unique key would be stored twice
    refused,    // a table trigger refused the change
    sql,        // a query outside the portable subset, or a wrong parameter count
    value,      // a value that does not fit its field (width, kind)
    damaged,    // a database file is damaged: nothing but the administrator's repair writes it
};

class error : public std::runtime_error {
public:
    error(errc code, QString table, QString key, QString cause, int engine_code = 0);

    errc code() const { return code_; }
    const QString& table() const { return table_; }
    const QString& key() const { return key_; }
    const QString& cause() const { return cause_; }
    int engine_code() const { return engine_code_; }  // SQLite extended result code, 0 = none
    // The number a user is told: the engine's where it gave one, else 1000 + the kind.
    int number() const { return engine_code_ ? engine_code_ : 1000 + int(code_); }
    // The field and the index tag concerned, where there is one, so that a form marks the
    // control that shows it.
    const QString& field() const { return field_; }
    const QString& tag() const { return tag_; }
    error& with_field(QString f) { field_ = std::move(f); return *this; }
    error& with_tag(QString t) { tag_ = std::move(t); return *this; }
    // An outcome a form shows and recovers from (update conflict, record in use, busy,
    // unique key, trigger refusal, bad value), not a fault that ends the program.
    bool expected() const;
    // The update conflict of a row that another writer stored since it was read (not the
    // clash of a table rule, which is a conflict too).
    bool changed_meanwhile() const;
    static const QString& changed_meanwhile_cause();
    // "Table: s_room, key: 001001101, cause: ..." for messages and logs.
    QString message() const;

private:
    errc code_;
    QString table_;
    QString key_;
    QString cause_;
    int engine_code_;
    QString field_;
    QString tag_;
};

}  // namespace db
