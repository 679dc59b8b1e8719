// page_combo: the bound combo box of the reservation pages (forms::bound_combo): a list
// the page fills, or a part of a field; a pick from the list is the user's confirmation,
// and `on_valid` the page's step after it. It takes no typed text unless the page makes
// it editable. pick_list is such a box whose entries are (text, value) pairs: a guest's
// contacts, the house's packages.
#pragma once

#include "framework/forms/bound_combo.h"
#include "framework/forms/hooked.h"

namespace reservation {

class page_combo : public forms::hooked<forms::bound_combo> {
public:
    page_combo(const QString& name, QWidget* parent, const QString& source)
        : forms::hooked<forms::bound_combo>(name, parent, source, pick::confirms, entry::picked)
    {
    }
};

// A drop-down list of (text, value) entries the page makes: its value is the chosen entry's
// value (the item data); a stored value none of the entries has is shown as an entry of its
// own, so that the list never shows another value than the record holds.
class pick_list : public page_combo {
public:
    using page_combo::page_combo;
    xbase::value value() const override { return xbase::value(currentData().toString()); }
    void set_value(const xbase::value& v) override
    {
        const QString code = v.is_null() ? QString() : v.text().trimmed();
        int at = -1;
        for (int i = 0; i < count(); ++i)
            if (itemData(i).toString().trimmed() == code)
                at = i;
        if (at < 0 && !code.isEmpty()) {
            addItem(code, code);
            at = count() - 1;
        }
        setCurrentIndex(at);
    }
    QString display_text() const override { return currentData().toString(); }
};

}  // namespace reservation
