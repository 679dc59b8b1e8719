/*
 * Lists what reservations have open, either credits or deposit instalments not yet covered, and
 * holds the amounts marked on them. A fill replaces rows_; the deposit search starts with such a
 * fill and then appends its own rows. Both look up guest names and finish in arrange, which
 * rebuilds shown_, the filtered and sorted indexes into rows_. Positions passed to click, enter,
 * clear and toggle_guest refer to shown_, so they hold only until the next arrange. The rows
 * themselves are not moved, which is why marked amounts survive sorting and filtering.
 */
#include "engines/accounting/accounting_receivables.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "engines/accounting/accounting_booking.h"
#include "engines/common/keyed_reads.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/blank_padded.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::accounting {

using xbase::decimal;

namespace {

using xbase::s;

// An empty day becomes eight blanks, keeping the width of a key part and sorting before any
// digits.
QString ymd(const xbase::date& d) { return d.empty() ? QString(8, u' ') : d.to_qdate().toString(s("yyyyMMdd")); }

}  // namespace

accounting_receivables::accounting_receivables(db::session& s) : s_(s) {}

// The money received covers the instalments in their order, and what remains of each becomes a
// part. With 150 received against 100, 100 and 50, the first is covered, the second owes 200 - 150
// = 50, and the third owes 250 - 150 = 100 less the 50 already counted, again 50. Instalments of
// zero are left out.
std::vector<accounting_receivables::owed_part> accounting_receivables::owed(const decimal& received, const decimal& p1,
                                                                            const decimal& p2, const decimal& p3)
{
    std::vector<owed_part> out;
    const decimal zero;
    const decimal& p = received;
    // Cuts the shortfall of the earlier instalments at zero. Without it, the surplus of 50 over
    // the first instalment in that example would be added to the second, giving 100 instead of 50.
    const auto above = [&zero](const decimal& v) { return v > zero ? v : zero; };
    if (p1 > p && p1 > zero)
        out.push_back({1, p1 - p});
    if (p1 + p2 > p && p2 > zero)
        out.push_back({2, (p1 + p2 - p) - above(p1 - p)});
    if (p1 + p2 + p3 > p && p3 > zero)
        out.push_back({3, (p1 + p2 + p3 - p) - above(p1 + p2 - p)});
    return out;
}

// Works on the rows present in rows_, so it runs after they are appended and before arrange, which
// may sort by name1. A row whose guest is blank or not found keeps the name it has.
void accounting_receivables::guest_names(const framework::house_key& house)
{
    // the guest file of the house: its guests read in blocks of bound numbers, one indexed
    // read for each block
    db::cursor& f = accounting_area(s_, "s_firm", "lkey");
    // The firm's record can point to another house's guest file through orgc and firmc; without a
    // record, or with a blank pair, the house's own file is used.
    framework::house_key guest_file = f.seek_fields({house.org(), house.firm()}, db::seek_mode::exact) ? framework::house_key::of_row(f, "orgc", "firmc") : house;
    if (guest_file.blank())
        guest_file = house;
    // a guest number as the guest file stores it (its width asked once, not for every row)
    const int guest_w = s_.width_of(s("s_guest"), s("guest"));
    const auto guest_no = [guest_w](const QString& g) { return xbase::padr(g, guest_w); };
    std::vector<QString> padded;  // each row's guest number, padded once
    padded.reserve(rows_.size());
    for (const row& r : rows_)
        padded.push_back(guest_no(r.guest));
    std::vector<QString> numbers;
    for (const QString& g : padded)
        if (!g.trimmed().isEmpty())
            numbers.push_back(g);
    // Several rows may belong to one guest. Sorting brings equal numbers together, which unique
    // needs to drop the repeats, so each number is asked for once.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::map<QString, QString> names;
    common::read_by_keys(s_, s("SELECT guest, name1, name2 FROM s_guest WHERE org = ? AND firm = ? AND guest IN (%1)"),
                 {xbase::value(guest_file.org()), xbase::value(guest_file.firm())}, numbers, 200, [&](const std::vector<xbase::value>& g) {
                     const QString name1 = g[1].text().trimmed();
                     // The key is padded like the entries of padded, otherwise the lookup below
                     // would miss it. A blank name1 gives way to name2.
                     names[guest_no(g[0].text())] = name1.isEmpty() ? g[2].text().trimmed() : name1;
                     return true;
                 });
    for (size_t i = 0; i < rows_.size(); ++i)
        if (const auto it = names.find(padded[i]); it != names.end())
            rows_[i].name1 = it->second;
}

