/*
 * Totals a count sheet in the house currency, reads a desk's newest booked count back, and books a
 * new count as one head in s_jhead with its lines in s_journal. Booking fills a desk_event and
 * hands it to the shared booking step, which draws the numbers and then calls the write lambda set
 * here. That lambda appends the head before the lines, because each line copies fields from the
 * head that is current. Both tables must already be open in the session when a count is booked.
 */
#include "engines/money/desk_count.h"

#include <algorithm>
#include <memory>

#include "engines/money/fiscal_de.h"
#include "engines/money/fiscal_de_signer.h"
#include "engines/money/journal_codes.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::money {

using xbase::decimal;
using xbase::value;

namespace {

using xbase::s;

}  // namespace

// With EUR as house currency, rows of USD 10, EUR 20 and USD 5 become USD 15, converted once, plus
// EUR 20 taken as it is. An empty list gives 0 with `diff` false.
desk_count::total desk_count::sum(nelv& n, const framework::globals& state, const std::vector<currency_amount>& amounts)
{
    // In the order the currencies are met: the same sum whatever the order, but one
    // conversion per currency, as the sheet is summed.
    std::vector<std::pair<QString, decimal>> per_currency;
    total t;
    for (const currency_amount& a : amounts) {
        if (!a.amount.is_zero())
            t.diff = true;
        const QString cur = xbase::rtrim(a.currency);
        auto it = std::find_if(per_currency.begin(), per_currency.end(), [&](const auto& p) { return p.first == cur; });
        if (it == per_currency.end())
            per_currency.emplace_back(cur, a.amount);
        else
            it->second = it->second + a.amount;
    }
    const QString house = xbase::rtrim(state.inst.g_currency);
    // A row with a blank currency counts as house currency and is added without conversion.
    for (const auto& [cur, amount] : per_currency)
        t.amount = t.amount + (cur == house || cur.isEmpty() ? amount : n.exchange(amount, cur, house));
    return t;
}

std::vector<counted_line> desk_count::last_count(db::session& ss, const QString& desk, const QString& journal,
                                                 QStringView transact)
{
    // The newest heads of the journal code and desk in posting order: the range of the
    // heads' posting key that belongs to them, walked back from its end.
    QString org, firm, ident;
    decimal jnumber;
    bool found = false;
    // The transaction code is compared in the callback and not in the query, so heads of other
    // codes use up the limit too: on a busy desk an old count can fall out of reach.
    ss.read_rows(s("SELECT transact, org, firm, ident, jnumber FROM s_jhead WHERE journal = ? AND jposno = ? "
                  "ORDER BY journalpno DESC LIMIT ") + QString::number(read_back_depth),
                {value(journal), value(desk)}, [&](const std::vector<value>& r) {
                    if (xbase::rtrim(r[0].text()) != transact)
                        return true;
                    org = r[1].text();
                    firm = r[2].text();
                    ident = r[3].text();
                    jnumber = r[4].number();
                    found = true;
                    // Returning false ends the reading at the first match, which the descending
                    // order makes the newest.
                    return false;
                });
    std::vector<counted_line> out;
    if (!found)
        return out;
    ss.read_rows(s("SELECT article, artd1, currency, jquantity, pricea, amount FROM s_journal "
                  "WHERE org = ? AND firm = ? AND ident = ? AND jnumber = ? ORDER BY pkey"),
                {value(org), value(firm), value(ident), value(jnumber)}, [&](const std::vector<value>& r) {
                    out.push_back({r[0].text(), r[1].text(), r[2].text(), r[3].number(), r[4].number(), r[5].number()});
                    return true;
                });
    return out;
}

desk_outcome desk_count::book(const request& r)
{
    db::cursor& h = s_.at(s("s_jhead"));
    db::cursor& j = s_.at(s("s_journal"));

    desk_event e = house_event(s_, r.desk, r.transact, r.on_closed);
    const bool signs = house_field(s_, "sigcreate").trimmed() == u"6";
    if (signs) {
        e.process_type = s("SonstigerVorgang");
        // The total is appended straight to the caller's text, so that text must already end where
        // the amount is to follow.
        e.process_data = r.process_data + fiscal_de::amount(r.total);
    }
    // A local of the whole method, so it still exists while the booking step at the end runs.
    device_signing signing(booking_, n_, signs);

    e.tables = {&h, &j};
    e.write = [&](const desk_numbers& nb) {
        const value day = value(xbase::date::from_qdate(nb.at.date()));
        const QString currency = booking_.state().inst.g_currency;
        const QString user = booking_.state().user.g_user;
        append_desk_head(h, nb, n_.owner().house(), r.transact, currency, user);
        h.replace(s("amount"), r.total);
        h.replace(s("eamount"), r.total);
        // Kept so that the head can be made the current row again after the lines.
        const long long head = h.recno();
        const auto line = [&] {
            append_line_of_head(j, h);
            j.replace(s("jtype"), journal::line_type::counted.toString());
            j.replace(s("ecurrency"), currency);
        };
        bool any = false;
        // Rows with amounts 50, 0 and 20 give two lines.
        for (const counted_line& l : r.lines) {
            if (l.amount.is_zero())
                continue;
            any = true;
            line();
            j.replace(s("article"), l.article);
            j.replace(s("artd1"), l.artd1);
            j.replace(s("jquantity"), l.jquantity);
            j.replace(s("pricea"), l.pricea);
            j.replace(s("amount"), l.amount);
            j.replace(s("currency"), l.currency);
        }
        if (!any) {
            // A count of nothing has exactly one line: the head's, without amounts.
            line();
            j.replace(s("currency"), currency);
            j.replace(s("amount"), decimal());
            j.replace(s("eamount"), decimal());
            j.replace(s("jben_date"), day);
            j.replace(s("jbuilder"), journal::origin::generated.toString());
        }
        // No `place_signature` is given for a count, so the booking step writes the signature into
        // the current row of s_jhead; that row has to be the head.
        h.go_record(head);
        return QString();
    };
    return booking_.book(e);
}

}  // namespace engines::money
