// The raw floor of a run of rate-code values (engines::prices::rate_code_value, bench_prices_codes
// (d)): one connection on hqvar with hqfix attached, the whole run in one read transaction.
// What the rule reads once a run, each by a prepared indexed range read the first time a value
// needs it: a code's entry of the list "ratecode" (c_code), an article's dated prices, a code's
// rows of an article (s_guest_p, its pseudo guest's) and the house's marked days, oldest first;
// per value the row in force, the standard price and the marked day picked in memory, and the
// rule in C++.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class rate_code_floor {
public:
    // A value asked: the code, its pseudo guest and the article padded as stored.
    struct ask {
        QByteArray code;      // as c_code stores it
        QByteArray owner;     // the code's pseudo guest ("X$" and the code), as s_guest_p stores it
        QByteArray article;   // as s_pricelist and s_guest_p store it
        long long day = 0;    // the day's number
    };
    // The house `org`/`firm` padded as stored; `pool`, `form` and `field` the list's keys in
    // c_code; `installation_mode` the price mode of rows whose own is blank, `round_decimals`
    // the rounding of a price less a percentage.
    rate_code_floor(const QString& hqvar, const QString& hqfix, const QByteArray& org, const QByteArray& firm, const QByteArray& pool,
                    const QByteArray& form, const QByteArray& field, char installation_mode, int round_decimals);
    ~rate_code_floor();
    // One run over `asks`, read afresh (as a new rule object reads): the sum of the prices;
    // each value's price in `prices` when given.
    double run(const std::vector<ask>& asks, std::vector<double>* prices = nullptr);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
