/*
 * Runs a caller's change on a pooled reservation form and settles the form's fate by its edit
 * mode: once out of it the form is closed, still in it the form is reverted or shown. The order
 * matters: record, path, change, then the look at edit mode.
 */
#include "plan/plan_change.h"

#include "framework/forms/nelvbtns.h"
#include "platform/xbase/convert.h"
#include "desk_api/reser_operations.h"
#include "desk_api/reser_pool.h"

namespace plan {

reser_change change_reservation(const QString& org, const QString& firm, const QString& ident, int position,
                                const std::function<void(desk_api::reser_operations&, int record)>& change,
                                bool revert_refused)
{
    reser_change result;
    desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
    const int slot = pool.use_reser_hide(org, firm);
    desk_api::reser_operations* ops = pool.ops(slot);
    nelvform* form = pool.at(slot);
    if (!ops || !form)
        return result;
    const int record = ops->ident(ident);
    if (record == 0)
        return result;
    ops->recno(record);
    if (position != 0)
        ops->path(position);
    change(*ops, record);
    result.ran = true;
    result.editing = ops->reser_editmode();
    auto* bar = qobject_cast<nelvbtns*>(form->bar_widget());
    if (result.editing && bar) {
        // The findings come first; the error's cause fills in only when they are blank.
        result.reason = bar->last_findings().trimmed();
        if (const auto& e = bar->last_error(); e && result.reason.isEmpty())
            result.reason = e->cause();
    }
    // A revert that works clears `editing`, so the form is closed below just like a saved one, and
    // `reverted` is what tells the two apart.
    if (result.editing && revert_refused && bar) {
        bar->cmdedit_click(true);
        result.editing = ops->reser_editmode();
        result.reverted = !result.editing;
    }
    if (!result.editing) {
        if (bar)
            bar->cmdexit_click();
    } else {
        // The save did not go through: the form comes forward with its change and its
        // messages, for the user to finish or revert.
        desk_api::reser_pool::show(form);
    }
    return result;
}

}  // namespace plan
