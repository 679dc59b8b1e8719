/*
 * Carries out the departures list's batch check-out and puts what it left undone into words.
 * batch_offered decides whether the menu shows the entry and batch_candidate which rows count.
 * batch_checkout then copies those rows and drives a pooled hidden reservation form through one
 * check-in change for each, judging success by the state found stored afterwards. Stays that fail
 * carry a reason code, which refused_notice later turns into a labelled line.
 */
#include "desklists/stay_actions.h"

#include <algorithm>

#include <QPointer>

#include "desk_api/reser_operations.h"
#include "desk_api/reser_pool.h"
#include "engines/desklists/stay_list.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/nelv.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace desklists {

refusal_notice refused_notice(nelv& n, const std::vector<refused_stay>& refused)
{
    // A label row that is blank or holds only "***" counts as not there, and the built-in English
    // text stands in, so a house without these rows still gets a readable notice.
    const auto label = [&n](const QString& row, const QString& fallback) {
        const forms::question q = forms::messages::notice_texts(n, row);
        return q.message.trimmed().isEmpty() || q.message == u"***" ? fallback : q.message.trimmed();
    };
    refusal_notice out;
    const forms::question head = forms::messages::notice_texts(n, QStringLiteral("msgbatchno"));
    out.caption = head.caption.trimmed().isEmpty() || head.caption == u"***" ? QStringLiteral("Batch Check Out") : head.caption.trimmed();
    QStringList lines{label(QStringLiteral("msgbatchno"), QStringLiteral("These guests were not checked out:"))};
    for (const refused_stay& r : refused) {
        const QString why = r.reason == u"missing"     ? label(QStringLiteral("msgbatchmi"), QStringLiteral("the reservation was not found"))
                            : r.reason == u"not saved" ? label(QStringLiteral("msgbatchns"), QStringLiteral("its save did not go through"))
                                                       : label(QStringLiteral("msgbatchrf"), QStringLiteral("the check-out was refused"));
        lines << QStringLiteral("%1  %2: %3").arg(r.room.trimmed(), r.text.trimmed(), why);
    }
    out.text = lines.join(u'\n');
    return out;
}

bool batch_candidate(const QString& billed, const QString& checkio)
{
    const QString st = checkio.trimmed();
    // checkio is compared trimmed, but billed must be exactly "X": a billed value padded with a
    // blank does not qualify.
    return billed == u"X" && (st == u"1" || st == u"0" || st == u"2" || st == u"3");
}

bool batch_offered(const engines::desklists::stay_list& list, const xbase::date& first, const xbase::date& today, int now_hhmm, int nights)
{
    // The time is hours times 100 plus minutes and must be past the limit: with a check-out time
    // of 1100 the entry is missing at 1100 and offered at 1101.
    return list.kind() == engines::desklists::list_kind::departures && now_hhmm > list.house_checkout() && first == today && nights == 1;
}

batch_outcome batch_checkout(const engines::desklists::stay_list& list, const QString& org, const QString& firm)
{
    batch_outcome out;
    desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
    // what the visit takes is fixed before the first save: the list is refilled only after
    std::vector<engines::desklists::stay_row> rows;
    for (int i : list.order_rows()) {
        const engines::desklists::stay_row& r = list.rows()[std::size_t(i)];
        if (batch_candidate(r.billed, r.checkio))
            rows.push_back(r);
    }
    // The hidden forms the batch works on refresh their controls once, at its end: nothing
    // reads them between the stays.
    std::vector<QPointer<nelvform>> held;
    // The destructor lets the controls go on every way out, an exception included. It is declared
    // after `held` and so runs while that vector still exists; a form deleted in between has
    // become null in its QPointer and is skipped.
    struct release_held {
        std::vector<QPointer<nelvform>>& forms;
        ~release_held()
        {
            for (nelvform* f : forms)
                if (desk_api::reser_operations* o = f ? desk_api::reser_ops(f) : nullptr)
                    o->hold_controls(false);
        }
    } release{held};
    for (const engines::desklists::stay_row& r : rows) {
        refused_stay refusal{r.ident, r.position, r.room.trimmed(), r.text, {}};
        const int slot = pool.use_reser_hide(org, firm);
        desk_api::reser_operations* ops = pool.ops(slot);
        nelvform* form = pool.at(slot);
        // The pool may hand out the same form for several stays, so each form is held and
        // remembered once.
        if (form && ops && std::find(held.begin(), held.end(), form) == held.end()) {
            ops->hold_controls(true);
            held.emplace_back(form);
        }
        const int record = ops ? ops->ident(r.ident) : 0;
        if (!ops || !form || record == 0) {
            refusal.reason = QStringLiteral("missing");
            out.refused.push_back(refusal);
            continue;
        }
        ops->recno(record);
        ops->path(r.position);
        ops->checkin(record, r.position, refusal.room, QStringLiteral("8"));
        auto* bar = qobject_cast<nelvbtns*>(form->bar_widget());
        // A form still in edit mode after checkin() has not completed its save. This must be read
        // before the undo below, which ends that mode.
        const bool pending = ops->reser_editmode();
        if (pending && bar)
            bar->cmdedit_click(true);   // undo: the form lets go of the reservation
        // Having left edit mode is not proof enough, as a refused change can leave it too: the
        // stay counts only when its stored state reads "8". The read needs the form's session and
        // so comes before the form is closed.
        const bool done = !pending && engines::desklists::stored_check_state(form->session(), framework::house_key(org, firm), r.ident, r.position, refusal.room) == u"8";
        if (bar && !ops->reser_editmode())
            bar->cmdexit_click();
        if (done) {
            ++out.checked_out;
        } else {
            refusal.reason = pending ? QStringLiteral("not saved") : QStringLiteral("refused");
            out.refused.push_back(refusal);
        }
    }
    return out;
}

}  // namespace desklists
