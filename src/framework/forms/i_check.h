// i_check: the check-in state cell of the blank state (an expected stay, or a state the grid
// shows no picture for): no picture; a click on it is the cell's click.
#pragma once

#include "framework/forms/state_cell.h"

class i_check : public forms::state_cell {
    Q_OBJECT
public:
    explicit i_check(QWidget* parent = nullptr);
};
