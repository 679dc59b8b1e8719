/*
 * Lays out the two input pages of the editor for the transaction types. As in the account editor
 * the constructor is all there is, and code_list_editor works on with the slots and pages it was
 * given.
 */
#include "money/c_code_b91.h"

#include "engines/money/account_slots.h"

namespace money {

using engines::money::atransact_control;

// The base gets edited_slots() here, not a list of all slots as in the account editor; a new input
// on the pages needs its slot in that list too.
c_code_b91::c_code_b91(QWidget* parent)
    : code_list_editor(QStringLiteral("c_code_b91"), QStringLiteral("atransact"), atransact_control::edited_slots(), 2, parent,
                       {.description = true, .public_flag = false})
{
    using namespace forms;
    using t = atransact_control;
    list_by_prefix();
    house_scoped(false);
    // The row goes from inp6 straight to inp8; inp10 to inp12 stand in a row of their own at the
    // end of the page.
    build.page(QStringLiteral("Page2"),
               key_page({row(QStringLiteral("inp"), {slot_text(t::inp1), slot_text(t::inp2), slot_text(t::inp3), slot_text(t::inp4),
                                                     slot_text(t::inp5), slot_text(t::inp6), slot_text(t::inp8), slot_text(t::inp9)}),
                         slot_picker(t::creditdeb), slot_picker(t::account1), slot_picker(t::account2), slot_text(t::openstatus),
                         slot_text(t::blockno),
                         row(QStringLiteral("inp10"), {slot_text(t::inp10), slot_text(t::inp11), slot_text(t::inp12)})},
                        false));
    build.page(QStringLiteral("Page3"), column({key_shown(3), slot_picker(t::vatcalc), slot_text(t::pos)}));
    set_designed_size(760, 600);
}

}  // namespace money
