// combo_box: the builder's item of a plain list box of a page's own (a desk, a shift, a
// takeover's choice), which the page fills itself.
#pragma once

#include <QString>

#include "framework/forms/form_builder.h"

namespace forms {

// A QComboBox named `name`, made on the page when the tree is laid out.
page_item combo_box(const QString& name);

}  // namespace forms
