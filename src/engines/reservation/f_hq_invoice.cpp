// f_hq_invoice: VAT rates by date, invoice totals with net-tax lines and rate slots, article
// texts, payment presets, prepayment deduction and balancing positions.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "data/schema_loader.h"
#include "engines/availability/fb_config.h"
#include "engines/common/code_control.h"
#include "engines/common/code_slots.h"
#include "engines/common/row_fields.h"
#include "engines/prices/article_price.h"
#include "engines/reservation/derivation_error.h"
#include "engines/reservation/f_hq_invoice.h"
#include "engines/reservation/f_hq_run.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/row_reader.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::availability::fb_config;
using engines::reservation::derivation_error;
using engines::common::row_fields;
using xbase::decimal;

namespace {


const decimal free_rate = decimal::parse(std::string_view("99.99")).value();

// The rows of one VAT code: the base row and the dated rows in code order.
struct vat_rows {
    bool found = false;
    struct row {
        xbase::date from;  // empty for the base row
        decimal rate;
        QString nettax;
        bool has_nettax = false;  // the definition is not blank
    };
    std::vector<row> rows;

    // The row in force on `day`; null when the code is missing.
    const row* on(const xbase::date& day) const
    {
        if (!found)
            return nullptr;
        const row* pick = &rows.front();
        for (size_t i = 1; i < rows.size() && !day.empty(); ++i) {
            if (day >= rows[i].from)
                pick = &rows[i];
            else
                break;
        }
        return pick;
    }
};

QString part(const QString& s, int from, int to) { return engines::common::code_control::mid(s, from, to); }

// The code list "vat" for one code, as getjtax walks it.
vat_rows read_vat(nelv* n, const QString& vat)
{
    vat_rows out;
    if (!n || !n->code(QStringLiteral("vat"), xbase::value(vat)))
        return out;
    db::cursor& c = n->c_code();
    const QString list = c.text(QStringLiteral("pool")) + c.text(QStringLiteral("form"))
                         + c.text(QStringLiteral("field"));
    // a dated row's code is the VAT code at the articles' width, then its first day
    static const int vat_w = data::schema_loader::declared_width(QStringLiteral("s_article"), QStringLiteral("vat"));
    const QString code2 = xbase::padr(vat, vat_w);
    auto take = [&](const xbase::date& from) {
        const QString control = c.text(QStringLiteral("control"));
        const QString nettax = part(control, 11, 76);
        out.rows.push_back({from, xbase::val(control.left(4)) / decimal(100), nettax, !nettax.trimmed().isEmpty()});
    };
    out.found = true;
    take({});
    const long long base = c.recno();
    while (c.skip() && c.on_row()) {
        const QString code = c.text(QStringLiteral("code"));
        if (c.text(QStringLiteral("pool")) + c.text(QStringLiteral("form"))
                    + c.text(QStringLiteral("field")) != list
            || code.left(vat_w) != code2)
            break;
        if (c.text(QStringLiteral("delete")) == u"Y")
            continue;
        // A dated row whose code holds no valid date is no dated row; it is passed over.
        const QString ymd = code.mid(vat_w, 8);
        bool ok = ymd.size() == 8;
        for (QChar ch : ymd)
            ok = ok && ch.isDigit();
        const xbase::date from = ok ? xbase::date::from_ymd(ymd.left(4).toInt(), ymd.mid(4, 2).toInt(), ymd.mid(6, 2).toInt())
                                    : xbase::date();
        if (from.empty())
            continue;
        take(from);
    }
    c.go_record(base);
    return out;
}

// Quantity times price less the discount in per cent, rounded to the house's decimals. The
// factor of the last discount is kept: the lines of an invoice mostly share one.
class line_sums {
public:
    explicit line_sums(int roundd) : roundd_(roundd) {}
    decimal operator()(const decimal& quantity, const decimal& price, const decimal& discount)
    {
        if (!known_ || discount.mantissa() != discount_.mantissa() || discount.scale() != discount_.scale()) {
            factor_ = decimal(1) - discount / decimal(100);
            discount_ = discount;
            known_ = true;
        }
        return (quantity * price * factor_).round(roundd_);
    }

private:
    int roundd_;
    bool known_ = false;
    decimal discount_, factor_;
};

// Two texts alike once their trailing blanks are dropped.
bool same_rtrimmed(QStringView a, QStringView b)
{
    while (!a.isEmpty() && a.back() == u' ')
        a.chop(1);
    while (!b.isEmpty() && b.back() == u' ')
        b.chop(1);
    return a == b;
}

// Two amounts alike; those of one field share a scale, and their mantissas tell.
bool same_amount(const decimal& a, const decimal& b)
{
    return a.scale() == b.scale() ? a.mantissa() == b.mantissa() : a == b;
}

// The VAT in a gross amount at a rate in per cent. The divisor of the last rate is kept:
// the lines come in runs of one rate.
class vat_of {
public:
    decimal operator()(const decimal& gross, const decimal& rate)
    {
        if (!known_ || !same_amount(rate, rate_)) {
            rate_ = rate;
            divisor_ = decimal(100) + rate;
            known_ = true;
        }
        if (divisor_.is_zero())
            return decimal();
        return (gross / divisor_ * rate).round(2);
    }

private:
    bool known_ = false;
    decimal rate_, divisor_;
};

// Field indexes of a journal line layout (s_journal, and w_journal which has its fields).
struct line_fields {
    int org, firm, ident, jnumber, jtype, jben_date, jreal_date, jbuilder, article, jquantity, pricea, jdiscount,
        amount, currency, epricea, eamount, etaxa, eround, ecurrency, jtax, vat;
    int squantity = -1, jrecno = -1, sorder = -1;
    explicit line_fields(const db::cursor& c)
    {
#define HQ_LINE_FIELD(n) n = c.index_of(QStringLiteral(#n))
        HQ_LINE_FIELD(org), HQ_LINE_FIELD(firm), HQ_LINE_FIELD(ident), HQ_LINE_FIELD(jnumber), HQ_LINE_FIELD(jtype);
        HQ_LINE_FIELD(jben_date), HQ_LINE_FIELD(jreal_date), HQ_LINE_FIELD(jbuilder), HQ_LINE_FIELD(article);
        HQ_LINE_FIELD(jquantity), HQ_LINE_FIELD(pricea), HQ_LINE_FIELD(jdiscount), HQ_LINE_FIELD(amount);
        HQ_LINE_FIELD(currency), HQ_LINE_FIELD(epricea), HQ_LINE_FIELD(eamount), HQ_LINE_FIELD(etaxa);
        HQ_LINE_FIELD(eround), HQ_LINE_FIELD(ecurrency), HQ_LINE_FIELD(jtax), HQ_LINE_FIELD(vat);
#undef HQ_LINE_FIELD
        squantity = c.field_index(QStringLiteral("squantity"));
        jrecno = c.field_index(QStringLiteral("jrecno"));
        sorder = c.field_index(QStringLiteral("sorder"));
    }
    QString head_of(const db::cursor& c) const
    {
        return framework::house_key(c.get_text(org), c.get_text(firm)).key() + c.get_text(ident) + row_fields::str(c.get_number(jnumber), 4);
    }
};

struct vat_slot {
    decimal rate = free_rate;
    decimal gross, egross, vat, correction;
    bool used = false;
};

}  // namespace

