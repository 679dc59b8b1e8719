/*
 * Prices one article on one day with three indexed-style lookups through two statements prepared
 * once, then does the discount in whole cents.
 */
#include "getprice_floor.h"

namespace bench::invoice {

getprice_floor::getprice_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& guest)
    : db_(hqvar),
      list_(db_.prepare("SELECT pricea, pricec FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 AND pricedate <= ?4 "
                        "ORDER BY pricedate DESC LIMIT 1")),
      own_(db_.prepare("SELECT pricedate, jdiscount, jdis1, guestpr, ratecode FROM s_guest_p WHERE _del = 0 AND guest = ?1 AND orgc = ?2 "
                       "AND firmc = ?3 AND article = ?4 AND pricedate <= ?5 ORDER BY pricedate DESC LIMIT 1")),
      org_(org),
      firm_(firm),
      guest_(guest)
{
}

// Returns 0 when no list price is dated on or before the day.
long long getprice_floor::price(const QByteArray& article, long long day)
{
    long long list = 0, discount = 0;
    bool own = false;
    db_.in_read_transaction([&] {
        each_row(bind_all(list_, org_, firm_, article, day), [&](sqlite3_stmt* st) { list = integer(st, 0); });
        // the guest's rate code first, then the guest's own row of the article
        each_row(bind_all(own_, guest_, org_, firm_, "*rate   ", day), [&](sqlite3_stmt*) {});
        each_row(bind_all(own_, guest_, org_, firm_, article, day), [&](sqlite3_stmt* st) {
            own = true;
            discount = integer(st, 1);   // hundredths of a percent
        });
    });
    // Without an own row the list price stands undiscounted.
    if (!own)
        return list;
    // Adding 5000 before the division rounds half a cent up: 85 cents at 10 percent gives 85 x
    // 1000 = 85000, then 90000 / 10000 = 9 off, leaving 76.
    const long long off = list * discount;   // cents x hundredths of a percent
    return list - (off + 5000) / 10000;
}

}  // namespace bench::invoice
