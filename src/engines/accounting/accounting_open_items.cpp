#include "engines/accounting/accounting_open_items.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "engines/common/keyed_reads.h"
#include "engines/common/row_fields.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/key_rows.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::accounting {

using xbase::decimal;

namespace {

using xbase::s;

// A line's text: its booking text, desk and receipt ("text desk/receipt"), trimmed, made in
// one piece.
QString shown_text(const QString& booking_text, const QString& jposno, long long jinvno)
{
    const QStringView desk = QStringView(jposno).trimmed();
    char receipt[24];
    const auto digits = std::to_chars(receipt, receipt + sizeof receipt, jinvno).ptr;
    QString t;
    t.reserve(booking_text.size() + desk.size() + (digits - receipt) + 2);
    if (!booking_text.isEmpty())
        t.append(booking_text).append(u' ');
    return t.append(desk).append(u'/').append(QLatin1StringView(receipt, digits - receipt));
}

// The columns of a line read by the joined statement: 14 of the line, then the head's two.
struct joined_cells {
    const db::session::cells& c;
    size_t size() const { return 16; }
    bool null(int i) const { return c.null(i); }
    QString text(int i, bool trimmed = false) const { return c.text(i, trimmed); }
    bool text_is(int i, const QString& t) const { return c.text_is(i, t); }
    decimal number(int i) const { return c.number(i); }
    xbase::date date(int i) const { return c.date(i); }
};

// A line's values as the cursor gives them, read as the statement's cells are.
struct line_values {
    const std::vector<xbase::value>& v;
    size_t size() const { return v.size(); }
    bool null(int i) const { return v[size_t(i)].is_null(); }
    QString text(int i, bool trimmed = false) const
    {
        const xbase::value& x = v[size_t(i)];
        return !x.is_text() ? QString() : trimmed ? x.text().trimmed() : x.text();
    }
    bool text_is(int i, const QString& t) const { return v[size_t(i)].is_text() && v[size_t(i)].text() == t; }
    decimal number(int i) const { return v[size_t(i)].is_numeric() ? v[size_t(i)].number() : decimal(); }
    xbase::date date(int i) const
    {
        const xbase::value& x = v[size_t(i)];
        return x.is_date() ? x.as_date() : x.is_datetime() ? x.as_datetime().to_date() : xbase::date();
    }
};

}  // namespace

accounting_open_items::accounting_open_items(db::session& s, nelv& n, const framework::globals& state)
    : s_(s), n_(n), state_(state)
{
}

