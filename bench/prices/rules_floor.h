// The raw floor of a price rule's save (bench_prices_rules, price_rules::save): the rows the save
// wrote (the rule row and the article's change days, every column as the save stored them;
// bench_row_diff.h tells them) inserted again by statements prepared once a table, their record
// numbers left to the file, in one write transaction on the file written (on the joint
// connection where the save wrote more than one file).
#pragma once

#include <sqlite3.h>

#include <map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"
#include "bench_row_diff.h"

namespace bench {

class rules_floor {
public:
    // The installation's files, named as written_rows names them ({"hqvar", file}, ...).
    explicit rules_floor(const std::vector<std::pair<QByteArray, QString>>& files);

    // The rows a save wrote (rows added only: the article's prices made anew after they were
    // cleared), to be written again; the files written are those they are in.
    void take(const std::vector<written_rows::table_changes>& changes);
    // The save: the rows taken, in one write transaction on the files written.
    void run();
    // The rows taken.
    long long rows() const;

    // Every live row of each table written (all columns but the record number), and each
    // table's live count and largest record number: what two writers of the same save leave.
    answer tables();

private:
    struct table {
        QByteArray name;     // as the floor's connection names it
        QByteArray schema;   // the file
        std::vector<QByteArray> columns;
        std::vector<size_t> bound;   // the columns inserted (the record number left out)
        sqlite3_stmt* insert = nullptr;
        std::vector<written_rows::row> rows;
    };
    raw_writer& writer();

    std::vector<std::pair<QByteArray, QString>> named_;
    raw_files files_;
    std::vector<QByteArray> written_;   // the files written, in their order
    std::vector<table> tables_;         // as the save wrote them
};

}  // namespace bench