struct f_hq_invoice::vat_memo {
    const nelv* of = nullptr;
    unsigned long long state = 0;  // the configuration's, as its access tells it (0: keep nothing)
    std::map<QString, vat_rows> codes;
    nelv* n = nullptr;
    const vat_rows* last = nullptr;  // the code asked last (lines come in runs of one code)
    QString last_code;

    const vat_rows::row* on(const xbase::date& day, const QString& vat) { return rows_of(vat).on(day); }
    const vat_rows& rows_of(const QString& vat)
    {
        if (!last || vat != last_code) {
            auto it = codes.find(vat);
            if (it == codes.end())
                it = codes.emplace(vat, read_vat(n, vat)).first;
            last = &it->second;
            last_code = vat;
        }
        return *last;
    }
    void clear()
    {
        codes.clear();
        last = nullptr;
    }
};

f_hq_invoice::f_hq_invoice(f_hq& hq) : f_hq_job(hq) {}

f_hq_invoice::~f_hq_invoice() = default;

// The codes are read through the configuration access, which tells when what its lookups
// find may have changed (anyone's commit, this session's writes, the form's house and pool);
// while a configuration cursor holds changes in its buffer the codes are read as they stand
// and not kept.
f_hq_invoice::vat_memo& f_hq_invoice::current_vats()
{
    if (!vat_memo_)
        vat_memo_ = std::make_unique<vat_memo>();
    vat_memo& m = *vat_memo_;
    m.n = nelv1_;
    const unsigned long long state = nelv1_ ? nelv1_->config_state() : 0;
    if (state == 0 || m.of != nelv1_ || m.state != state) {
        m.clear();
        m.of = nelv1_;
        m.state = state;
    }
    return m;
}

// --- VAT rate by date -------------------------------------------------------------------------

decimal f_hq_invoice::getjtax(const xbase::date& day, const QString& vat)
{
    hq_.nettax.clear();
    const vat_rows::row* r = current_vats().on(day, vat);
    if (!r)
        return decimal();
    hq_.nettax = r->nettax;
    return r->rate;
}

QString f_hq_invoice::getartd(const QString& lang, const QString& alias)
{
    return engines::prices::article_price::name_in(ctx_->at(alias), lang);
}

// --- invoice totals ------------------------------------------------------------------------------

namespace {

enum class line_kind { blank, p, s, other };  // jtype " ", "P" (payment), "S" (amounts as they stand)

// A line of the head in the alias, read once. The texts are taken as far as the work needs
// them and compared where they are stored: the kind and the builder as what the totals tell
// apart, the VAT code as one of the call's codes, the article of a net-tax line, the
// currencies as whether they are the head's and the house's.
struct line_in {
    line_kind kind = line_kind::other;
    bool net_tax = false;  // jbuilder "2": a net-tax line
    int vat = 0;           // in vat_codes
    QString article;
    bool currencies_ok = true;  // the head's currency, and the house's for the converted values
    xbase::date jben_date, jreal_date;
    decimal jquantity, squantity, pricea, jdiscount, jtax, amount, epricea, eamount, etaxa, eround;
    bool of_head = true;
    std::optional<decimal> chosen;  // the sum of the chosen quantity, once taken
    long long recno = 0;
};

// The values the totals give a line.
struct line_out {
    decimal amount, eamount, epricea, etaxa, eround;
};

// The fields a line's totals read, taken from each row at once (the article of a net-tax
// line alone: the grid's walks need not read it).
enum line_read { r_jtype, r_jbuilder, r_vat, r_currency, r_ecurrency, r_jben_date, r_jreal_date,
                 r_jquantity, r_pricea, r_jdiscount, r_jtax, r_amount, r_epricea, r_eamount, r_etaxa, r_eround,
                 r_org, r_firm, r_ident, r_jnumber, r_squantity };

std::vector<int> line_reads(const line_fields& f, bool work)
{
    std::vector<int> read_fields{f.jtype, f.jbuilder, f.vat, f.currency, f.ecurrency, f.jben_date, f.jreal_date,
                                 f.jquantity, f.pricea, f.jdiscount, f.jtax, f.amount, f.epricea, f.eamount, f.etaxa, f.eround,
                                 f.org, f.firm, f.ident, f.jnumber};
    if (work)
        read_fields.push_back(f.squantity);
    return read_fields;
}

// As many lines as the last call's: a head is mostly totalled again and again.
thread_local size_t lines_before = 0;

// The net tax of an article on a day (no day: the article's undated line), summed over the lines.
struct net_tax_sum {
    QString article;
    xbase::date day;
    decimal sum;
};

class net_tax_sums {
public:
    net_tax_sum& at(const QString& art, const xbase::date& d)
    {
        static const int article_w = data::schema_loader::declared_width(QStringLiteral("s_article"), QStringLiteral("article"));
        const QString article = xbase::padr(art, article_w);
        const QString k = article + row_fields::dtos(d) + u'!';
        auto it = by_key_.find(k);
        if (it == by_key_.end()) {
            it = by_key_.emplace(k, sums_.size()).first;
            sums_.push_back({article, d, decimal()});
        }
        return sums_[it->second];
    }
    const std::vector<net_tax_sum>& all() const { return sums_; }

private:
    std::vector<net_tax_sum> sums_;
    std::map<QString, size_t> by_key_;
};

}  // namespace

