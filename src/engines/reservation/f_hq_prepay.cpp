// f_hq_prepay: the three prepayments of a reservation (due dates, amounts, currencies), run per
// path through allpath in count order: the first path starts the amounts, every path adds
// its share, the last one sets the due dates and writes what was summed.
#include <optional>

#include "engines/common/code_control.h"
#include "engines/common/code_slots.h"
#include "engines/common/house_rules.h"
#include "engines/common/row_fields.h"
#include "engines/prices/board_slots.h"
#include "engines/reservation/f_hq_prepay.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::common::code_control;
using engines::common::house_rules;
using engines::common::row_fields;
using xbase::date;
using xbase::decimal;

namespace {


const QString placeholder = QStringLiteral("*#*");

// Days before arrival and percentages of the three prepayments from one source.
struct terms {
    std::array<decimal, 3> days, pct;
};

bool switch_on(const QString& s) { return s == u"Y" || (s.size() == 1 && s.at(0) >= u'1' && s.at(0) <= u'9'); }
int range_days(const QString& s) { return s.size() == 1 && s.at(0) >= u'1' && s.at(0) <= u'9' ? s.at(0).digitValue() : 0; }

}  // namespace

f_hq_prepay::f_hq_prepay(f_hq& hq) : f_hq_job(hq) {}

// One path's pass of the three prepayments. The type's and the guarantee's control texts
// are read on the first path of a pass and serve its other paths; the amounts are summed
// over the paths and written, with the due dates, on the last.
class f_hq_prepay::pinad_run {
public:
    explicit pinad_run(f_hq_prepay& job);
    void read_switches();
    void clear_unused_dates();
    bool any_to_run();
    void take_arrival();
    void read_terms();
    void prepayment(int k);

private:
    QString htext(const QString& f) const { return head_.text(f); }
    void keep_reminder(int k, bool changed);
    date due_date(int k, bool runs) const;
    void sum_on_price_road(int k, bool fixed);
    void sum_on_invoice_road(int k);
    std::optional<std::pair<decimal, QString>> first_bill();
    std::optional<std::pair<decimal, QString>> price_of(const QString& article, const date& day);
    bool out_of_range(int k, const date& due) const;

    // The stages' field names and reminder types, made once: read on every path and call.
    static inline const QString due_field[] = {QStringLiteral("pinad1d"), QStringLiteral("pinad2d"), QStringLiteral("pinad3d")};
    static inline const QString amount_field[] = {QStringLiteral("pinad1"), QStringLiteral("pinad2"), QStringLiteral("pinad3")};
    static inline const QString currency_field[] = {QStringLiteral("pinad1c"), QStringLiteral("pinad2c"), QStringLiteral("pinad3c")};
    static inline const QString lock_field[] = {QStringLiteral("pinad1l"), QStringLiteral("pinad2l"), QStringLiteral("pinad3l")};
    static inline const QString reminder[] = {QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("17")};

    f_hq& hq_;
    pinad_pass& pass_;
    db::cursor& head_;
    db::cursor& p_;
    db::cursor& firm_;
    const bool first_;
    const bool last_;
    QString sw_[3];
    bool guarantee_terms_ = false;
    terms guarantee_;
    bool active_[3] = {};
    bool locked_[3] = {};
    xbase::datetime path_arrival_;
    date arrival_, inquiry_;
    terms house_, guest_;
    // guest terms, else the house (the price-list road); guest, else guarantee, else the
    // house (due dates and the invoice road)
    const terms* own_ = nullptr;
    const terms* dated_ = nullptr;
    bool from_guarantee_ = false;
    // The house's rules, read where a sum asks them (on the invoice road the last path's).
    const house_rules& rules()
    {
        if (!rules_)
            rules_.emplace(house_rules::of(firm_));
        return *rules_;
    }
    std::optional<house_rules> rules_;
    // The first bill once read (the prepayments of the last path share it).
    std::optional<std::optional<std::pair<decimal, QString>>> bill_;
    bool own_desk_ = false;
    decimal persons_, nights_;
    const decimal hundred_{100};
    int roundp_ = 0;
};

