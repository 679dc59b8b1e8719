// c_code_b2: the board types, list "boardtype" (engines::prices::boardtype_control, 120 positions):
// page 2 the flag of each of the six meal slots and its component for the main board and the
// four special meals; page 3 the board article with its dated prices in the current house,
// the cash program's board flag and profile, the billing-day shift, the prepayment article
// and the last slot served on the departure day.
#pragma once

#include "desk_api/widgets/code_list_editor.h"

namespace articles {

class c_code_b2 : public desk_api::code_list_editor {
    Q_OBJECT
public:
    explicit c_code_b2(QWidget* parent = nullptr);
};

}  // namespace articles
