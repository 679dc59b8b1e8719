/*
 * Works out what a desk's cash should be for one shift, words the result, and books the difference
 * against the counted amount. `figures` starts from the money count of the shift before, then adds
 * up the shift's journal lines, in one SQL statement where `sums_in_store` can do it and line by
 * line in `walk_lines` otherwise; both ways must give equal figures. The caller hands these
 * figures to `balance_text` for the printed balance and to `book`, which writes the difference
 * through `shift_events` as an article line and a payment line. The balance cursors on s_jhead and
 * s_journal are kept open under their own aliases, so each user sets order and scope itself and
 * clears the scope when done.
 */
#include "engines/money/shift_balance.h"
#include "engines/money/account_slots.h"

#include <memory>
#include <optional>
#include <unordered_map>

#include "engines/money/cash_condition.h"
#include "engines/money/desk_shift.h"
#include "engines/money/journal_codes.h"
#include "engines/money/shift_events.h"
#include "engines/reservation/f_hq.h"
#include "framework/config_names.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::money {

using xbase::decimal;
namespace tc = journal::transact;

namespace {

using xbase::s;

// A cursor of the session under an alias of its own, opened once.
db::cursor& own(db::session& ss, const char* table, const char* alias, const char* order)
{
    // Found again by alias on later calls, with whatever scope the last user left; only the order
    // is set here.
    db::cursor* c = ss.find(s(alias));
    if (!c)
        c = &ss.open(s(table), s(alias));
    c->set_order(s(order));
    return *c;
}

}  // namespace

decimal shift_figures::plus() const
{
    // The difference is split by sign over `plus` and `minus`, and 0 belongs to `plus`.
    const decimal d = difference();
    return d >= decimal() ? d : decimal();
}

decimal shift_figures::minus() const
{
    // The amount keeps its sign: a difference of -3.20 gives -3.20 here and 0 from `plus`.
    const decimal d = difference();
    return d < decimal() ? d : decimal();
}

shift_balance::shift_balance(db::session& session, nelv& n, const framework::globals& state)
    : s_(session), n_(n), state_(state)
{
}

decimal shift_balance::opening_balance(const QString& journal, const QString& desk, const QString& jdayno)
{
    db::cursor& h = own(s_, "s_jhead", "s_jhead_balance", "jdayno");
    // A scope left on the cursor would hide heads from the seek below.
    h.clear_scopes();
    const QString current = h.padded(s("jdayno"), jdayno);
    // The first head of the current shift; without one every head of the desk lies before.
    long long first = 999999999999LL;
    // The seek is not an exact one, so desk and shift of the row it lands on are compared, in
    // stored width, before its number is taken.
    if (h.seek_fields({journal, desk, jdayno}) && h.text(s("jposno")) == h.padded(s("jposno"), desk) && h.text(s("jdayno")) == current)
        first = h.number(s("journalpno")).to_int();
    h.set_order(s("lkey"));
    if (first <= 0)
        return decimal();
    // The range ends just before the current shift: with a first number of 121 it covers 0 to 120,
    // and the walk starts at its highest head.
    h.set_scope(h.key_of({journal, desk, decimal(0)}), h.key_of({journal, desk, decimal(first - 1)}));
    decimal out;
    QString shift = current;
    for (bool at = h.go_bottom(); at && h.on_row(); at = h.skip(-1)) {
        const QString here = h.text(s("jdayno"));
        // Only the previous shift is searched: stepping from a shift that is not the
        // current one into yet another ends the search.
        if (shift != current && here != shift)
            break;
        shift = here;
        if (h.text(s("transact")) == tc::money_count) {
            // Walking backwards, the first count met is the shift's last one. Its amount is
            // converted into the installation's currency.
            out = n_.exchange(h.number(s("eamount")), h.text(s("ecurrency")), state_.inst.g_currency);
            break;
        }
    }
    h.clear_scopes();
    return out.round(2);
}

QString shift_balance::cash_condition() { return engines::money::cash_condition::of(n_); }

namespace {

// A line on the cash account under a head of code `t` ("" without head).
void add_cash_line(shift_figures& f, const QString& t, const decimal& amount)
{
    // Codes are compared as text. A line without head has the code "" and falls to `sales`. From
    // "15" on, amounts are split by sign, with debit kept positive: 50 and -30 give a credit of 50
    // and a debit of 30.
    if (t == tc::opening_difference || t == tc::closing_difference)
        f.diffst += amount;
    else if (t >= QLatin1String("15")) {
        if (amount >= decimal())
            f.credit += amount;
        else
            f.debit -= amount;
    } else
        f.sales += amount;
}

}  // namespace

