// f_hq: VAT rates by date, invoice totals with net-tax lines and rate slots, article
// texts, payment presets, prepayment deduction and balancing positions.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "engines/f_hq.h"
#include "engines/fb_config.h"
#include "engines/derivation_error.h"
#include "engines/code_control.h"
#include "engines/row_fields.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/key_range.h"
#include "platform/db/row_reader.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::fb_config;
using engines::derivation_error;
using engines::row_fields;
using xbase::decimal;

namespace {

// Prices an invoice: it reads VAT codes with their dated rates, totals the lines of the current
// s_jhead row, keeps its net-tax lines and rate slots up to date, and presets and deducts
// payments. Rates come from a memo that current_vats empties when the configuration changes, and
// getjtax and invoicetotal both read through it. invoicetotal collects the lines into memory,
// settles the net-tax lines, computes the totals there and writes back what differs. The payment
// functions start from the same head row and the current reservation; invoicepinad walks the
// reservation's other heads and returns to its own.
bool on_row(const db::cursor& c) { return !c.eof() && !c.bof(); }

// Marks a rate slot that no line uses; invoicetotal writes it to the head's unused jtax fields,
// where a zero would read as a real rate of 0 per cent.
const decimal free_rate = decimal::parse(std::string_view("99.99")).value();

// The rows of one VAT code: the base row and the dated rows in code order.
struct vat_rows {
    // When this is true, rows holds at least the base row, because read_vat takes it before any
    // other; on() relies on that for rows.front().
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
        // The rows must be in rising date order, as the search stops at the first one that begins
        // after the day. With a base rate of 7 and a row of 9 from 1 July, 30 June gives 7 and 1
        // July gives 9; an empty day keeps the base row.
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

QString part(const QString& s, int from, int to) { return engines::code_control::mid(s, from, to); }

// The code list "vat" for one code, as getjtax walks it.
vat_rows read_vat(nelv* n, const QString& vat)
{
    vat_rows out;
    if (!n || !n->code(QStringLiteral("vat"), xbase::value(vat)))
        return out;
    db::cursor& c = n->c_code();
    const QString list = c.text(QStringLiteral("pool")) + c.text(QStringLiteral("form"))
                         + c.text(QStringLiteral("field"));
    const QString code2 = xbase::padr(vat, 2).left(2);
    auto take = [&](const xbase::date& from) {
        const QString control = c.text(QStringLiteral("control"));
        const QString nettax = part(control, 11, 76);
        // The first four characters hold the rate in hundredths of a per cent: 1900 becomes 19.
        out.rows.push_back({from, xbase::val(control.left(4)) / decimal(100), nettax, !nettax.trimmed().isEmpty()});
    };
    out.found = true;
    take({});
    // The walk over the dated rows moves the cursor of the configuration access, so the base row
    // is remembered and made current again before returning.
    const long long base = c.recno();
    // Dated rows follow the base row and share the first two characters of its code, so the first
    // row of another list or code ends the walk; a deleted row is passed over without ending it.
    while (c.skip() && on_row(c)) {
        const QString code = c.text(QStringLiteral("code"));
        if (c.text(QStringLiteral("pool")) + c.text(QStringLiteral("form"))
                    + c.text(QStringLiteral("field")) != list
            || code.left(2) != code2)
            break;
        if (c.text(QStringLiteral("delete")) == u"Y")
            continue;
        // A dated row whose code holds no valid date is no dated row; it is passed over.
        const QString ymd = code.mid(2, 8);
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
        // Rounding happens once, at the end: 3 * 9.99 less 10 per cent is 26.973, which gives
        // 26.97 with two decimals.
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
        // A rate of -100 makes the divisor zero; the VAT is then taken as zero instead of
        // dividing.
        if (divisor_.is_zero())
            return decimal();
        // The VAT is contained in the gross amount: 119.00 at 19 per cent gives 119 / 119 * 19 =
        // 19.00. It is rounded to two decimals whatever the house's setting is.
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
    // These three are looked up with field_index and may stay negative where the layout lacks
    // them; they are used only when the lines come from w_journal.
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
        return c.get_text(org) + c.get_text(firm) + c.get_text(ident) + row_fields::str(c.get_number(jnumber), 4);
    }
};

// The start of a journal line's key: org, firm, ident and the number in four characters. The seek
// for the head's lines and the keys of the net-tax lines are both built on it, and
// line_fields::head_of has to keep the same layout.
QString head_prefix(const db::cursor& h)
{
    return h.text(QStringLiteral("org")) + h.text(QStringLiteral("firm"))
           + h.text(QStringLiteral("ident")) + row_fields::str(h.number(QStringLiteral("jnumber")), 4);
}

// Sums of one rate: gross in the invoice's currency, egross and vat in the house's. correction is
// the VAT of the summed gross less the summed VAT of the lines, and it goes back to zero once a
// line has taken it.
struct vat_slot {
    decimal rate = free_rate;
    decimal gross, egross, vat, correction;
    bool used = false;
};

}  // namespace

// Keeps the rows of the VAT codes between calls, for one configuration access and one state of it.
// last points into codes, which works because inserting into a std::map leaves its other elements
// where they are.
struct f_hq::vat_memo {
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
        // Left as it was, last would point to a destroyed element.
        last = nullptr;
    }
};

