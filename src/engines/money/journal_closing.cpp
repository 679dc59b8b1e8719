/*
 * Raises a journal counter by one, names the number left behind and carries the account balances
 * into the new one. close first checks the counter and the lines without taking a lock, then goes
 * one of two ways. Without balance accounts it locks the counter row and saves in a transaction of
 * its own; otherwise it gives desk_booking a callback that does the writing. Both ways compare the
 * number once more before they change it. A new period name depends on the name of the number
 * before, so numbers are named in sequence.
 */
#include "engines/money/journal_closing.h"

#include "data/schema_loader.h"
#include "engines/common/buffer_guard.h"
#include "engines/common/code_slots.h"
#include "engines/money/account_balances.h"
#include "engines/money/desk_booking.h"
#include "engines/money/desk_movement.h"
#include "engines/money/desk_shift.h"
#include "engines/money/journal_codes.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/pause_markers.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::money {

namespace {

using xbase::s;
using xbase::decimal;
using xbase::value;


// The fixed two digits let period_name cut an earlier name apart by position.
QString two(int v) { return QString::number(v).rightJustified(2, u'0'); }

// One line is enough, so the read stops at the first. The journal code is padded to the field's
// width before it is compared.
bool has_line(db::session& ss, const QString& journal, long long journalno)
{
    bool found = false;
    ss.read_rows(s("SELECT 1 FROM s_journal WHERE journal = ? AND journalno = ? LIMIT 1"),
                 {value(ss.padded(s("s_journal"), s("journal"), journal)), value(decimal(journalno))}, [&](const std::vector<value>&) {
                     found = true;
                     return false;
                 });
    return found;
}

}  // namespace

journal_closing::journal_closing(db::session& s, nelv& n, const framework::globals& state)
    : s_(s), n_(n), state_(state)
{
}

// With the widths 2 and 8, journal AB and number 42 give AB, six blanks and 42. Looking up and
// writing a name both go through here, so the two forms cannot drift apart.
QString journal_closing::period_code(const QString& journal, long long journalno)
{
    static const int journal_w = data::schema_loader::declared_width(s("s_journal"), s("journal"));
    static const int number_w = data::schema_loader::declared_width(s("s_journal"), s("journalno"));
    return xbase::padr(journal, journal_w) + xbase::padl(QString::number(journalno), number_w);
}

// On 5 March 2024 the closing counts for February: after 022401 it gives 022402, after 012401 it
// gives 022401. After 122301 January was left out, so the result is 012401.
QString journal_closing::period_name(const QString& previous, const QDate& today)
{
    // An empty previous name reads as three zeros; month 0 then skips the gap test and the running
    // number starts at 01.
    const int m = previous.mid(0, 2).toInt(), y = previous.mid(2, 2).toInt(), k = previous.mid(4, 2).toInt();
    // Up to the 10th a closing counts for the month before. Going back 12 days is enough to leave
    // the current month from any of these days.
    const QDate day = today.day() < 11 ? today.addDays(-12) : today;
    int month = day.month(), year = day.year() % 100;
    if (m != 0) {
        // A month left out between the previous name and this one is named first.
        const QDate old(2000 + y, m, 1);
        // Firsts of neighbouring months lie 28 to 31 days apart and those with one month between
        // them 59 to 62, so the limits pick out exactly one missing month. After a longer gap the
        // closing's own month is used.
        const qint64 gap = old.daysTo(QDate(day.year(), day.month(), 1));
        if (gap > 35 && gap < 65) {
            // 35 days after the first of a month is between the 5th and the 8th of the next one,
            // whatever the month's length.
            const QDate next = old.addDays(35);
            month = next.month();
            year = next.year() % 100;
        }
    }
    const int running = month != m || year != y ? 1 : k + 1;
    return two(month) + two(year) + two(running);
}

QString journal_closing::name_period(const QString& journal, long long journalno, const QDate& today)
{
    const QString list = s("journal");
    if (n_.code(list, value(period_code(journal, journalno))))
        return {};  // a number that has its name keeps it
    // Closing number 42 looks up the name of 41. When that has none, the empty text makes
    // period_name start at 01.
    const QString previous = n_.code(list, value(period_code(journal, journalno - 1))) ? n_.control() : QString();
    const QString name = period_name(previous, today);
    db::cursor& codes = n_.c_code();
    codes.append();
    codes.replace(s("pool"), QString());
    codes.replace(s("form"), QString());
    codes.replace(s("field"), list);
    codes.replace(s("code"), period_code(journal, journalno));
    codes.replace(s("control"), name);
    codes.replace(s("user"), s("*SYS"));
    codes.replace(s("wdate"), os::clock::now_value());
    return name;
}

