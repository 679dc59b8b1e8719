/*
 * Keeps one guest's identifiers and the caller's house for derived windows, and lets them put that
 * house back into the form with take_caller_house().
 */
#include "travellers/guest_form.h"

#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace travellers {

guest_form::guest_form(const QString& name, const guest_of_reservation& g, QWidget* parent)
    : nelvform(name, parent), cident(g.ident), creg(g.reg), cguest(g.guest), house_org_(g.org), house_firm_(g.firm)
{
    corg = g.org;
    cfirm = g.firm;
    open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_reser"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_guest"), {}, QStringLiteral("lkey"));
}

db::cursor* guest_form::take_caller_house()
{
    corg = house_org_;
    cfirm = house_firm_;
    nelv1.set_house(house_org_, house_firm_);
    // The result points at the session's own cursor, so the caller must not delete it; on nullptr
    // the form's house has been changed all the same.
    db::cursor& house = session().at(QStringLiteral("s_firm"));
    return house.seek_fields({house_org_, house_firm_}, db::seek_mode::exact) ? &house : nullptr;
}

}  // namespace travellers
