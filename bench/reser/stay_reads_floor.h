// The stay page's reads, raw (bench_reser_stay): both counts of the free-count floor and what
// else the page reads, on one connection to the day rows' file with the guest file and the
// configuration attached, in one read transaction a call. The guest's row with its contacts
// and the room types' codes with their texts are kept as the page keeps them: the guest's
// while the guest file stands, the codes while the configuration stands (each file's data
// version asked in the transaction). After a move the reservation's head and path are read
// by their keys every time: no state of the record is kept.
#pragma once

#include <sqlite3.h>

#include <map>
#include <vector>

#include <QByteArray>
#include <QString>

#include "../freebeds/free_count_floor.h"

namespace bench::stay {

class stay_reads {
public:
    stay_reads(const QString& var, const QString& shared, const QString& fix, const std::vector<bool>& in_beds);

    // Both counts alone, in a read transaction of their own.
    raw_figures counts(const raw_request& r) { return counts_.count(r); }
    // Both counts and the page's other reads for the request's guest.
    raw_figures page(const raw_request& r);
    // The request's reservation moved to: its head and path by their keys, then as `page`.
    raw_figures moved(const raw_request& r);

    // A sum of what was read, so that no read goes unused.
    long long seen = 0;

private:
    void page_reads(const raw_request& r);
    long long version(sqlite3_stmt* st);

    raw_stay_counts counts_;
    sqlite3_stmt *head_, *path_, *guest_, *contacts_, *types_, *shared_version_, *fix_version_;
    long long shared_seen_ = -1, fix_seen_ = -1;
    std::map<QByteArray, long long> guests_;   // the guest's row and contacts, by guest
    long long types_sum_ = 0;
};

}  // namespace bench::stay
