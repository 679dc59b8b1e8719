// i_checkin_d: the check-in state cell of a checked-in stay ("1") in a read-only grid; it
// takes no clicks.
#pragma once

#include "framework/forms/state_cell.h"

class i_checkin_d : public forms::state_cell {
    Q_OBJECT
public:
    explicit i_checkin_d(QWidget* parent = nullptr);
};
