// rate_plans (getrateplans, getrateprice1/2/3): the price series of the published rate plans
// for the own server's price upload. A plan's entries are the special prices of the pseudo
// guest "X$" + plan code (s_guest_p); per plan, article and day the series holds the plan's
// price less the article's own price (getprice), kept only where the value changes.
//
// Three passes over the entries, each writing over what an earlier one wrote for a day: the
// plain value (yesterday, the article's price days from today, the entry's own date), the
// weekday values (yesterday to "maxdate") and the marked-day values (yesterday to the day
// after the last marked day of the plan's types). Plan "BAR_01" takes part in every pass.
// Entries, plan codes, articles and marked days are read once; each day is looked up in
// memory.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "engines/sync/sync_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::sync {

class house_prices;

class rate_plans {
public:
    // One change point: article code without trailing blanks, "@", plan code (8 characters).
    struct row {
        QString article;
        xbase::date pricedate;
        xbase::decimal pricea;
    };
    // `price_days`: per article (as stored) the days of its rows in the price upload's cursor.
    rate_plans(run_context& run, house_prices& prices, const std::map<QString, std::vector<xbase::date>>& price_days);
    ~rate_plans();

    std::vector<row> getrateplans();

    // One plan entry of s_guest_p.
    struct entry {
        QString guest, plan, article;
        xbase::date pricedate;
        xbase::decimal jdiscount;
        xbase::decimal weekday[7];  // jdis1..jdis7, Monday .. Sunday
        xbase::decimal marked[6];   // jdisa..jdisf
        QChar mode;                 // "P" price, "V" amount off, other: percent off
        QString letters;            // the plan's marked-day types (ratecode positions 101-106)
    };
    // The plan's price on `day` given the base price: by the entry in force among those the
    // pass admits (nullptr: none, the base price); the marked-day rule takes its value and mode
    // from the entry the pass processes.
    xbase::decimal getrateprice1(const entry* in_force, const xbase::decimal& base) const;
    xbase::decimal getrateprice2(const entry* in_force, const xbase::date& day, const xbase::decimal& base) const;
    xbase::decimal getrateprice3(const entry& processed, const entry* in_force, const xbase::date& day,
                                 const xbase::decimal& base);

private:
    xbase::decimal apply(QChar mode, const xbase::decimal& d, const xbase::decimal& base) const;
    std::vector<entry> read_entries();

    run_context& run_;
    house_prices& prices_;
    const std::map<QString, std::vector<xbase::date>>& price_days_;
    struct marks;
    std::unique_ptr<marks> marks_;
    int roundd_ = 2;
};

}  // namespace engines::sync
