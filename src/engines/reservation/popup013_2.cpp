#include "engines/reservation/popup013_2.h"

#include <algorithm>

#include "engines/common/row_fields.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"

namespace engines::reservation {

int popup013_2(db::cursor& reservation, db::cursor& prices, long long order)
{
    const QString key = framework::house_key::of_row(reservation).key()
                        + reservation.text(QStringLiteral("ident"));
    long long item = 0;
    {
        db::order_guard keep(prices);
        prices.set_order(QStringLiteral("lkey"));
        if (prices.seek(key))
            for (; !prices.eof() && prices.key_value().text().startsWith(key); prices.skip())
                item = std::max(item, prices.number(QStringLiteral("itemid")).to_int());
    }
    ++item;
    prices.append();
    prices.replace(QStringLiteral("org"), reservation.get(QStringLiteral("org")));
    prices.replace(QStringLiteral("firm"), reservation.get(QStringLiteral("firm")));
    prices.replace(QStringLiteral("ident"), reservation.get(QStringLiteral("ident")));
    prices.replace(QStringLiteral("itemid"), xbase::decimal(item));
    prices.replace(QStringLiteral("prorder"), xbase::decimal(order == 0 ? item : order == -1 ? 0 : order));
    prices.replace(QStringLiteral("user"), reservation.get(QStringLiteral("user")));
    prices.replace(QStringLiteral("wdate"), os::clock::now_value());
    return 2;
}

}  // namespace engines::reservation
