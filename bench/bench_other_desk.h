// Another desk's commit to a database file, between the rounds of a case whose code keeps an
// answer: the file's data version moves, so the kept answer (and every copy read under the
// file's stamp, on both sides) is dropped and the next call works cold. The commit is one row
// appended to a table of its own, which no reader of the project reads.
#pragma once

#include <QString>

#include "bench_raw.h"

namespace bench {

class other_desk {
public:
    explicit other_desk(const QString& file) : w_(file)
    {
        w_.exec("CREATE TABLE IF NOT EXISTS bench_other_desk (n INTEGER)");
        insert_ = w_.prepare("INSERT INTO bench_other_desk (n) VALUES (1)");
    }
    void commit() { run(insert_); }

private:
    raw_writer w_;
    sqlite3_stmt* insert_ = nullptr;
};

}  // namespace bench
