// The raw floor of a code-list editor's list: the list's rows of c_code, every column, in the
// list's order (field, code, pool, form) through one prepared read of the field's index.
#pragma once

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::code_lists {

class raw_list {
public:
    // `hqfix` the configuration file.
    explicit raw_list(const QString& hqfix);

    // The rows of the list `list` (padded to the field's width), or with `prefix` of every list
    // whose name begins with it, each column looked at; a sum of them.
    long long read(const QByteArray& list, bool prefix);
    // The same rows as "field|code|length of the control text", one line a row.
    answer rows(const QByteArray& list, bool prefix);

private:
    sqlite3_stmt* bound(const QByteArray& list, bool prefix);
    raw_db fix_;
    sqlite3_stmt* exact_;
    sqlite3_stmt* prefix_;
    int field_ = -1, code_ = -1, control_ = -1;
};

}  // namespace bench::code_lists
