// board_slots: the control texts of the board's code lists, read and written by named slot
// like every positional list (code_slots.h): the meal components of the lists "type1" to
// "type6" (the article billed per meal), the board types of list "boardtype" (meal-slot
// flags, the 6 x 5 table of components, board and prepayment articles, the cash program's
// board flag and profile, the billing-day shift and the last slot of the departure day)
// and the board positions of list "boardpos" (the separate cash program's board code
// translated into a board type).
#pragma once

#include <span>

#include "engines/common/code_slots.h"

namespace engines::prices {

// Lists "type1" .. "type6": a meal component.
class meal_control : public common::control_text {
public:
    using common::control_text::control_text;
    static constexpr common::control_slot article{"article", 1, 8};
    static std::span<const common::control_slot> all_slots();
    QString meal_article() const { return text(article); }
};

// List "boardtype": 120 positions, every one owned by a slot.
class boardtype_control : public common::control_text {
public:
    using common::control_text::control_text;
    static constexpr int slot_count = 6;  // meal slots of a day
    static constexpr int meal_count = 5;  // main board and the special meals 1 to 4
    // The flag of meal slot i (1..6): "1" all persons, "2" with special meals, "L" only while
    // the stay counts and never on the departure day; anything else: not served.
    static const common::control_slot& flag_slot(int i);
    // The component of meal slot i (1..6) for meal k (1 main board, 2..5 special meals 1-4):
    // three positions at 3i + 4 + 18(k - 1).
    static const common::control_slot& component_slot(int i, int k);
    static constexpr common::control_slot article{"article", 97, 8};
    static constexpr common::control_slot posboard2{"posboard2", 105, 1};
    static constexpr common::control_slot posboard1{"posboard1", 106, 4};
    static constexpr common::control_slot bmove{"bmove", 110, 1};
    static constexpr common::control_slot article2{"article2", 111, 8};
    static constexpr common::control_slot n{"n", 119, 1};
    static constexpr common::control_slot departext{"departext", 120, 1};
    static std::span<const common::control_slot> all_slots();

    QChar flag(int i) const { return text(flag_slot(i)).at(0); }
    QString component(int i, int k) const { return text(component_slot(i, k)); }
    QString board_article() const { return text(article); }
    QString prepayment_article() const { return text(article2); }
    // The prepayment article counts once per stay ("Y" at 119), else once per night.
    bool prepayment_once() const { return text(n) == u"Y"; }
    // A digit at 110 and at 120; a blank or any other character counts as 0.
    int billing_shift_days() const { return digit(bmove); }
    int last_departure_slot() const { return digit(departext); }

private:
    int digit(const common::control_slot& s) const;
};

// List "boardpos": the separate cash program's board code (the code) and the board type a
// walk-in stay with that code gets (blank: the stay keeps its default).
class boardpos_control : public common::control_text {
public:
    using common::control_text::control_text;
    static constexpr common::control_slot boardtype{"boardtype", 1, 2};
    static std::span<const common::control_slot> all_slots();
    QString board_type() const { return text(boardtype); }
};

}  // namespace engines::prices
