// i_checkno: the check-in state cell of a stay not yet checked in an arrival, departure or
// in-house list; a click on its picture is the cell's click.
#pragma once

#include "framework/forms/state_cell.h"

class i_checkno : public forms::state_cell {
    Q_OBJECT
public:
    explicit i_checkno(QWidget* parent = nullptr);
};