f_hq_prepay::pinad_run::pinad_run(f_hq_prepay& job)
    : hq_(job.hq_),
      pass_(job.pinad_),
      head_(job.ctx_->s_reser()),
      p_(job.ctx_->s_reser_p()),
      firm_(job.ctx_->s_firm()),
      first_(p_.number(QStringLiteral("count")) == decimal(1)),
      last_(p_.number(QStringLiteral("count")) == head_.number(QStringLiteral("count")))
{
}

// Switches, guarantee, clearing.
void f_hq_prepay::pinad_run::read_switches()
{
    if (first_ || !pass_.read) {
        pass_.read = true;
        pass_.s3 = QStringLiteral(" ");
        if (const auto control = hq_.code_control(QStringLiteral("regcode"), htext(QStringLiteral("regcode"))))
            pass_.s3 = code_control::mid(*control, 46, 46);
        pass_.guarantee.reset();
        if (!htext(QStringLiteral("guarantee")).trimmed().isEmpty())
            pass_.guarantee = hq_.code_control(QStringLiteral("guarantee"), htext(QStringLiteral("guarantee")));
    }
    sw_[0] = htext(QStringLiteral("st_pinad1"));
    sw_[1] = htext(QStringLiteral("st_pinad2"));
    sw_[2] = pass_.s3;
    guarantee_terms_ = pass_.guarantee.has_value();
    if (guarantee_terms_) {
        const engines::common::guarantee_control g(*pass_.guarantee);
        for (int k = 0; k < 3; ++k) {
            guarantee_.days[size_t(k)] = decimal(g.stage_days(k + 1));
            guarantee_.pct[size_t(k)] = decimal(g.stage_percent(k + 1));
        }
    }
}

// reminder rows follow a due date that changed, and every date on the last path
void f_hq_prepay::pinad_run::keep_reminder(int k, bool changed)
{
    if (changed || last_)
        hq_.dates(reminder[k]);
}

void f_hq_prepay::pinad_run::clear_unused_dates()
{
    for (int k = 0; k < 3; ++k)
        if (sw_[k].trimmed().isEmpty())
            keep_reminder(k, row_fields::put(head_, due_field[k], date()));
}

// False: no prepayment is switched on, or those that are are locked.
bool f_hq_prepay::pinad_run::any_to_run()
{
    for (int k = 0; k < 3; ++k)
        active_[k] = switch_on(sw_[k]);
    for (int k = 0; k < 3; ++k)
        locked_[k] = head_.logical(lock_field[k]);
    if (!active_[0] && !active_[1] && sw_[2].trimmed().isEmpty())
        return false;
    if (locked_[0] && locked_[1] && sw_[2].trimmed().isEmpty())
        return false;
    return true;
}

// The reservation's arrival: the earliest of its paths'.
void f_hq_prepay::pinad_run::take_arrival()
{
    path_arrival_ = p_.stamp(QStringLiteral("arrival"));
    if (first_)
        pass_.arrival = {};
    if ((!path_arrival_.empty() && path_arrival_ < pass_.arrival) || pass_.arrival.empty())
        pass_.arrival = path_arrival_;
    if (last_)
        row_fields::put(head_, QStringLiteral("arrival"), pass_.arrival);
    arrival_ = pass_.arrival.to_date();
    inquiry_ = head_.day(QStringLiteral("inquiry"));
}

