// rate_code_value: the value of a rate code on a day for an article, and the price it gives:
// the rate code's row in force (its pseudo guest "X$" + code in s_guest_p, applied house,
// article, the latest valid-from date not after the day), its base value replaced by the
// day's weekday value and then by the special-day value of the day's marked-day type where
// those are not 0, and the row's price mode applied to the day's standard price. The rule
// the room-type price plan and the rate plans of the price upload price by; kovauto runs it
// too.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>

#include "engines/common/dated_values.h"
#include "engines/prices/guest_prices.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::prices {

struct rate_code_day {
    bool listed = false;   // the code is an entry of list "ratecode" (not deleted)
    bool row = false;      // a row of the code was in force on the day
    xbase::decimal value;  // the day's value: base, weekday or special day
    QChar mode = u' ';     // the row's price mode, else the installation's
    std::optional<common::dated_values::price> standard;  // the day's standard price
    // The day's price: the standard price with the value applied in the row's mode ("P" the
    // value, "V" the standard price less the value, otherwise less the value in percent,
    // rounded to `round_decimals`); the standard price where no row applies. A value of 0
    // is applied like any other: in mode "P" it gives 0, no price.
    xbase::decimal price;
};

class rate_code_value {
public:
    // `installation_mode` the setting "guestpr" (g_guestpr), for rows whose own mode is blank.
    // A rule object is one run over many days and articles: it reads each code's entry, a
    // code's rows of an article, an article's dated prices and the house's marked days once
    // and picks each day's in memory; what is stored afterwards is seen by a new one. A caller
    // running many values holds a read transaction over the run, so that the reads share one
    // lock of the files (each would take and let go of it).
    rate_code_value(db::session& s, QString installation_mode, int round_decimals);

    rate_code_day on(const framework::house_key& house, const QString& code, const QString& article,
                     const xbase::date& day);

    // The pseudo guest of a rate code: "X$" and the trimmed code, padded to 10.
    static QString owner(const QString& code);

private:
    struct entry {
        bool listed = false;
        QString control;
    };
    const entry& code_entry(const QString& code);
    // What one house, code and article need, found once: the code's entry, the article's
    // dated prices and the code's rows of the article.
    struct reads {
        const entry* code = nullptr;
        const std::vector<common::dated_values::price>* prices = nullptr;
        std::vector<guest_prices::price_row> rows;  // read when the code is listed
    };
    const reads& reads_of(const framework::house_key& house, const QString& code, const QString& article);
    // A value's house, code and article as the caller gives them: no text made per value.
    struct reads_key {
        QString org, firm, code, article;
        bool operator==(const reads_key&) const = default;
    };
    friend size_t qHash(const reads_key& k, size_t seed) { return qHashMulti(seed, k.org, k.firm, k.code, k.article); }
    std::map<QString, entry> codes_;
    QHash<reads_key, reads> reads_;
    db::session& s_;
    common::dated_values::memo dated_;
    QString mode_;
    int round_;
};

}  // namespace engines::prices
