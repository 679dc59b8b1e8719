/*
 * Calls the registration of each form library in turn, so that forms can be made by name from the
 * registry afterwards. It also installs the maker of the version update's programs, which is not a
 * form library but is needed by the same callers.
 */
#include "app/every_form.h"

#include "accounting/accounting_forms.h"
#include "admin/admin_forms.h"
#include "allotments/allotments_forms.h"
#include "articles/articles_forms.h"
#include "attractions/attractions_forms.h"
#include "calendars/calendars_forms.h"
#include "desklists/desklists_forms.h"
#include "config/config_forms.h"
#include "correspondence/correspondence_forms.h"
#include "guests/guests_forms.h"
#include "inventory/inventory_forms.h"
#include "money/money_forms.h"
#include "plan/plan_forms.h"
#include "prices/prices_forms.h"
#include "keycards/keycards_forms.h"
#include "reminders/reminders_forms.h"
#include "statistics/statistics_forms.h"
#include "travellers/travellers_forms.h"
#include "reports/reports_forms.h"
#include "reservation/reservation_forms.h"
#include "sync/sync_forms.h"
#include "takeover/takeover_forms.h"

namespace app {

// Must run before the first form is asked for by name. Both main programs call it once, after the
// application object exists and before their own program object is made.
void register_every_form()
{
    config::register_forms();
    inventory::register_forms();
    articles::register_forms();
    reports::register_forms();
    reservation::register_forms();
    plan::register_forms();
    guests::register_forms();
    desklists::register_forms();
    calendars::register_forms();
    prices::register_forms();
    money::register_forms();
    accounting::register_forms();
    allotments::register_forms();
    reminders::register_forms();
    travellers::register_forms();
    correspondence::register_forms();
    keycards::register_forms();
    statistics::register_forms();
    attractions::register_forms();
    channels::register_forms();
    // Hands the version update a function that makes the programs' runner. Nothing is run here;
    // the runner is built when the update asks for one with its installation and folder.
    install_version_programs();
    admin::register_forms();
    takeover::register_forms();
}

}  // namespace app
