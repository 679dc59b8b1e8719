// The raw floors of the journal browser (bench_journal) over desk 001's heads of journal 07:
// the scope's last head, its last page of heads, and the searches of a shift for an amount or
// a reservation, each by one indexed range read on the file (its rows' columns looked at).
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::journal {

class raw_journal {
public:
    explicit raw_journal(const QString& hqvar);

    long long rows = 0;   // the rows the reads stepped
    // The scope's last head, as the browser stands on it before a search; its record number.
    long long last_head();
    // The scope's last 40 heads, as the list's last page shows them (no count of the scope:
    // the list places its last rows without one); their posting numbers, first to last.
    std::vector<long long> last_page();
    // The head `pkey` read whole, as the browser shows the head a search found.
    long long head(long long pkey);
    // The first head of the shift `shift` on with the amount `cents`, or the reservation
    // `reg`; its record number (0: none).
    long long amount(const QByteArray& shift, long long cents);
    long long reg(const QByteArray& shift, const QByteArray& reg);

private:
    long long first_key(sqlite3_stmt* st);
    raw_db db_;
    sqlite3_stmt* top_ = nullptr;
    sqlite3_stmt* row_ = nullptr;
    sqlite3_stmt* last_ = nullptr;
    sqlite3_stmt* amount_ = nullptr;
    sqlite3_stmt* reg_ = nullptr;
};

}  // namespace bench::journal
