/*
 * Gives the builder a function that makes the box later, so the name is captured by value.
 */
#include "framework/forms/combo_box.h"

#include <QComboBox>

namespace forms {

page_item combo_box(const QString& name)
{
    return widget([name](QWidget* parent) -> QWidget* {
        auto* b = new QComboBox(parent);
        b->setObjectName(name);
        return b;
    });
}

}  // namespace forms
