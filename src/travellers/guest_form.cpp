#include "travellers/caller_house.h"

#include "framework/forms/nelvform.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace travellers {

db::cursor* take_caller_house(nelvform& f, const QString& org, const QString& firm)
{
    f.corg = org;
    f.cfirm = firm;
    f.nelv1.set_house(org, firm);
    db::cursor& house = f.session().at(QStringLiteral("s_firm"));
    return house.seek_fields({org, firm}, db::seek_mode::exact) ? &house : nullptr;
}

}  // namespace travellers