// One call of invoicetotal: the head, its lines in the alias (every row of the work cursor,
// those of the head from its first row on counting in the totals; or the head's journal
// lines), and the steps that bring the net-tax lines, the line values, the rate slots and
// the head's totals up to date.
class f_hq_invoice::invoice_totals {
public:
    invoice_totals(f_hq_invoice& job, const QString& alias, bool force);
    decimal run();

private:
    // reading the lines
    template <class Body>
    void walk(Body&& body);
    void collect();
    line_in read_line(db::cursor& c, int& last_vat, bool& heads);
    int vat_code_of_row(int last_vat);
    const decimal& chosen_sum(line_in& l);
    decimal selected_total();
    void put_back();
    bool refuse_too_many_rates();

    // the net-tax lines
    bool net_tax_due();
    net_tax_sums sum_net_taxes();
    void add_net_taxes_of(line_in& l, net_tax_sums& sums);
    bool write_net_tax_lines(const net_tax_sums& sums);
    bool write_net_tax_line(const net_tax_sum& a, const decimal& jnumber);
    bool put_net_tax_amount(const net_tax_sum& a, const decimal& amount, const decimal& jnumber, bool& changed);
    bool describe_net_tax_line(const net_tax_sum& a, bool& changed);
    void mirror_on_grid(const net_tax_sum& a, const decimal& line_amount);

    // the totals and rate slots
    void write_totals();
    void total_lines();
    void round_on_first_line(const decimal& head_eamount);
    void correct_slot_vat();
    bool differs(const line_in& l, const line_out& o) const;
    void write_line(db::cursor& c, const line_fields& lf, const line_in& l, const line_out& o) const;
    void write_changed_lines();
    void write_head(const decimal& old_amount, const decimal& head_eamount);

    decimal to_house(const decimal& amount) const;
    decimal rate_of(const xbase::date& day, const QString& vat);
    xbase::date today();
    xbase::datetime now();

    f_hq_invoice& job_;
    f_hq& hq_;
    engines::common::reservation_context& ctx_;
    const bool work_;
    // one lock and check of each file for the call's reads, not one per statement
    const db::read_transaction reading_;
    db::cursor& head_;
    db::cursor& journal_;
    db::cursor& lines_;
    db::cursor* article_;
    const line_fields f_;
    const line_fields jf_;
    const int roundd_;
    const QString g_currency_;
    const QString prefix_;
    const QString head_currency_;
    const bool open_;
    const bool force_;
    const bool edit_;
    const bool house_currency_;
    line_sums line_sum_;
    const long long start_recno_;
    const bool start_eof_;
    std::vector<line_in> in_;
    std::vector<QString> vat_codes_;
    std::vector<const vat_rows*> vat_codes_rows_;  // in the memo, found once per call and code
    const decimal head_number_;
    const QString head_org_, head_firm_, head_ident_;
    db::row_reader row_;  // each row is read by it before a walk's body sees it
    vat_memo* vats_ = nullptr;
    // The clock is read when a line needs it (a line without a date, a line written).
    std::optional<xbase::date> today_at_;
    std::optional<xbase::datetime> now_at_;
    db::cursor* reser_ = nullptr;
    vat_of vat_in_;
    std::vector<line_out> out_;
    std::array<vat_slot, 4> rate_slots_;
    decimal total_, etotal_;
    bool discount_ = false;
};

