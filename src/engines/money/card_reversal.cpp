/*
 * Reverses the card payment of a bill that is being voided and logs the reversal. The search for
 * the payment comes first and decides whether there is anything to reverse; the step then calls
 * the terminal and appends the log row under the void's numbers. The object remembers between
 * calls that the terminal has already reversed, so a repeated step only logs. If the void is not
 * booked after all, the reversal can be kept as a pending row, which a later search for the same
 * head picks up.
 */
#include "engines/money/card_reversal.h"

#include "engines/common/code_slots.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::money {

using xbase::decimal;

namespace {

using xbase::s;

// Takes the place of a missing host: it drops status messages and reports that nobody attends.
struct quiet_host : devices::card_host {
    void status(const QString&) override {}
    bool unattended() const override { return true; }
};

QString without_line_ends(QString text)
{
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

}  // namespace

card_reversal::card_reversal(db::session& s, nelv& n, driver_choice drivers, const framework::globals& state)
    : s_(s), n_(n), state_(state), drivers_(drivers)
{
}

card_reversal::~card_reversal() = default;

QString card_reversal::driver() const
{
    // "card2" needs all three: the choice by row, a payment found and its ccvcx "2". Otherwise the
    // driver is "card".
    return drivers_ == driver_choice::of_row && card_ && card_->ccvcx == u"2" ? s("card2") : s("card");
}

QString card_reversal::find(const voided_head& head, const QString& desk)
{
    head_ = head;
    desk_ = desk;
    // Everything left from an earlier head is dropped first, so one object can serve several voids
    // in turn.
    card_.reset();
    kept_ = false;
    reversed_ = false;
    terminal_.reset();
    // A pending row with a negative amount counts as a reversal already made; the step then
    // settles it and does not call the terminal.
    for (const framework::card_record& r : framework::card_log::pending(s_, head.org, head.firm, head.ident, head.jnumber))
        kept_ = kept_ || r.amount.sign() < 0;
    if (kept_)
        return {};
    // The row that paid the head carries its receipt number; a card token logged under the
    // journal's numbers as they stood has none and paid nothing.
    std::optional<framework::card_record> paid;
    // The first row with a receipt number wins; later ones are ignored.
    for (const framework::card_record& r : framework::card_log::of_head(s_, head.journal, head.journalno, head.journalpno, std::nullopt))
        if (!paid && !r.jinvno.is_zero())
            paid = r;
    if (!paid)
        return {};
    QString posd;
    if (n_.code(s("posd"), xbase::value(desk)))
        posd = n_.control();
    const common::posd_control p(posd);
    const QString port = p.terminal_port();
    // Returning here leaves card_ empty, so the step does nothing even when the house's rule lets
    // the void go on.
    if (port.isEmpty() || p.stored_password().isEmpty()) {
        // No terminal at this desk: the house's rule says whether the void may go on.
        n_.clear_errors();
        n_.check(s("jptypecc"), xbase::value(s("N")));
        return without_line_ends(n_.errorm);
    }
    terminal_desk_ = framework::card_desk::of(port, p.stored_password(), desk, s_.inst().root());
    // Set last, once a payment and a terminal are both known; this is what makes the step act.
    card_ = paid;
    return {};
}

framework::card_log_entry card_reversal::entry(const QString& journal, const decimal& journalno, const decimal& journalpno,
                                               const decimal& jinvno, const QString& jdayno, int jnumber) const
{
    framework::card_log_entry e;
    e.org = head_.org;
    e.firm = head_.firm;
    e.journal = journal;
    e.journalno = journalno;
    e.journalpno = journalpno;
    e.jinvno = jinvno;
    e.jposno = desk_;
    e.jdayno = jdayno;
    e.ident = head_.ident;
    e.jnumber = jnumber;
    e.ccvcx = card_->ccvcx.isEmpty() ? s(" ") : card_->ccvcx;
    // A payment of 50 is logged as -50, so the two rows add up to zero.
    e.amount = -card_->amount;
    e.currency = head_.currency;
    e.user = state_.user.g_user;
    return e;
}

// Returns an empty string on success, else a message name, with the terminal's text in `error` or
// the log's in `detail`.
QString card_reversal::step(const desk_numbers& nb, const QString& journal, int storno_jnumber, QString& error, QString& detail)
{
    if (kept_) {
        const framework::card_booked_head booked{journal, decimal(nb.journalno), decimal(nb.posting), decimal(nb.receipt),
                                                 desk_, nb.jdayno};
        framework::card_log::settle(s_, head_.org, head_.firm, head_.ident, head_.jnumber, booked);
        return {};
    }
    if (!card_)
        return {};
    // When the terminal has reversed but the log row failed, another call skips the terminal and
    // does not reverse the payment twice.
    if (!reversed_) {
        terminal_ = devices::make_card_driver(driver());
        if (!terminal_)
            return {};  // no driver: no reversal and no card-log row
        framework::card_request rq;
        rq.operation = framework::card_operation::reversal;
        rq.currency = head_.currency;
        // An amount of 12.34 becomes 1234; the sign stays in the cents and is also passed on
        // separately in the next line.
        rq.cents = (card_->amount * decimal(100)).round(0).to_int();
        rq.reversal_sign = card_->amount.sign() >= 0;
        rq.password = terminal_desk_.password;
        rq.port = terminal_desk_.port;
        rq.inst = card_->ccinst.trimmed();
        rq.transrh = card_->cctransrh.trimmed();
        framework::card_prompt(n_, s("msgbox47"), rq);
        rq.pause = pause;
        quiet_host nobody;
        devices::card_host& watching = host ? *host : static_cast<devices::card_host&>(nobody);
        const framework::card_outcome co = framework::card_call(terminal_.get(), watching, rq);
        // reversed_ is still false here, so another step asks the terminal again with a new
        // driver.
        if (!co.ok) {
            terminal_->clear_details();
            terminal_.reset();
            error = co.message;
            return s("terminal");
        }
        reversed_ = true;
    }
    QString problem;
    // The driver still holds the details of its call, which go into the row. It is not released
    // after success either, so keep() can still write them.
    if (!framework::card_log::append(s_, entry(journal, decimal(nb.journalno), decimal(nb.posting), decimal(nb.receipt),
                                               nb.jdayno, storno_jnumber),
                                     *terminal_, problem)) {
        detail = problem;
        return s("msgbox15");
    }
    return {};
}

bool card_reversal::keep(QString& problem)
{
    problem.clear();
    // False with an empty `problem` means that there was no reversal to keep.
    if (!reversed_ || !terminal_ || !card_)
        return false;
    // The row goes under the voided head's own journal and bill number, not the storno's, so that
    // find() meets it again. The journal and receipt numbers stay zero until step() settles it.
    framework::card_log_entry e = entry(head_.journal, decimal(0), decimal(framework::card_pending_posting), decimal(0), QString(),
                                        head_.jnumber);
    const bool kept = framework::card_log::append(s_, e, *terminal_, problem);
    terminal_->clear_details();
    terminal_.reset();
    // Reset whether or not the append succeeded, so a second call keeps nothing.
    reversed_ = false;
    return kept;
}

}  // namespace engines::money
