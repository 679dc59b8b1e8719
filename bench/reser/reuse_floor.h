// The floor of a hidden reservation form reused (bench_reser): the head at a record number and
// its first path read by their keys through the sqlite3 C API, statements prepared once, the
// two reads of a record under one read transaction.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::reser {

class reuse_floor {
public:
    explicit reuse_floor(const QString& hqvar);

    // Each record's head and path read; a sum of what was read.
    long long read(const std::vector<long long>& recnos);

    // The head at `recno` and its first path as stored: "s_reser|<column>|<text>" for each
    // of `head_columns`, then "s_reser_p|..." for each of `path_columns`.
    answer fields(long long recno, const std::vector<QByteArray>& head_columns, const std::vector<QByteArray>& path_columns);

private:
    raw_db db_;
    sqlite3_stmt *head_ = nullptr, *path_ = nullptr;
};

}  // namespace bench::reser
