/*
 * Sets up the editor for the account lists on top of code_list_editor. The constructor does all
 * the work: it hands the base its slots, lays out Page2 and Page3 from account_control's slot
 * numbers and installs a check of the account group. The pages are fixed once built, while the
 * check runs later through the checkall hook and reads whichever code row is current then.
 */
#include "money/c_code_b9.h"

#include "engines/money/account_slots.h"
#include "framework/forms/nelvbtns.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

namespace money {

using engines::money::account_control;

c_code_b9::c_code_b9(QWidget* parent)
    : code_list_editor(QStringLiteral("c_code_b9"), QStringLiteral("account"), account_control::all_slots(), 8, parent,
                       {.description = true, .public_flag = false})
{
    using namespace forms;
    using a = account_control;
    list_by_prefix();
    house_scoped(false);
    std::vector<page_item> firsts;
    // The positions count from 1 in first_slot, while the vector counts from 0: position k ends up
    // at index k - 1.
    for (int k = 1; k <= a::first_count; ++k)
        firsts.push_back(slot_first(a::first_slot(k), 2));
    std::vector<page_item> counters;
    for (int k = 1; k <= a::counter_count; ++k)
        counters.push_back(slot_first(a::counter_slot(k), 2));
    std::vector<page_item> part1, part2;
    // Row "acc" takes positions 1 to 6 (index 0 to 5) and row "acc7" the rest from position 7
    // (index 6) on. The items are moved out, so firsts must not be used after these loops, and
    // first_count must be at least 6 for the first loop to stay inside the vector.
    for (int k = 0; k < 6; ++k)
        part1.push_back(std::move(firsts[size_t(k)]));
    for (int k = 6; k < a::first_count; ++k)
        part2.push_back(std::move(firsts[size_t(k)]));
    build.page(QStringLiteral("Page2"),
               key_page({row(QStringLiteral("acc"), std::move(part1)), row(QStringLiteral("acc7"), std::move(part2)),
                         slot_picker(a::acccounter), slot_picker(a::acctype), slot_picker(a::account), slot_picker(a::atransact),
                         slot_picker(a::accrep), slot_picker(a::jrefno_st), slot_picker(a::account_d),
                         row(QStringLiteral("acgr"), {slot_picker(a::acgr), slot_text(a::acgr2)})},
                        false));
    build.page(QStringLiteral("Page3"),
               column({key_shown(3), slot_picker(a::aclist), slot_picker(a::opentrans), row(QStringLiteral("accc"), std::move(counters)),
                       slot_picker(a::vat), slot_picker(a::vatentry), slot_picker(a::pay)}));
    // the account group is tested as its six positions, empty ones too
    bar->hooks.checkall = [this] {
        // With no current row there is no control text to take a group from, so the check is left
        // out.
        db::cursor& c = codes();
        if (c.eof() || c.bof())
            return;
        nelv1.check(QStringLiteral("acgr"), xbase::value(account_control(c.text(QStringLiteral("control"))).group()));
    };
    set_designed_size(820, 640);
}

}  // namespace money
