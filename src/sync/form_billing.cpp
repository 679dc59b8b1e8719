// The bill of a stored reservation through a hidden reservation form of the pool, driven by
// its typed operations and its billing page as a user would: the booking import's bill after
// the import, and the automatic issue of the open bill.
#include "sync/form_billing.h"

#include "desk_api/bill_host.h"
#include "desk_api/reser_operations.h"
#include "desk_api/reser_pool.h"
#include "desk_api/widgets/blacklist_alert.h"
#include "framework/forms/form_page.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "engines/sync/booking_import.h"

using namespace engines::sync;

namespace channels {

namespace {

// The hidden form of the house standing on reservation `ident` with its billing page shown,
// and its button bar; nullptr when there is no form or no such reservation.
desk_api::reser_operations* hidden_on(const framework::house_key& house, const QString& ident, nelvbtns*& bar)
{
    desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
    desk_api::reser_operations* ops = pool.ops(pool.use_reser_hide(house.org(), house.firm()));
    if (!ops)
        return nullptr;
    const int record = ops->ident(ops->reser_form()->session().padded(QStringLiteral("s_reser"), QStringLiteral("ident"), ident));
    bar = qobject_cast<nelvbtns*>(ops->reser_form()->bar_widget());
    if (record == 0 || !bar)
        return nullptr;
    ops->show_page<desk_api::reser_pages::billing>();
    ops->recno(record);
    bar->leave_ends(true);
    bar->navrefresh(false, true);
    ops->refresh_bill();
    return ops;
}

desk_api::bill_page* billing_page_of(desk_api::reser_operations& ops)
{
    for (forms::form_page* made : ops.reser_form()->findChildren<forms::form_page*>())
        if (auto* page = dynamic_cast<desk_api::bill_page*>(made))
            return page;
    return nullptr;
}

// A save by code: no interactive room checks; a save that fails is undone.
void save_by_code(desk_api::reser_operations& ops, nelvbtns& bar)
{
    ops.set_noroomcheck(true);
    bar.cmdadd_click();
    if (ops.reser_editmode())
        bar.cmdedit_click(true);
    ops.set_noroomcheck(false);
}

// The bill after the import; the package variant applies the stay's package again and
// moves what remains to pay into the first payment before the save.
void bill(const framework::house_key& house, const QString& ident, bool package)
{
    nelvbtns* bar = nullptr;
    desk_api::reser_operations* ops = hidden_on(house, ident, bar);
    if (!ops)
        return;
    bar->cmdedit_click(true);
    if (!ops->reser_editmode())
        return;
    if (package) {
        ops->reapply_package();
        ops->refresh_bill();
        if (desk_api::bill_page* page = billing_page_of(*ops))
            page->remainder_to_first_payment();
    }
    save_by_code(*ops, *bar);
}

// A web-shop order's reservation saved once more with its prepayments in the open bill.
void prepay(const framework::house_key& house, const QString& ident)
{
    nelvbtns* bar = nullptr;
    desk_api::reser_operations* ops = hidden_on(house, ident, bar);
    if (!ops)
        return;
    ops->set_noroomcheck(true);
    bar->cmdedit_click(true);
    if (ops->reser_editmode()) {
        if (desk_api::bill_page* page = billing_page_of(*ops))
            page->take_prepayments();
        bar->cmdadd_click();
        if (ops->reser_editmode())
            bar->cmdedit_click(true);
    }
    ops->set_noroomcheck(false);
}

void issue(const framework::house_key& house, const QString& ident, QChar flag, const QString& desk)
{
    nelvbtns* bar = nullptr;
    desk_api::reser_operations* ops = hidden_on(house, ident, bar);
    if (!ops)
        return;
    desk_api::bill_page* page = billing_page_of(*ops);
    if (!page || !page->bill_open() || !page->head_rules_hold())
        return;
    ops->set_noroomcheck(true);
    if (!ops->reser_editmode())
        bar->cmdedit_click(true);
    if (ops->reser_editmode()) {
        // the prepayments into the bill, payment 1 cleared, saved, then the issue
        page->enter_first_payment({});
        bar->cmdadd_click();
        if (!ops->reser_editmode())
            bar->cmdedit_click(true);
        if (ops->reser_editmode() && (page->remaining_amount().is_zero() || flag == u'A')) {
            page->issue_on_desk(desk);
            page->issue_bill(QStringLiteral("Y"));
        }
    }
    if (ops->reser_editmode())
        bar->cmdedit_click(true);
    ops->set_noroomcheck(false);
}

}  // namespace

void install_form_billing()
{
    form_billing& hooks = form_billing::installed();
    hooks.bill = bill;
    hooks.issue = issue;
    hooks.prepay = prepay;
    hooks.blacklist_alert = [](const QString& text) { desk_api::show_blacklist_alert(text); };
}

}  // namespace channels