f_hq_invoice::invoice_totals::invoice_totals(f_hq_invoice& job, const QString& alias, bool force)
    : job_(job),
      hq_(job.hq_),
      ctx_(*job.ctx_),
      work_(alias == u"w_journal"),
      reading_(job.s_),
      head_(ctx_.at(QStringLiteral("s_jhead"))),
      journal_(ctx_.at(QStringLiteral("s_journal"))),
      lines_(ctx_.at(alias)),
      article_(ctx_.find(QStringLiteral("s_article"))),
      f_(lines_),
      jf_(&journal_ == &lines_ ? f_ : line_fields(journal_)),
      roundd_(int(ctx_.state().inst.g_roundd.to_int())),
      g_currency_(ctx_.state().inst.g_currency),
      prefix_(engines::reservation::bill_key(head_)),
      head_currency_(head_.text(QStringLiteral("currency"))),
      open_(head_.text(QStringLiteral("jstate")).trimmed().isEmpty()),
      force_(force),
      edit_(ctx_.may_derive()),
      house_currency_(!job.nelv1_ || same_rtrimmed(head_currency_, g_currency_)),
      line_sum_(roundd_),
      start_recno_(lines_.on_row() ? lines_.recno() : 0),
      start_eof_(lines_.eof()),
      head_number_(head_.number(QStringLiteral("jnumber"))),
      head_org_(head_.text(QStringLiteral("org"))),
      head_firm_(head_.text(QStringLiteral("firm"))),
      head_ident_(head_.text(QStringLiteral("ident"))),
      row_(lines_, line_reads(f_, work_))
{
    in_.reserve(lines_before);
}

decimal f_hq_invoice::invoicetotal(const QString& alias_in, bool force)
{
    invoice_totals totals(*this, alias_in.trimmed().toLower(), force);
    return totals.run();
}

decimal f_hq_invoice::invoice_totals::run()
{
    collect();
    if (!edit_) {
        put_back();
        return selected_total();
    }
    if (refuse_too_many_rates())
        return selected_total();
    hq_.last_error_.clear();
    vats_ = &job_.current_vats();
    if (net_tax_due() && write_net_tax_lines(sum_net_taxes()))
        collect();
    const decimal result = selected_total();
    if (open_ || force_)
        write_totals();
    put_back();
    return result;
}

// --- reading the lines

template <class Body>
void f_hq_invoice::invoice_totals::walk(Body&& body)
{
    if (work_) {
        for (bool ok = lines_.go_top(); ok && lines_.on_row(); ok = lines_.skip()) {
            row_.read();
            body(lines_);
        }
    } else {
        lines_.scan_under(prefix_, [&](db::cursor& c) {
            row_.read();
            body(c);
            return true;
        });
    }
}

void f_hq_invoice::invoice_totals::collect()
{
    in_.clear();
    bool heads = true;
    int last_vat = -1;
    walk([&](db::cursor& c) { in_.push_back(read_line(c, last_vat, heads)); });
    lines_before = in_.size();
}

line_in f_hq_invoice::invoice_totals::read_line(db::cursor& c, int& last_vat, bool& heads)
{
    line_in l;
    l.kind = row_.text_equals(r_jtype, u" ")   ? line_kind::blank
             : row_.text_equals(r_jtype, u"S") ? line_kind::s
             : row_.text_equals(r_jtype, u"P") ? line_kind::p
                                               : line_kind::other;
    l.net_tax = row_.text_equals(r_jbuilder, u"2");
    if (l.net_tax)
        l.article = c.get_text(f_.article);
    last_vat = vat_code_of_row(last_vat);
    l.vat = last_vat;
    if (l.kind != line_kind::s)
        l.currencies_ok = row_.text_equals(r_currency, head_currency_, true) && row_.text_equals(r_ecurrency, g_currency_, true);
    l.jben_date = row_.date(r_jben_date);
    l.jreal_date = row_.date(r_jreal_date);
    l.jquantity = row_.number(r_jquantity);
    l.squantity = work_ ? row_.number(r_squantity) : l.jquantity;
    l.pricea = row_.number(r_pricea);
    l.jdiscount = row_.number(r_jdiscount);
    l.jtax = row_.number(r_jtax);
    l.amount = row_.number(r_amount);
    l.epricea = row_.number(r_epricea);
    l.eamount = row_.number(r_eamount);
    l.etaxa = row_.number(r_etaxa);
    l.eround = row_.number(r_eround);
    l.recno = c.recno();
    if (work_) {
        // the grid holds the head's rows first
        heads = heads && row_.number(r_jnumber) == head_number_ && row_.text_equals(r_ident, head_ident_)
                && row_.text_equals(r_org, head_org_) && row_.text_equals(r_firm, head_firm_);
        l.of_head = heads;
    }
    return l;
}

// The row's VAT code among the call's codes (added when new); the last line's is tried first.
int f_hq_invoice::invoice_totals::vat_code_of_row(int last_vat)
{
    if (last_vat >= 0 && row_.text_equals(r_vat, vat_codes_[size_t(last_vat)]))
        return last_vat;
    for (size_t i = 0; i < vat_codes_.size(); ++i)
        if (row_.text_equals(r_vat, vat_codes_[i]))
            return int(i);
    vat_codes_.push_back(row_.text(r_vat));
    return int(vat_codes_.size()) - 1;
}

const decimal& f_hq_invoice::invoice_totals::chosen_sum(line_in& l)
{
    if (!l.chosen)
        l.chosen = line_sum_(l.squantity, l.pricea, l.jdiscount);
    return *l.chosen;
}

decimal f_hq_invoice::invoice_totals::selected_total()
{
    decimal result;
    if (work_)
        for (line_in& l : in_)
            result += chosen_sum(l);
    return result;
}

void f_hq_invoice::invoice_totals::put_back()
{
    if (start_recno_ != 0 && lines_.go_record(start_recno_))
        return;
    if (start_eof_ && lines_.go_bottom())
        return;
    lines_.go_top();
}