// In deposit mode this only empties the list and sets the mode; search_deposits adds the rows
// afterwards.
void accounting_receivables::fill(mode m, const framework::house_key& house)
{
    rows_.clear();
    // A guest filter survives a refill in the same mode and is dropped when the mode changes.
    // filled_ keeps the very first fill from comparing with a mode that was never set.
    if (filled_ && m != last_mode_)
        guest_filter_.clear();
    filled_ = true;
    last_mode_ = m;
    if (m == mode::credit) {
        // the partial order holds only the reservations whose open credit is not 0; the
        // test is made again for each
        db::cursor& r = accounting_area(s_, "s_reser", "creditopen");
        // the fields found once for the walk, not by name at every row
        const int f_open = r.index_of(s("creditopen"));
        const int f_reg = r.index_of(s("reg")), f_guest = r.index_of(s("guest_i")), f_due = r.index_of(s("creditdue"));
        const int f_departure = r.index_of(s("departure")), f_match1 = r.index_of(s("match1")), f_match2 = r.index_of(s("match2"));
        r.scan_key({house.org(), house.firm()}, [&](db::cursor&) {
            const decimal open = r.get_number(f_open);
            if (open.is_zero())
                return true;
            row w;
            w.eamount = open;
            w.reg = r.get_text(f_reg);
            w.guest = r.get_text(f_guest);
            w.jben_date = r.get_date(f_due);
            const xbase::value departure = r.get(f_departure);
            // A departure that is not a date with time leaves the day empty.
            w.jinv_date = departure.is_datetime() ? departure.as_datetime().to_date() : xbase::date();
            w.match1 = r.get_text(f_match1).trimmed();
            w.match2 = r.get_text(f_match2).trimmed();
            rows_.push_back(std::move(w));
            return true;
        });
        guest_names(house);
    }
    // Needed even when no row was added, because shown_ still holds indexes into the rows just
    // cleared.
    arrange();
}

void accounting_receivables::search_deposits(const framework::house_key& house, const xbase::date& today, nelv& rates,
                                             const QString& house_currency)
{
    // currencies as the reservation stores them; blank ones are the house's
    const auto currency = [&](const QString& c) { return s_.padded(s("s_reser"), s("pinadc"), c); };
    // Padding both sides lets codes that differ only in trailing blanks compare equal, so convert
    // returns such an amount unchanged without asking for a rate.
    const QString house4 = currency(house_currency);
    const auto convert = [&](const decimal& v, const QString& from, const QString& to) {
        const QString a = from.trimmed().isEmpty() ? house4 : currency(from);
        const QString b = to.trimmed().isEmpty() ? house4 : currency(to);
        return a == b ? v : rates.exchangedouble(v, a, house4, b);
    };
    fill(mode::deposit, house);
    db::cursor& r = accounting_area(s_, "s_reser", "arrival");
    // The range starts five days before today, so with today the 10th, arrivals from the 5th on
    // are read. The row of nines sorts after any date and ends the range within the house.
    r.set_scope(house.key() + ymd(today.add_days(-5)), house.key() + s("99999999999999"));
    for (r.go_top(); !r.eof(); r.skip()) {
        if (!r.text(s("regcode")).startsWith(u'2'))
            continue;
        // the instalments are requested in pinad1c, the prepayment received is kept in pinadc
        const QString requested = r.text(s("pinad1c"));
        // Brought into the currency of the instalments first, since owed subtracts the amounts
        // directly.
        const decimal p = convert(r.number(s("pinad")), r.text(s("pinadc")), requested);
        const decimal p1 = r.number(s("pinad1")), p2 = r.number(s("pinad2")), p3 = r.number(s("pinad3"));
        // A prepayment equal to the sum of the instalments counts as complete.
        if (!(p1 + p2 + p3 > p))
            continue;
        row base;
        base.reg = r.text(s("reg"));
        base.guest = r.text(s("guest_i"));
        base.jinv_date = r.day(s("arrival"));
        base.match1 = r.text(s("match1")).trimmed();
        base.match2 = r.text(s("match2")).trimmed();
        const char* due[] = {"pinad1d", "pinad2d", "pinad3d"};
        // Each instalment still owed becomes a row of its own, with its own due day and its amount
        // in the house currency. Numbers start at 1 and the array at 0, so part 2 is shown as "#2"
        // and takes pinad2d.
        for (const owed_part& o : owed(p, p1, p2, p3)) {
            row w = base;
            w.pinadn = u'#' + QString::number(o.number);
            w.eamount = convert(o.amount, requested, house4);
            w.jben_date = r.day(s(due[o.number - 1]));
            rows_.push_back(std::move(w));
        }
    }
    // The cursor stays in use after this call, so the range is lifted for later reads.
    r.clear_scopes();
    guest_names(house);
    arrange();
}

