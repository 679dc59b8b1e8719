// select_column: the first column of a picker's list, a button in every row that presses the
// form's paste button (button 1 of its record bar) while that is enabled. The button takes no
// focus, so the keys stay in the list; its texts are the form's text rows of "cmdsel".
#pragma once

#include "framework/forms/forms_fwd.h"

namespace forms {

class cell_column;

// Adds the column to `grid` of `form` (before the list's other columns).
cell_column& add_select_column(nelvform& form, grid_view& grid);

}  // namespace forms