// The codes are read through the configuration access, which tells when what its lookups
// find may have changed (anyone's commit, this session's writes, the form's house and pool);
// while a configuration cursor holds changes in its buffer the codes are read as they stand
// and not kept.
f_hq::vat_memo& f_hq::current_vats()
{
    if (!vat_memo_)
        vat_memo_ = std::make_shared<vat_memo>();
    vat_memo& m = *vat_memo_;
    m.n = nelv1_;
    const unsigned long long state = nelv1_ ? nelv1_->config_state() : 0;
    // State 0 forces a clear on each such call. Pointers to the memo's rows end with the clearing,
    // so a caller that holds some, as invoicetotal does, must not call this again while it still
    // uses them.
    if (state == 0 || m.of != nelv1_ || m.state != state) {
        m.clear();
        m.of = nelv1_;
        m.state = state;
    }
    return m;
}

// --- VAT rate by date -------------------------------------------------------------------------

decimal f_hq::getjtax(const xbase::date& day, const QString& vat)
{
    // nettax is a second result beside the rate, so it is emptied first: a missing code gives a
    // rate of 0 and no definition left from an earlier call.
    nettax.clear();
    const vat_rows::row* r = current_vats().on(day, vat);
    if (!r)
        return decimal();
    nettax = r->nettax;
    return r->rate;
}

// Looks for the language in lang2 to lang4 and takes the artd of the same number; without a match
// artd1 is the answer, and without a current row an empty text. The language is padded to two
// characters for the comparison.
QString f_hq::getartd(const QString& lang, const QString& alias)
{
    db::cursor& a = ctx_->at(alias);
    if (!on_row(a))
        return QString();
    const QString l = xbase::padr(lang, 2);
    for (int i = 2; i <= 4; ++i)
        if (a.text(QStringLiteral("lang%1").arg(i)) == l)
            return a.text(QStringLiteral("artd%1").arg(i));
    return a.text(QStringLiteral("artd1"));
}

// --- invoice totals ------------------------------------------------------------------------------

