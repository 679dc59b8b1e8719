// i_checkout: the check-in state cell of a checked-out stay ("8") in an editable grid; a
// click on its picture is the cell's click.
#pragma once

#include "framework/forms/state_cell.h"

class i_checkout : public forms::state_cell {
    Q_OBJECT
public:
    explicit i_checkout(QWidget* parent = nullptr);
};
