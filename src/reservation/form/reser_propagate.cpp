/*
 * Passes a reservation's change on in two steps: work_out() gathers what is to be told, and send()
 * delivers it to the pick-up log, the stay mirror and the cash program in that order. Saves and
 * bills run both steps at once. A deletion is worked out while its rows can still be read and
 * waits in deletion_ until settle() finds the head gone. A failed log write or mirror connection
 * does not hold back the targets after it.
 */
#include "reservation/form/reser_propagate.h"

#include "engines/common/reservation_context.h"
#include "engines/prices/cash_program.h"
#include "engines/reservation/reser_save.h"
#include "engines/reservation/reser_tables.h"
#include "framework/forms/messages.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

using namespace engines::reservation;

namespace reservation {

reser_propagate::reser_propagate(reser_save& save, host h)
    : save_(save), host_(std::move(h)), pickup_(save.context().session())
{
}

// Only the first letter counts, in either case; an empty mode or an unknown letter is handled as
// U.
void reser_propagate::afterupdaterows(const QString& mode)
{
    const QChar m = mode.isEmpty() ? QChar(u'U') : mode[0].toUpper();
    if (m == u'D') {
        deletion_ = work_out(m);
        return;
    }
    outgoing o = work_out(m == u'P' ? u'P' : u'U');
    send(o, m == u'P');
}

void reser_propagate::settle()
{
    if (!deletion_)
        return;
    // Emptied before the check and the sending, so a call of settle() from within send() finds
    // nothing and the deletion goes out at most once.
    outgoing o = std::move(*deletion_);
    deletion_.reset();
    if (!reser_tables::head_stored(save_.context().session(), framework::house_key(o.org, o.firm), o.ident))
        send(o, false);
}

reser_propagate::outgoing reser_propagate::work_out(QChar mode)
{
    db::session& s = save_.context().session();
    db::cursor& head = save_.tables().head();
    outgoing o;
    o.org = head.text(QStringLiteral("org"));
    o.firm = head.text(QStringLiteral("firm"));
    o.ident = head.text(QStringLiteral("ident"));
    o.reg = head.text(QStringLiteral("reg"));
    const framework::house_key house(o.org, o.firm);

    // 1. the pick-up rows: after less before
    if (mode == u'D')
        save_.snapshot();  // the invoice as it stands, before the deletion
    // Refers to the list inside save_, so it is taken after snapshot() has run.
    const std::vector<pickup_group>& before = save_.pickup();
    // For a deletion only lines with a jstate that is not blank count as remaining; the other
    // modes count every line.
    const std::vector<pickup_group> after = pickup_.groups(house, o.ident, mode == u'D');
    o.change = {house, o.ident, o.reg, head.text(QStringLiteral("regcode")), save_.st.regcodeold, save_.st.regnew, {}};
    if (mode == u'D') {
        o.change.regcode = QStringLiteral("*D");
        o.change.regnew = QStringLiteral("D");
    } else if (after.empty() && save_.st.regnew != u"Y") {
        // A reservation left without journal lines is logged with D as well, but keeps its own
        // regcode; a regnew of Y is left alone.
        o.change.regnew = QStringLiteral("D");
    }
    o.groups = reser_pickup::changes(before, after);
    // The mirror and cash fields keep their defaults here, so a bill has nothing for those two
    // targets.
    if (mode == u'P')
        return o;

    // 2. the stay-history mirror
    if (engines::guests::active_stay_mirror(save_.context().state())) {
        o.mirror = true;
        // Without an adding callback the change counts as an update, not as an insert.
        o.mirror_mode = mode == u'D' ? u'D' : (host_.adding && host_.adding()) ? u'I' : u'U';
        // The rows are read now, not in send(): after a deletion is stored they could no longer be
        // found.
        o.stays = stay_rows(o.org, o.firm, o.ident);
    }

    // 3. the cash program's record
    if (nelv* n = save_.context().config())
        o.cash = engines::prices::reservation_cash_call(s, *n, save_.context().state(), save_.context().s_firm(), o.ident, mode,
                                                engines::prices::cash_program_for(s.inst().root()), o.cash_missing,
                                                &o.cash_refused);
    return o;
}

std::vector<engines::guests::stay_row> reser_propagate::stay_rows(const QString& org, const QString& firm, const QString& ident)
{
    return engines::guests::stored_stay_rows(save_.context().session(), framework::house_key(org, firm), ident);
}

void reser_propagate::send(outgoing& o, bool pickup_only)
{
    // 1. written at once, outside the reservation's transaction; a failure keeps the rows
    o.change.user = save_.context().state().user.g_user;
    // The result of write() is not looked at, so a log that cannot be written does not stop the
    // mirror or the cash program.
    pickup_.add(o.change, o.groups);
    pickup_.write();
    if (pickup_only)
        return;

    // 2.
    if (o.mirror) {
        if (engines::guests::stay_mirror* m = engines::guests::active_stay_mirror(save_.context().state())) {
            if (!m->open()) {
                framework::run_log::write(QStringLiteral("s_reser"), QStringLiteral("MySQL Connect Failed - Reservation s_reser: ") +
                                                                         framework::house_key(o.org, o.firm).key() + o.reg);
            } else {
                // Has to come before the pushes: stays that are no longer in the reservation
                // remain marked, while the present ones are sent after it.
                if (o.mirror_mode == u'U')
                    m->mark_all_deleted(framework::house_key(o.org, o.firm), o.ident);
                for (const engines::guests::stay_row& r : o.stays)
                    m->push(r, o.mirror_mode);
                m->close();
            }
        }
    }

    // 3.
    if (o.cash_missing) {
        const QString text = QStringLiteral("Interface POS missing!");
        // Without a quiet callback the form counts as attended and the message is shown.
        if (host_.quiet && host_.quiet())
            framework::run_log::write(QStringLiteral("s_reser"), text);
        else
            forms::messages::tell(QStringLiteral("Error"), text, forms::notice_icon::warning, host_.parent, QStringLiteral("s_reser"));
    }
    if (!o.cash_refused.isEmpty()) {
        if (host_.quiet && host_.quiet())
            framework::run_log::write(QStringLiteral("s_reser"), o.cash_refused);
        else
            forms::messages::tell(QStringLiteral("Error"), o.cash_refused, forms::notice_icon::warning, host_.parent, QStringLiteral("s_reser"));
    }
    if (o.cash) {
        db::session& s = save_.context().session();
        // The order matters to the called program: params first, then the record.
        std::vector<QString> buffers = {o.cash->params, o.cash->record};
        engines::prices::cash_program_for(s.inst().root()).call(QStringLiteral("vx62"), buffers);
    }
}

}  // namespace reservation
