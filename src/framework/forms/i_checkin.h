// i_checkin: the check-in state cell of a checked-in stay ("1") in an editable grid; a click
// on its picture is the cell's click.
#pragma once

#include "framework/forms/state_cell.h"

class i_checkin : public forms::state_cell {
    Q_OBJECT
public:
    explicit i_checkin(QWidget* parent = nullptr);
};