bool shift_balance::sums_in_store(shift_figures& f, const QString& journal, const QString& desk, const QString& jdayno,
                                  const QString& cash_account, const engines::money::cash_condition& is_cash)
{
    // Deleted lines shown: the walk takes them, the store's sums never.
    if (s_.options().show_deleted)
        return false;
    // A cash condition that cannot be put into SQL leaves the work to `walk_lines`.
    const std::optional<db::sql_condition> cash = is_cash.sql(s("l"), s("h"));
    if (!cash)
        return false;
    // The sums by the head's code (NULL: lines without head); each sum is NULL where no line
    // is in it, so a figure takes exactly the lines the walk adds to it. The lines are read
    // in the order of journal code, desk and shift, as the walk reads them.
    std::vector<xbase::value> params{xbase::value(journal::line_type::payment.toString())};
    // The parameters are bound by position and must follow the order of the question marks in the
    // statement: payment type, cash condition, cash account twice, then journal, desk and shift.
    params.insert(params.end(), cash->params.begin(), cash->params.end());
    // Without a cash account the two account sums are switched off by FALSE, which has no question
    // mark, so no account parameters may be added then.
    const QString on_account = cash_account.isEmpty() ? s("FALSE") : s("l.account_j = ?");
    if (!cash_account.isEmpty())
        params.insert(params.end(), {xbase::value(cash_account), xbase::value(cash_account)});
    params.insert(params.end(), {xbase::value(s_.padded(s("s_journal"), s("journal"), journal)),
                                 xbase::value(s_.padded(s("s_journal"), s("jposno"), desk)),
                                 xbase::value(s_.padded(s("s_journal"), s("jdayno"), jdayno))});
    struct by_code {
        xbase::value transact;
        std::vector<xbase::value> sums;
    };
    std::vector<by_code> groups;
    // The account sums are separated by sign because `add_cash_line` needs them so: 50 and -30 in
    // a single sum would arrive as a credit of 20 instead of credit 50 and debit 30. INDEXED BY
    // makes SQLite refuse the statement if the index jdayno is gone or cannot serve it.
    s_.read_rows(s("SELECT h.transact, SUM(CASE WHEN l.jtype = ? THEN l.eamount END), SUM(CASE WHEN ") + cash->sql +
                     s(" THEN l.eamount END), SUM(CASE WHEN ") + on_account + s(" AND l.eamount >= 0 THEN l.eamount END), "
                                                                              "SUM(CASE WHEN ") +
                     on_account +
                     s(" AND l.eamount < 0 THEN l.eamount END) FROM s_journal l INDEXED BY jdayno LEFT JOIN s_jhead h ON h.org = l.org AND "
                       "h.firm = l.firm AND h.ident = l.ident AND h.jnumber = l.jnumber "
                       "WHERE l.journal = ? AND l.jposno = ? AND l.jdayno = ? GROUP BY h.transact"),
                 params, [&](const std::vector<xbase::value>& r) {
                     groups.push_back({r[0], {r.begin() + 1, r.end()}});
                     return true;
                 });
    // Checked for all groups before the first sum is added, so a refusal here leaves the figures
    // untouched.
    for (const by_code& g : groups)
        // Without its head a line's head fields read blank through the cursor, NULL here.
        if (g.transact.is_null() && is_cash.reads_head())
            return false;
    const auto add = [](decimal& to, const xbase::value& sum) {
        if (!sum.is_null())
            to += sum.number();
    };
    for (const by_code& g : groups) {
        add(f.payall, g.sums[0]);
        add(f.paycash, g.sums[1]);
        const QString t = g.transact.is_null() ? QString() : g.transact.text();
        for (const xbase::value& sum : {g.sums[2], g.sums[3]})
            if (!sum.is_null())
                add_cash_line(f, t, sum.number());
    }
    return true;
}

