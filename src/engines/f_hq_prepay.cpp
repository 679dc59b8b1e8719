// f_hq: the three prepayments of a reservation (due dates, amounts, currencies), run per
// path through allpath in count order: the first path starts the amounts, every path adds
// its share, the last one sets the due dates and writes what was summed.
#include "engines/f_hq.h"
#include "engines/code_control.h"
#include "engines/house_rules.h"
#include "engines/row_fields.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::code_control;
using engines::house_rules;
using engines::row_fields;
using xbase::date;
using xbase::decimal;

namespace {

bool on_row(const db::cursor& c) { return !c.eof() && !c.bof(); }

// Stands in for a currency on the price-list road until a path finds a price; the first price
// found replaces it, and the last path blanks it if none did.
const QString placeholder = QStringLiteral("*#*");

// Days before arrival and percentages of the three prepayments from one source.
struct terms {
    // Days may be negative: zero or more counts back from the arrival, below zero counts forward
    // from today. Percentages are whole numbers, divided by 100 where they are used.
    std::array<decimal, 3> days, pct;
};

// The number a control text holds at `from`..`to`, up to a "%" behind it.
decimal number_at(const QString& control, int from, int to)
{
    QString t = code_control::mid(control, from, to);
    const int percent = t.indexOf(u'%');
    // "25% " is cut to "25" before conversion; without a "%" the whole slice is converted.
    if (percent >= 0)
        t.truncate(percent);
    return xbase::val(t);
}

// A digit from 1 to 9 switches on just as "Y" does, and also carries the day count for the range
// rule. Blank, "0" or anything longer counts as off.
bool switch_on(const QString& s) { return s == u"Y" || (s.size() == 1 && s.at(0) >= u'1' && s.at(0) <= u'9'); }
// "Y" gives 0, which turns the range rule off for that prepayment.
int range_days(const QString& s) { return s.size() == 1 && s.at(0) >= u'1' && s.at(0) <= u'9' ? s.at(0).digitValue() : 0; }

}  // namespace