// The house's, the guest's and the guarantee's terms; on the first path the guest's are
// read and the amounts start.
void f_hq_prepay::pinad_run::read_terms()
{
    // the stage fields' names, made once: read on every path ("tpinad1d" ends after its number)
    static const QString days_field[] = {QStringLiteral("tpinad1d"), QStringLiteral("tpinad2d"), QStringLiteral("tpinad3d")};
    static const engines::common::field_series pct_field("termpinad", 3);
    for (int k = 0; k < 3; ++k) {
        house_.days[size_t(k)] = firm_.number(days_field[k]);
        house_.pct[size_t(k)] = firm_.number(pct_field[k + 1]);
    }
    if (first_) {
        pass_.guest_terms = false;
        if (db::cursor* guests = hq_.ctx_->find(QStringLiteral("s_guest1"))) {
            const framework::house_key guest_file = framework::house_key::of_row(firm_, "orgc", "firmc");
            if (guests->seek_fields({guest_file.org(), guest_file.firm(), htext(QStringLiteral("guest_i"))}, db::seek_mode::exact)
                && guests->logical(QStringLiteral("termch"))) {
                pass_.guest_terms = true;
                for (int k = 0; k < 3; ++k) {
                    pass_.guest_days[size_t(k)] = guests->number(days_field[k]);
                    pass_.guest_pct[size_t(k)] = guests->number(pct_field[k + 1]);
                }
            }
        }
        for (int k = 0; k < 3; ++k) {
            pass_.amount[size_t(k)] = decimal();
            pass_.currency[size_t(k)] = head_.text(currency_field[k]);
        }
    }
    guest_.days = pass_.guest_days;
    guest_.pct = pass_.guest_pct;
    own_ = pass_.guest_terms ? &guest_ : &house_;
    dated_ = pass_.guest_terms ? &guest_ : guarantee_terms_ ? &guarantee_ : &house_;
    from_guarantee_ = !pass_.guest_terms && guarantee_terms_;

    own_desk_ = firm_.text(QStringLiteral("nelvpos_st")) == u"0";
    persons_ = p_.number(QStringLiteral("number"));
    nights_ = p_.number(QStringLiteral("nights"));
    roundp_ = int(hq_.state().inst.g_roundp.to_int());
}

// The first bill of the reservation (total, currency); the current head stays current.
// Read once per path: the prepayments write the reservation's head, not its bills.
std::optional<std::pair<decimal, QString>> f_hq_prepay::pinad_run::first_bill()
{
    if (bill_)
        return *bill_;
    db::cursor* bills = hq_.ctx_->find(QStringLiteral("s_jhead"));
    if (!bills)
        return std::nullopt;
    const long long before = bills->on_row() ? bills->recno() : 0;
    std::optional<std::pair<decimal, QString>> bill;
    const QString key = framework::house_key::of_row(head_).key() + htext(QStringLiteral("ident"));
    if (bills->seek(key) && bills->on_row())
        bill.emplace(bills->number(QStringLiteral("amount")), bills->text(QStringLiteral("currency")));
    if (before != 0)
        bills->go_record(before);
    bill_ = bill;
    return bill;
}

// The price of `article` valid on `day`: the one lookup of dated prices, on the context's
// cursor (a withdrawn row still prices).
std::optional<std::pair<decimal, QString>> f_hq_prepay::pinad_run::price_of(const QString& article, const date& day)
{
    db::cursor* prices = hq_.ctx_->find(QStringLiteral("s_pricelist"));
    if (!prices || article.trimmed().isEmpty())
        return std::nullopt;
    const auto row = engines::common::dated_values::price_on(*prices, framework::house_key(htext(QStringLiteral("org")), htext(QStringLiteral("firm"))), article, day);
    if (!row)
        return std::nullopt;
    return std::make_pair(row->pricea, row->pricec);
}

// Range rule: a due date too close to the arrival or to a later due date goes.
bool f_hq_prepay::pinad_run::out_of_range(int k, const date& due) const
{
    const int n = range_days(sw_[k]);
    if (n == 0 || due.empty())
        return false;
    if (!arrival_.empty() && arrival_ < due.add_days(n))
        return true;
    for (int j = k + 1; j < 3; ++j) {
        const date later = head_.day(due_field[j]);
        if (!later.empty() && later < due.add_days(n + 14))
            return true;
    }
    return false;
}

// The due date as it stands; set from the terms on the last path of a prepayment that runs.
date f_hq_prepay::pinad_run::due_date(int k, bool runs) const
{
    const size_t s = size_t(k);
    date due = head_.day(due_field[k]);
    if (!runs || !last_)
        return due;
    const decimal days = dated_->days[s];
    due = days < decimal(0) ? os::clock::today().add_days(-days.to_int())
                            : arrival_.empty() ? date() : arrival_.add_days(-days.to_int());
    if (from_guarantee_ && guarantee_.pct[s].is_zero())
        due = date();
    if (!due.empty() && due < inquiry_)
        due = inquiry_;
    return due;
}