shift_figures shift_balance::figures(const QString& journal, const QString& desk, const QString& jdayno,
                                     const decimal& counted, const QString& cash_condition)
{
    shift_figures f;
    f.counted = counted;
    // Must come before the heads cursor is taken below: `opening_balance` uses the same alias and
    // leaves it in another order.
    f.cashbeg = opening_balance(journal, desk, jdayno);

    db::cursor& lines = own(s_, "s_journal", "s_journal_balance", "jdayno");
    db::cursor& heads = own(s_, "s_jhead", "s_jhead_balance", "ident");
    heads.clear_scopes();
    // The condition is tied to these two cursors and judges the rows they stand on, so
    // `walk_lines` has to place both before asking it.
    const engines::money::cash_condition is_cash(s_, cash_condition, lines, heads, state_);

    db::cursor* house = s_.find(s("s_firm"));
    // Empty when no house row is at hand; then no line counts towards differences, credit, debit
    // or sales.
    const QString cash_account = house && house->on_row() ? xbase::rtrim(house->text(s("account_ca"))) : QString();
    // In the store where the cash condition has a form in SQL; else line by line.
    if (!sums_in_store(f, journal, desk, jdayno, cash_account, is_cash)) {
        // The walk adds to the figures, so it has to start from 0.
        f.payall = f.paycash = f.diffst = f.credit = f.debit = f.sales = decimal();
        walk_lines(f, journal, desk, jdayno, cash_account, is_cash, lines, heads);
    }
    // `book` writes the difference with a payment line of its own, and the payment totals include
    // it in advance.
    const decimal d = f.difference();
    f.payall += d;
    f.paycash += d;
    return f;
}

void shift_balance::walk_lines(shift_figures& f, const QString& journal, const QString& desk, const QString& jdayno,
                               const QString& cash_account, const engines::money::cash_condition& is_cash, db::cursor& lines,
                               db::cursor& heads)
{
    // The same key as lower and upper bound limits the cursor to the lines of this one shift.
    const QString key = lines.key_of({journal, desk, jdayno});
    lines.set_scope(key, key);
    // The codes of the shift's heads in one read (the houses lead the join, so each house's
    // heads of the shift are one range of the index of journal code, desk and shift); a line
    // whose head is not among them seeks it. The heads' cursor follows the lines only where
    // the cash condition reads the head.
    const auto trimmed_key = [](const QString& org, const QString& firm, const QString& ident, long long jnumber) {
        // The bars keep neighbouring fields apart: org "1" with firm "12" gives "1|12", org "11"
        // with firm "2" gives "11|2". Trimming makes keys from the statement and from the cursor
        // agree whatever their padding.
        return xbase::rtrim(org) + u'|' + xbase::rtrim(firm) + u'|' + xbase::rtrim(ident) + u'|' + QString::number(jnumber);
    };
    std::unordered_map<QString, QString> transact_of;  // head (trimmed_key) -> transact
    s_.read_rows(s("SELECT h.org, h.firm, h.ident, h.jnumber, h.transact FROM s_firm f JOIN s_jhead h ON h.org = f.org "
                   "AND h.firm = f.firm WHERE h.journal = ? AND h.jposno = ? AND h.jdayno = ?"),
                 {xbase::value(lines.padded(s("journal"), journal)), xbase::value(lines.padded(s("jposno"), desk)),
                  xbase::value(lines.padded(s("jdayno"), jdayno))},
                 [&](const std::vector<xbase::value>& r) {
                     transact_of.emplace(trimmed_key(r[0].text(), r[1].text(), r[2].text(), r[3].number().to_int()), r[4].text());
                     return true;
                 });
    const bool follow_heads = is_cash.reads_head();
    QString heads_on;  // the head the heads' cursor stands on (a head's lines mostly follow each other)
    for (bool at = lines.go_top(); at && lines.on_row(); at = lines.skip(1)) {
        const QString org = lines.text(s("org")), firm = lines.text(s("firm")), ident = lines.text(s("ident"));
        const long long jnumber = lines.number(s("jnumber")).to_int();
        const QString head_key = heads.key_of({org, firm, ident, decimal(jnumber)});
        auto it = transact_of.find(trimmed_key(org, firm, ident, jnumber));
        if (it == transact_of.end()) {
            // The answer is remembered even when no head exists, as an empty code, so further
            // lines of that head do not seek again.
            const QString t = heads.seek(head_key, db::seek_mode::exact) ? heads.text(s("transact")) : QString();
            it = transact_of.emplace(trimmed_key(org, firm, ident, jnumber), t).first;
            // The seek has moved the heads cursor, so its new place is noted; otherwise a later
            // line could be judged with the wrong head.
            heads_on = head_key;
        } else if (follow_heads && heads_on != head_key) {
            heads.seek(head_key, db::seek_mode::exact);
            heads_on = head_key;
        }
        const decimal amount = lines.number(s("eamount"));
        if (lines.text(s("jtype")) == journal::line_type::payment)
            f.payall += amount;
        // Asked after the head has been placed, and before the account test below, because payment
        // and cash totals take lines of other accounts too.
        if (is_cash.met())
            f.paycash += amount;
        if (cash_account.isEmpty() || xbase::rtrim(lines.text(s("account_j"))) != cash_account)
            continue;
        add_cash_line(f, it->second, amount);
    }
    // The cursor outlives this call, and its next user must not inherit the limit to this shift.
    lines.clear_scopes();
}

