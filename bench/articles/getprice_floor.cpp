/*
 * Sums prices by stepping one prepared statement at most once per lookup. The constructor prepares
 * it and keeps the two keys that stay the same; sum binds them again with each article and day,
 * and decides whether one transaction spans the seeks or each step opens its own.
 */
#include "getprice_floor.h"

#include <sqlite3.h>

namespace bench {

struct getprice_floor::impl {
    raw_db& raw;
    QByteArray org, firm;
    sqlite3_stmt* seek = nullptr;
};

getprice_floor::getprice_floor(raw_db& raw, const QByteArray& org, const QByteArray& firm)
    : d_(std::make_unique<impl>(impl{raw, org, firm, nullptr}))
{
    // A row marked deleted is no price: the seek passes over it to the live one before it.
    d_->seek = raw.prepare("SELECT pricea FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 "
                           "AND pricedate <= ?4 ORDER BY pricedate DESC LIMIT 1");
}

// Defaulted here because unique_ptr can destroy impl only where its type is complete.
getprice_floor::~getprice_floor() = default;

double getprice_floor::sum(const std::vector<lookup>& seq, bool each_on_its_own)
{
    double total = 0;
    sqlite3_stmt* seek = d_->seek;
    const auto one = [&](const lookup& l) {
        sqlite3_reset(seek);
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so these bytes must stay in
        // place until the step is done.
        sqlite3_bind_text(seek, 1, d_->org.constData(), int(d_->org.size()), SQLITE_STATIC);
        sqlite3_bind_text(seek, 2, d_->firm.constData(), int(d_->firm.size()), SQLITE_STATIC);
        sqlite3_bind_text(seek, 3, l.article.constData(), int(l.article.size()), SQLITE_STATIC);
        sqlite3_bind_int64(seek, 4, l.day);
        if (sqlite3_step(seek) == SQLITE_ROW)
            total += double(sqlite3_column_int64(seek, 0));
        sqlite3_reset(seek);  // the seek's own read transaction ends with it
    };
    if (each_on_its_own) {
        for (const lookup& l : seq)
            one(l);
        return total;
    }
    d_->raw.in_read_transaction([&] {
        for (const lookup& l : seq)
            one(l);
    });
    return total;
}

}  // namespace bench
