// The raw floors of the journal browser (bench_journal) over desk 001's heads of journal 07:
// the scope's last head, its last page of heads, and the searches of a shift for an amount or
// a reservation, each by one indexed range read on the file (its rows' columns looked at).
#pragma once

#include <utility>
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
    // The scope's heads for the list's scroll bar, estimated as the list estimates them: the
    // heads of 64 record numbers evenly spaced over the table's (256 where fewer than seven in
    // eight of those are the scope's live heads), each standing for its stride of numbers;
    // the numbers bound as constants, each head found by its record number.
    long long size();
    // The open's three reads (the last head, the last page, the size) under one read
    // transaction; the page's posting numbers, and the size.
    std::pair<std::vector<long long>, long long> open();
    // The same where the share of the scope's heads the last sample found is kept: the size
    // is that share of the table's span of record numbers as it is now (its first and last
    // read), the sample read again only where the span moved by a 64th of its width or more
    // since, as the list keeps its sample across another desk's commit.
    std::pair<std::vector<long long>, long long> open_kept();
    // The head `pkey` read whole, as the browser shows the head a search found.
    long long head(long long pkey);
    // The first head of the shift `shift` on with the amount `cents`, or the reservation
    // `reg`; its record number (0: none).
    long long amount(const QByteArray& shift, long long cents);
    long long reg(const QByteArray& shift, const QByteArray& reg);

private:
    long long first_key(sqlite3_stmt* st);
    // the span the last sample walked and its hits among the numbers taken (taken 0: none)
    struct kept_share {
        long long lo = 0, hi = 0, hits = 0, taken = 0;
    } kept_;
    raw_db db_;
    sqlite3_stmt* top_ = nullptr;
    sqlite3_stmt* row_ = nullptr;
    sqlite3_stmt* last_ = nullptr;
    sqlite3_stmt* amount_ = nullptr;
    sqlite3_stmt* reg_ = nullptr;
    sqlite3_stmt* span_ = nullptr;
    sqlite3_stmt* first_sample_ = nullptr;
    sqlite3_stmt* full_sample_ = nullptr;
};

}  // namespace bench::journal