// More VAT rates than slots: refused before anything is written. Payment lines carry no
// VAT of their own and do not count.
bool f_hq_invoice::invoice_totals::refuse_too_many_rates()
{
    std::vector<decimal> rates;
    for (const line_in& l : in_)
        if (l.of_head && l.kind != line_kind::p
            && std::none_of(rates.begin(), rates.end(), [&](const decimal& r) { return same_amount(r, l.jtax); }))
            rates.push_back(l.jtax);
    if (rates.size() <= 4)
        return false;
    put_back();
    hq_.last_error_ = QStringLiteral("Invoice %1 carries %2 different VAT rates; an invoice can show at most 4. "
                                     "Move the lines of one rate to another invoice.")
                          .arg(head_.number(QStringLiteral("jnumber")).to_int())
                          .arg(rates.size());
    derivation_error::log(ctx_, QStringLiteral("invoicetotal"), hq_.last_error_);
    return true;
}

decimal f_hq_invoice::invoice_totals::to_house(const decimal& amount) const
{
    if (house_currency_)
        return amount;
    return job_.nelv1_->exchange(amount, head_currency_, g_currency_);
}

decimal f_hq_invoice::invoice_totals::rate_of(const xbase::date& day, const QString& vat)
{
    const vat_rows::row* r = vats_->on(day, vat);
    return r ? r->rate : decimal();
}

xbase::date f_hq_invoice::invoice_totals::today()
{
    if (!today_at_)
        today_at_ = os::clock::today();
    return *today_at_;
}

xbase::datetime f_hq_invoice::invoice_totals::now()
{
    if (!now_at_)
        now_at_ = os::clock::now_value();
    return *now_at_;
}

// --- the net-tax lines

// The net-tax lines are kept for an open head of the reservation at hand, and at the end
// of day for any journal head.
bool f_hq_invoice::invoice_totals::net_tax_due()
{
    reser_ = ctx_.find(QStringLiteral("s_reser"));
    const bool head_reservation = !reser_ || !reser_->on_row()
                                  || framework::house_key::of_row(*reser_).key()
                                             + reser_->text(QStringLiteral("ident"))
                                         == prefix_.left(23);
    return head_reservation && (open_ || (!work_ && ctx_.form_is("s_eod")));
}

net_tax_sums f_hq_invoice::invoice_totals::sum_net_taxes()
{
    net_tax_sums sums;
    for (line_in& l : in_) {
        if (!work_ && l.kind != line_kind::blank)
            continue;
        add_net_taxes_of(l, sums);
        if (l.net_tax) {
            sums.at(l.article, {});
            sums.at(l.article, l.jben_date);
        }
    }
    return sums;
}

// The net taxes the line's VAT code defines on its day (up to three articles, each a rate
// in thousandths of a per cent and a sign), dated by the line when the code says so.
void f_hq_invoice::invoice_totals::add_net_taxes_of(line_in& l, net_tax_sums& sums)
{
    static const decimal hundredth = decimal::parse(std::string_view("0.01")).value();
    xbase::date rate_day = work_ ? l.jben_date : l.jreal_date;
    if (!work_ && rate_day.empty())
        rate_day = l.jben_date;
    if (vat_codes_rows_.size() < vat_codes_.size())
        vat_codes_rows_.resize(vat_codes_.size(), nullptr);
    const vat_rows*& rows = vat_codes_rows_[size_t(l.vat)];
    if (!rows)
        rows = &vats_->rows_of(vat_codes_[size_t(l.vat)]);
    const vat_rows::row* code = rows->on(rate_day.empty() ? today() : rate_day);
    if (!code || !code->has_nettax)
        return;
    const QString& def = code->nettax;
    const xbase::date d = part(def, 41, 41).trimmed().isEmpty() ? xbase::date() : l.jben_date;
    const decimal base = chosen_sum(l);
    for (int a : {1, 21, 51}) {
        const QString art = part(def, a, a + 7);
        if (art.trimmed().isEmpty())
            continue;
        decimal tax = (base * xbase::val(part(def, a + 10, a + 14)) / decimal(1000) * hundredth).round(5);
        if (part(def, a + 15, a + 15) == u"-")
            tax = -tax;
        sums.at(art, d).sum += tax;
    }
}

// Whether any line changed.
bool f_hq_invoice::invoice_totals::write_net_tax_lines(const net_tax_sums& sums)
{
    const decimal jnumber = head_.number(QStringLiteral("jnumber"));
    bool lines_changed = false;
    for (const net_tax_sum& a : sums.all())
        lines_changed |= write_net_tax_line(a, jnumber);
    return lines_changed;
}

// The journal line of one net tax: its amount, its text and VAT from the article, its
// mirror on the grid; a line of no amount goes.
bool f_hq_invoice::invoice_totals::write_net_tax_line(const net_tax_sum& a, const decimal& jnumber)
{
    const decimal amount = a.sum.round(2);
    bool changed = false;
    if (!put_net_tax_amount(a, amount, jnumber, changed))
        return false;
    if (!describe_net_tax_line(a, changed))
        changed |= row_fields::put(journal_, jf_.amount, decimal());
    const decimal line_amount = journal_.get_number(jf_.amount);
    if (line_amount.is_zero())
        changed = true;
    if (!changed)
        return false;
    if (work_)
        mirror_on_grid(a, line_amount);
    if (line_amount.is_zero())
        row_fields::remove(journal_);
    return true;
}

