// c_pool: the pool editor. A row gives a house (org + firm) the configuration pool whose
// texts, rules and counters it uses, for every lookup (blank field) or for one name; the
// house-bound forms read the rows through nelv when they open and switch house.
#pragma once

#include "framework/forms/config_editor.h"
#include "framework/forms/forms_fwd.h"

namespace config {

class c_pool : public forms::config_editor {
    Q_OBJECT

public:
    explicit c_pool(QWidget* parent = nullptr);

    forms::house_code_picker* firm_picker = nullptr;  // i_firm
};

}  // namespace config
