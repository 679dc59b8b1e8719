/*
 * Looks up what an article costs on a day and splits a package price over its components. Both
 * getprice overloads take the dated row from dated_values and convert its amount only when a
 * converter is given and the currencies differ. break_down walks the ten component slots of an
 * article row, prices each through getprice or specialprice and subtracts the amounts from the
 * package price, which leaves the remainder. A missing price counts as 0 throughout.
 */
#include "engines/prices/article_price.h"

#include "engines/common/dated_values.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using xbase::decimal;

namespace engines::prices {

namespace {

const decimal half_cent = decimal::parse(std::string_view("0.005")).value();

// A share cut down to the cent; a share that is whole cents already (0 among them) stays as
// it is, where x - 0.005 rounded would take a cent off it.
decimal cut_to_cent(const decimal& x)
{
    // 24.9975 rounds to 25.00, which is not the same value, so 24.9925 is rounded instead and
    // gives 24.99. A negative share moves away from zero: -24.9975 becomes -25.00.
    const decimal whole = x.round(2);
    return whole == x ? whole : (x - half_cent).round(2);
}

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

article_price::exchange article_price::through(nelv* n, const framework::globals& state)
{
    if (!n)
        return {};
    // The function keeps bare pointers to the state and to the nelv, so both have to live as long
    // as any copy of it.
    const framework::globals* const st = &state;
    return [n, st](const decimal& amount, const QString& from, const QString& to) {
        return n->exchangedouble(amount, from, st->inst.g_currency, to);
    };
}

decimal article_price::getprice(db::session& s, const framework::house_key& house, const QString& article,
                                const xbase::date& day, const QString& into, const exchange& convert)
{
    const auto row = common::dated_values::price_on(s, house, article, day);
    if (!row)
        return decimal();
    // Without a converter the amount comes back in the row's own currency, whatever `into` asks
    // for. Trimming lets a padded field match an unpadded code.
    if (!convert || row->pricec.trimmed() == into.trimmed())
        return row->pricea;
    return convert(row->pricea, row->pricec, into);
}

decimal article_price::getprice(db::cursor& prices, const framework::house_key& house, const QString& article,
                                const xbase::date& day, const QString& into, const exchange& convert)
{
    const auto row = common::dated_values::price_on(prices, house, article, day);
    if (!row)
        return decimal();
    if (!convert || row->pricec.trimmed() == into.trimmed())
        return row->pricea;
    return convert(row->pricea, row->pricec, into);
}

QString article_price::name_in(const db::cursor& a, const QString& language)
{
    if (!a.on_row())
        return QString();
    // Brought to the field's width because the loop compares untrimmed texts. The first slot that
    // matches wins, even when its name is blank; artd1 is used only when no slot matches.
    const QString l = a.padded(QStringLiteral("lang2"), language);
    // a blank language names no slot: an unused slot's blank language is not it
    for (int i = 2; i <= 4 && !l.trimmed().isEmpty(); ++i)
        if (a.text(QStringLiteral("lang%1").arg(i)) == l)
            return a.text(QStringLiteral("artd%1").arg(i));
    return a.text(QStringLiteral("artd1"));
}

bool article_price::is_remainder(const decimal& price) { return price >= decimal(999999) && price < decimal(1000000); }

bool article_price::is_share(const decimal& price) { return price > decimal(999000) && price <= decimal(999100); }

decimal article_price::specialprice(const decimal& price, const decimal& total)
{
    if (is_remainder(price))
        return decimal();
    // 999025 is a share of 25 per cent, so of a total of 80.00 it gives 20.00. 999000 itself lies
    // outside the range and passes through as a plain price.
    if (is_share(price))
        return cut_to_cent(total * (price - decimal(999000)) / decimal(100));
    return price;
}

article_price::breakdown article_price::break_down(db::session& s, const db::cursor& article, const xbase::date& day,
                                                   const exchange& convert)
{
    breakdown out;
    const framework::house_key house = framework::house_key::of_row(article);
    const QString currency = article.text(QStringLiteral("pricec"));
    out.package = getprice(s, house, article.text(QStringLiteral("article")), day, currency, convert);
    out.remainder = out.package;
    for (int n = 1; n <= 10; ++n) {
        const QString component = article.text(QStringLiteral("ar") + two(n));
        if (component.trimmed().isEmpty())
            continue;
        const decimal price = article.number(QStringLiteral("pr") + two(n));
        // A price of 0 means the component's own dated price, so a component cannot be marked as
        // free by entering 0. A fixed price is taken as already being in the article's currency
        // and is not converted.
        const decimal unit = price.is_zero() ? getprice(s, house, component, day, currency, convert)
                                             : specialprice(price, out.package);
        // The share is cut to the cent before it is multiplied: with a package of 99.99, 999025
        // and quantity 2 the row is 49.98, not 49.99. A remainder component gets 0 here, and its
        // amount is found only in out.remainder, which turns negative when the components cost
        // more than the package.
        out.rows[size_t(n - 1)] = unit * article.number(QStringLiteral("q") + two(n));
        out.remainder -= out.rows[size_t(n - 1)];
    }
    return out;
}

}  // namespace engines::prices