// The price-list road: the inclusive price, or the board type's article price, for the
// path's persons and nights; rounded on the last path.
void f_hq_prepay::pinad_run::sum_on_price_road(int k, bool fixed)
{
    const size_t s = size_t(k);
    decimal& sum = pass_.amount[s];
    QString& currency = pass_.currency[s];
    const QString inclusive = htext(QStringLiteral("inclusive"));
    const decimal incprice = head_.number(QStringLiteral("incprice"));
    if (!inclusive.trimmed().isEmpty() && !incprice.is_zero() && !fixed) {
        if (first_)
            currency = htext(QStringLiteral("incpricec"));
        sum += incprice * persons_ * own_->pct[s] / hundred_;
    } else {
        if (first_)
            currency = placeholder;
        if (const auto control = hq_.code_control(QStringLiteral("boardtype"), p_.text(QStringLiteral("boardtype")))) {
            const engines::prices::boardtype_control board(*control);
            const QString article = fixed ? board.prepayment_article() : board.board_article();
            if (const auto price = price_of(article, path_arrival_.to_date())) {
                if (xbase::rtrim(currency) == placeholder)
                    currency = price->second;
                const decimal converted =
                    hq_.nelv1_ ? hq_.nelv1_->exchange(price->first, price->second, currency) : price->first;
                if (fixed) {
                    decimal counted = persons_;
                    if (k == 0 && rules().prepay_without_child4)
                        counted -= p_.number(QStringLiteral("children4"));
                    sum += converted * (board.prepayment_once() ? decimal(1) : nights_) * counted;
                } else {
                    sum += converted * nights_ * persons_ * own_->pct[s] / hundred_;
                }
            }
        }
    }
    if (last_) {
        sum = sum.round(roundp_);
        if (xbase::rtrim(currency) == placeholder)
            currency = QString();
    }
}

// The invoice road: a share of the first bill, less the prepayments ahead where the house
// asks it, the rest of the bill once the shares reach all of it.
void f_hq_prepay::pinad_run::sum_on_invoice_road(int k)
{
    const auto bill = first_bill();
    if (!bill)
        return;
    const size_t s = size_t(k);
    decimal& sum = pass_.amount[s];
    const decimal total = bill->first;
    pass_.currency[s] = bill->second;
    decimal before;  // the prepayments ahead of this one
    decimal pct_before;
    for (int j = 0; j < k; ++j) {
        before += head_.number(amount_field[j]);
        pct_before += dated_->pct[size_t(j)];
    }
    sum = total * dated_->pct[s] / hundred_;
    if (k == 1 && rules().prepay2_less_prepay1)
        sum -= before;
    if (k > 0 && pct_before + dated_->pct[s] >= hundred_)
        sum = total - before > decimal(0) ? total - before : decimal();
    if (sum != total && before + sum != total)
        sum = sum.round(roundp_);
}

void f_hq_prepay::pinad_run::prepayment(int k)
{
    const size_t s = size_t(k);
    if (!active_[k])
        return;
    const bool runs = !locked_[k];
    date due = due_date(k, runs);
    // amounts: prepayment 3 only on the invoice road of a house with its own desk
    const bool fixed = k < 2 && own_->pct[s].is_zero() && !(guarantee_terms_ && !guarantee_.pct[s].is_zero());
    const bool price_road = k < 2 && (!own_desk_ || fixed);
    if (runs || k == 2) {
        if (price_road)
            sum_on_price_road(k, fixed);
        else if (last_ && (k < 2 || own_desk_))
            sum_on_invoice_road(k);
    }
    if (out_of_range(k, due)) {
        due = date();
        pass_.amount[s] = decimal();
        row_fields::put(head_, amount_field[k], decimal());
    }
    const bool moved = row_fields::put(head_, due_field[k], due);
    if (last_ && (runs || k == 2)) {
        row_fields::put(head_, amount_field[k], pass_.amount[s]);
        row_fields::put(head_, currency_field[k], pass_.currency[s]);
    }
    keep_reminder(k, moved);
}

void f_hq_prepay::pinad()
{
    // the reminder rows of the due dates the path moved (on the last path all three) from
    // one walk of the head's rows
    f_hq::dates_hold reminders(hq_);
    pinad_run run(*this);
    run.read_switches();
    run.clear_unused_dates();
    if (run.any_to_run()) {
        run.take_arrival();
        run.read_terms();
        for (int k = 0; k < 3; ++k)
            run.prepayment(k);
    }
    reminders.release();
}
