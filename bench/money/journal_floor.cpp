/*
 * Runs prepared SELECTs over s_jhead for one fixed scope, journal '07' and desk '001'. The
 * constructor prepares the statements and the methods reset, bind and step them again, adding the
 * rows they read to `rows`. open() and open_kept() put the smaller reads inside one transaction,
 * so page and size describe the same state of the file. size() leaves its sample in kept_, from
 * which a later open_kept() can work out the size without sampling.
 */
#include "journal_floor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
    span_ = db_.prepare("SELECT (SELECT min(rowid) FROM s_jhead), (SELECT max(rowid) FROM s_jhead)");
    // For n = 3 the list is "?1, ?2, ?3". NOT INDEXED shuts out the secondary indexes but still
    // lets SQLite look a row up by rowid.
    const auto sample = [&](int n) {
        QByteArray in;
        for (int i = 1; i <= n; ++i)
            in += (i > 1 ? ", ?" : "?") + QByteArray::number(i);
        return db_.prepare("SELECT count(*) FROM s_jhead NOT INDEXED WHERE rowid IN (" + in
                           + ") AND _del = 0 AND journal = '07' AND jposno = '001'");
    };
    // Twice the 64 and 256 numbers aimed at, as the stride is rounded down: a span of 127 gives
    // stride 1 and takes 127 numbers.
    first_sample_ = sample(128);
    full_sample_ = sample(512);
    reg_ = db_.prepare("SELECT pkey FROM s_jhead WHERE _del = 0 AND journal = '07' AND jposno = '001' AND jdayno >= ?1 AND "
                       "reg = ?2 ORDER BY jdayno, journalpno LIMIT 1");
}

long long raw_journal::first_key(sqlite3_stmt* st)
{
    // Stays 0 when the statement yields no row.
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

long long raw_journal::size()
{
    long long lo = 0, hi = 0;
    sqlite3_reset(span_);
    each_row(span_, [&](sqlite3_stmt* s) { lo = integer(s, 0), hi = integer(s, 1); });
    // The numbers lo, lo + stride, ... up to hi: n of them, or up to twice as many where the
    // span is not a multiple of the stride (the statement's other places bound NULL).
    long long taken = 0;
    // With lo = 1 and hi = 1000 the stride is 1000 / 64 = 15, and the numbers 1, 16, ... 991 make
    // taken 67. Each call sets taken afresh, so it belongs to the same sample as the hits
    // returned.
    const auto hits = [&](sqlite3_stmt* st, long long n) {
        const long long stride = std::max(1LL, (hi - lo + 1) / n);
        sqlite3_reset(st);
        taken = 0;
        for (long long at = lo; at <= hi; at += stride)
            bind(st, int(++taken), at);
        // sqlite3_reset keeps old bindings, so the places left over are set to NULL, which matches
        // no rowid.
        for (long long i = taken + 1; i <= 2 * n; ++i)
            bind(st, int(i), nullptr);
        long long h = 0;
        each_row(st, [&](sqlite3_stmt* s) { h = integer(s, 0); });
        return h;
    };
    long long h = hits(first_sample_, 64);
    // Below a span of 128 the stride is 1 and the count exact, so no second sample is taken and
    // none is kept. In the example above 60 hits of 67 pass 7/8 (58.6) and give 60 * 1000 / 67,
    // rounded to 896; 58 hits would sample again with stride 3.
    if ((hi - lo + 1) / 64 > 1 && double(h) < 7.0 / 8.0 * double(taken))
        h = hits(full_sample_, 256);
    kept_ = (hi - lo + 1) / 64 > 1 ? kept_share{lo, hi, h, taken} : kept_share{};
    return taken > 0 ? std::llround(double(h) * double(hi - lo + 1) / double(taken)) : 0;
}

std::pair<std::vector<long long>, long long> raw_journal::open()
{
    std::pair<std::vector<long long>, long long> out;
    db_.in_read_transaction([&] {
        last_head();
        out.first = last_page();
        out.second = size();
    });
    return out;
}

std::pair<std::vector<long long>, long long> raw_journal::open_kept()
{
    std::pair<std::vector<long long>, long long> out;
    db_.in_read_transaction([&] {
        last_head();
        out.first = last_page();
        long long lo = 0, hi = 0;
        sqlite3_reset(span_);
        each_row(span_, [&](sqlite3_stmt* s) { lo = integer(s, 0), hi = integer(s, 1); });
        // Measured from the span that was sampled, not from the last open, so small moves add up.
        // For a kept span of 1 to 6400, hi at 6499 gives 99 * 64 = 6336 and the share is reused;
        // at 6500 the product is 6400, no longer less, and size() runs.
        const long long drift = std::abs(lo - kept_.lo) + std::abs(hi - kept_.hi);
        if (kept_.taken > 0 && drift * 64 < kept_.hi - kept_.lo + 1)
            out.second = std::llround(double(kept_.hits) * double(hi - lo + 1) / double(kept_.taken));
        else
            out.second = size();
    });
    return out;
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
    // The same cents close both ends of BETWEEN, so the match is exact; ABS makes 1250 find a head
    // of -1250 too.
    return first_key(bind_all(amount_, shift, cents, cents));
}

long long raw_journal::reg(const QByteArray& shift, const QByteArray& reg)
{
    return first_key(bind_all(reg_, shift, reg));
}

}  // namespace bench::journal