void accounting_receivables::sort(order o)
{
    order_ = o;
    arrange();
}

void accounting_receivables::toggle_guest(size_t shown_index)
{
    // With a filter set, any call lifts it, whichever row is meant; a position past the end also
    // leaves the list unfiltered. The number is padded to the width arrange uses for its
    // comparison.
    guest_filter_ = filtered() || shown_index >= shown_.size() ? QString()
                                                               : s_.padded(s("s_guest"), s("guest"), at(shown_index).guest);
    arrange();
}

void accounting_receivables::arrange()
{
    shown_.clear();
    const int guest_w = s_.width_of(s("s_guest"), s("guest"));
    for (size_t i = 0; i < rows_.size(); ++i)
        if (guest_filter_.isEmpty() || xbase::padr(rows_[i].guest, guest_w) == guest_filter_)
            shown_.push_back(i);
    // The rows compare by their fields in the order's sequence, texts as their stored widths
    // pad them, days by their numbers (an empty day first, as its blank text sorts).
    using xbase::blank_padded;
    // A tuple compares its first field and turns to the second only on a tie, so in the jben_date
    // order two rows of the same day follow their guest numbers.
    const auto less = [this](const row& a, const row& b) {
        const auto by = [&](auto k) { return k(a) < k(b); };
        switch (order_) {
        case order::jben_date: return by([](const row& r) { return std::tuple(r.jben_date, blank_padded(r.guest)); });
        case order::guest: return by([](const row& r) { return std::tuple(blank_padded(r.guest), r.jben_date); });
        case order::name1: return by([](const row& r) { return std::tuple(blank_padded(r.name1), r.jben_date); });
        case order::match1: return by([](const row& r) { return std::tuple(blank_padded(r.match1), r.jben_date); });
        case order::match2: return by([](const row& r) { return std::tuple(blank_padded(r.match2), r.jben_date); });
        case order::reg: return blank_padded(a.reg) < blank_padded(b.reg);
        case order::departure: return by([](const row& r) { return std::tuple(r.jinv_date, blank_padded(r.reg)); });
        case order::eamount: return a.eamount < b.eamount;
        }
        return false;
    };
    // shown_ was just rebuilt in the order of rows_, and the stable sort keeps that order among
    // equals, so ties do not depend on the previous sorting.
    std::stable_sort(shown_.begin(), shown_.end(), [&](size_t a, size_t b) { return less(rows_[a], rows_[b]); });
}

// Takes over the whole open amount, but only while nothing is marked, so a typed amount is not
// overwritten.
void accounting_receivables::click(size_t i)
{
    if (i < shown_.size() && rows_[shown_[i]].amount.is_zero())
        rows_[shown_[i]].amount = rows_[shown_[i]].eamount;
}

void accounting_receivables::enter(size_t i, const decimal& amount)
{
    // Amounts are kept to two decimals: 12.341 is stored as 12.34.
    if (i < shown_.size())
        rows_[shown_[i]].amount = amount.round(2);
}

void accounting_receivables::clear(size_t i)
{
    if (i < shown_.size())
        rows_[shown_[i]].amount = decimal();
}

// Adds up only the rows shown. Amounts marked on rows hidden by the guest filter stay in rows_ and
// count again once the filter is lifted.
decimal accounting_receivables::total() const
{
    decimal t;
    for (size_t i : shown_)
        t += rows_[i].amount;
    return t;
}

}  // namespace engines::accounting
