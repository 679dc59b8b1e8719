// day_prices: the daily price grid's rows and its one write. The rows are the articles the
// code list "priceprod2" names, each with the dated price (dated_values) of every shown day
// and, after the window, its total and average. The list's controls are kept while the
// configuration's state stands (nelv::config_state). A price typed into one day changes that day
// only: the day gets the typed price and the day after gets the price that was in force
// before (in that row's currency), unless it has a row of its own.
//
// The write runs under a lock on the house's article (every desk and the unattended program
// take the same name), reads the price in force and the next day's row after the lock, and
// stores nothing when the price in force is no longer the one the desk showed: two desks
// typing into one cell, the first wins and the second is told. Each change is written to
// the price log s_pricelog (user, house, article, day, old and new price) in the same
// transaction.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "engines/calendars/calendar_days.h"
#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::calendars {

class day_prices {
public:
    // `state`: the installation the prices are shown and written for (its decimal point and
    // currency).
    day_prices(db::session& s, nelv* n, const framework::globals& state) : s_(s), n_(n), state_(state) {}

    // Whether `user` may change prices by the access rule of the first row of the code list
    // "prseclevel": "deny:" + list (all but the listed), "allow:" + list (only the listed);
    // anything else, or an empty list, nobody. Entries split at "," ";" "-" ":".
    static bool may_change(const QString& control, const QString& user);
    bool allowed(const QString& user);
    static QString prepareuserlist(QString list);

    // The house row and the article rows of a house, for the window of `days`.
    std::vector<calendar_row> rows(const calendar_days& days, const framework::house_key& house,
                                   const QString& descript);

    // The cell text of the price of the article valid on `day`; empty when none or 0.
    QString getprice(const framework::house_key& house, const xbase::date& day, const QString& article);
    // A price as a cell shows it: two decimals with the installation's decimal point (g_point).
    static QString price_text(const xbase::decimal& price, const QString& point);
    // A typed cell text as a price: "," or "." as decimal sign, reading stops at the first
    // character that cannot continue the number, empty = 0.
    static xbase::decimal read_price(const QString& text);

    enum class outcome {
        written,            // the day (and the restoring next day) stored
        unchanged,          // the number equals what the cell showed: nothing to store
        locked,             // another desk holds the article: nothing stored
        changed_meanwhile,  // the price in force is no longer the one shown: nothing stored
        formula_kept,       // the day's formula was kept at the question: nothing stored
        failed              // the store refused the write: nothing stored
    };
    struct edit {
        framework::house_key house;
        QString article;
        xbase::date day;
        QString shown;  // the cell's text before the edit
        QString typed;  // the cell's text now
        QString user;
    };
    // `keep_formula` is asked when the day's own row holds a formula: true keeps it.
    outcome set_price(const edit& e, const std::function<bool()>& keep_formula = {});
    // The store's message of the last failed write.
    const QString& failure() const { return failure_; }

private:
    db::session& s_;
    nelv* n_;
    const framework::globals& state_;
    QString failure_;
};

}  // namespace engines::calendars
