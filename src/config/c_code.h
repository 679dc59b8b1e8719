// c_code: the generic code editor. Every code list of the installation (reservation types,
// board types, cash desks, switches ...) is rows of c_code, one per list and code, with the
// code's positional parameter string `control`; the editor edits any row with that raw
// string, and shows beside the string the caret's position (control_pos), which the list
// layouts count in. A row of the registration service's list "scanweb" keeps no password:
// the one typed in the masked box `i_scanpw` (or a clear one typed in the string's third
// field) goes sealed into the installation's device file, and the string keeps "*".
#pragma once

#include <QTimer>

#include "framework/forms/config_editor.h"

class QLabel;

namespace forms {
class c_code_grid;
}

namespace config {

class c_code : public forms::config_editor {
    Q_OBJECT

public:
    explicit c_code(QWidget* parent = nullptr);

    nelvtextbox* control = nullptr;  // i_control
    QLabel* control_pos = nullptr;   // the caret's 1-based position while i_control has the focus
    forms::c_code_grid* descriptions = nullptr;
    nelvtextbox* scanpw = nullptr;   // i_scanpw: the "scanweb" password, masked
    void show_control_pos();

    void refresh_form() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool scanweb_row() const;
    void seal_scanweb_password();

    QTimer pos_timer_;
};

}  // namespace config
