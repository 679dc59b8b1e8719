#include "journal_floor.h"

#include <algorithm>

namespace bench::journal {

raw_journal::raw_journal(const QString& hqvar) : db_(hqvar)
{
    // the scope's last head read whole, as the browser standing on it shows it
    top_ = db_.prepare("SELECT pkey, * FROM s_jhead WHERE _del = 0 AND journal = '07' AND jposno = '001' "
                       "ORDER BY journalpno DESC LIMIT 1");
    row_ = db_.prepare("SELECT * FROM s_jhead WHERE rowid = ?1");
    last_ = db_.prepare("SELECT journalpno, pkey, jposno, jinvno, transact, amount, currency, wdate, jdayno, journal, journalno, "
                        "reg, user, org, firm FROM s_jhead WHERE _del = 0 AND journal = '07' AND jposno = '001' "
                        "ORDER BY journalpno DESC LIMIT 40");
    amount_ = db_.prepare("SELECT pkey FROM s_jhead WHERE _del = 0 AND journal = '07' AND jposno = '001' AND jdayno >= ?1 AND "
                          "(ABS(amount) BETWEEN ?2 AND ?3 OR ABS(jpamount1) BETWEEN ?2 AND ?3) ORDER BY jdayno, journalpno LIMIT 1");
    reg_ = db_.prepare("SELECT pkey FROM s_jhead WHERE _del = 0 AND journal = '07' AND jposno = '001' AND jdayno >= ?1 AND "
                       "reg = ?2 ORDER BY jdayno, journalpno LIMIT 1");
}

long long raw_journal::first_key(sqlite3_stmt* st)
{
    long long key = 0;
    rows += each_row(st, [&](sqlite3_stmt* s) {
        key = integer(s, 0);
        for (int c = 1; c < sqlite3_column_count(s); ++c)
            (void)sqlite3_column_bytes(s, c);
        return false;
    });
    return key;
}

long long raw_journal::last_head()
{
    sqlite3_reset(top_);
    return first_key(top_);
}

std::vector<long long> raw_journal::last_page()
{
    std::vector<long long> postings;
    sqlite3_reset(last_);
    rows += each_row(last_, [&](sqlite3_stmt* s) {
        postings.push_back(integer(s, 0));
        for (int c = 1; c < sqlite3_column_count(s); ++c)
            (void)sqlite3_column_bytes(s, c);
    });
    std::reverse(postings.begin(), postings.end());
    return postings;
}

long long raw_journal::head(long long pkey)
{
    bind_all(row_, pkey);
    long long n = 0;
    const long long sum = raw_connection::read_all(row_, n);
    sqlite3_reset(row_);
    rows += n;
    return sum;
}

long long raw_journal::amount(const QByteArray& shift, long long cents)
{
    return first_key(bind_all(amount_, shift, cents, cents));
}

long long raw_journal::reg(const QByteArray& shift, const QByteArray& reg)
{
    return first_key(bind_all(reg_, shift, reg));
}

}  // namespace bench::journal