// The journal on the line of the net tax, its amount put; a missing line is added where
// there is an amount on a numbered head. False: there is no line to write.
bool f_hq_invoice::invoice_totals::put_net_tax_amount(const net_tax_sum& a, const decimal& amount, const decimal& jnumber,
                                              bool& changed)
{
    const QString key = prefix_ + u' ' + row_fields::dtos(a.day) + u'2' + a.article;
    if (journal_.seek(key, db::seek_mode::exact)) {
        // both fields written, whichever of them changed
        const bool price_changed = row_fields::put(journal_, jf_.pricea, amount);
        const bool amount_changed = row_fields::put(journal_, jf_.amount, amount);
        changed = price_changed || amount_changed;
        if (changed)
            journal_.replace(QStringLiteral("cdate"), now());
        return true;
    }
    if (jnumber.is_zero() || amount.is_zero())
        return false;
    changed = true;
    journal_.append();
    journal_.replace(jf_.org, head_.text(QStringLiteral("org")));
    journal_.replace(jf_.firm, head_.text(QStringLiteral("firm")));
    journal_.replace(jf_.ident, head_.text(QStringLiteral("ident")));
    journal_.replace(jf_.jnumber, jnumber);
    if (reser_ && reser_->on_row() && !ctx_.form_is("s_eod"))
        journal_.replace(QStringLiteral("reg"), reser_->text(QStringLiteral("reg")));
    journal_.replace(jf_.jben_date, a.day);
    journal_.replace(jf_.article, a.article);
    journal_.replace(jf_.jquantity, decimal(1));
    journal_.replace(jf_.pricea, amount);
    journal_.replace(jf_.amount, amount);
    journal_.replace(jf_.jbuilder, QStringLiteral("2"));
    journal_.replace(jf_.jtype, QStringLiteral(" "));
    journal_.replace(QStringLiteral("jstate"), QStringLiteral(" "));
    journal_.replace(QStringLiteral("user"), ctx_.state().user.g_user);
    journal_.replace(QStringLiteral("wdate"), now());
    return true;
}

// The line's text, VAT rate and code, accounts and subtype from its article. False: the
// article is not known.
bool f_hq_invoice::invoice_totals::describe_net_tax_line(const net_tax_sum& a, bool& changed)
{
    if (!article_ || !article_->seek(framework::house_key::of_row(head_).key()
                                         + a.article,
                                     db::seek_mode::exact))
        return false;
    db::cursor& art = *article_;
    if (!(art.text(QStringLiteral("inp_de")) == u"Y" && !journal_.text(QStringLiteral("artd1")).trimmed().isEmpty()))
        changed |= row_fields::put(journal_, QStringLiteral("artd1"), job_.getartd(hq_.language, article_->alias()));
    xbase::date d = journal_.get_date(jf_.jreal_date);
    if (d.empty())
        d = journal_.get_date(jf_.jben_date);
    changed |= row_fields::put(journal_, jf_.jtax, rate_of(d.empty() ? today() : d, art.text(QStringLiteral("vat"))));
    changed |= row_fields::put(journal_, QStringLiteral("account_j"), art.text(QStringLiteral("account_j")));
    changed |= row_fields::put(journal_, QStringLiteral("jrefno"), art.text(QStringLiteral("argr2")));
    changed |= row_fields::put(journal_, jf_.vat, art.text(QStringLiteral("vat")));
    const QString sub = !art.text(QStringLiteral("st_incl")).trimmed().isEmpty()
                                && !art.text(QStringLiteral("ar01")).trimmed().isEmpty()
                            ? QStringLiteral("3")
                        : art.number(QStringLiteral("overnights")).is_zero() ? QStringLiteral("2")
                                                                                   : QStringLiteral("1");
    changed |= row_fields::put(journal_, QStringLiteral("jsubtype"), sub);
    if (journal_.is_added())
        journal_.replace(QStringLiteral("user"), ctx_.state().user.g_user);
    return true;
}

// The grid's mirror of the journal line: found by its key, added or marked deleted as the
// line's amount asks, and given the line's values.
void f_hq_invoice::invoice_totals::mirror_on_grid(const net_tax_sum& a, const decimal& line_amount)
{
    const long long jrec = journal_.recno();
    const QString want = framework::house_key(journal_.get_text(jf_.org), journal_.get_text(jf_.firm)).key() + journal_.get_text(jf_.ident)
                         + row_fields::str(journal_.get_number(jf_.jnumber), 4) + u' ' + row_fields::dtos(a.day) + u'2' + a.article;
    bool present = false;
    for (bool ok = lines_.go_top(); ok && lines_.on_row(); ok = lines_.skip()) {
        if (f_.head_of(lines_) + lines_.get_text(f_.jtype) + row_fields::dtos(lines_.get_date(f_.jben_date))
                + lines_.get_text(f_.jbuilder) + lines_.get_text(f_.article)
            == want) {
            present = true;
            break;
        }
    }
    if (!present && !line_amount.is_zero()) {
        lines_.append();
        present = true;
    }
    if (!present)
        return;
    if (line_amount.is_zero()) {
        lines_.mark_deleted();
        return;
    }
    for (int i = 0; i < journal_.field_count(); ++i) {
        const int to = lines_.field_index(journal_.def().field(i).name);
        if (to >= 0)
            row_fields::put(lines_, to, journal_.get(i));
    }
    row_fields::put(lines_, f_.squantity, journal_.get_number(jf_.jquantity));
    row_fields::put(lines_, f_.jrecno, decimal(jrec));
    row_fields::put(lines_, f_.sorder, a.day.empty() ? QStringLiteral("2") : QStringLiteral("1"));
}

// --- the totals and rate slots

void f_hq_invoice::invoice_totals::write_totals()
{
    total_lines();
    std::stable_sort(rate_slots_.begin(), rate_slots_.end(), [](const vat_slot& a, const vat_slot& b) {
        if (a.used != b.used)
            return a.used;
        return a.rate < b.rate;
    });
    const decimal old_amount = head_.number(QStringLiteral("amount"));
    const decimal head_eamount = to_house(total_);
    round_on_first_line(head_eamount);
    correct_slot_vat();
    write_changed_lines();
    write_head(old_amount, head_eamount);
}

