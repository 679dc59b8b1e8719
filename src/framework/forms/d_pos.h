// d_pos: the cash desk of this workstation and user, shown on the cash-desk, journal,
// end-of-day and billing forms. The "pos" code of workstation and user desk ("003 007") wins
// over the workstation's ("003"), which wins over the user desk's alone ("    007"); the box
// shows the first three characters of the code's control (the cash desk number), its tooltip
// characters 9 to 48, and the form's `formpos` takes the shown number. "***" when no code
// fits.
#pragma once

#include "framework/forms/nelvdescript.h"
#include "framework/framework_fwd.h"

class d_pos : public nelvdescript {
    Q_OBJECT
public:
    explicit d_pos(QWidget* parent = nullptr);

    // The desk of this workstation and user by the rule above, "***" when no code fits;
    // `tooltip` gets characters 9 to 48 of the code's control.
    static QString workstation_desk(nelv& n, QString* tooltip = nullptr);

protected:
    void on_refresh() override;
};
