// c_code_b3: the board positions, the lists beginning with "boardpos": the separate cash
// program's board code (up to four characters) and the board type a walk-in stay with it
// gets (engines::prices::boardpos_control). Not bound to a house.
#pragma once

#include "desk_api/widgets/code_list_editor.h"

namespace articles {

class c_code_b3 : public desk_api::code_list_editor {
    Q_OBJECT
public:
    explicit c_code_b3(QWidget* parent = nullptr);
};

}  // namespace articles
