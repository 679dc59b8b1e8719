/*
 * Configures the shared code list editor for lists found by prefix, independent of the house, with
 * a single picker for the linked board type on page 2.
 */
#include "articles/c_code_b3.h"

#include "engines/prices/board_slots.h"

namespace articles {

c_code_b3::c_code_b3(QWidget* parent)
    : code_list_editor(QStringLiteral("c_code_b3"), QStringLiteral("boardpos"), engines::prices::boardpos_control::all_slots(), 4, parent,
                       {.description = true, .public_flag = false})
{
    list_by_prefix();
    house_scoped(false);
    build.page(QStringLiteral("Page2"), key_page({slot_picker(engines::prices::boardpos_control::boardtype)}, false));
    set_designed_size(700, 520);
}

}  // namespace articles
