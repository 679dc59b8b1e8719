// s_countca: the count-sheet rows, the positions a money count offers (notes and coins,
// amounts counted as a whole, fixed amounts) and which cells of the sheet the cashier may
// fill. The installation's rows, bound to no house: every house's sheet reads them, limited
// by desk and days (engines::money::count_sheet). Page 1 the list in article order, page 2 the
// row, the record button bar below; a second cursor s_countca1 serves the duplicate-key
// check. The five input flags are open to users of level "30" and above only.
#pragma once

#include "framework/forms/config_editor.h"

namespace money {

class s_countca : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_countca(QWidget* parent = nullptr);

    // The signed-on user may set the input flags.
    static bool may_set_flags();
};

}  // namespace money