// Works on the path s_reser_p stands on and keeps running sums, the earliest arrival and the
// chosen terms in pinad_ between calls. So the path with count 1 has to come first and the one
// whose count equals the head's has to come last; a reservation with a single path is both at
// once.
void f_hq::pinad()
{
    db::cursor& head = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& firm = ctx_->s_firm();
    auto htext = [&](const char* f) { return head.text(QString::fromLatin1(f)); };
    const bool first = p.number(QStringLiteral("count")) == decimal(1);
    const bool last = p.number(QStringLiteral("count")) == head.number(QStringLiteral("count"));
    static const char* const due_field[] = {"pinad1d", "pinad2d", "pinad3d"};
    static const char* const amount_field[] = {"pinad1", "pinad2", "pinad3"};
    static const char* const currency_field[] = {"pinad1c", "pinad2c", "pinad3c"};
    static const char* const lock_field[] = {"pinad1l", "pinad2l", "pinad3l"};
    static const char* const reminder[] = {"10", "15", "17"};
    auto field = [](const char* f) { return QString::fromLatin1(f); };

    // 1. Switches, guarantee, clearing, the reservation's arrival.
    // The type's and the guarantee's control texts are read on the first path of a pass
    // and serve its other paths.
    if (first || !pinad_.read) {
        pinad_.read = true;
        // A blank third switch is the default, so a reservation type without a control text leaves
        // the third prepayment off.
        pinad_.s3 = QStringLiteral(" ");
        if (const auto control = code_control(QStringLiteral("regcode"), htext("regcode")))
            pinad_.s3 = code_control::mid(*control, 46, 46);
        // Dropped before the lookup so that terms from an earlier pass cannot survive when this
        // reservation has no guarantee.
        pinad_.guarantee.reset();
        if (!htext("guarantee").trimmed().isEmpty())
            pinad_.guarantee = code_control(QStringLiteral("guarantee"), htext("guarantee"));
    }
    QString sw[3] = {htext("st_pinad1"), htext("st_pinad2"), pinad_.s3};
    const bool guarantee_terms = pinad_.guarantee.has_value();
    terms guarantee;
    if (guarantee_terms) {
        // each percentage is four characters wide and may carry a "%" behind the number
        const int at[3] = {1, 8, 15};
        for (int k = 0; k < 3; ++k) {
            // The layout repeats every seven characters: for k = 1 the days stand at 8 to 10 and
            // the percentage at 11 to 14.
            guarantee.days[size_t(k)] = number_at(*pinad_.guarantee, at[k], at[k] + 2);
            guarantee.pct[size_t(k)] = number_at(*pinad_.guarantee, at[k] + 3, at[k] + 6);
        }
    }
    // reminder rows follow a due date that changed, and every date on the last path
    auto keep_reminder = [&](int k, bool changed) {
        if (changed || last)
            dates(field(reminder[k]));
    };
    // A blank switch clears the stored due date. This comes before the early returns, so it
    // happens even when nothing else is left to do. A switch that is off but not blank keeps its
    // date.
    for (int k = 0; k < 3; ++k)
        if (sw[k].trimmed().isEmpty())
            keep_reminder(k, row_fields::put(head, field(due_field[k]), date()));
    const bool active[3] = {switch_on(sw[0]), switch_on(sw[1]), switch_on(sw[2])};
    const bool locked[3] = {head.logical(field(lock_field[0])), head.logical(field(lock_field[1])),
                            head.logical(field(lock_field[2]))};
    if (!active[0] && !active[1] && sw[2].trimmed().isEmpty())
        return;
    // The third prepayment's lock plays no part here, because its amount is worked out even when
    // it is locked.
    if (locked[0] && locked[1] && sw[2].trimmed().isEmpty())
        return;
    const xbase::datetime path_arrival = p.stamp(QStringLiteral("arrival"));
    if (first)
        pinad_.arrival = {};
    // Keeps the earliest arrival: paths arriving on the 12th, 10th and 15th leave the 10th. The
    // empty test lets the first dated path set the value, and a path without an arrival cannot
    // replace one already found.
    if ((!path_arrival.empty() && path_arrival < pinad_.arrival) || pinad_.arrival.empty())
        pinad_.arrival = path_arrival;
    // Only now have all paths been compared, so the minimum is final.
    if (last)
        row_fields::put(head, QStringLiteral("arrival"), pinad_.arrival);
    const date arrival = pinad_.arrival.to_date();
    const date inquiry = head.day(QStringLiteral("inquiry"));

    terms house;
    for (int k = 0; k < 3; ++k) {
        // In "tpinad%1d" the marker is %1 and the d is part of the field name, giving tpinad1d to
        // tpinad3d.
        house.days[size_t(k)] = firm.number(QStringLiteral("tpinad%1d").arg(k + 1));
        house.pct[size_t(k)] = firm.number(QStringLiteral("termpinad%1").arg(k + 1));
    }
    if (first) {
        pinad_.guest_terms = false;
        if (db::cursor* guests = ctx_->find(QStringLiteral("s_guest1"))) {
            const QString key = firm.text(QStringLiteral("orgc")) + firm.text(QStringLiteral("firmc")) + htext("guest_i");
            // Guest terms replace the whole set, zeros included, and only when the guest's row is
            // found and its termch flag is set.
            if (guests->seek(key, db::seek_mode::exact) && guests->logical(QStringLiteral("termch"))) {
                pinad_.guest_terms = true;
                for (int k = 0; k < 3; ++k) {
                    pinad_.guest_days[size_t(k)] = guests->number(QStringLiteral("tpinad%1d").arg(k + 1));
                    pinad_.guest_pct[size_t(k)] = guests->number(QStringLiteral("termpinad%1").arg(k + 1));
                }
            }
        }
        for (int k = 0; k < 3; ++k) {
            pinad_.amount[size_t(k)] = decimal();
            // Starting from the stored currency means that an invoice road that finds no bill
            // writes back the currency the head already had.
            pinad_.currency[size_t(k)] = head.text(field(currency_field[k]));
        }
    }
    terms guest;
    guest.days = pinad_.guest_days;
    guest.pct = pinad_.guest_pct;
    // guest terms, else the house (the price-list road); guest, else guarantee, else the
    // house (due dates and the invoice road)
    const terms& own = pinad_.guest_terms ? guest : house;
    const terms& dated = pinad_.guest_terms ? guest : guarantee_terms ? guarantee : house;
    // Guest terms outrank the guarantee, so a zero percentage in the guarantee may cancel a due
    // date only when the dates really come from it.
    const bool from_guarantee = !pinad_.guest_terms && guarantee_terms;

    const house_rules rules = house_rules::of(firm);
    const bool own_desk = firm.text(QStringLiteral("nelvpos_st")) == u"0";
    const decimal persons = p.number(QStringLiteral("number"));
    const decimal nights = p.number(QStringLiteral("nights"));
    const decimal hundred(100);
    const int roundp = int(framework::g().inst.g_roundp.to_int());

    // The first bill of the reservation (total, currency); the current head stays current.
    auto first_bill = [&]() -> std::optional<std::pair<decimal, QString>> {
        db::cursor* bills = ctx_->find(QStringLiteral("s_jhead"));
        if (!bills)
            return std::nullopt;
        // Zero means the cursor was on no row, in which case there is no position to return to.
        const long long before = on_row(*bills) ? bills->recno() : 0;
        std::optional<std::pair<decimal, QString>> bill;
        const QString key = htext("org") + htext("firm") + htext("ident");
        if (bills->seek(key) && on_row(*bills))
            bill.emplace(bills->number(QStringLiteral("amount")), bills->text(QStringLiteral("currency")));
        if (before != 0)
            bills->go_record(before);
        return bill;
    };
    // The price of `article` valid on `day`: the latest dated row not after it.
    auto price_of = [&](const QString& article, const date& day) -> std::optional<std::pair<decimal, QString>> {
        db::cursor* prices = ctx_->find(QStringLiteral("s_pricelist"));
        if (!prices || article.trimmed().isEmpty())
            return std::nullopt;
        const QString key = htext("org") + htext("firm") + xbase::padr(article, 8);
        // The "~" sorts behind digits and letters, so the seek passes the rows of that day itself
        // and one step back reaches the latest candidate. With rows for 1 March and 1 June and a
        // day of 15 April, it lands on June and steps back to March.
        prices->seek(key + row_fields::dtos(day) + u'~');
        if (prices->eof())
            prices->go_bottom();
        else
            prices->skip(-1);
        // Walks back over deleted and later-dated rows; the prefix test ends the search before
        // another article's price could be taken.
        for (; on_row(*prices) && prices->key_value().text().startsWith(key); prices->skip(-1)) {
            if (prices->text(QStringLiteral("delete")) == u"Y" || day < prices->day(QStringLiteral("pricedate")))
                continue;
            return std::make_pair(prices->number(QStringLiteral("pricea")), prices->text(QStringLiteral("pricec")));
        }
        return std::nullopt;
    };
    // Range rule: a due date too close to the arrival or to a later due date goes.
    auto out_of_range = [&](int k, const date& due) {
        const int n = range_days(sw[k]);
        if (n == 0 || due.empty())
            return false;
        // With switch "5" and arrival on the 20th, a due date on the 15th stays, while one on the
        // 16th goes.
        if (!arrival.empty() && arrival < due.add_days(n))
            return true;
        // Later due dates need 14 days more than the arrival does: with "5", at least 19 days.
        // Dates of blank switches were cleared above and do not count.
        for (int j = k + 1; j < 3; ++j) {
            const date later = head.day(field(due_field[j]));
            if (!later.empty() && later < due.add_days(n + 14))
                return true;
        }
        return false;
    };

    for (int k = 0; k < 3; ++k) {
        const size_t s = size_t(k);
        if (!active[k]) {
            continue;
        }
        const bool runs = !locked[k];
        // Before the last path, or under a lock, the stored date is carried through and only the
        // range rule can change it.
        date due = head.day(field(due_field[k]));
        if (runs && last) {
            // 30 gives 30 days before arrival, or no date without an arrival; -10 gives ten days
            // from today.
            const decimal days = dated.days[s];
            due = days < decimal(0) ? os::clock::today().add_days(-days.to_int())
                                    : arrival.empty() ? date() : arrival.add_days(-days.to_int());
            if (from_guarantee && guarantee.pct[s].is_zero())
                due = date();
            if (!due.empty() && due < inquiry)
                due = inquiry;
        }
        // amounts: prepayment 3 only on the invoice road of a house with its own desk
        const bool fixed = k < 2 && own.pct[s].is_zero() && !(guarantee_terms && !guarantee.pct[s].is_zero());
        const bool price_road = k < 2 && (!own_desk || fixed);
        if (runs || k == 2) {
            // References into pinad_, so each path adds to what the earlier ones left.
            decimal& sum = pinad_.amount[s];
            QString& currency = pinad_.currency[s];
            if (price_road) {
                const QString inclusive = htext("inclusive");
                const decimal incprice = head.number(QStringLiteral("incprice"));
                if (!inclusive.trimmed().isEmpty() && !incprice.is_zero() && !fixed) {
                    if (first)
                        currency = htext("incpricec");
                    // The inclusive price is not multiplied by nights: 500 for 2 persons at 20
                    // percent adds 200.
                    sum += incprice * persons * own.pct[s] / hundred;
                } else {
                    if (first)
                        currency = placeholder;
                    if (const auto control = code_control(QStringLiteral("boardtype"), p.text(QStringLiteral("boardtype")))) {
                        const QString article = fixed ? code_control::mid(*control, 111, 118) : code_control::mid(*control, 97, 104);
                        if (const auto price = price_of(article, path_arrival.to_date())) {
                            // Must come before the exchange, which converts later paths' prices
                            // into this first currency.
                            if (xbase::rtrim(currency) == placeholder)
                                currency = price->second;
                            const decimal converted =
                                nelv1_ ? nelv1_->exchange(price->first, price->second, currency) : price->first;
                            if (fixed) {
                                decimal counted = persons;
                                if (k == 0 && rules.prepay_without_child4)
                                    counted -= p.number(QStringLiteral("children4"));
                                // "Y" charges once instead of per night: 50 for 2 persons and 3
                                // nights gives 100 with it, 300 without.
                                sum += converted * (code_control::mid(*control, 119, 119) == u"Y" ? decimal(1) : nights) * counted;
                            } else {
                                sum += converted * nights * persons * own.pct[s] / hundred;
                            }
                        }
                    }
                }
                if (last) {
                    // Rounded once, on the full sum, so that rounding differences do not pile up
                    // path by path.
                    sum = sum.round(roundp);
                    if (xbase::rtrim(currency) == placeholder)
                        currency = QString();
                }
            } else if (last && (k < 2 || own_desk)) {
                // The bill covers the whole reservation, so this road runs once, on the last path,
                // and assigns the sum instead of adding to it.
                if (const auto bill = first_bill()) {
                    const decimal total = bill->first;
                    currency = bill->second;
                    decimal before;  // the prepayments ahead of this one
                    decimal pct_before;
                    for (int j = 0; j < k; ++j) {
                        // Read from the head, where this loop has already written the earlier
                        // prepayments; going through k in ascending order is what makes this work.
                        before += head.number(field(amount_field[j]));
                        pct_before += dated.pct[size_t(j)];
                    }
                    sum = total * dated.pct[s] / hundred;
                    if (k == 1 && rules.prepay2_less_prepay1)
                        sum -= before;
                    // Once the percentages reach 100, this prepayment takes whatever is left,
                    // never below zero: of 1000 with 480 ahead, 520. This overrides both results
                    // above.
                    if (k > 0 && pct_before + dated.pct[s] >= hundred)
                        sum = total - before > decimal(0) ? total - before : decimal();
                    // Left unrounded when it completes the total, since rounding would leave a
                    // remainder on the bill.
                    if (sum != total && before + sum != total)
                        sum = sum.round(roundp);
                }
            }
        }
        if (out_of_range(k, due)) {
            due = date();
            pinad_.amount[s] = decimal();
            // Written here directly because the write further down is limited to the last path and
            // skips a locked first or second prepayment.
            row_fields::put(head, field(amount_field[k]), decimal());
        }
        const bool moved = row_fields::put(head, field(due_field[k]), due);
        if (last && (runs || k == 2)) {
            row_fields::put(head, field(amount_field[k]), pinad_.amount[s]);
            row_fields::put(head, field(currency_field[k]), pinad_.currency[s]);
        }
        keep_reminder(k, moved);
    }
}
