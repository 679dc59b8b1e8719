// house_prices: getprice, the price of an article valid on a day for the current connection's
// house, in the house currency: the dated price in force (engines::common::dated_values, the house's
// one rule), converted by the conversion entry of its currency; 0 without a price on or before
// the day. The rows of an article are read once; so are the currencies' rates.
#pragma once

#include <map>

#include <QString>
#include <QStringList>

#include "engines/common/dated_values.h"
#include "engines/sync/sync_fwd.h"
#include "framework/nelv.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::sync {

class house_prices {
public:
    explicit house_prices(run_context& run);
    // Reads the prices of `articles` in few statements (a list of many articles).
    void read_ahead(const QStringList& articles);
    xbase::decimal getprice(const xbase::date& day, const QString& article);
    // An amount of `currency` in the house currency.
    xbase::decimal in_house_currency(const xbase::decimal& amount, const QString& currency);
    const QString& currency() const { return currency_; }

private:
    run_context& run_;
    engines::common::dated_values::memo memo_;
    QString org_, firm_, currency_;
    std::map<QString, nelv::exchange_rate> rates_;
};

}  // namespace engines::sync
