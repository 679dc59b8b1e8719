// i_checkweb: the check-in state cell of a web check-in ("0") in an editable grid; a click on
// its picture is the cell's click.
#pragma once

#include "framework/forms/state_cell.h"

class i_checkweb : public forms::state_cell {
    Q_OBJECT
public:
    explicit i_checkweb(QWidget* parent = nullptr);
};
