/*
 * Computes account balances from the lines of s_journal on each request, with payment lines
 * counting positive and other lines negative. The table path picks the balance accounts out of the
 * code list, sums the whole journal number in one grouped read, and then looks up each account and
 * its carry-forward account in that result. The single-account path reads one account's groups,
 * and the cache in front of it keeps results until the session's data stamp changes. Both paths
 * leave accounts with lines in several currencies to f_account::readaccount, since group sums in
 * different currencies cannot be added.
 */
#include "engines/money/account_balances.h"
#include "engines/money/account_slots.h"

#include <map>

#include "engines/money/desk_shift.h"
#include "framework/f_account.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::money::account_balances {

namespace {

using xbase::s;

}  // namespace

bool is_balance_account(const QString& control)
{
    const account_control c(control);
    return c.balance_account() && !c.left_out_of_balances() && !c.linked_account().isEmpty();
}

QString carry_forward(const QString& control) { return account_control(control).text(account_control::account); }

std::vector<account_entry> accounts(nelv& n)
{
    std::vector<account_entry> out;
    // "SR" starts the walk and "NR" steps it. The step sits in the loop header, so the continue
    // below still advances.
    for (bool ok = n.code_list(s("SR"), s("account")); ok; ok = n.code_list(s("NR"), s("account"))) {
        const QString control = n.control();
        if (!is_balance_account(control))
            continue;
        // The code goes through account_control::key, as the journal accounts do in rows(),
        // because the balances are looked up there by exact string.
        out.push_back({account_control::key(n.c_code().text(s("code"))), carry_forward(control), n.descript().trimmed()});
    }
    return out;
}

std::vector<balance_row> rows(nelv& n, const framework::globals& state, const QString& journal, long long journalno,
                              const std::vector<account_entry>& list)
{
    // The number's lines summed once, by account, currency and line type; the currency of an
    // account's balance is that of its first line (lowest posting number).
    struct part {
        QString currency;
        long long first = 0;
        xbase::decimal sum;
    };
    std::map<QString, std::vector<part>> sums;
    // balance_of uses the same sum expression and sign rule; change them together, or the table
    // and the single balance will disagree.
    n.session().read_rows(
        s("SELECT account_j, ecurrency, jtype, SUM(eamount + eround - etaxa), MIN(journalpno) FROM s_journal "
          "WHERE journal = ? AND journalno = ? GROUP BY account_j, ecurrency, jtype"),
        {xbase::value(n.session().padded(s("s_journal"), s("journal"), journal)), xbase::value(xbase::decimal(journalno))},
        [&](const std::vector<xbase::value>& r) {
            const xbase::decimal v = r[3].number();
            const bool payment = r[2].text().trimmed() == u"P";
            // Payments of 100 and other lines of 30 arrive as two parts, +100 and -30, and add up
            // to 70. The currency is padded because the parts are compared as plain strings.
            sums[account_control::key(r[0].text())].push_back(
                {n.session().padded(s("s_journal"), s("ecurrency"), r[1].text()), r[4].number().to_int(), payment ? v : xbase::decimal() - v});
            return true;
        });
    f_account reader(n);
    const auto balance = [&](const QString& account, QString& currency) -> xbase::decimal {
        // An account without lines has balance zero in g_currency. One that is found has at least
        // one part, since entries arise only with a push_back, so front() below is valid.
        const auto it = sums.find(account);
        currency = state.inst.g_currency;
        if (it == sums.end())
            return xbase::decimal();
        const std::vector<part>& parts = it->second;
        const part* first = &parts.front();
        for (const part& p : parts)
            if (p.first < first->first)
                first = &p;
        currency = first->currency;
        xbase::decimal sum;
        for (const part& p : parts) {
            if (p.currency != currency) {
                // lines in another currency: read again line by line, each converted as read
                const xbase::decimal whole = reader.readaccount(journal, journalno, account);
                // The partial sum is dropped. The reader's currency belongs to its latest
                // readaccount call, so it is taken right after it.
                currency = reader.currency;
                return whole;
            }
            sum = sum + p.sum;
        }
        return sum;
    };
    std::vector<balance_row> out;
    out.reserve(list.size());
    for (const account_entry& a : list) {
        balance_row r;
        r.account = a.account;
        r.descript = a.descript;
        r.carry = a.carry;
        r.amount2 = balance(a.account, r.currency);
        r.amount3 = balance(a.carry, r.forward_currency);
        // With no lines of its own, an account takes g_currency, and a forward balance in another
        // currency is converted into that.
        const xbase::decimal brought =
            r.forward_currency == r.currency ? r.amount3 : n.exchange(r.amount3, r.forward_currency, r.currency);
        r.amount1 = r.amount2 + brought;
        out.push_back(r);
    }
    return out;
}

