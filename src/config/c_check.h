// c_check: the field-rule editor. One rule per pool, form and field says what a value must
// be (not empty, within bounds, in or out of a code list, or true by an expression), the
// default a new record gets and the code list and counter row of the field; the rule's
// messages in every language are kept in the grid below and saved with the rule. Forms read
// the rules through the configuration-access object (nelv) at every save and add.
#pragma once

#include "framework/forms/config_editor.h"

namespace config {

class c_check_grid;

class c_check : public forms::config_editor {
    Q_OBJECT

public:
    explicit c_check(QWidget* parent = nullptr);

    c_check_grid* messages = nullptr;

    void refresh_form() override;
};

}  // namespace config
