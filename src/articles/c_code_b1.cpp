/*
 * Configures the shared code list editor in its constructor alone: it lists fields by their
 * prefix, shows the field input, and adds a second page of article and price blocks.
 */
#include "articles/c_code_b1.h"

#include "engines/prices/board_slots.h"

namespace articles {

c_code_b1::c_code_b1(QWidget* parent)
    : code_list_editor(QStringLiteral("c_code_b1"), QStringLiteral("type"), engines::prices::meal_control::all_slots(), 3, parent,
                       {.description = true, .public_flag = false, .control = false, .field_description = true})
{
    list_by_prefix();
    show_field_input();
    build.page(QStringLiteral("Page2"), key_page({article_block(engines::prices::meal_control::article, true), article_prices()}, false));
    set_designed_size(760, 620);
}

}  // namespace articles
