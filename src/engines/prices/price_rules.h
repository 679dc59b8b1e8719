// price_rules: the dated prices of an article (s_pricelist) made from its price rules
// (s_pmeta). A rule gives a price (or a formula) over a period, on some weekdays and/or on
// marked days of some types; whenever a rule is saved or deleted, all rules of the article
// are laid over a table of its days and the result is written where the price changes:
//
// - layers: plain rules first, then weekday rules, marked-day rules, and rules with both
//   filters; within a layer by start and then end (an open end first), a later one winning;
// - a day no rule sets keeps the price before it (no row is written for it);
// - a change day is a day whose amount or currency differs from the day before, and every
//   day that carries a formula (the formula run brings those up to date day by day);
// - inside the edited rule's period, rows that are no longer change days go (removed or
//   marked withdrawn, as the user chose) and change days take the rules' values; outside
//   it, existing rows keep their values and only missing change days are added, so the
//   day after a changed period always restores the price valid before it.
//
// The engine writes into the caller's buffered cursor only; `save` stores a rule and its
// regenerated prices in one transaction, which is the one save path of the rule form and of
// every other writer of rules: a refused save stores neither.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::prices {

class price_rules {
public:
    struct rule {
        long long recno = 0;  // the rule's row in its cursor (0 for a rule given in code)
        xbase::date from, to;
        xbase::decimal pricea;
        QString pricec;
        QString weekly;      // position 1 = Monday .. 7 = Sunday, "Y" = that weekday
        QString sdays;       // marked-day type letters
        QString pfunction;   // formula; empty for a fixed price
    };
    // What superseded rows become.
    enum class superseded { remove = 1, mark = 2 };
    // The edit that runs the regeneration: the rule saved (with its new values) or deleted.
    struct edit {
        framework::house_key house;
        QString article;
        xbase::date from, to;             // the edited rule's period: the edited range
        bool editing = false;             // an existing rule edited (not added, not deleted)
        bool overwrite = false;           // with editing: formula days take the rule's price too
        superseded mode = superseded::remove;
        QString user;
    };
    struct outcome {
        bool generated = false;           // false: the edited rule ends before it starts
        int appended = 0, changed = 0, removed = 0, marked = 0;
    };

    // The marker of a day that no rule sets, and the price "before" the first day.
    static xbase::decimal unset();
    static xbase::decimal before_first();
    // 0 plain, 1 weekday, 2 marked-day, 3 weekday and marked-day.
    static int layer(const rule& r);
    // True when `r` sets `day` (inside its period, through its filters); `letter` is the
    // day's marked-day type letter (blank: none).
    static bool applies(const rule& r, const xbase::date& day, const QString& letter);

    // The rule of the current row of `pmeta` (a cursor over s_pmeta).
    static rule of_row(const db::cursor& pmeta);
    // The rules of the house and article in `pmeta` (its pending rows as they stand),
    // leaving out the row `leave_out` (a record number; 0 none). Order and row are kept.
    static std::vector<rule> rules_of(db::cursor& pmeta, const framework::house_key& house, const QString& article,
                                      long long leave_out = 0);

    // The marked-day letter of a house's day.
    using letter_of = std::function<QString(const xbase::date&)>;
    // Regenerates the article's rows in `prices` (a buffered cursor over s_pricelist) from
    // `rules`; nothing is saved. Without rules every row of the article goes, in either mode.
    static outcome regenerate(db::cursor& prices, const std::vector<rule>& rules, const edit& e, const letter_of& letter);

    // The one save of a rule: the current row of `pmeta` (being added or edited, or, with
    // `deleting`, being deleted) and the regenerated prices of its article are saved in one
    // transaction of `s`. Throws db::error when the save is refused; nothing is stored then
    // and the buffers keep what was made. The marked days come from s_days of the house.
    static outcome save(db::session& s, db::cursor& pmeta, db::cursor& prices, edit e, bool deleting = false);
    // The edit of the current row of `pmeta`: house, article and period.
    static edit edit_of(const db::cursor& pmeta);
};

}  // namespace engines::prices
