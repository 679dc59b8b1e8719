// c_number: the counter editor. Every running number and running state of the installation
// (reservation and guest numbers, receipt numbers per cash desk, times of the last export)
// is a row of c_number; the editor lets an administrator see, correct, add and mark rows.
// It checks nothing of its own beyond the field rules and the duplicate key.
#pragma once

#include "framework/forms/config_editor.h"

namespace config {

class c_number : public forms::config_editor {
    Q_OBJECT

public:
    explicit c_number(QWidget* parent = nullptr);
};

}  // namespace config
