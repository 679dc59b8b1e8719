/*
 * Lays all price rules of an article over a table of its days and turns the result into price rows
 * that stand only where the price changes. Saving a rule collects the article's rules from the
 * buffered cursor, regenerates the prices in a second buffered cursor and then stores both
 * together. The regeneration has two passes: rules fill the day table from the weakest layer to
 * the strongest, then each day is compared with the one before it to update, add or withdraw its
 * row. Until the final save, changes exist only in the cursors.
 */
#include "engines/prices/price_rules.h"

#include <algorithm>
#include <map>

#include "engines/common/dated_values.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/record_fields.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"

using xbase::date;
using xbase::decimal;

namespace engines::prices {

namespace {

using xbase::s;

// Marks a day no rule has set. Prices are compared with it directly, so no real price may have
// this value.
const decimal k_unset = decimal::parse(std::string_view("-21234.17")).value();
// Stands for the day before the table, so that a first day with a price, even 0, counts as a
// change.
const decimal k_before_first = decimal::parse(std::string_view("-91234.55")).value();


// One day of the work table.
struct work_day {
    decimal price = k_unset;
    QString currency, formula, letter;
};

// Removes the current row of `prices`: a row never stored leaves no trace; a stored one is
// deleted at the save or, in marking mode, marked withdrawn.
void supersede(db::cursor& prices, price_rules::superseded mode, const QString& user, const xbase::value& now,
               price_rules::outcome& out)
{
    // A row already marked keeps its first user and time, but is still counted. A row that was
    // only added in the buffer is reverted below even in marking mode.
    if (mode == price_rules::superseded::mark && !prices.is_added()) {
        if (prices.text(s("delete")) != u"Y") {
            prices.replace(s("delete"), xbase::value(s("Y")));
            prices.replace(s("user"), xbase::value(user));
            prices.replace(s("cdate"), now);
        }
        ++out.marked;
        return;
    }
    if (prices.is_added()) {
        prices.revert_row();
    } else {
        // the stamp goes with the deletion, so that the channel upload sees the house's prices changed
        prices.replace(s("cdate"), now);
        prices.mark_deleted();
    }
    ++out.removed;
}

}  // namespace

decimal price_rules::unset() { return k_unset; }
decimal price_rules::before_first() { return k_before_first; }

// The result is a pair of bits that applies() tests again: 1 for a weekday filter, 2 for a
// marked-day filter. Weekly "NNNNNYY" with sdays "A" gives 3. A weekly text without any "Y" is no
// filter, so such a rule holds on all weekdays.
int price_rules::layer(const rule& r)
{
    const bool weekday = r.weekly.contains(u'Y', Qt::CaseInsensitive);
    const bool marked = !r.sdays.trimmed().isEmpty();
    return (weekday ? 1 : 0) + (marked ? 2 : 0);
}

bool price_rules::applies(const rule& r, const date& day, const QString& letter)
{
    // A rule without a start never applies; one without an end has no upper limit.
    if (r.from.empty() || day < r.from || (!r.to.empty() && day > r.to))
        return false;
    const int l = layer(r);
    if (l & 1) {
        const int dow = common::dated_values::weekday(day);  // 1 = Monday
        // Weekdays beyond the end of the text count as not chosen: "YYYYY" leaves out Saturday,
        // which is position 6.
        if (dow < 1 || r.weekly.size() < dow || r.weekly.at(dow - 1).toUpper() != u'Y')
            return false;
    }
    if (l & 2) {
        // Only the first letter counts, and its case matters. A day without a letter fails every
        // marked-day rule.
        const QString t = letter.trimmed().left(1);
        if (t.isEmpty() || !r.sdays.trimmed().contains(t))
            return false;
    }
    return true;
}

price_rules::rule price_rules::of_row(const db::cursor& pmeta)
{
    static const db::record_fields<rule> fields{{"from", &rule::from}, {"to", &rule::to}, {"pricea", &rule::pricea},
                                                {"pricec", &rule::pricec}, {"weekly", &rule::weekly}, {"sdays", &rule::sdays},
                                                {"pfunction", &rule::pfunction}};
    rule r = fields.read(pmeta);
    // The record number is not a field of the table, so it is set apart from the mapped ones;
    // save() needs it to leave out a rule being deleted.
    r.recno = pmeta.recno();
    return r;
}

std::vector<price_rules::rule> price_rules::rules_of(db::cursor& pmeta, const framework::house_key& house,
                                                     const QString& article, long long leave_out)
{
    std::vector<rule> out;
    db::order_guard keep(pmeta);
    if (pmeta.order() != u"lkey")
        pmeta.set_order(s("lkey"));
    // the buffered rows too, by the key their fields hold now
    pmeta.scan_key({house.org(), house.firm(), article}, [&](db::cursor& row) {
        if (row.recno() != leave_out)
            out.push_back(of_row(row));
        return true;
    });
    return out;
}

price_rules::outcome price_rules::regenerate(db::cursor& prices, const std::vector<rule>& all, const edit& e,
                                              const letter_of& letter)
{
    outcome out;
    // A period that ends before it starts leaves the prices untouched, and `generated` stays false
    // to tell save() so.
    if (!e.to.empty() && e.to < e.from)
        return out;
    out.generated = true;
    const xbase::value now(os::clock::now_value());
    db::order_guard keep(prices);
    if (prices.order() != u"lkey")
        prices.set_order(s("lkey"));

    // The article's rows as they stand (the buffered ones by their fields now), by day.
    std::map<date, long long> rows;
    // Record numbers are collected before anything is changed, so the steps below can move the
    // cursor and add rows while working from a fixed picture.
    prices.scan_key({e.house.org(), e.house.firm(), e.article}, [&](db::cursor& row) {
        rows.emplace(row.day(s("pricedate")), row.recno());
        return true;
    });

    // Rules without a start or with a reversed period are dropped here, because the work range and
    // the day index below rely on valid dates.
    std::vector<const rule*> rules;
    for (const rule& r : all)
        if (!r.from.empty() && (r.to.empty() || r.to >= r.from))
            rules.push_back(&r);
    if (rules.empty()) {
        // no rule left: the article has no generated prices, hand-entered ones included
        for (const auto& [day, recno] : rows) {
            prices.go_record(recno);
            supersede(prices, superseded::remove, e.user, now, out);
        }
        return out;
    }

    // The work range: the earliest start to the later of the latest start and the day after
    // the latest end.
    date first = rules.front()->from, last = rules.front()->from;
    // The extra day lets a price come back. With an open rule of 100 from 1 June and a later one
    // of 80 for 5 to 10 June, the range ends on 11 June, where 100 returns and gets its row.
    // Without that day the 80 would seem to go on.
    for (const rule* r : rules) {
        first = std::min(first, r->from);
        last = std::max(last, r->from);
        if (!r->to.empty())
            last = std::max(last, r->to.add_days(1));
    }
    const auto in_edited = [&e](const date& d) { return d >= e.from && (e.to.empty() || d <= e.to); };

    // Entry n is the day first + n, both ends included. The letters are fetched once per day here,
    // before the rules ask for them.
    std::vector<work_day> days(size_t(last - first + 1));
    for (size_t n = 0; n < days.size(); ++n)
        days[n].letter = letter ? letter(first.add_days(int64_t(n))).trimmed().left(1) : QString();

    // Layer by layer, each by start and then end (an open end first): a later rule wins.
    for (int l = 0; l < 4; ++l) {
        std::vector<const rule*> in_layer;
        for (const rule* r : rules)
            if (layer(*r) == l)
                in_layer.push_back(r);
        // Rules with the same start and end keep their order in `all`, so the later one in that
        // list wins. The open end is tested on its own and does not depend on how an empty date
        // compares.
        std::stable_sort(in_layer.begin(), in_layer.end(), [](const rule* a, const rule* b) {
            if (a->from != b->from)
                return a->from < b->from;
            if (a->to.empty() != b->to.empty())
                return a->to.empty();
            return a->to < b->to;
        });
        for (const rule* r : in_layer) {
            // An open rule is laid only as far as the work range, which is enough: its last row
            // stays in force until another one follows.
            const date end = r->to.empty() ? last : std::min(r->to, last);
            for (date d = r->from; d <= end; d = d.add_days(1)) {
                work_day& w = days[size_t(d - first)];
                if (!applies(*r, d, w.letter))
                    continue;
                w.price = r->pricea;
                // Padded to the width of the field, so that equal currencies compare equal from
                // day to day whatever blanks the rules carry.
                w.currency = prices.padded(s("pricec"), r->pricec);
                w.formula = r->pfunction;
            }
        }
    }

    // Rows of the edited range outside the work range go.
    for (const auto& [day, recno] : rows)
        if ((day < first || day > last) && in_edited(day)) {
            // Happens when the edited rule reached further than the rules left, for example after
            // deleting the longest one. Rows outside both ranges are not touched.
            prices.go_record(recno);
            supersede(prices, e.mode, e.user, now, out);
        }

    decimal before = k_before_first;
    QString before_currency;
    for (size_t n = 0; n < days.size(); ++n) {
        const work_day& w = days[n];
        const date d = first.add_days(int64_t(n));
        const bool formula = !w.formula.isEmpty();
        // the amount and, after a real price, the currency: the same amount in another
        // currency is another price
        const bool real_before = before != k_before_first && before != k_unset;
        // For the days 100, 100, unset, 100 the first and the fourth are changes: an unset day
        // writes no row, but becomes the `before` of the next day. A day with a formula is a
        // change whatever its price.
        const bool change =
            (w.price != k_unset && (w.price != before || (real_before && w.currency != before_currency))) || formula;
        before = w.price;
        before_currency = w.currency;
        const auto row = rows.find(d);
        if (change && row != rows.end()) {
            prices.go_record(row->second);
            // The day has a price again, so a withdrawn row is brought back rather than a second
            // one added.
            if (prices.text(s("delete")) == u"Y")
                prices.replace(s("delete"), xbase::value(QString()));
            prices.replace(s("cdate"), now);
            prices.replace(s("user"), xbase::value(e.user));
            // Outside the edited period the row is only stamped and, if withdrawn, brought back;
            // its price, currency and formula stay.
            if (in_edited(d)) {
                if (prices.text(s("pfunction")) != w.formula)
                    prices.replace(s("pfunction"), xbase::value(w.formula));
                // editing a formula rule without the tick keeps what the formula run set
                if (!(e.editing && formula && !e.overwrite)) {
                    prices.replace(s("pricea"), xbase::value(w.price));
                    prices.replace(s("pricec"), xbase::value(w.currency));
                }
            }
            ++out.changed;
        } else if (change) {
            // Not limited to the edited period, since the row that restores the earlier price
            // falls on the day after it.
            prices.append();
            prices.replace(s("org"), xbase::value(e.house.org()));
            prices.replace(s("firm"), xbase::value(e.house.firm()));
            prices.replace(s("article"), xbase::value(prices.padded(s("article"), e.article)));
            prices.replace(s("pricedate"), xbase::value(d));
            prices.replace(s("pricea"), xbase::value(w.price));
            prices.replace(s("pricec"), xbase::value(w.currency));
            prices.replace(s("pfunction"), xbase::value(w.formula));
            prices.replace(s("user"), xbase::value(e.user));
            prices.replace(s("wdate"), now);
            ++out.appended;
        } else if (row != rows.end() && in_edited(d)) {
            // The day has the same price as the one before it, or none, so its row is no longer
            // needed.
            prices.go_record(row->second);
            supersede(prices, e.mode, e.user, now, out);
        }
    }
    return out;
}

// Fills only the house, article and period; user, mode and the two flags keep their defaults until
// the caller sets them.
price_rules::edit price_rules::edit_of(const db::cursor& pmeta)
{
    edit e;
    e.house = framework::house_key::of_row(pmeta);
    e.article = pmeta.text(s("article"));
    e.from = pmeta.day(s("from"));
    e.to = pmeta.day(s("to"));
    return e;
}

price_rules::outcome price_rules::save(db::session& ss, db::cursor& pmeta, db::cursor& prices, edit e, bool deleting)
{
    // Read before the row is marked deleted, because the period and record number are still needed
    // afterwards. House, article and period passed in `e` are replaced by the row's own; its mode,
    // overwrite and user are used as given.
    const rule edited = of_row(pmeta);
    const edit of_rule = edit_of(pmeta);
    e.house = of_rule.house;
    e.article = of_rule.article;
    e.from = edited.from;
    e.to = edited.to;
    // Only a stored rule that stays counts as edited. For a new or deleted one the formula days
    // take the price even without the tick.
    e.editing = e.editing && !deleting && !pmeta.is_added();
    // A rule being deleted is left out, so that the prices come from the remaining ones alone.
    std::vector<rule> rules = rules_of(pmeta, e.house, e.article, deleting ? edited.recno : 0);
    if (deleting)
        pmeta.mark_deleted();
    common::dated_values::memo marked(ss);
    const outcome out = regenerate(prices, rules, e, [&](const date& d) { return marked.marked_day(e.house, d); });
    // A rule with a reversed period is not saved, but it can still be deleted: the row then goes
    // while the prices stay as they are.
    if (out.generated || deleting)
        ss.save({&pmeta, &prices});
    return out;
}

}  // namespace engines::prices
