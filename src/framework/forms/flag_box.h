// flag_box: a tick stored in a one-character text field: "Y" when ticked, else blank; a
// stored "N" or "F" (or blank) shows unticked, any other character ticked.
#pragma once

#include "framework/forms/nelvcheckbox.h"

class flag_box : public nelvcheckbox {
public:
    using nelvcheckbox::nelvcheckbox;
    xbase::value value() const override { return xbase::value(isChecked() ? QStringLiteral("Y") : QString()); }
    void set_value(const xbase::value& v) override
    {
        const QString t = v.is_text() ? v.text().trimmed() : QString();
        setChecked(v.is_logical() ? v.logical() : !t.isEmpty() && t != u"N" && t != u"F");
    }
};
