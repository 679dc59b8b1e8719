// c_code_b1: the meal components, the lists whose field name begins with "type" (one per
// meal slot, "type1" to "type6"): the field input chooses a new component's slot list; the
// control text holds the article billed for each meal of the component, with its dated
// prices in the current house (engines::prices::meal_control).
#pragma once

#include "desk_api/widgets/code_list_editor.h"

namespace articles {

class c_code_b1 : public desk_api::code_list_editor {
    Q_OBJECT
public:
    explicit c_code_b1(QWidget* parent = nullptr);
};

}  // namespace articles
