/*
 * Finds the highest item number among the reservation's price rows, then appends a row with the
 * next number and the head's key fields. The reservation cursor must stand on the head, as its
 * current row supplies the key.
 */
#include "engines/reservation/popup013_2.h"

#include <algorithm>

#include "engines/common/row_fields.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"

namespace engines::reservation {

int popup013_2(db::cursor& reservation, db::cursor& prices, long long order)
{
    long long item = 0;
    {
        db::order_guard keep(prices);
        prices.set_order(QStringLiteral("lkey"));
        prices.scan_key({reservation.get(QStringLiteral("org")), reservation.get(QStringLiteral("firm")),
                         reservation.get(QStringLiteral("ident"))},
                        [&](db::cursor& row) {
                            item = std::max(item, row.number(QStringLiteral("itemid")).to_int());
                            return true;
                        });
    }
    // Rows 1, 2 and 5 give 6: gaps are not filled, and a reservation without price rows starts at
    // 1.
    ++item;
    prices.append();
    prices.replace(QStringLiteral("org"), reservation.get(QStringLiteral("org")));
    prices.replace(QStringLiteral("firm"), reservation.get(QStringLiteral("firm")));
    prices.replace(QStringLiteral("ident"), reservation.get(QStringLiteral("ident")));
    prices.replace(QStringLiteral("itemid"), xbase::decimal(item));
    // With item 6, an order of 0 stores 6, -1 stores 0 and 3 stores 3.
    prices.replace(QStringLiteral("prorder"), xbase::decimal(order == 0 ? item : order == -1 ? 0 : order));
    prices.replace(QStringLiteral("user"), reservation.get(QStringLiteral("user")));
    prices.replace(QStringLiteral("wdate"), os::clock::now_value());
    return 2;
}

}  // namespace engines::reservation
