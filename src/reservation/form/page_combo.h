// page_combo: the bound combo box of the reservation pages (forms::bound_combo): a list
// the page fills, or a part of a field; a pick from the list is the user's confirmation,
// and `on_valid` the page's step after it. It takes no typed text unless the page makes
// it editable.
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

}  // namespace reservation
