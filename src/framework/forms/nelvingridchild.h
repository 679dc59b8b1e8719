// nelvingridchild: the cell control of an input-grid column (nelvgridbase): it labels,
// sizes and aligns its column from the text table; "*no" leaves them as designed.
#pragma once

#include "framework/forms/grid_column.h"

class nelvingridchild : public forms::grid_column {
    Q_OBJECT

public:
    using grid_column::grid_column;

    int nxcoord = 0;     // carried for the forms' mouse handlers
    bool select = false; // carried for the forms' click handlers
};
