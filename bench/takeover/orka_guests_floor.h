// The raw floor of the takeover's guest step (bench_takeover, orka guests): the step's rows of
// the guest file (every column as the step stored them, learnt once from its own run) and the
// guest counter it sets in the house file. A call deletes the step's range of guests, inserts
// the rows again and sets the counter under the counter row's record lock (a byte lock of the
// house file, at the layer's offset for the row), in one transaction over both files on one
// joint connection kept across calls, its statements prepared once.
#pragma once

#include <sqlite3.h>

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"
#include "bench_row_diff.h"

namespace bench::takeover {

class orka_guests_floor {
public:
    // `hqshared` the guest file, `hqvar` the house file that holds the counters.
    orka_guests_floor(const QString& hqshared, const QString& hqvar);
    orka_guests_floor(const orka_guests_floor&) = delete;
    orka_guests_floor& operator=(const orka_guests_floor&) = delete;

    // What the step left: its guests (those from `first` on, the stored guest number, of the
    // house of the rows) read from the guest file, and `counter`, what it wrote to the house
    // file (written_rows' changes of it: the counter row's changed columns, nothing else).
    void learn(const QByteArray& first, const std::vector<written_rows::table_changes>& counter);
    // One call: the delete, the inserts and the counter in one transaction.
    void run();
    // The rows inserted.
    long long rows() const { return (long long)rows_.size(); }

    // The step's guests (every column but the record number, by guest number), their count and
    // largest record number, and the counter row: what two writers of the step leave.
    answer tables();

private:
    raw_files files_;
    raw_writer& db_;   // the joint connection: the guest file, the house file as "hqvar"
    int lock_fd_ = -1;
    sqlite3_stmt *delete_ = nullptr, *insert_ = nullptr, *counter_ = nullptr;
    std::vector<QByteArray> columns_;   // of s_guest, as stored
    std::vector<size_t> bound_;         // the columns inserted (the record number left to the file)
    std::vector<written_rows::row> rows_;
    written_rows::cell org_, firm_;
    QByteArray first_;
    // the counter row: its record number, its lock's byte, the values set
    long long counter_recno_ = 0, counter_byte_ = 0;
    std::vector<written_rows::cell> counter_values_;
};

}  // namespace bench::takeover
