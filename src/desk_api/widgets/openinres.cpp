/*
 * Resolves an event key to its reservation and path, takes a hidden form from the reservation pool
 * and positions it before showing it. Each failed step reactivates the caller and returns false,
 * and the form is shown only once everything has been found.
 */
#include "desk_api/widgets/openinres.h"

#include "desk_api/reser_operations.h"
#include "desk_api/reser_pool.h"
#include "engines/attractions/attract_events.h"
#include "framework/forms/nelvform.h"
#include "platform/db/session.h"
#include "platform/xbase/value.h"

using namespace engines::attractions;

namespace attractions {

bool openinres(nelvform& caller, const QString& key)
{
    const std::optional<event_path> event = reservation_event_path(caller.session(), key);
    if (!event || !desk_api::reser_pool::available()) {
        caller.activateWindow();
        return false;
    }
    const QString& ident = event->ident;
    const int position = event->position;
    desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
    const int slot = pool.use_reser_hide(event->house.org(), event->house.firm());
    desk_api::reser_operations* ops = pool.ops(slot);
    nelvform* form = pool.at(slot);
    const int record = ops ? ops->ident(ident) : 0;
    // A record number of 0 means the reservation was not found.
    if (!ops || !form || record == 0) {
        caller.activateWindow();
        return false;
    }
    ops->recno(record);
    // The path is selected after the record, since it belongs to that reservation; a position of 0
    // selects none.
    if (position > 0)
        ops->path(position);
    ops->show_page(QStringLiteral("s_reser13"));
    ops->setmode(0);
    desk_api::reser_pool::show(form);
    return true;
}

}  // namespace attractions