// The values of the head's lines, their sums and the gross and VAT of each rate.
void f_hq_invoice::invoice_totals::total_lines()
{
    for (line_in& l : in_) {
        if (!l.of_head)
            break;
        line_out o;
        if (!l.jdiscount.is_zero())
            discount_ = true;
        if (l.kind != line_kind::s) {
            // the whole quantity; on the grid mostly the chosen one as well
            const bool whole = l.jquantity.mantissa() == l.squantity.mantissa() && l.jquantity.scale() == l.squantity.scale();
            const decimal sum = whole ? chosen_sum(l) : line_sum_(l.jquantity, l.pricea, l.jdiscount);
            o.amount = sum;
            o.epricea = to_house(l.pricea);
            o.eamount = to_house(sum);
        } else {
            o.amount = l.amount, o.eamount = l.eamount, o.epricea = l.epricea, o.eround = l.eround;
        }
        o.etaxa = vat_in_(o.eamount, l.jtax);
        total_ += o.amount;
        etotal_ += o.eamount;
        for (vat_slot& s : rate_slots_) {
            if (!s.used) {
                s.used = true;
                s.rate = l.jtax;
            }
            if (same_amount(s.rate, l.jtax)) {
                s.gross += o.amount, s.egross += o.eamount, s.vat += o.etaxa;
                break;
            }
        }
        out_.push_back(o);
    }
}

// What the converted lines miss of the converted head goes on the first line and its rate.
void f_hq_invoice::invoice_totals::round_on_first_line(const decimal& head_eamount)
{
    if (out_.empty() || in_.front().kind == line_kind::s)
        return;
    out_.front().eround = head_eamount - etotal_;
    if (!out_.front().eround.is_zero())
        for (vat_slot& s : rate_slots_)
            if (s.used && s.rate == in_.front().jtax) {
                s.egross += out_.front().eround;
                break;
            }
}

// A rate's VAT as its gross gives it, less the lines' sum, goes on the first line of the rate.
void f_hq_invoice::invoice_totals::correct_slot_vat()
{
    for (vat_slot& s : rate_slots_)
        if (s.used)
            s.correction = vat_in_(s.egross, s.rate) - s.vat;
    for (size_t k = 0; k < out_.size(); ++k) {
        bool pending = false;
        for (vat_slot& s : rate_slots_) {
            if (s.used && !s.correction.is_zero() && s.rate == in_[k].jtax) {
                out_[k].etaxa += s.correction;
                s.vat += s.correction;
                s.correction = 0;
            }
            pending = pending || (s.used && !s.correction.is_zero());
        }
        if (!pending)
            break;
    }
}

bool f_hq_invoice::invoice_totals::differs(const line_in& l, const line_out& o) const
{
    if (l.kind != line_kind::s
        && (!same_amount(l.amount, o.amount) || !same_amount(l.epricea, o.epricea)
            || !same_amount(l.eamount, o.eamount) || !l.currencies_ok))
        return true;
    return !same_amount(l.etaxa, o.etaxa) || !same_amount(l.eround, o.eround);
}

void f_hq_invoice::invoice_totals::write_line(db::cursor& c, const line_fields& lf, const line_in& l, const line_out& o) const
{
    if (l.kind != line_kind::s) {
        row_fields::put(c, lf.amount, o.amount);
        row_fields::put(c, lf.currency, head_currency_);
        row_fields::put(c, lf.epricea, o.epricea);
        row_fields::put(c, lf.eamount, o.eamount);
        row_fields::put(c, lf.ecurrency, g_currency_);
    }
    row_fields::put(c, lf.etaxa, o.etaxa);
    row_fields::put(c, lf.eround, o.eround);
}

// The lines whose values changed, in one more walk when there are any; on the grid the
// journal row behind a line written as well.
void f_hq_invoice::invoice_totals::write_changed_lines()
{
    size_t changed = 0;
    for (size_t k = 0; k < out_.size(); ++k)
        changed += differs(in_[k], out_[k]) ? 1 : 0;
    if (changed == 0)
        return;
    // A few lines of the journal to write (the component lines a split just added) are
    // found by their record numbers; many, by a walk over the head's lines again.
    if (!work_ && changed * 8 <= out_.size()) {
        for (size_t k = 0; k < out_.size(); ++k)
            if (differs(in_[k], out_[k]) && lines_.go_record(in_[k].recno))
                write_line(lines_, f_, in_[k], out_[k]);
        return;
    }
    size_t k = 0;
    walk([&](db::cursor& c) {
        if (k >= out_.size())
            return;
        const line_in& l = in_[k];
        const line_out& o = out_[k++];
        if (!differs(l, o))
            return;
        write_line(c, f_, l, o);
        // the journal row behind the grid's, read only for a line written
        const long long jrecno = work_ ? c.get_number(f_.jrecno).to_int() : 0;
        if (jrecno != 0) {
            try {
                if (journal_.go_record(jrecno))
                    write_line(journal_, jf_, l, o);
            } catch (const db::error& e) {
                // the line is gone: only the grid's row changes; a store that failed says so
                if (e.code() != db::errc::not_found)
                    throw;
            }
        }
    });
}

