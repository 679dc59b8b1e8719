// i_type: the board type cell of a grid over the stay's board rows (`alias` "s_reser_bo"):
// the code picker of the field `type`. The grid column's binding writes the chosen code, so
// the picker writes nothing itself; its list is filled at the start and again only on a house
// refresh. On focus it wears the current row's colours and font of its grid column, where
// the column gives them.
#pragma once

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvcombobox.h"

class i_type : public nelvcombobox {
    Q_OBJECT
public:
    explicit i_type(QWidget* parent = nullptr, forms::grid_column* column = nullptr);

    forms::grid_column* column = nullptr;

    void got_focus() override;
    bool valid() override;
};
