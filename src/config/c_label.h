// c_label: the text table editor. Every caption, prompt, column, button, menu entry and
// message of the program and its display rules are rows of c_label, per section, pool,
// form, row name and language; forms read them when they open, the menu at sign-on.
#pragma once

#include "framework/forms/config_editor.h"

namespace config {

class c_label : public forms::config_editor {
    Q_OBJECT

public:
    explicit c_label(QWidget* parent = nullptr);
};

}  // namespace config
