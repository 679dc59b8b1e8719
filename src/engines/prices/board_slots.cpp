/*
 * Describes where each named slot lies in the control texts of the board lists, and reads digits
 * out of them. The board type's 43 slots are built once into a shared table, from which flag_slot,
 * component_slot and all_slots hand out references that stay valid until the program ends.
 */
#include "engines/prices/board_slots.h"

#include <algorithm>
#include <array>

namespace engines::prices {

std::span<const common::control_slot> meal_control::all_slots()
{
    static const common::control_slot all[] = {article};
    return all;
}

namespace {

// The slots of a board type in text order: the six flags, the 30 components (meal after meal,
// slot after slot), then the billing slots.
struct board_layout {
    std::array<common::control_slot, 6> flags{};
    std::array<common::control_slot, 30> components{};
    // 6 flags, 30 components and 7 billing slots. The size has to change with the lists in the
    // constructor: one slot more would write past the end, one fewer would leave an empty entry.
    std::array<common::control_slot, 43> all{};
    board_layout()
    {
        static const char* flag_names[] = {"boardd1", "boardd2", "boardd3", "boardd4", "boardd5", "boardd6"};
        static const char* component_names[] = {
            "type11", "type21", "type31", "type41", "type51", "type61", "type12", "type22", "type32", "type42",
            "type52", "type62", "type13", "type23", "type33", "type43", "type53", "type63", "type14", "type24",
            "type34", "type44", "type54", "type64", "type15", "type25", "type35", "type45", "type55", "type65"};
        size_t at = 0;
        for (int i = 1; i <= 6; ++i)
            all[at++] = flags[size_t(i - 1)] = common::control_slot{flag_names[i - 1], i, 1};
        // The meal is the outer loop because the text runs meal by meal, and component_names has
        // to follow the same order. Slot 2 of meal 3 has index 13, name "type23" and position 46.
        // The last component ends at 96, directly before the article at 97.
        for (int k = 1; k <= 5; ++k)
            for (int i = 1; i <= 6; ++i) {
                const size_t c = size_t((k - 1) * 6 + (i - 1));
                all[at++] = components[c] = common::control_slot{component_names[c], 3 * i + 4 + 18 * (k - 1), 3};
            }
        for (const common::control_slot& s : {boardtype_control::article, boardtype_control::posboard2, boardtype_control::posboard1,
                                      boardtype_control::bmove, boardtype_control::article2, boardtype_control::n,
                                      boardtype_control::departext})
            all[at++] = s;
    }
};

const board_layout& layout()
{
    static const board_layout l;
    return l;
}

}  // namespace

// An index out of range is clamped instead of refused: 0 gives the first flag and 9 the sixth.
const common::control_slot& boardtype_control::flag_slot(int i) { return layout().flags[size_t(std::clamp(i, 1, slot_count) - 1)]; }

const common::control_slot& boardtype_control::component_slot(int i, int k)
{
    return layout().components[size_t((std::clamp(k, 1, meal_count) - 1) * 6 + (std::clamp(i, 1, slot_count) - 1))];
}

std::span<const common::control_slot> boardtype_control::all_slots() { return layout().all; }

int boardtype_control::digit(const common::control_slot& s) const
{
    // Relies on text() returning at least one character for the slot, since at(0) on an empty
    // string is not allowed.
    const QChar c = text(s).at(0);
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
}

std::span<const common::control_slot> boardpos_control::all_slots()
{
    static const common::control_slot all[] = {boardtype};
    return all;
}

}  // namespace engines::prices
