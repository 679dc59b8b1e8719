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
    // org + firm + type + ident + position (3) + pack + attrpos (3)
    const QString org = key.mid(0, 3), firm = key.mid(3, 3), ident = key.mid(7, 17);
    const int position = key.mid(24, 3).trimmed().toInt();
    const bool ok = key.size() >= 38 && key.at(6) == u'R' &&
                    reservation_event_stored(caller.session(), framework::house_key(org, firm), ident, position, key.mid(27, 8), key.mid(35, 3).trimmed().toInt());
    if (!ok || !desk_api::reser_pool::available()) {
        caller.activateWindow();
        return false;
    }
    desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
    const int slot = pool.use_reser_hide(org, firm);
    desk_api::reser_operations* ops = pool.ops(slot);
    nelvform* form = pool.at(slot);
    const int record = ops ? ops->ident(ident) : 0;
    if (!ops || !form || record == 0) {
        caller.activateWindow();
        return false;
    }
    ops->recno(record);
    if (position > 0)
        ops->path(position);
    ops->show_page(QStringLiteral("s_reser13"));
    ops->setmode(0);
    desk_api::reser_pool::show(form);
    return true;
}

}  // namespace attractions