// The checks run in the same order as at the start of close, so both report the same first reason;
// a change here belongs there too. The counter's fields can be read only after n_.number has found
// the row.
framework::outcome journal_closing::refusal(const QString& journal, long long journalno)
{
    db::cursor& c = n_.c_number();
    if (!n_.number(desk_shift::journal_row()))
        return framework::outcome::refusal(s("msgbox19"));
    if (c.text(s("anumber")).left(2) != s_.padded(s("s_journal"), s("journal"), journal) || c.number(s("nnumber")).to_int() != journalno)
        return framework::outcome::refusal(s("msgbox17"));
    if (!has_line(s_, journal, journalno))
        return framework::outcome::refusal(s("msgbox18"));
    return {};
}

closing_outcome journal_closing::close(const QString& journal, long long journalno, const QString& caption)
{
    closing_outcome out;
    out.closed = journalno;
    // Returns a copy of `out` as filled so far, so a refusal still tells the number it was about,
    // while `current` stays 0.
    const auto refuse = [&](const char* why) {
        out.failure = framework::outcome::refusal(s(why));
        return out;
    };
    db::cursor& c = n_.c_number();
    if (!n_.number(desk_shift::journal_row()))
        return refuse("msgbox19");  // the journal counter "journalno" is missing
    // Both ways return to the counter row by this record number before they write to it.
    const long long journal_rec = c.recno();
    if (c.text(s("anumber")).left(2) != s_.padded(s("s_journal"), s("journal"), journal) || c.number(s("nnumber")).to_int() != journalno)
        return refuse("msgbox17");
    if (!has_line(s_, journal, journalno))
        return refuse("msgbox18");

    // Read before anything is locked or changed, so a failure here leaves nothing to undo.
    bool named = false;
    try {
        named = framework::general_settings::text(s_, s("oldmonth"), s("N")).trimmed() == u"Y";
    } catch (const db::error& e) {
        // an unreadable setting is no "N": closing without the period name would lose it
        out.failure = framework::outcome::store_failure(e);
        return out;
    }
    const QDate today = os::clock::today().to_qdate();
    const std::vector<account_balances::account_entry> list = account_balances::accounts(n_);
    db::cursor& codes = n_.c_code();

    if (list.empty()) {
        // Nothing to carry: the raise and the period name alone, under the journal row's lock.
        if (!c.is_locked(journal_rec) && !c.lock(journal_rec))
            return refuse("msgbox19");  // held by another workstation
        // Gives the lock back when the block is left, by return or by exception. It is declared
        // outside the transaction's scope, so the row is unlocked after the commit or rollback.
        struct release {
            db::cursor& c;
            long long rec;
            bool mine;
            ~release()
            {
                if (mine)
                    c.unlock(rec);
            }
        } held{c, journal_rec, true};
        // Taken before the first replace, so that restore can drop the unsaved changes when the
        // closing fails.
        common::buffer_guard before(s_);
        try {
            db::transaction_guard tx(s_, s("c_number"));
            c.go_record(journal_rec);
            // The row was read before the lock was held. If another workstation closed 42 in
            // between, the refreshed row shows 43 and the closing is refused.
            c.refresh_row();
            if (c.number(s("nnumber")).to_int() != journalno) {
                before.restore();
                return refuse("msgbox17");
            }
            c.replace(s("nnumber"), decimal(journalno + 1));
            if (named)
                out.period = name_period(journal, journalno, today);
            // Counter and period name are saved in one transaction, so neither is stored without
            // the other.
            s_.save({&codes, &c});
            tx.commit();
        } catch (const db::error& e) {
            before.restore();
            out.failure = framework::outcome::store_failure(e, s("msgbox19"));
            return out;
        }
        out.current = journalno + 1;
        return out;
    }

    // The forward goes to the safe desk named in the control text of the workstation's desk, not
    // to that desk itself. An empty desk or an unknown code leaves `safe` empty and leads to the
    // refusal below.
    const QString desk = desk_movement::workstation_desk(n_, state_);
    QString safe;
    if (!desk.isEmpty() && n_.code(s("posd"), value(desk)))
        safe = common::posd_control(n_.control()).safe_desk();
    if (safe.isEmpty())
        return refuse("msgbox44");  // no desk at this workstation, or a desk without safe
    out.safe_desk = safe;

    db::cursor& h = s_.is_open(s("s_jhead")) ? s_.at(s("s_jhead")) : s_.open(s("s_jhead"));
    db::cursor& j = s_.is_open(s("s_journal")) ? s_.at(s("s_journal")) : s_.open(s("s_journal"));
    db::cursor* house = s_.find(s("s_firm"));
    // A missing s_firm cursor, or one without a row, counts as no.
    const bool own = house && house->on_row() && house->text(s("invno_st")).trimmed() == u"Y";

    desk_booking booking(s_, n_, state_);
    booking.set_late_minutes(0);  // re-opened on the calendar date
    desk_event e;
    e.desk = safe;
    e.transact = journal::transact::balance_forward.toString();
    e.own_number = own;
    e.on_closed = desk_event::closed_desk::reopen;
    e.tables = {&codes, &h, &j};
    // Runs inside booking.book; a returned text refuses the event and an empty one lets it go on.
    // It uses this method's locals by reference, so it must not outlive the call.
    e.write = [&](const desk_numbers& nb) -> QString {
        // Compared again under the journal row's lock: a number closed meanwhile is refused.
        if (nb.journal != s_.padded(s("s_journal"), s("journal"), journal) || nb.journalno != journalno)
            return s("msgbox17");
        // The balances are read after the comparison, so they belong to a number that is still
        // current.
        const std::vector<account_balances::balance_row> rows = account_balances::rows(n_, state_, journal, journalno, list);
        c.go_record(journal_rec);
        c.replace(s("nnumber"), decimal(journalno + 1));
        if (named)
            out.period = name_period(journal, journalno, today);

        const QString currency = state_.inst.g_currency;
        const QString user = state_.user.g_user;
        const value day = value(xbase::date::from_qdate(nb.at.date()));
        // The booking's numbers still carry the closed journal number, so the replaces below have
        // to follow this call for their values to stand.
        append_desk_head(h, nb, n_.owner().house(), e.transact, currency, user);
        h.replace(s("journalno"), decimal(journalno + 1));   // the forward opens the next number
        h.replace(s("jaddress2"), caption);
        // The lines add up to zero, and so the head's amounts are zero as well.
        h.replace(s("amount"), decimal());
        h.replace(s("eamount"), decimal());
        h.replace(s("atransact"), s("  "));
        const long long head = h.recno();
        // Each line is built from the head, which must be filled first. Both amounts are equal
        // because the line is in the installation's currency.
        const auto line = [&](const QString& account, const QString& counter, const QString& text, const decimal& amount) {
            append_line_of_head(j, h, {"currency"});
            j.replace(s("jtype"), journal::line_type::payment.toString());
            j.replace(s("jben_date"), day);
            j.replace(s("jbuilder"), journal::origin::generated.toString());
            j.replace(s("jbtext"), caption);
            j.replace(s("artd1"), text);
            j.replace(s("account_j"), account);
            j.replace(s("account_c"), counter);
            j.replace(s("amount"), amount);
            j.replace(s("eamount"), amount);
            j.replace(s("ecurrency"), currency);
        };
        decimal total;
        for (const account_balances::balance_row& r : rows) {
            // The forward is booked in the installation's currency.
            const decimal amount = r.currency == currency ? r.amount1 : n_.exchange(r.amount1, r.currency, currency);
            // Sums the converted amounts, so the closing line cancels exactly what was booked.
            total = total + amount;
            line(r.carry, account_balances::balancing_account, r.descript, amount);
        }
        const QString balancing = n_.code_descript(s("account"), value(account_balances::balancing_account)).trimmed();
        // Carried amounts of 100 and -30 give a total of 70 and a balancing line of -70. The line
        // is written even when the total is zero.
        line(account_balances::balancing_account, account_balances::split_account, balancing, decimal() - total);
        h.go_record(head);
        return QString();
    };
    const desk_outcome o = booking.book(e);
    if (!o) {
        // A changed number keeps its own message, a failed lock is reported as a held journal row,
        // and the rest as a forward that is not possible.
        out.failure = o.failure(o.why() == u"msgbox17" ? o.why() : (o.locked ? s("msgbox19") : s("msgbox44")));
        // The callback may have set the name before the booking failed, and a name that was not
        // stored must not be reported.
        out.period.clear();
        return out;
    }
    out.forwarded = true;
    out.reopened = o.numbers.reopened;
    // The safe desk is open again: the pause its end of shift left for the unattended
    // program goes (only once the forward is stored: a failed one leaves the desk closed).
    if (out.reopened)
        framework::pause_markers::lift(s_.inst().root(), framework::pause_markers::desk_closed());
    out.current = journalno + 1;
    out.receipt = o.numbers.receipt;
    out.posting = o.numbers.posting;
    return out;
}

}  // namespace engines::money
