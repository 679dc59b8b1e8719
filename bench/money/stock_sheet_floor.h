// The raw floor of a shift's stock sheet (bench_stock_sheet): the beginning stock (the shift's
// first posting, the desk's heads back from it to the previous shift's goods count, that
// count's lines), the houses the installation holds, and one query of the shift's lines
// grouped by article and house (moved out, moved in, sold) through the index of journal
// code, desk and shift, under one read transaction.
#pragma once

#include <map>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::money {

struct stock_line {
    QByteArray article;   // as stored
    long long stockend = 0;   // the pieces counted now
    long long stockbeg = 0, stockadd = 0, stocksub = 0, stockcalc = 0, stocksales = 0;
};

class stock_sheet_floor {
public:
    // The sheet of the house `org`/`firm` (its own articles' sales counted).
    stock_sheet_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm);

    // The sheet of `articles` (their counted pieces set) for shift `shift` of `desk` in `journal`.
    const std::vector<stock_line>& sheet(std::vector<stock_line> articles, const QByteArray& desk, const QByteArray& journal,
                                         const QByteArray& shift);
    // The last sheet as an answer: article|begin|in|out|end|calc|sold, a line an article.
    answer last() const;

private:
    void beginning(std::map<QByteArray, size_t>& at, const QByteArray& desk, const QByteArray& journal, const QByteArray& shift);

    raw_db db_;
    sqlite3_stmt *first_, *back_, *counted_, *houses_, *grouped_;
    QByteArray org_, firm_;
    std::vector<stock_line> rows_;
};

}  // namespace bench::money
