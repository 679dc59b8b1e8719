// Another desk's commit to a database file, between the rounds of a case whose code keeps an
// answer: the file's data version moves, so the kept answer (and every copy read under the
// file's stamp, on both sides) is dropped and the next call works cold. The commit is one row
// appended to a table of its own, which no reader of the project reads.
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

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

// Other desks' commits to several files, one each, for a case whose kept answers are stamped
// by more than one file (the reservations' and the configuration's).
class other_desks {
public:
    explicit other_desks(const QStringList& files)
    {
        for (const QString& f : files)
            desks_.push_back(std::make_unique<other_desk>(f));
    }
    void commit()
    {
        for (const auto& d : desks_)
            d->commit();
    }

private:
    std::vector<std::unique_ptr<other_desk>> desks_;
};

}  // namespace bench