account_sum balance_of(nelv& n, const framework::globals& state, const QString& journal, long long journalno,
                       const QString& account)
{
    account_sum out{xbase::decimal(), state.inst.g_currency};
    // -1 means that no group has been read yet.
    long long first = -1;
    bool mixed = false;
    n.session().read_rows(
        s("SELECT ecurrency, jtype, SUM(eamount + eround - etaxa), MIN(journalpno) FROM s_journal "
          "WHERE journal = ? AND journalno = ? AND account_j = ? GROUP BY ecurrency, jtype"),
        {xbase::value(n.session().padded(s("s_journal"), s("journal"), journal)), xbase::value(xbase::decimal(journalno)),
         xbase::value(n.session().padded(s("s_journal"), s("account_j"), account))},
        [&](const std::vector<xbase::value>& r) {
            const QString currency = n.session().padded(s("s_journal"), s("ecurrency"), r[0].text());
            const long long at = r[3].number().to_int();
            // Groups come in no fixed order. If EUR starting at posting 12 is followed by USD
            // starting at 7, mixed is set and the currency becomes USD; the sum built here is then
            // replaced below.
            if (first >= 0 && currency != out.currency)
                mixed = true;
            if (first < 0 || at < first) {
                first = at;
                out.currency = currency;
            }
            const xbase::decimal v = r[2].number();
            out.balance = out.balance + (r[1].text().trimmed() == u"P" ? v : xbase::decimal() - v);
            return true;
        });
    if (mixed) {
        f_account reader(n);
        out.balance = reader.readaccount(journal, journalno, account);
        out.currency = reader.currency;
    }
    return out;
}

account_sum balance_cache::of(const QString& journal, long long journalno, const QString& account)
{
    // The stamp is taken before the balance is read, so a change during the read brings a new
    // stamp at the next call and the entry is dropped.
    const unsigned long long now = n_.session().data_stamp();
    if (now != stamp_) {
        kept_.clear();
        stamp_ = now;
    }
    // the journal and account as balance_of seeks them
    const db::session& ss = n_.session();
    // Padding lets short and padded spellings of an account share one entry.
    const QString key = ss.padded(s("s_journal"), s("journal"), journal) + QString::number(journalno) + u'|' +
                        ss.padded(s("s_journal"), s("account_j"), account);
    if (const auto it = kept_.find(key); it != kept_.end())
        return it->second;
    const account_sum sum = balance_of(n_, state_, journal, journalno, account);
    kept_.emplace(key, sum);
    return sum;
}

std::vector<balance_row> rows(nelv& n, const framework::globals& state, const QString& journal, long long journalno)
{
    return rows(n, state, journal, journalno, accounts(n));
}

journal_number current_journal(nelv& n)
{
    journal_number out;
    db::cursor& c = n.c_number();
    c.refresh();
    // The lookup below moves this shared cursor, so its record is noted first; 0 means there is no
    // row to return to. The fields are copied out before the cursor goes back.
    const long long keep = c.eof() || c.bof() ? 0 : c.recno();
    if (n.number(desk_shift::journal_row())) {
        out.journal = c.text(QStringLiteral("anumber")).left(2);
        out.number = c.number(QStringLiteral("nnumber")).to_int();
    }
    if (keep > 0)
        c.go_record(keep);
    return out;
}

}  // namespace engines::money::account_balances