decimal f_hq::invoicetotal(const QString& alias_in, bool force)
{
    // The order is fixed: collect the lines, refuse too many rates, settle the net-tax lines,
    // collect again if these changed, then total and write. For w_journal the result is the sum of
    // the chosen quantities in the grid; for another alias it is zero and only the writes matter.
    // A head with jstate set keeps its totals unless force is given. When may_derive says no,
    // nothing is written.
    const QString alias = alias_in.trimmed().toLower();
    const bool work = alias == u"w_journal";
    // one lock and check of each file for the call's reads, not one per statement
    const db::read_transaction reading(s_);
    db::cursor& head = ctx_->at(QStringLiteral("s_jhead"));
    db::cursor& journal = ctx_->at(QStringLiteral("s_journal"));
    db::cursor& lines = ctx_->at(alias);
    db::cursor* article = ctx_->find(QStringLiteral("s_article"));
    const line_fields f(lines);
    const line_fields jf = &journal == &lines ? f : line_fields(journal);
    const int roundd = int(framework::g().inst.g_roundd.to_int());
    const QString g_currency = framework::g().inst.g_currency;
    const QString prefix = head_prefix(head);
    const QString head_currency = head.text(QStringLiteral("currency"));
    const bool open = head.text(QStringLiteral("jstate")).trimmed().isEmpty();
    const bool edit = ctx_->may_derive();
    // Without the configuration access there is nothing to convert with, and amounts then count as
    // house currency unchanged.
    const bool house_currency = !nelv1_ || same_rtrimmed(head_currency, g_currency);
    auto to_house = [&](const decimal& amount) {
        if (house_currency)
            return amount;
        return nelv1_->exchange(amount, head_currency, g_currency);
    };
    line_sums line_sum(roundd);
    const long long start_recno = on_row(lines) ? lines.recno() : 0;
    const bool start_eof = lines.eof();

    // The lines of the head in the alias, read once: every row of the work cursor (those of
    // the head from its first row on count in the totals), or the head's journal lines.
    // The texts are taken as far as the work needs them and compared where they are stored:
    // the kind and the builder as what the totals tell apart, the VAT code as one of the
    // call's codes, the article of a net-tax line, the currencies as whether they are the
    // head's and the house's.
    enum class line_kind { blank, p, s, other };  // jtype " ", "P" (payment), "S" (amounts as they stand)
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
    };
    std::vector<line_in> in;
    // As many lines as the last call's: a head is mostly totalled again and again.
    static thread_local size_t lines_before = 0;
    in.reserve(lines_before);
    std::vector<QString> vat_codes;
    std::vector<const vat_rows*> vat_codes_rows;  // in the memo, found once per call and code
    const decimal head_number = head.number(QStringLiteral("jnumber"));
    const long long head_jnumber = head_number.round(0).to_int();
    const QString head_org = head.text(QStringLiteral("org"));
    const QString head_firm = head.text(QStringLiteral("firm"));
    const QString head_ident = head.text(QStringLiteral("ident"));
    // The fields a line's totals read, taken from each row at once (the article of a net-tax
    // line alone: the grid's walks need not read it).
    enum line_read { r_jtype, r_jbuilder, r_vat, r_currency, r_ecurrency, r_jben_date, r_jreal_date,
                     r_jquantity, r_pricea, r_jdiscount, r_jtax, r_amount, r_epricea, r_eamount, r_etaxa, r_eround,
                     r_org, r_firm, r_ident, r_jnumber, r_squantity };
    // The order here has to match the enum line_read position by position, because the reader is
    // addressed by those numbers. squantity comes last since it is added for the grid only.
    std::vector<int> read_fields{f.jtype, f.jbuilder, f.vat, f.currency, f.ecurrency, f.jben_date, f.jreal_date,
                                 f.jquantity, f.pricea, f.jdiscount, f.jtax, f.amount, f.epricea, f.eamount, f.etaxa, f.eround,
                                 f.org, f.firm, f.ident, f.jnumber};
    if (work)
        read_fields.push_back(f.squantity);
    db::row_reader row(lines, std::move(read_fields));
    // A row of the head (as `row` read it): its key begins with the head's (the number as
    // STR(jnumber, 4) writes it, which for the field's four digits is the number itself).
    auto head_row = [&] {
        const decimal n = row.number(r_jnumber);
        return (n.scale() == 0 ? n.mantissa() == head_jnumber : n.round(0).to_int() == head_jnumber)
               && row.text_equals(r_ident, head_ident)
               && row.text_equals(r_org, head_org) && row.text_equals(r_firm, head_firm);
    };
    // Each row is read by `row` before the body sees it.
    auto walk = [&](const std::function<void(db::cursor&)>& body) {
        // The grid is walked whole, since it can hold rows beyond the head's; the journal is
        // sought by prefix and left at the first row of another head.
        if (work) {
            for (bool ok = lines.go_top(); ok && on_row(lines); ok = lines.skip()) {
                row.read();
                body(lines);
            }
        } else if (db::seek_range(lines, prefix)) {
            while (on_row(lines)) {
                row.read();
                if (!head_row())
                    break;
                body(lines);
                lines.skip();
            }
        }
    };
    auto collect = [&] {
        in.clear();
        // Once a grid row of another head appears, this stays false for the rows after it, so
        // of_head marks one unbroken run at the start; the totals rely on that and stop at the
        // first row without it.
        bool heads = true;
        int last_vat = -1;
        walk([&](db::cursor& c) {
            line_in l;
            l.kind = row.text_equals(r_jtype, u" ")   ? line_kind::blank
                     : row.text_equals(r_jtype, u"S") ? line_kind::s
                     : row.text_equals(r_jtype, u"P") ? line_kind::p
                                                      : line_kind::other;
            l.net_tax = row.text_equals(r_jbuilder, u"2");
            if (l.net_tax)
                l.article = c.get_text(f.article);
            // A distinct VAT code is kept once and the lines hold its index. The code of the
            // previous line is tried first, and the list is searched only when it differs.
            if (last_vat < 0 || !row.text_equals(r_vat, vat_codes[size_t(last_vat)])) {
                last_vat = -1;
                for (size_t i = 0; i < vat_codes.size() && last_vat < 0; ++i)
                    if (row.text_equals(r_vat, vat_codes[i]))
                        last_vat = int(i);
                if (last_vat < 0) {
                    vat_codes.push_back(row.text(r_vat));
                    last_vat = int(vat_codes.size()) - 1;
                }
            }
            l.vat = last_vat;
            if (l.kind != line_kind::s)
                l.currencies_ok = row.text_equals(r_currency, head_currency, true) && row.text_equals(r_ecurrency, g_currency, true);
            l.jben_date = row.date(r_jben_date);
            l.jreal_date = row.date(r_jreal_date);
            l.jquantity = row.number(r_jquantity);
            l.squantity = work ? row.number(r_squantity) : l.jquantity;
            l.pricea = row.number(r_pricea);
            l.jdiscount = row.number(r_jdiscount);
            l.jtax = row.number(r_jtax);
            l.amount = row.number(r_amount);
            l.epricea = row.number(r_epricea);
            l.eamount = row.number(r_eamount);
            l.etaxa = row.number(r_etaxa);
            l.eround = row.number(r_eround);
            if (work) {
                // the grid holds the head's rows first
                heads = heads && row.number(r_jnumber) == head_number && row.text_equals(r_ident, head_ident)
                        && row.text_equals(r_org, head_org) && row.text_equals(r_firm, head_firm);
                l.of_head = heads;
            }
            in.push_back(std::move(l));
        });
        lines_before = in.size();
    };
    // The sum is cached in the line, as it serves the result, the net taxes and the totals; a new
    // collect drops the cache with the lines.
    auto chosen_sum = [&](line_in& l) -> const decimal& {
        if (!l.chosen)
            l.chosen = line_sum(l.squantity, l.pricea, l.jdiscount);
        return *l.chosen;
    };
    auto selected_total = [&] {
        decimal result;
        if (work)
            for (line_in& l : in)
                result += chosen_sum(l);
        return result;
    };
    // Goes back to the row that was current at the start. If there was none, or it is gone, the
    // cursor goes to the last row when it had stood at the end, and otherwise to the first.
    auto put_back = [&] {
        if (start_recno != 0 && lines.go_record(start_recno))
            return;
        if (start_eof && lines.go_bottom())
            return;
        lines.go_top();
    };

    collect();
    if (!edit) {
        put_back();
        return selected_total();
    }

    // More VAT rates than slots: refused before anything is written. Payment lines carry
    // no VAT of their own and do not count.
    {
        // More than four different rates end the call with last_error_ set and logged; the cursor
        // is put back and the sum is still returned. Rates compare by value, so 7.0 and 7.00 are
        // one.
        std::vector<decimal> rates;
        for (const line_in& l : in)
            if (l.of_head && l.kind != line_kind::p
                && std::none_of(rates.begin(), rates.end(), [&](const decimal& r) { return same_amount(r, l.jtax); }))
                rates.push_back(l.jtax);
        if (rates.size() > 4) {
            put_back();
            last_error_ = QStringLiteral("Invoice %1 carries %2 different VAT rates; an invoice can show at most 4. "
                                         "Move the lines of one rate to another invoice.")
                              .arg(head.number(QStringLiteral("jnumber")).to_int())
                              .arg(rates.size());
            derivation_error::log(s_.inst(), ctx_->unattended, QStringLiteral("invoicetotal"), last_error_);
            return selected_total();
        }
    }
    last_error_.clear();

    vat_memo& vats = current_vats();
    auto rate_of = [&](const xbase::date& day, const QString& vat) {
        const vat_rows::row* r = vats.on(day, vat);
        return r ? r->rate : decimal();
    };
    // The clock is read when a line needs it (a line without a date, a line written).
    std::optional<xbase::date> today_at;
    std::optional<xbase::datetime> now_at;
    auto today = [&] {
        if (!today_at)
            today_at = os::clock::today();
        return *today_at;
    };
    auto now = [&] {
        if (!now_at)
            now_at = os::clock::now_value();
        return *now_at;
    };

    // --- net-tax lines ---------------------------------------------------------------------
    db::cursor* reser = ctx_->find(QStringLiteral("s_reser"));
    // Without a reservation row there is nothing to contradict the head. With one, its org, firm
    // and ident must be the head's, which is the prefix without the four characters of jnumber.
    const bool head_reservation = !reser || !on_row(*reser)
                                  || reser->text(QStringLiteral("org")) + reser->text(QStringLiteral("firm"))
                                             + reser->text(QStringLiteral("ident"))
                                         == prefix.left(23);
    bool lines_changed = false;
    if (head_reservation && (open || (!work && ctx_->form_is("s_eod")))) {
        struct acc {
            QString article;
            xbase::date day;
            decimal sum;
        };
        // The sums stay in the order in which their keys first appear, and the map holds positions
        // instead of pointers because the vector may move its elements when it grows. A reference
        // from acc_at is good only until the next call.
        std::vector<acc> accs;
        std::map<QString, size_t> by_key;
        auto acc_at = [&](const QString& art, const xbase::date& d) -> acc& {
            const QString k = xbase::padr(art, 8) + row_fields::dtos(d) + u'!';
            auto it = by_key.find(k);
            if (it == by_key.end()) {
                it = by_key.emplace(k, accs.size()).first;
                accs.push_back({xbase::padr(art, 8), d, decimal()});
            }
            return accs[it->second];
        };
        const decimal hundredth = decimal::parse(std::string_view("0.01")).value();
        for (line_in& l : in) {
            if (!work && l.kind != line_kind::blank)
                continue;
            // The grid goes by jben_date; the journal prefers jreal_date and falls back to
            // jben_date. If no date is left, the rate of today applies.
            xbase::date rate_day = work ? l.jben_date : l.jreal_date;
            if (!work && rate_day.empty())
                rate_day = l.jben_date;
            if (vat_codes_rows.size() < vat_codes.size())
                vat_codes_rows.resize(vat_codes.size(), nullptr);
            const vat_rows*& rows = vat_codes_rows[size_t(l.vat)];
            if (!rows)
                rows = &vats.rows_of(vat_codes[size_t(l.vat)]);
            const vat_rows::row* code = rows->on(rate_day.empty() ? today() : rate_day);
            if (code && code->has_nettax) {
                const QString& def = code->nettax;
                // A blank at position 41 gathers the tax of the whole invoice in one line without
                // a date; anything else makes one line per jben_date.
                const xbase::date d = part(def, 41, 41).trimmed().isEmpty() ? xbase::date() : l.jben_date;
                const decimal base = chosen_sum(l);
                for (int a : {1, 21, 51}) {
                    const QString art = part(def, a, a + 7);
                    if (art.trimmed().isEmpty())
                        continue;
                    // The rate is in thousandths of a per cent: 5000 on a base of 200.00 gives 200
                    // * 5000 / 1000 * 0.01 = 10. Five decimals are kept here and the sum is
                    // rounded to two only when the line is made, so that small parts are not lost
                    // line by line.
                    decimal tax = (base * xbase::val(part(def, a + 10, a + 14)) / decimal(1000) * hundredth).round(5);
                    if (part(def, a + 15, a + 15) == u"-")
                        tax = -tax;
                    acc_at(art, d).sum += tax;
                }
            }
            if (l.net_tax) {
                // Existing net-tax lines enter with a sum of zero, under no date and under their
                // own. A line that no tax supports any more is thus still visited, set to zero and
                // removed; a pair without a journal row is passed over below because its amount is
                // zero.
                acc_at(l.article, {});
                acc_at(l.article, l.jben_date);
            }
        }
        const decimal jnumber = head.number(QStringLiteral("jnumber"));
        for (const acc& a : accs) {
            const decimal amount = a.sum.round(2);
            const QString key = prefix + u' ' + row_fields::dtos(a.day) + u'2' + a.article;
            bool changed = false;
            if (journal.seek(key, db::seek_mode::exact)) {
                // The single | makes both writes run; || would skip the amount once the price had
                // changed.
                changed = row_fields::put(journal, jf.pricea, amount) | row_fields::put(journal, jf.amount, amount);
                if (changed)
                    journal.replace(QStringLiteral("cdate"), now());
            } else {
                if (jnumber.is_zero() || amount.is_zero())
                    continue;
                changed = true;
                journal.append();
                journal.replace(jf.org, head.text(QStringLiteral("org")));
                journal.replace(jf.firm, head.text(QStringLiteral("firm")));
                journal.replace(jf.ident, head.text(QStringLiteral("ident")));
                journal.replace(jf.jnumber, jnumber);
                if (reser && on_row(*reser) && !ctx_->form_is("s_eod"))
                    journal.replace(QStringLiteral("reg"), reser->text(QStringLiteral("reg")));
                journal.replace(jf.jben_date, a.day);
                journal.replace(jf.article, a.article);
                journal.replace(jf.jquantity, decimal(1));
                journal.replace(jf.pricea, amount);
                journal.replace(jf.amount, amount);
                journal.replace(jf.jbuilder, QStringLiteral("2"));
                journal.replace(jf.jtype, QStringLiteral(" "));
                journal.replace(QStringLiteral("jstate"), QStringLiteral(" "));
                journal.replace(QStringLiteral("user"), framework::g().user.g_user);
                journal.replace(QStringLiteral("wdate"), now());
            }
            bool known = false;
            if (article && article->seek(head.text(QStringLiteral("org")) + head.text(QStringLiteral("firm")) + a.article,
                                         db::seek_mode::exact)) {
                known = true;
                db::cursor& art = *article;
                // An article with inp_de = Y keeps a text already in the line; in other cases the
                // text follows the article in the current language.
                if (!(art.text(QStringLiteral("inp_de")) == u"Y" && !journal.text(QStringLiteral("artd1")).trimmed().isEmpty()))
                    changed |= row_fields::put(journal, QStringLiteral("artd1"), getartd(language, article->alias()));
                xbase::date d = journal.get_date(jf.jreal_date);
                if (d.empty())
                    d = journal.get_date(jf.jben_date);
                changed |= row_fields::put(journal, jf.jtax, rate_of(d.empty() ? today() : d, art.text(QStringLiteral("vat"))));
                changed |= row_fields::put(journal, QStringLiteral("account_j"), art.text(QStringLiteral("account_j")));
                changed |= row_fields::put(journal, QStringLiteral("jrefno"), art.text(QStringLiteral("argr2")));
                changed |= row_fields::put(journal, jf.vat, art.text(QStringLiteral("vat")));
                // 3 needs both st_incl and ar01 filled. Otherwise an article with overnights gives
                // 1 and one without gives 2.
                const QString sub = !art.text(QStringLiteral("st_incl")).trimmed().isEmpty()
                                            && !art.text(QStringLiteral("ar01")).trimmed().isEmpty()
                                        ? QStringLiteral("3")
                                    : art.number(QStringLiteral("overnights")).is_zero() ? QStringLiteral("2")
                                                                                               : QStringLiteral("1");
                changed |= row_fields::put(journal, QStringLiteral("jsubtype"), sub);
                if (journal.is_added())
                    journal.replace(QStringLiteral("user"), framework::g().user.g_user);
            }
            // A line whose article is not found is set to zero, and that removes it below, a
            // freshly appended one included.
            if (!known)
                changed |= row_fields::put(journal, jf.amount, decimal());
            const decimal line_amount = journal.get_number(jf.amount);
            // A zero amount counts as a change even if it was zero before, so that the removal is
            // carried through to the grid as well.
            if (line_amount.is_zero())
                changed = true;
            if (!changed)
                continue;
            lines_changed = true;
            if (work) {
                // The grid's mirror of the line.
                const long long jrec = journal.recno();
                const QString want = journal.get_text(jf.org) + journal.get_text(jf.firm) + journal.get_text(jf.ident)
                                     + row_fields::str(journal.get_number(jf.jnumber), 4) + u' ' + row_fields::dtos(a.day) + u'2' + a.article;
                bool present = false;
                // The grid is searched row by row for the same head, kind, date, builder and
                // article; a missing row is appended only for an amount other than zero.
                for (bool ok = lines.go_top(); ok && on_row(lines); ok = lines.skip()) {
                    if (f.head_of(lines) + lines.get_text(f.jtype) + row_fields::dtos(lines.get_date(f.jben_date))
                            + lines.get_text(f.jbuilder) + lines.get_text(f.article)
                        == want) {
                        present = true;
                        break;
                    }
                }
                if (!present && !line_amount.is_zero()) {
                    lines.append();
                    present = true;
                }
                if (present) {
                    if (line_amount.is_zero()) {
                        lines.mark_deleted();
                    } else {
                        // Fields are matched by name, and those the grid lacks are left out.
                        // jrecno ties the grid's row to the journal's, and the write of the totals
                        // below goes through it.
                        for (int i = 0; i < journal.field_count(); ++i) {
                            const int to = lines.field_index(journal.def().field(i).name);
                            if (to >= 0)
                                row_fields::put(lines, to, journal.get(i));
                        }
                        row_fields::put(lines, f.squantity, journal.get_number(jf.jquantity));
                        row_fields::put(lines, f.jrecno, decimal(jrec));
                        row_fields::put(lines, f.sorder, a.day.empty() ? QStringLiteral("2") : QStringLiteral("1"));
                    }
                }
            }
            // The journal row goes last, because the steps above still read its key and fields.
            if (line_amount.is_zero())
                row_fields::remove(journal);
        }
    }
    // The collected lines are stale after net-tax lines were added, changed or removed, and the
    // result and the totals below need the new ones.
    if (lines_changed)
        collect();
    const decimal result = selected_total();

    // --- totals and rate slots -----------------------------------------------------------
    if (open || force) {
        vat_of vat_in;
        struct line_out {
            decimal amount, eamount, epricea, etaxa, eround;
        };
        // Runs parallel to the first lines of in: out[k] is the result for in[k], and it ends with
        // the last line of the head.
        std::vector<line_out> out;
        std::array<vat_slot, 4> rate_slots;
        decimal total, etotal;
        bool discount = false;
        for (line_in& l : in) {
            if (!l.of_head)
                break;
            line_out o;
            if (!l.jdiscount.is_zero())
                discount = true;
            if (l.kind != line_kind::s) {
                // the whole quantity; on the grid mostly the chosen one as well
                const bool whole = l.jquantity.mantissa() == l.squantity.mantissa() && l.jquantity.scale() == l.squantity.scale();
                const decimal sum = whole ? chosen_sum(l) : line_sum(l.jquantity, l.pricea, l.jdiscount);
                o.amount = sum;
                o.epricea = to_house(l.pricea);
                o.eamount = to_house(sum);
            } else {
                o.amount = l.amount, o.eamount = l.eamount, o.epricea = l.epricea, o.eround = l.eround;
            }
            o.etaxa = vat_in(o.eamount, l.jtax);
            total += o.amount;
            etotal += o.eamount;
            for (vat_slot& s : rate_slots) {
                if (!s.used) {
                    s.used = true;
                    s.rate = l.jtax;
                }
                if (same_amount(s.rate, l.jtax)) {
                    s.gross += o.amount, s.egross += o.eamount, s.vat += o.etaxa;
                    break;
                }
            }
            out.push_back(o);
        }
        // Used slots come first in rising rate, so jtax1 gets the lowest rate of the invoice.
        std::stable_sort(rate_slots.begin(), rate_slots.end(), [](const vat_slot& a, const vat_slot& b) {
            if (a.used != b.used)
                return a.used;
            return a.rate < b.rate;
        });
        const decimal old_amount = head.number(QStringLiteral("amount"));
        const decimal head_eamount = to_house(total);
        if (!out.empty() && in.front().kind != line_kind::s) {
            // The converted total and the sum of the converted lines can differ by rounding, and
            // the first line takes the difference. If three lines of 1.00 convert to 0.33 each but
            // 3.00 converts to 1.00, its eround is 0.01, and the slot of its rate gains the same.
            // A first line of kind S keeps its own.
            out.front().eround = head_eamount - etotal;
            if (!out.front().eround.is_zero())
                for (vat_slot& s : rate_slots)
                    if (s.used && s.rate == in.front().jtax) {
                        s.egross += out.front().eround;
                        break;
                    }
        }
        // VAT rounded per line may miss the VAT of the sum. Two lines of 0.10 at 19 per cent give
        // 0.02 each, together 0.04, while 0.20 gives 0.03; the correction is -0.01.
        for (vat_slot& s : rate_slots)
            if (s.used)
                s.correction = vat_in(s.egross, s.rate) - s.vat;
        for (size_t k = 0; k < out.size(); ++k) {
            bool pending = false;
            for (vat_slot& s : rate_slots) {
                // The first line with the slot's rate takes the whole correction; setting it to
                // zero keeps later lines of that rate from taking it again.
                if (s.used && !s.correction.is_zero() && s.rate == in[k].jtax) {
                    out[k].etaxa += s.correction;
                    s.vat += s.correction;
                    s.correction = 0;
                }
                pending = pending || (s.used && !s.correction.is_zero());
            }
            if (!pending)
                break;
        }

        // Write the lines whose values changed, in one more walk when there are any.
        auto differs = [&](const line_in& l, const line_out& o) {
            // For S lines only the VAT and the rounding are compared, matching what write_line
            // writes for them.
            if (l.kind != line_kind::s
                && (!same_amount(l.amount, o.amount) || !same_amount(l.epricea, o.epricea)
                    || !same_amount(l.eamount, o.eamount) || !l.currencies_ok))
                return true;
            return !same_amount(l.etaxa, o.etaxa) || !same_amount(l.eround, o.eround);
        };
        bool any = false;
        for (size_t k = 0; k < out.size() && !any; ++k)
            any = differs(in[k], out[k]);
        auto write_line = [&](db::cursor& c, const line_fields& lf, const line_in& l, const line_out& o) {
            if (l.kind != line_kind::s) {
                row_fields::put(c, lf.amount, o.amount);
                row_fields::put(c, lf.currency, head_currency);
                row_fields::put(c, lf.epricea, o.epricea);
                row_fields::put(c, lf.eamount, o.eamount);
                row_fields::put(c, lf.ecurrency, g_currency);
            }
            row_fields::put(c, lf.etaxa, o.etaxa);
            row_fields::put(c, lf.eround, o.eround);
        };
        if (any) {
            // Counts along with the second walk, which meets the rows in the order of collect:
            // write_line changes none of the fields that make up the line key, and no row is added
            // or removed in between. Grid rows beyond the head's are passed over.
            size_t k = 0;
            walk([&](db::cursor& c) {
                if (k >= out.size())
                    return;
                const line_in& l = in[k];
                const line_out& o = out[k++];
                if (!differs(l, o))
                    return;
                write_line(c, f, l, o);
                // the journal row behind the grid's, read only for a line written
                const long long jrecno = work ? c.get_number(f.jrecno).to_int() : 0;
                if (jrecno != 0) {
                    try {
                        if (journal.go_record(jrecno))
                            write_line(journal, jf, l, o);
                    } catch (const db::error&) {
                        // the line is gone: only the grid's row changes
                    }
                }
            });
        }
        // The first payment takes up the change of the total, and the other payments stay as they
        // are: with the old amount 100, the new total 120 and jpamount1 70, it becomes 90.
        row_fields::put(head, QStringLiteral("jpamount1"), head.number(QStringLiteral("jpamount1")) + (total - old_amount));
        row_fields::put(head, QStringLiteral("amount"), total);
        row_fields::put(head, QStringLiteral("eamount"), head_eamount);
        row_fields::put(head, QStringLiteral("ecurrency"), g_currency);
        row_fields::put(head, QStringLiteral("st_discount"), discount);
        if (!work) {
            // Left out for the grid, whose call does not touch the head's slots. jgross is in the
            // invoice's currency and etaxa in the house's; an unused slot gets the marker rate and
            // zeros.
            for (int i = 0; i < 4; ++i) {
                const vat_slot& s = rate_slots[size_t(i)];
                row_fields::put(head, QStringLiteral("jtax%1").arg(i + 1), s.used ? s.rate : free_rate);
                row_fields::put(head, QStringLiteral("jgross%1").arg(i + 1), s.used ? s.gross : decimal());
                row_fields::put(head, QStringLiteral("etaxa%1").arg(i + 1), s.used ? s.vat : decimal());
            }
        }
    }
    put_back();
    return result;
}