QString shift_balance::amount_text(const decimal& a, const QString& point, const QString& separator)
{
    // Digits are formed from the rounded absolute value and the sign is put in front at the end,
    // so grouping does not have to deal with a minus.
    const decimal r = a.round(2).abs();
    const QString plain = r.rescale(2).to_qstring();  // "1234.50"
    const qsizetype dot = plain.indexOf(u'.');
    const QString whole = dot < 0 ? plain : plain.left(dot);
    const QString cents = dot < 0 ? s("00") : plain.mid(dot + 1).leftJustified(2, u'0');
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A separator goes in where the number of digits still to come is a multiple of three: in
        // "1234" that is before the 2, giving "1.234" with a point as separator.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += separator;
        grouped += whole[i];
    }
    // The sign is taken after rounding, so -0.004 prints without a minus. With a comma as decimal
    // point and "." as separator -1234.5 becomes "-1.234,50", filled with blanks on the left to 15
    // characters.
    QString text = (a.round(2) < decimal() ? s("-") : QString()) + grouped + point + cents;
    return text.rightJustified(15, u' ');
}

QString shift_balance::balance_text(const QStringList& prompts, const shift_figures& f, const QString& currency,
                                    const QString& comment, const QString& point, const QString& separator)
{
    const QString crlf = s("\r\n");
    const auto line = [&](int prompt, const decimal& amount) {
        // A prompt missing from the list prints as blanks, and one longer than 20 characters is
        // cut, so the amounts stay in one column.
        const QString p = prompt < prompts.size() ? prompts[prompt] : QString();
        return p.leftJustified(20, u' ', true) + amount_text(amount, point, separator) + u' ' + currency + crlf;
    };
    QString t = line(0, f.cashbeg) + line(1, f.diffst) + line(2, f.credit) + line(3, f.debit) + line(4, f.sales) + crlf +
                line(5, f.calc()) + line(6, f.counted) + crlf;
    // One closing line is printed, with prompt 7 for a difference of 0 or more and prompt 8 for a
    // negative one. The positions in `prompts` are therefore fixed.
    t += f.difference() >= decimal() ? line(7, f.difference()) : line(8, f.difference());
    if (!comment.isEmpty())
        t += crlf + comment + crlf;
    return t;
}

QString shift_balance::z_report_it() { return s("<printerFiscalReport><printZReport /></printerFiscalReport>"); }

QString shift_balance::z_report_pl(const QString& firm, const QString& desk, long long receipt)
{
    // Escapes quotes, angle brackets and ampersands, which would otherwise break the attribute
    // values.
    const auto attr = [](const QString& v) { return v.toHtmlEscaped(); };
    // The three values are filled in by a single arg call, so a "%2" occurring inside one of them
    // is not replaced in turn. Desk "101" and receipt 57 give the TN "101/57".
    return s("<Tra><ESR TL=\"%1\" TT=\"%2\" TN=\"%3\" NFS=\"Z\"/></Tra>")
        .arg(attr(firm.trimmed()), attr(desk.trimmed()), attr(desk.trimmed() + u'/' + QString::number(receipt)));
}

decimal shift_balance::contained_tax(const decimal& gross, const decimal& rate)
{
    // The tax is taken out of a gross amount, not added to it: 119 at a rate of 19 gives 119 / 119
    // * 19 = 19.00. A negative gross gives a negative tax.
    return (gross / (decimal(100) + rate) * rate).round(2);
}

