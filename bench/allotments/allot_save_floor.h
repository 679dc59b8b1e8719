// The raw floor of the save of a new allotment held as placeholder rows (bench_allot,
// allotment_store::save): the rows the save wrote (its head, its day rows and its placeholder
// rows, every column as stored; bench_row_diff.h tells them) inserted again by statements
// prepared once a table, in one write transaction on the house file, which holds all three
// tables. As the save, it reads the holder's guest code (the guest file, on a connection of its
// own) and writes it into the head, and checks inside the transaction that no other allotment
// of the house carries the head's number.
#pragma once

#include <sqlite3.h>

#include <map>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"
#include "bench_row_diff.h"

namespace bench {

class allot_save_floor {
public:
    // `hqvar` the house file (the allotments' tables), `hqshared` the guest file; `org`, `firm`
    // of the guest file's house, as stored.
    allot_save_floor(const QString& hqvar, const QString& hqshared, const QByteArray& guest_org, const QByteArray& guest_firm);

    // The rows a save wrote (a new allotment's: rows added only), to be written again.
    void take(const std::vector<written_rows::table_changes>& changes);
    // The save: false where another allotment carries the number (nothing written).
    bool run();
    // The rows taken.
    long long rows() const;

    // The allotment `ident`'s rows of the three tables (every column), the live rows' count and
    // largest record number of each, and the per-night totals the triggers keep (their change
    // counts apart: change_counts): what two
    // writers of the same save leave.
    answer tables(const QByteArray& ident);
    // The tables' change counts the triggers keep (each write moves them, a row put back too).
    std::map<QByteArray, long long> change_counts();

private:
    struct table {
        QByteArray name;
        sqlite3_stmt* insert = nullptr;
        std::vector<written_rows::row> rows;
    };
    table& table_of(const written_rows::table& t);

    raw_writer db_;
    raw_db guests_;
    QByteArray guest_org_, guest_firm_;
    sqlite3_stmt *number_, *holder_;
    std::map<QByteArray, table> tables_;
    std::vector<table*> order_;   // as the save wrote them
    // the head's row: its table and the columns the reads use
    table* head_ = nullptr;
    int c_org_ = -1, c_firm_ = -1, c_ident_ = -1, c_reg_ = -1, c_guest_r_ = -1, c_guestcode_ = -1;
};

}  // namespace bench