// --- payments ----------------------------------------------------------------------------------

namespace {

// A payment type counts as a prepayment when its account_j equals account_p. The account must not
// be blank, as two blank accounts would otherwise match; a blank or unknown article gives false.
bool prepayment_type(db::cursor& ptype, const QString& house, const QString& article, const QString& account_p)
{
    if (article.trimmed().isEmpty() || !ptype.seek(house + xbase::padr(article, 8), db::seek_mode::exact))
        return false;
    const QString account = ptype.text(QStringLiteral("account_j"));
    return !account.trimmed().isEmpty() && account == account_p;
}

}  // namespace

// jptype1 is filled by rank: the guarantee's type if the field is still blank, then the type
// marked 0 if it is blank even so, and last the type for the form's position, which overwrites
// whatever stands there. Changing the order of the three steps changes which type wins.
void f_hq::invoiceptype()
{
    db::cursor& head = ctx_->at(QStringLiteral("s_jhead"));
    db::cursor& reser = ctx_->s_reser();
    db::cursor& house = ctx_->s_firm();
    db::cursor& ptype = ctx_->at(QStringLiteral("s_ptype"));
    fb_config cfg(nelv1_);
    const QString guarantee = reser.text(QStringLiteral("guarantee"));
    if (!guarantee.trimmed().isEmpty() && head.text(QStringLiteral("jptype1")).trimmed().isEmpty()) {
        if (auto control = cfg.control(QStringLiteral("guarantee"), guarantee)) {
            const QString t = part(*control, 22, 29);
            if (!t.trimmed().isEmpty())
                row_fields::put(head, QStringLiteral("jptype1"), t);
        }
    }
    const QString hk = reser.text(QStringLiteral("org")) + reser.text(QStringLiteral("firm"));
    const QString account_p = house.text(QStringLiteral("account_p"));
    const bool cash_desk = ctx_->form_is("s_cash");
    if (ptype.seek(hk)) {
        while (on_row(ptype) && ptype.text(QStringLiteral("org")) + ptype.text(QStringLiteral("firm")) == hk) {
            if (ptype.text(QStringLiteral("ptype")) == u"0" && head.text(QStringLiteral("jptype1")).trimmed().isEmpty())
                row_fields::put(head, QStringLiteral("jptype1"), ptype.text(QStringLiteral("article")));
            const QString account = ptype.text(QStringLiteral("account_j"));
            // The last matching type wins, since the field is written again for a further match;
            // the form s_cash gets no jptype2 here.
            if (!cash_desk && !account.trimmed().isEmpty() && account == account_p)
                row_fields::put(head, QStringLiteral("jptype2"), ptype.text(QStringLiteral("article")));
            ptype.skip();
        }
    }
    if (ctx_->formpos) {
        if (auto control = cfg.control(QStringLiteral("jptype"), xbase::padr(*ctx_->formpos, 3) + QStringLiteral(" 0"))) {
            const QString t = part(*control, 1, 8);
            if (!t.trimmed().isEmpty())
                row_fields::put(head, QStringLiteral("jptype1"), t);
        }
    }
}

