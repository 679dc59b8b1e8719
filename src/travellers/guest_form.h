// guest_form: the base of the traveller and scanner windows opened for one guest of one
// reservation: the reservation's number, registration and guest, and the house they were
// opened for (the caller's, not the signed-on user's), made the form's house when it opens.
#pragma once

#include <QString>

#include "framework/forms/nelvform.h"
#include "platform/db/db_fwd.h"

namespace travellers {

// The guest of a reservation a window is opened for, with the reservation's house.
struct guest_of_reservation {
    QString org, firm, ident, reg, guest;
};

class guest_form : public nelvform {
    Q_OBJECT

public:
    // Opens the house, reservation and guest tables.
    guest_form(const QString& name, const guest_of_reservation& g, QWidget* parent);

    QString cident, creg, cguest;

protected:
    // The caller's house made the form's house, its row current in s_firm; nullptr when the
    // house is not in the house table.
    db::cursor* take_caller_house();

private:
    QString house_org_, house_firm_;
};

}  // namespace travellers
