// input_props: the display settings the text table's prompt rows give an input control
// (nelvprompt applies them): right alignment, display format and input mask as configured,
// and whether the security rule hid it. Held by the framework's input controls beside the
// control protocol's own flags (disabled, cbolist).
#pragma once

#include <QString>

namespace forms {

class input_props {
public:
    virtual ~input_props() = default;
    int alignright = 0;      // 0, or the width the value is right-aligned to on leaving
    QString format;          // display format as configured, trimmed
    QString inputmask;       // input mask as configured, trimmed
    bool invisible = false;  // hidden by the security rule
    // A combo box turns into a list-only picker ("Y" from the prompt row's cbolist).
    virtual void set_list_only(bool) {}
};

}  // namespace forms