desk_outcome shift_balance::book(desk_booking& booking, const closing& c)
{
    db::cursor& h = s_.at(s("s_jhead"));
    db::cursor& j = s_.at(s("s_journal"));
    db::cursor* house = s_.find(s("s_firm"));
    const auto house_text = [&](const char* f) {
        return house && house->on_row() ? xbase::rtrim(house->text(s(f))) : QString();
    };
    const decimal diff = c.figures.difference().round(2);
    // A difference of 0 or more goes to the house's account_s, a negative one to account_d.
    const QString diff_account = diff >= decimal() ? house_text("account_s") : house_text("account_d");
    const QString cash_account = house_text("account_ca");
    const QString desk = c.desk.trimmed();
    // Emptied first, so a booking that fails before its lines are made does not leave the line of
    // an earlier one for the report.
    difference_line.clear();

    shift_events events(s_, n_, booking);
    shift_events::request r;
    r.desk = desk;
    r.transact = (c.end_of_shift ? tc::closing_difference : tc::opening_difference).toString();
    r.difference = diff;
    r.payall = c.figures.payall;
    r.paycash = c.figures.paycash;
    r.on_closed = desk_event::closed_desk::as_is;
    // Captures locals by reference and so must not be called once `book` has returned. An empty
    // return lets the booking go on; a text such as "msgbox15" reports why it cannot.
    r.more = [&](const desk_numbers& nb) -> QString {
        h.replace(s("amount"), diff);
        h.replace(s("eamount"), diff);
        h.replace(s("jtext"), xbase::value::memo(c.text));
        if (c.end_of_shift) {
            // The closed mark goes into the desk row as the booking read it afresh.
            db::cursor& counters = n_.c_number();
            // The desk's counter row has to be current before its anumber is replaced.
            if (!n_.number(desk_shift::desk_row(desk)))
                return s("msgbox15");
            counters.replace(s("anumber"), desk_shift::closed(counters.text(s("anumber"))));
        }
        const xbase::date benefit = desk_shift::benefit_date(c.jdayno_default, nb.jdayno, c.cutoff, nb.at);
        const auto line = [&](const QString& type, const QString& account) {
            j.append();
            j.replace(s("org"), n_.owner().corg);
            j.replace(s("firm"), n_.owner().cfirm);
            // The new line takes key, numbers and amounts from the head, which must already hold
            // the difference; hence the head's amounts are set at the start of this callback.
            for (const char* f : {"ident", "jinvno", "jposno", "jdayno", "currency", "jinv_date", "jnumber", "journal",
                                  "journalno", "journalpno", "amount", "eamount", "ecurrency", "jstate"})
                j.replace(s(f), h.get(s(f)));
            j.replace(s("jtype"), type);
            j.replace(s("jben_date"), benefit);
            j.replace(s("jreal_date"), xbase::date());
            j.replace(s("jbuilder"), journal::origin::generated.toString());
            j.replace(s("account_j"), account);
            j.replace(s("artd1"), xbase::rtrim(n_.code_descript(s("account"), xbase::value(account))).trimmed());
            j.replace(s("user"), state_.user.g_user);
            j.replace(s("wdate"), os::clock::now_value());
        };
        line(journal::line_type::article.toString(), diff_account);
        // The VAT of the difference: the code at 79-80 of the account's entry.
        if (n_.code(s("account"), xbase::value(diff_account))) {
            // The control text belongs to the entry `code` has just found, so it is read before
            // another code is looked up.
            const QString vat = account_control(n_.control()).vat_code();
            if (!vat.trimmed().isEmpty() && c.rates) {
                const decimal rate = c.rates->getjtax(benefit, vat);
                // The tax is reckoned in the installation's currency, with the rate valid on the
                // benefit date.
                const decimal gross =
                    n_.exchange(h.number(s("amount")), h.text(s("currency")), state_.inst.g_currency);
                j.replace(s("etaxa"), contained_tax(gross, rate));
                j.replace(s("jtax"), rate);
                j.replace(s("vat"), vat);
            }
        }
        // Copied while the journal cursor still stands on the article line, with its tax filled
        // in; the payment line appended next moves the cursor on.
        for (int i = 0; i < j.field_count(); ++i) {
            // every field but the record number, for the report's work cursor
            const QString& name = j.def().field(i).name;
            if (!j.def().field(i).autoinc)
                difference_line.emplace_back(name, j.get(i));
        }
        // The counterpart on the cash account carries the same amount and sign as the article
        // line, since both copy the head.
        line(journal::line_type::payment.toString(), cash_account);
        return QString();
    };
    return events.book(r);
}

}  // namespace engines::money