// Sums the prepayments on the heads of the current reservation and returns them negated, in the
// currency of the head it started from: 100 and 50 give -150. The head cursor is moved along the
// way and set back at the end.
decimal f_hq::invoicepinad(const QString& /*mode*/, const QString& line)
{
    db::cursor& head = ctx_->at(QStringLiteral("s_jhead"));
    db::cursor& reser = ctx_->s_reser();
    db::cursor& house = ctx_->s_firm();
    db::cursor& ptype = ctx_->at(QStringLiteral("s_ptype"));
    const long long own = head.recno();
    const QString target = head.text(QStringLiteral("currency"));
    const QString g_currency = framework::g().inst.g_currency;
    const QString hk = reser.text(QStringLiteral("org")) + reser.text(QStringLiteral("firm"))
                       + reser.text(QStringLiteral("ident"));
    const QString account_p = house.text(QStringLiteral("account_p"));
    const QString house_key = reser.text(QStringLiteral("org")) + reser.text(QStringLiteral("firm"));
    const int asked = line.trimmed().toInt();
    decimal result;
    if (head.seek(hk)) {
        while (on_row(head) && head.text(QStringLiteral("org")) + head.text(QStringLiteral("firm"))
                                       + head.text(QStringLiteral("ident")) == hk) {
            const bool counts = !head.text(QStringLiteral("jstate")).trimmed().isEmpty()
                                || !head.number(QStringLiteral("amount")).is_zero();
            if (counts) {
                const QString currency = head.text(QStringLiteral("currency"));
                for (int n = 1; n <= 3; ++n) {
                    // The asked payment line of the own head is left out, so that it does not
                    // enter the sum worked out for it. The head's other lines count, and a line
                    // text that is no number gives 0, which leaves out none.
                    if (head.recno() == own && n == asked)
                        continue;
                    const QString t = head.text(QStringLiteral("jptype%1").arg(n));
                    const long long here = head.recno();
                    if (!prepayment_type(ptype, house_key, t, account_p))
                        continue;
                    const decimal amount = head.number(QStringLiteral("jpamount%1").arg(n));
                    result -= nelv1_ ? nelv1_->exchangedouble(amount, currency, g_currency, target) : amount;
                    (void)here;
                }
            }
            head.skip();
        }
    }
    head.go_record(own);
    return result;
}

// Adds rows to w_invoice and does not empty it first, so a second call adds its positions to those
// already there.
void f_hq::invoicebalance()
{
    db::cursor& wanted = ctx_->at(QStringLiteral("w_invoice"));
    for (const balance_position& b : balance_positions()) {
        wanted.append();
        wanted.replace(QStringLiteral("article"), b.article);
        wanted.replace(QStringLiteral("jquantity"), b.jquantity);
        wanted.replace(QStringLiteral("pricea"), b.pricea);
        wanted.replace(QStringLiteral("amount"), b.amount);
    }
}
