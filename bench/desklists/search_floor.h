// The raw floor of the reservation search bar's search (bench_desklists_search): the same
// read on the files (hqvar with hqshared attached, as the search joins the guests): the
// joins, the conditions, the grouping, the order, every column looked at, in one read
// transaction, the statement of each kind prepared once.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class search_floor {
public:
    search_floor(const QString& root, const QString& org, const QString& firm);
    ~search_floor();
    // The statement of a kind of search ("room", "name", "text", "empty"); `moredays`: every
    // later arrival too.
    sqlite3_stmt* prepare(const char* kind, bool moredays);
    // The rows found from `next_day` (seconds); `found` given, each as "ident|position" in order.
    long long read(sqlite3_stmt* st, long long next_day, const QByteArray& prefix, const QByteArray& inside, const QByteArray& text,
                   answer* found = nullptr);
    long long rows() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
