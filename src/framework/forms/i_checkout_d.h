// i_checkout_d: the check-in state cell of a checked-out stay ("8") in a read-only grid; it
// takes no clicks.
#pragma once

#include "framework/forms/state_cell.h"

class i_checkout_d : public forms::state_cell {
    Q_OBJECT
public:
    explicit i_checkout_d(QWidget* parent = nullptr);
};
