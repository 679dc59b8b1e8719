// i_checkweb_d: the check-in state cell of a web check-in ("0") in a read-only grid; it takes
// no clicks.
#pragma once

#include "framework/forms/state_cell.h"

class i_checkweb_d : public forms::state_cell {
    Q_OBJECT
public:
    explicit i_checkweb_d(QWidget* parent = nullptr);
};
