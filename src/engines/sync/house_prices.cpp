/*
 * Looks up an article's dated price and converts it into the house currency. Organisation and firm
 * are taken at construction, so an object serves the house of the connection that was current
 * then.
 */
#include "engines/sync/house_prices.h"

#include <optional>

#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "engines/sync/run_context.h"

namespace engines::sync {

house_prices::house_prices(run_context& run)
    : run_(run), memo_(run.session()), org_(run.connection().text(QStringLiteral("org"))),
      firm_(run.connection().text(QStringLiteral("firm"))), currency_(framework::g().inst.g_currency)
{
}

void house_prices::read_ahead(const QStringList& articles) { memo_.read_ahead(framework::house_key(org_, firm_), articles); }

xbase::decimal house_prices::in_house_currency(const xbase::decimal& amount, const QString& currency)
{
    // The result of a lookup is kept per currency, a missing rate included, so rate_of runs once
    // for each.
    auto it = rates_.find(currency);
    if (it == rates_.end())
        it = rates_.emplace(currency, run_.config().rate_of(currency, currency_)).first;
    // Without a rate the amount comes back unconverted.
    return it->second.found ? it->second.apply(amount) : amount;
}

xbase::decimal house_prices::getprice(const xbase::date& day, const QString& article)
{
    if (article.trimmed().isEmpty())
        return {};
    const std::optional<engines::common::dated_values::price> p = memo_.price_on(framework::house_key(org_, firm_), article, day);
    return p ? in_house_currency(p->pricea, p->pricec) : xbase::decimal();
}

}  // namespace engines::sync
