/*
 * Finds the price in force on a day with one prepared query run once per lookup, and returns
 * either sums over the whole sequence or a line for each lookup. Both come from the same loop; the
 * caller chooses whether each query reads in a transaction of its own or all share one.
 */
#include "price_on_floor.h"

#include <sqlite3.h>

namespace bench {

struct price_on_floor::impl {
    // Held by reference, so the raw_db must outlive this object.
    raw_db& raw;
    QByteArray org;
    sqlite3_stmt* seek = nullptr;
};

price_on_floor::price_on_floor(raw_db& raw, const QByteArray& org) : d_(std::make_unique<impl>(impl{raw, org, nullptr}))
{
    // Descending order with a limit of one takes the latest price not after the day: with prices
    // on days 0, 30 and 60, day 45 gets that of day 30.
    d_->seek = raw.prepare("SELECT pricea, pricec, pricedate FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 "
                           "AND article = ?3 AND pricedate <= ?4 AND \"delete\" <> 'Y' ORDER BY pricedate DESC LIMIT 1");
}

price_on_floor::~price_on_floor() = default;

answer price_on_floor::prices(const std::vector<lookup>& seq, bool each_on_its_own, bool each_lookup)
{
    long long found = 0, total = 0, days = 0, currencies = 0;
    answer a;
    sqlite3_stmt* seek = d_->seek;
    long long k = 0;
    const auto one = [&](const lookup& l) {
        sqlite3_reset(seek);
        // SQLITE_STATIC makes no copy; the bytes belong to org and seq, which outlive the step.
        sqlite3_bind_text(seek, 1, d_->org.constData(), int(d_->org.size()), SQLITE_STATIC);
        sqlite3_bind_text(seek, 2, l.firm.constData(), int(l.firm.size()), SQLITE_STATIC);
        sqlite3_bind_text(seek, 3, l.article.constData(), int(l.article.size()), SQLITE_STATIC);
        sqlite3_bind_int64(seek, 4, l.day);
        if (sqlite3_step(seek) == SQLITE_ROW) {
            const long long price = sqlite3_column_int64(seek, 0);
            const auto* currency = sqlite3_column_text(seek, 1);
            const int currency_len = sqlite3_column_bytes(seek, 1);
            const long long day = sqlite3_column_int64(seek, 2);
            ++found;
            total += price;
            days += day;
            for (int i = 0; i < currency_len; ++i)
                currencies += currency[i];
            // The currency is copied here because its pointer is no longer valid after the reset
            // below.
            if (each_lookup)
                a.row(k, price, QByteArray(reinterpret_cast<const char*>(currency), currency_len), day);
        } else if (each_lookup) {
            a.row(k, "none");
        }
        // Misses count too, so a line's number stays the lookup's place in seq.
        ++k;
        sqlite3_reset(seek);  // in autocommit the seek's own read transaction ends here
    };
    if (each_on_its_own) {
        for (const lookup& l : seq)
            one(l);
    } else {
        d_->raw.in_read_transaction([&] {
            for (const lookup& l : seq)
                one(l);
        });
    }
    if (!each_lookup)
        a.row("found", found).row("sum in hundredths", total).row("sum of the days", days).row("currencies", currencies);
    return a;
}

}  // namespace bench