// The head's totals; its rate slots when the journal's lines were totalled.
void f_hq_invoice::invoice_totals::write_head(const decimal& old_amount, const decimal& head_eamount)
{
    row_fields::put(head_, QStringLiteral("jpamount1"), head_.number(QStringLiteral("jpamount1")) + (total_ - old_amount));
    row_fields::put(head_, QStringLiteral("amount"), total_);
    row_fields::put(head_, QStringLiteral("eamount"), head_eamount);
    row_fields::put(head_, QStringLiteral("ecurrency"), g_currency_);
    row_fields::put(head_, QStringLiteral("st_discount"), discount_);
    if (work_)
        return;
    for (int i = 0; i < 4; ++i) {
        const vat_slot& s = rate_slots_[size_t(i)];
        row_fields::put(head_, QStringLiteral("jtax%1").arg(i + 1), s.used ? s.rate : free_rate);
        row_fields::put(head_, QStringLiteral("jgross%1").arg(i + 1), s.used ? s.gross : decimal());
        row_fields::put(head_, QStringLiteral("etaxa%1").arg(i + 1), s.used ? s.vat : decimal());
    }
}

// --- payments ----------------------------------------------------------------------------------

namespace {

bool prepayment_type(db::cursor& ptype, const framework::house_key& house, const QString& article, const QString& account_p)
{
    if (article.trimmed().isEmpty() || !ptype.seek_fields({house.org(), house.firm(), article}, db::seek_mode::exact))
        return false;
    const QString account = ptype.text(QStringLiteral("account_j"));
    return !account.trimmed().isEmpty() && account == account_p;
}

}  // namespace

void f_hq_invoice::invoiceptype()
{
    db::cursor& head = ctx_->at(QStringLiteral("s_jhead"));
    db::cursor& reser = ctx_->s_reser();
    db::cursor& house = ctx_->s_firm();
    db::cursor& ptype = ctx_->at(QStringLiteral("s_ptype"));
    fb_config cfg(nelv1_);
    const QString guarantee = reser.text(QStringLiteral("guarantee"));
    if (!guarantee.trimmed().isEmpty() && head.text(QStringLiteral("jptype1")).trimmed().isEmpty()) {
        if (auto control = cfg.control(QStringLiteral("guarantee"), guarantee)) {
            const QString t = engines::common::guarantee_control(*control).text(engines::common::guarantee_control::jptype);
            if (!t.trimmed().isEmpty())
                row_fields::put(head, QStringLiteral("jptype1"), t);
        }
    }
    const QString account_p = house.text(QStringLiteral("account_p"));
    const bool cash_desk = ctx_->form_is("s_cash");
    ptype.scan_key({reser.get(QStringLiteral("org")), reser.get(QStringLiteral("firm"))}, [&](db::cursor& payment) {
        if (payment.text(QStringLiteral("ptype")) == u"0" && head.text(QStringLiteral("jptype1")).trimmed().isEmpty())
            row_fields::put(head, QStringLiteral("jptype1"), payment.text(QStringLiteral("article")));
        const QString account = payment.text(QStringLiteral("account_j"));
        if (!cash_desk && !account.trimmed().isEmpty() && account == account_p)
            row_fields::put(head, QStringLiteral("jptype2"), payment.text(QStringLiteral("article")));
        return true;
    });
    if (ctx_->formpos) {
        // the desk's own row: its code at the heads' desk width, then " 0"
        static const int desk_w = data::schema_loader::declared_width(QStringLiteral("s_jhead"), QStringLiteral("jposno"));
        if (auto control = cfg.control(QStringLiteral("jptype"), xbase::padr(*ctx_->formpos, desk_w) + QStringLiteral(" 0"))) {
            const QString t = part(*control, 1, 8);
            if (!t.trimmed().isEmpty())
                row_fields::put(head, QStringLiteral("jptype1"), t);
        }
    }
}

decimal f_hq_invoice::invoicepinad(const QString& /*mode*/, const QString& line)
{
    db::cursor& head = ctx_->at(QStringLiteral("s_jhead"));
    db::cursor& reser = ctx_->s_reser();
    db::cursor& house = ctx_->s_firm();
    db::cursor& ptype = ctx_->at(QStringLiteral("s_ptype"));
    const long long own = head.recno();
    const QString target = head.text(QStringLiteral("currency"));
    const QString g_currency = state_.inst.g_currency;
    const QString account_p = house.text(QStringLiteral("account_p"));
    const framework::house_key reser_house = framework::house_key::of_row(reser);
    const int asked = line.trimmed().toInt();
    decimal result;
    head.scan_key(engines::reservation::reservation_fields(reser), [&](db::cursor&) {
        const bool counts = !head.text(QStringLiteral("jstate")).trimmed().isEmpty()
                            || !head.number(QStringLiteral("amount")).is_zero();
        if (counts) {
            const QString currency = head.text(QStringLiteral("currency"));
            for (int n = 1; n <= 3; ++n) {
                if (head.recno() == own && n == asked)
                    continue;
                const QString t = head.text(QStringLiteral("jptype%1").arg(n));
                const long long here = head.recno();
                if (!prepayment_type(ptype, reser_house, t, account_p))
                    continue;
                const decimal amount = head.number(QStringLiteral("jpamount%1").arg(n));
                result -= nelv1_ ? nelv1_->exchangedouble(amount, currency, g_currency, target) : amount;
                (void)here;
            }
        }
        return true;
    });
    head.go_record(own);
    return result;
}

void f_hq_invoice::invoicebalance()
{
    db::cursor& wanted = ctx_->at(QStringLiteral("w_invoice"));
    for (const f_hq::balance_position& b : hq_.balance_positions()) {
        wanted.append();
        wanted.replace(QStringLiteral("article"), b.article);
        wanted.replace(QStringLiteral("jquantity"), b.jquantity);
        wanted.replace(QStringLiteral("pricea"), b.pricea);
        wanted.replace(QStringLiteral("amount"), b.amount);
    }
}
