// article_price: what an article costs on a day, for every reader of articles alike (the
// article form's breakdown, the automatic invoice's package split, the cash desk, the
// calendars). The dated price is the one lookup of dated_values (the stored row with the
// latest pricedate not after the day, one indexed seek), converted into the currency asked
// for; a package component's coded price (a share of the package price, the remainder or a
// fixed price) is read by specialprice. Everything is decimal: 25 % of 99.99 is 24.99.
#pragma once

#include <array>
#include <functional>

#include <QString>

#include "framework/framework_fwd.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::prices {

class article_price {
public:
    // Converts `amount` from currency `from` into `to` (through the installation currency).
    using exchange = std::function<xbase::decimal(const xbase::decimal& amount, const QString& from, const QString& to)>;
    // The conversion of the configuration access: nelv::exchangedouble through the
    // installation currency of `state` (g_currency, read at each conversion; `state`
    // outlives the function); none (amounts unchanged) without a nelv.
    static exchange through(nelv* n, const framework::globals& state);

    // The price of `article` in `house` valid on `day`, converted into `into`; 0 when
    // no saved row is valid then. Blank currencies convert nothing.
    static xbase::decimal getprice(db::session& s, const framework::house_key& house, const QString& article,
                                   const xbase::date& day, const QString& into, const exchange& convert = {});

    // The same price read through `prices`, a cursor over s_pricelist (the article form's
    // own lookup cursor, which may lie in a parameter package): dated_values::price_on of the
    // cursor. The cursor's order and position are kept.
    static xbase::decimal getprice(db::cursor& prices, const framework::house_key& house, const QString& article,
                                   const xbase::date& day, const QString& into, const exchange& convert = {});

    // The name of the article row `article` stands on in `language` (artd2..artd4 by their
    // languages lang2..lang4, else artd1); empty off a row.
    static QString name_in(const db::cursor& article, const QString& language);

    // A component price from 999999 up to below 1000000 takes what remains of the package.
    static bool is_remainder(const xbase::decimal& price);
    // A component price from 999000.01 to 999100.00 is a share (the part above 999000, in
    // per cent) of the package price.
    static bool is_share(const xbase::decimal& price);
    // The amount a coded component price stands for, given the package price `total`: 0 for
    // the remainder, the share cut down to the cent (total x share / 100 - 0.005, rounded),
    // any other price as it is.
    static xbase::decimal specialprice(const xbase::decimal& price, const xbase::decimal& total);

    // The price breakdown of a package or split article (the current row of `article`, a
    // cursor over s_article) on `day`, in the article's currency pricec: its own price, each
    // component row's amount (own dated price when the row's price is 0, else specialprice)
    // times its quantity, and what remains of the package price.
    struct breakdown {
        xbase::decimal package;
        std::array<xbase::decimal, 10> rows{};
        xbase::decimal remainder;
    };
    static breakdown break_down(db::session& s, const db::cursor& article, const xbase::date& day,
                                const exchange& convert = {});
};

}  // namespace engines::prices
