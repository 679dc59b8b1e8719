// c_code_b7: the editor of the cash buttons, code list "cmdcash" (engines::cmdcash_control):
// code = button number, set character, desk; the function (an article, "#" table, "*" set,
// "*drawer", "$" payment type), picture, quantity, price-agreement flag, hidden flag, size and
// place, the second function and the happy hour with its window. Numbers are written
// right-aligned. Below level "30" the list is shown only, nothing is changed.
#pragma once

#include "desk_api/widgets/code_list_editor.h"

namespace money {

class c_code_b7 : public desk_api::code_list_editor {
    Q_OBJECT

public:
    explicit c_code_b7(QWidget* parent = nullptr);
    // The signed-on user may change the buttons (level "30" and up).
    static bool may_edit();
    // The editor positioned on `code` (the first code when it does not exist).
    void go_to(const QString& code);

private:
    forms::page_item number_slot(const engines::control_slot& s);
    QString whole_number_text();
};

}  // namespace money
