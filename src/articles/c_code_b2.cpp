/*
 * Configures the shared code list editor for one fixed list. Page 2 is generated from the slot and
 * meal counts of boardtype_control, page 3 is written out by hand.
 */
#include "articles/c_code_b2.h"

#include "engines/prices/board_slots.h"

namespace articles {

using engines::prices::boardtype_control;

c_code_b2::c_code_b2(QWidget* parent)
    : code_list_editor(QStringLiteral("c_code_b2"), QStringLiteral("boardtype"), boardtype_control::all_slots(), 2, parent,
                       {.description = true, .public_flag = false, .control = false})
{
    using namespace forms;
    using b = boardtype_control;
    // a row per meal slot: its flag, then its component for each meal
    std::vector<page_item> meal_rows;
    // Slots and meals count from 1: slot 2 gives the row quantity2 with flag_slot(2) first, then
    // component_slot(2, 1) and so on up to meal_count.
    for (int i = 1; i <= b::slot_count; ++i) {
        std::vector<page_item> row_items{slot_picker(b::flag_slot(i)).no_description().width(60)};
        for (int k = 1; k <= b::meal_count; ++k)
            row_items.push_back(slot_picker(b::component_slot(i, k)).no_description().width(80));
        // Moving row_items away is fine because each pass of the loop makes a new vector.
        meal_rows.push_back(row(QStringLiteral("quantity%1").arg(i), std::move(row_items)));
    }
    build.page(QStringLiteral("Page2"), key_page(std::move(meal_rows), false));
    build.page(QStringLiteral("Page3"),
               column({key_shown(3), article_block(b::article, true), article_prices(),
                       row(QStringLiteral("posboard"), {slot_text(b::posboard1), slot_text(b::posboard2)}), slot_text(b::bmove),
                       row(QStringLiteral("article2"), {slot_text(b::article2), slot_upper(b::n)}), slot_text(b::departext)}));
    set_designed_size(820, 640);
}

}  // namespace articles
