// croomchild: the cell of one hour slot in the meeting-room grid over `w_croomres`. The
// column's control source joins an empty text and the slot's field ("" + w_croomres.section07),
// so the field's number is the slot; the reservation booked there is `ident` + the slot
// without leading zero (ident7). A blank slot, or "S" (taken through a linked room), has
// nothing to open.
//   click        opens the reservation as the user's default action says (g_reseredit)
//   right click  reads the grid's rows again (the reservation may have gone meanwhile), then
//                shows the reservation menu
// Both go through hooks that the reservation menus' library sets; without them a click does
// nothing.
#pragma once

#include <functional>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvingridchild.h"

class croomchild : public nelvingridchild {
    Q_OBJECT
public:
    croomchild(forms::grid_view& grid, const QString& name, const QString& control_source, int width = 40);

    // 1..24 from the control source, 0 when it names no slot field.
    int slot() const;
    // The reservation in this slot of the grid's current row; empty when there is nothing
    // to open.
    QString ident() const;

    // True when a reservation was opened or its menu shown.
    bool click();
    bool right_click();

    // popup020_0(g_reseredit, form, ident, 0, true, "") and popup020(form, ident, 0, true,
    // "", false, false) of the reservation menus.
    static std::function<void(const QString& reseredit, nelvform& form, const QString& ident)> open_reservation;
    static std::function<void(nelvform& form, const QString& ident)> reservation_menu;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};
