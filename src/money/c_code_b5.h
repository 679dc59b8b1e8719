// c_code_b5: the cash points, list "pos" (engines::common::pos_control): which desk a workstation
// and a user work at. The code is composed of the workstation's id and the user's POS code;
// the control text holds the desk and the tooltip of the desk display. Not bound to a house.
#pragma once

#include "desk_api/widgets/code_list_editor.h"

namespace money {

class c_code_b5 : public desk_api::code_list_editor {
    Q_OBJECT
public:
    explicit c_code_b5(QWidget* parent = nullptr);
};

}  // namespace money
