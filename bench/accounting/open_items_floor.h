// The raw floors of the accounting form's open lists (bench_accounting (c)), each under one
// read transaction:
//   open items    the open lines of an account through the tag's partial index (kept as an
//                 index over the tag's flag column, _f_ + tag) joined to their heads' due
//                 days and suppliers, each supplier's name sought once, each line's due day
//                 (benefit day and due days), the lines in due order, equal days as read;
//   receivables   the columns the list shows of the open credits through the partial index,
//                 then their guests' names in blocks of 200 numbers.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::accounting {

struct open_line {
    long long line = 0, due = 0, open = 0;   // record number, due day number, cents open
    QByteArray suppli, name;
};

class open_items_floor {
public:
    explicit open_items_floor(const QString& hqvar);

    const std::vector<open_line>& fill();
    // The last fill as an answer: line|due|open|supplier|name, in due order.
    answer last() const;

private:
    raw_db db_;
    sqlite3_stmt *open_, *supplier_;
    std::vector<open_line> rows_;
};

struct credit_line {
    long long open = 0, due = 0;   // cents, due day number
    QByteArray reg, guest, match1, match2, name;
};

class receivables_floor {
public:
    receivables_floor(const QString& hqvar, const QString& hqshared);

    const std::vector<credit_line>& fill();
    // The last fill as an answer, in the reservations' order: reg|guest|open|due|match1|match2|name.
    answer last() const;

private:
    raw_db var_, shared_;
    sqlite3_stmt *credit_, *names_;
    std::vector<credit_line> rows_;
};

}  // namespace bench::accounting
