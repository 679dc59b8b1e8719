// The reservation form's operations that the guest-ledger cut-off drives through
// desk_api::reser_operations, on its billing page.
#include "framework/forms/form_page.h"
#include "reservation/billing/billing_page.h"
#include "reservation/form/s_reser.h"

namespace reservation {

// --- the reservation form's side ------------------------------------------------------

void s_reser::refresh_bill()
{
    if (auto* page = forms::find_page<reservation::billing_page>(*this)) {
        page->read_bills(false);
        page->refresh_grid(QStringLiteral("N"));
    }
}

QString s_reser::ledger_split(const xbase::date& cutoff, const QString& article)
{
    auto* page = forms::find_page<reservation::billing_page>(*this);
    return page ? page->jcmdhsp2_user(cutoff, article) : QStringLiteral("ER");
}

}  // namespace reservation