void accounting_open_items::fill(const QString& journal, long long journalno, const QString& account, QChar direction)
{
    rows_.clear();
    splitpay_ = decimal();
    db::cursor& j = accounting_area(s_, "s_journal", "eopen");
    const QString house = state_.inst.g_currency;
    // the current number's lines only: an item of an earlier number is not settled here
    const std::vector<xbase::value> key{journal, account, decimal(journalno)};
    // whether a line's currency is the house's, asked once for each currency met (the lines of
    // an account mostly share one)
    const QString house4 = j.padded(s("ecurrency"), house);
    QString last_currency;
    bool have_last = false, last_is_house = false;
    const auto house_amount = [&](const decimal& v, const QString& currency) {
        if (!have_last || currency != last_currency) {
            have_last = true;
            last_currency = currency;
            last_is_house = j.padded(s("ecurrency"), currency) == house4 || currency.trimmed().isEmpty();
        }
        const decimal c = last_is_house ? v : n_.exchange(v, j.padded(s("ecurrency"), currency), house);
        return direction == u'D' ? -c : c;
    };
    std::vector<head_of_line> wanted;  // the lines' heads, where the terms come afterwards
    std::vector<xbase::date> benefit;
    std::vector<std::optional<head_terms>> joined;  // the terms read with the lines
    // as many lines as the last fill listed, as a first guess (rows_ keeps its room)
    wanted.reserve(rows_.capacity());
    benefit.reserve(rows_.capacity());
    joined.reserve(rows_.capacity());
    enum { recno, f_journal, f_jposno, f_jinvno, f_jrefno, f_jbtext, f_eamount, f_ecurrency, f_eopen, f_org, f_firm, f_ident, f_jnumber,
           f_jben_date, count, f_duedays = count, f_suppli };
    static const char* const names[] = {"journal", "jposno", "jinvno", "jrefno", "jbtext", "eamount", "ecurrency", "eopen", "org", "firm", "ident",
                                        "jnumber", "jben_date"};
    const int supplier_width = s_.width_of(s("s_suppli"), s("suppli"));
    QString last_org, last_firm, last_house, last_supplier, last_padded;
    bool have_house = false, have_supplier = false;
    // `v` a line's columns by position: the statement's cells, or a cursor's values (line_values);
    // a cell is made only where the line needs it, and the open amount decides first
    const auto line = [&](const auto& v) {
        const decimal open = v.number(f_eopen);
        if (open.is_zero())
            return true;
        row r;
        r.line = v.number(recno).to_int();
        r.journal = v.text(f_journal);
        r.jposno = v.text(f_jposno);
        r.jinvno = v.number(f_jinvno).to_int();
        r.jrefno = v.text(f_jrefno);
        r.text = shown_text(v.text(f_jbtext, true), r.jposno, r.jinvno);
        const QString currency = have_last && v.text_is(f_ecurrency, last_currency) ? last_currency : v.text(f_ecurrency);
        r.value = house_amount(v.number(f_eamount), currency);
        r.open = house_amount(open, currency);
        // the lines of an account mostly share their house: its key made once for them
        if (!(have_house && v.text_is(f_org, last_org) && v.text_is(f_firm, last_firm))) {
            have_house = true;
            last_org = v.text(f_org);
            last_firm = v.text(f_firm);
            last_house = last_org + last_firm;
        }
        // the receipt and bill number find the line's head where it was not read with the line
        const bool with_head = v.size() > size_t(f_suppli);
        wanted.push_back({last_house, with_head ? QString() : v.text(f_ident), with_head ? 0 : v.number(f_jnumber).to_int()});
        benefit.push_back(v.date(f_jben_date));
        if (with_head) {
            // a line without its head reads NULL there, as a line whose head is not found
            if (v.null(f_duedays)) {
                joined.push_back(std::nullopt);
            } else {
                // a supplier of many lines padded once
                if (!(have_supplier && v.text_is(f_suppli, last_supplier))) {
                    have_supplier = true;
                    last_supplier = v.text(f_suppli);
                    last_padded = xbase::padr(last_supplier, supplier_width);
                }
                joined.push_back(head_terms{v.number(f_duedays).to_int(), last_padded});
            }
        }
        rows_.push_back(std::move(r));
        return true;
    };
    // The lines with their heads' terms in one statement over the tag's partial index; a
    // cursor that holds pending lines, a scope or a condition is read by itself (the
    // statement would not see what it sees), the heads afterwards.
    if (!j.has_pending() && !j.has_scope() && !j.has_condition()) {
        QString columns = s("j._recno");
        for (const char* f : names)
            columns += s(", j.") + s(f);
        s_.read_cells(s("SELECT %1, h.duedays, h.suppli FROM s_journal j INDEXED BY eopen LEFT JOIN s_jhead h ON h.org = j.org AND "
                        "h.firm = j.firm AND h.ident = j.ident AND h.jnumber = j.jnumber WHERE j.journal = ? AND j.account_j = ? "
                        "AND j.journalno = ? ORDER BY j.journal, j.account_j, j.journalno, j.journalpno, j._recno")
                          .arg(columns),
                      {xbase::value(j.padded(s("journal"), journal)), xbase::value(j.padded(s("account_j"), account)),
                       xbase::value(decimal(journalno))},
                      [&](const db::session::cells& c) { return line(joined_cells{c}); });
    } else {
        std::vector<int> fields{db::record_number};
        for (const char* f : names)
            fields.push_back(j.index_of(s(f)));
        // one statement over the tag's range; the cursor's walk where that cannot serve the key
        if (db::read_key_rows(j, j.key_of(key), fields, [&](const std::vector<xbase::value>& v) { return line(line_values{v}); }) < 0) {
            std::vector<xbase::value> v(count);
            j.scan_key(key, [&](db::cursor& c) {
                v[recno] = xbase::value(c.recno());
                for (int i = 1; i < count; ++i)
                    v[size_t(i)] = c.get(fields[size_t(i)]);
                line(line_values{v});
                return true;
            });
        }
    }
    // the lines' heads in one read per house and block of receipts, unless read with them
    std::map<QString, head_terms> terms;
    if (joined.size() != rows_.size())
        terms = heads_of(wanted);
    std::map<QString, QString> names_of;  // supplier of a house -> name1
    db::cursor& sup = accounting_area(s_, "s_suppli", "lkey");
    for (size_t i = 0; i < rows_.size(); ++i) {
        row& r = rows_[i];
        std::optional<head_terms> head;
        if (joined.size() == rows_.size()) {
            head = joined[i];
        } else if (const auto t = terms.find(wanted[i].house + wanted[i].ident + u'|' + QString::number(wanted[i].jnumber)); t != terms.end()) {
            head = t->second;
        }
        long long duedays = 0;
        if (head) {
            duedays = head->duedays;
            r.suppli = head->suppli;
            if (!r.suppli.trimmed().isEmpty()) {
                const QString k = wanted[i].house + r.suppli;
                auto n = names_of.find(k);
                if (n == names_of.end())
                    n = names_of.emplace(k, sup.seek(k, db::seek_mode::exact) ? sup.text(s("name1")).trimmed() : QString()).first;
                r.name1 = n->second;
            }
        }
        r.due = benefit[i].empty() ? benefit[i] : benefit[i].add_days(duedays);
    }
    // in the order they fall due, equal days as read: the days sorted, each row moved once
    std::vector<std::pair<xbase::date, size_t>> order;
    order.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        order.emplace_back(rows_[i].due, i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<row> sorted;
    sorted.reserve(rows_.size());
    for (const auto& o : order)
        sorted.push_back(std::move(rows_[o.second]));
    rows_ = std::move(sorted);
}

std::map<QString, accounting_open_items::head_terms>
accounting_open_items::heads_of(const std::vector<head_of_line>& lines) const
{
    // per house, the receipts in blocks of bound values: one indexed read for each block
    std::map<QString, head_terms> out;
    std::map<QString, std::vector<QString>> idents;
    for (const head_of_line& l : lines)
        idents[l.house].push_back(l.ident);
    for (auto& entry : idents) {
        const QString& house = entry.first;
        std::vector<QString>& list = entry.second;
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        const framework::house_key here = framework::house_key::of_key(house);
        common::read_by_keys(s_, s("SELECT ident, jnumber, duedays, suppli FROM s_jhead WHERE org = ? AND firm = ? AND ident IN (%1)"),
                     {xbase::value(here.org()), xbase::value(here.firm())}, list, 200, [&](const std::vector<xbase::value>& r) {
                         out[house + r[0].text() + u'|' + QString::number(r[1].number().to_int())] =
                             head_terms{r[2].number().to_int(), s_.padded(s("s_suppli"), s("suppli"), r[3].text())};
                         return true;
                     });
    }
    return out;
}

decimal accounting_open_items::marked() const
{
    decimal m;
    for (const row& r : rows_)
        m += r.pay;
    return m;
}

std::optional<accounting_open_items::order> accounting_open_items::last_order(const row& r) const
{
    db::cursor& d = accounting_area(s_, "s_dta", "jinvno");
    std::optional<order> last;
    d.scan_key({r.journal, r.jposno, decimal(r.jinvno)}, [&](db::cursor& c) {
        const QString ref = c.text(s("jrefno"));
        if (ref < s("9") && (!last || !(ref < last->jrefno)))
            last = order{ref, c.number(s("amount"))};
        return true;
    });
    return last;
}

decimal accounting_open_items::orders_of_run(const row& r, const QString& jrefno) const
{
    db::cursor& d = accounting_area(s_, "s_dta", "jinvno");
    decimal sum;
    d.scan_key({r.journal, r.jposno, decimal(r.jinvno)}, [&](db::cursor& c) {
        if (c.text(s("jrefno")) == jrefno)
            sum += c.number(s("amount"));
        return true;
    });
    return sum;
}

void accounting_open_items::hold(size_t i, const decimal& amount)
{
    row& r = rows_[i];
    decimal a = amount;
    if (r.open > decimal()) {
        const decimal limit = !splitpay_.is_zero() && splitpay_ < r.open ? splitpay_ : r.open;
        if (a > limit)
            a = limit;
        if (a < decimal())
            a = decimal();
    } else {
        if (a < r.open)
            a = r.open;
        if (a > decimal())
            a = decimal();
    }
    r.pay = a;
    splitpay_ = decimal();
}

void accounting_open_items::enter(size_t i, const decimal& amount)
{
    if (i < rows_.size())
        hold(i, amount);
}

void accounting_open_items::clear(size_t i)
{
    if (i < rows_.size())
        rows_[i].pay = decimal();
}

void accounting_open_items::click(size_t i, const decimal& H)
{
    if (i >= rows_.size() || !rows_[i].pay.is_zero())
        return;
    splitpay_ = decimal();
    const decimal M = marked();
    if (H > decimal() && H > M) {
        const std::optional<order> o = last_order(rows_[i]);
        if (o && o->jrefno.trimmed().isEmpty())
            return;  // its payment order waits for its run
        if (o)
            splitpay_ = o->amount;
        hold(i, H - M);
    } else if (H <= decimal() && H < M) {
        hold(i, H - M);
    }
    if (H != marked() && (!rows_[i].jrefno.trimmed().isEmpty() || !rows_[i].suppli.trimmed().isEmpty()))
        further(i, H);
}

void accounting_open_items::further(size_t from, const decimal& H)
{
    const row& clicked = rows_[from];
    const QString supplier = clicked.suppli, reference = clicked.jrefno;
    const std::optional<order> o = last_order(clicked);
    if (o && o->jrefno.trimmed().isEmpty())
        return;
    const bool run = o.has_value();
    for (size_t k = run ? 0 : from; k < rows_.size(); ++k) {
        row& r = rows_[k];
        if (!r.pay.is_zero())
            continue;
        if (!reference.trimmed().isEmpty() ? r.jrefno != reference : r.suppli != supplier)
            continue;
        decimal open = r.open;
        if (run) {
            open = orders_of_run(r, o->jrefno);
            if (open > r.open)
                open = r.open;
        }
        const decimal M = marked();
        decimal rest = (H > decimal() && H > M) || (H <= decimal() && H < M) ? H - M : decimal();
        if (open > decimal())
            rest = std::clamp(rest, decimal(), open);
        else
            rest = std::clamp(rest, open, decimal());
        r.pay = rest;
    }
}

std::vector<accounting_entry::settle_row> accounting_open_items::settle() const
{
    std::vector<accounting_entry::settle_row> out;
    for (const row& r : rows_)
        if (!r.pay.is_zero())
            out.push_back({r.line, r.open, r.pay});
    return out;
}

}  // namespace engines::accounting
