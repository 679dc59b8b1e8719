// Another desk's commit to a database file, between the rounds of a case whose code keeps an
// answer: the file's data version moves, so the kept answer (and every copy read under the
// file's stamp, on both sides) is dropped and the next call works cold. The commit is one row
// appended to a table of its own, which no reader of the project reads. Given several files
// (the configuration's kept lookups beside the data's kept reads), one commit to each.
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "bench_raw.h"

namespace bench {

class other_desk {
public:
    explicit other_desk(const QString& file) : other_desk(QStringList{file}) {}
    explicit other_desk(const QStringList& files)
    {
        for (const QString& file : files) {
            auto w = std::make_unique<raw_writer>(file);
            w->exec("CREATE TABLE IF NOT EXISTS bench_other_desk (n INTEGER)");
            inserts_.push_back(w->prepare("INSERT INTO bench_other_desk (n) VALUES (1)"));
            writers_.push_back(std::move(w));
        }
    }
    void commit()
    {
        for (sqlite3_stmt* insert : inserts_)
            run(insert);
    }

private:
    std::vector<std::unique_ptr<raw_writer>> writers_;
    std::vector<sqlite3_stmt*> inserts_;
};

}  // namespace bench
