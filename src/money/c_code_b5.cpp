#include "money/c_code_b5.h"

#include "engines/common/code_slots.h"

namespace money {

using engines::common::pos_control;

namespace {

const engines::common::control_slot k_code_parts[] = {pos_control::code_pos1, pos_control::code_userpos};

}  // namespace

c_code_b5::c_code_b5(QWidget* parent)
    : code_list_editor(QStringLiteral("c_code_b5"), QStringLiteral("pos"), pos_control::all_slots(), 7, parent,
                       {.description = false, .public_flag = false, .control = true, .form = false}, k_code_parts)
{
    house_scoped(false);
    no_descriptions_grid();
    // both parts blank: the entry of a workstation without an id and a user without a code
    blank_code_allowed();
    hide_form_input();
    hide_code_input({forms::row(QStringLiteral("pos1"), {code_part(pos_control::code_pos1), code_part(pos_control::code_userpos)})});
    build.page(QStringLiteral("Page2"), key_page({slot_upper(pos_control::pos2), slot_text(pos_control::info)}, false));
    set_designed_size(700, 460);
}

}  // namespace money
