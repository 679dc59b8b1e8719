#include "quick_fair_floor.h"

namespace bench::quick_save {

fair_reads::fair_reads(const QString& hqvar, const QString& hqshared, const QString& hqfix,
                       std::vector<std::vector<QByteArray>> counters)
    : reads_(hqvar, hqshared, hqfix, std::move(counters))
{
    // arrival: seconds from the start of julian day 0, as the table stores a date-time; the
    // first one found names the warning
    same_match_ = reads_.connection().prepare("SELECT reg FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND match1 = ?3 "
                                              "AND arrival >= ?4 AND arrival < ?5 AND store = 'Y' AND quota <> '0' LIMIT 1");
}

long long fair_reads::read(const request& r, const QByteArray& match1)
{
    long long rows = 0;
    reads_.connection().in_read_transaction([&] {
        rows = reads_.read_in_transaction(r);
        raw_connection::read_all(bind_all(same_match_, r.org, r.firm, match1, r.first * 86400, (r.first + 1) * 86400), rows);
    });
    return rows;
}

}  // namespace bench::quick_save
