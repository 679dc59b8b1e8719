// i_type: the board type cell of a grid over the stay's board rows (`alias` "s_reser_bo"):
// the code picker of the field `type`. The grid column's binding writes the chosen code, so
// the picker writes nothing itself; its list is filled at the start and again only on a house
// refresh.
#pragma once

#include "framework/forms/nelvcombobox.h"

class i_type : public nelvcombobox {
    Q_OBJECT
public:
    explicit i_type(QWidget* parent = nullptr);

    bool valid() override;
};
