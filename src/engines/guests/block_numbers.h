// block_numbers: the numbers of a master table drawn from its counter (c_number; characters
// 1-7 of anumber the increment, nnumber the next number) under the counter row's lock, and
// the block numbering of copies: with an increment N of 10 or more every new record opens a
// block of N numbers, whose further numbers go to its copies. The guest file and the
// suppliers number this way; each names its counter, its number field and its width.
#pragma once

#include "framework/house_key.h"

#include <optional>

#include <QString>

#include "framework/held_counter.h"
#include "framework/nelv.h"
#include "platform/db/db_fwd.h"

namespace engines::guests {

struct numbered_table {
    QString counter;  // the c_number row ("guest", "suppli")
    QString field;    // the number field of the table, its numbers right-aligned in its width
};

struct drawn_number {
    QString number;  // right-aligned in the number field's width; empty when none was drawn
    nelv::draw_result::failure why = nelv::draw_result::failure::none;
    QString message;
    explicit operator bool() const { return !number.isEmpty(); }
};

// The counter's increment (1 for a value read as 0); nullopt without a counter row.
std::optional<long long> counter_increment(nelv& n, const QString& counter);

// A new number for a record of the house. `check` is an unbuffered view of the table in
// order lkey (house + number): a number another desk or an import stored meanwhile is
// passed over and the next one drawn, within the same call. With `hold` the raise is held
// there (framework::held_counters) for a commit that stores it with other counters.
drawn_number draw_free_number(nelv& n, db::cursor& check, const numbered_table& t, const framework::house_key& house,
                              framework::held_counters* hold = nullptr);

// The number of a copy of `current` (or a new contact of it): nullopt without a counter row
// (the number stays), an empty text when the block gives none (the save draws one), else the
// number after the highest one saved in the block, when that is the block's own run.
std::optional<QString> next_in_block(nelv& n, db::cursor& check, const numbered_table& t, const framework::house_key& house,
                                     const QString& current);

}  // namespace engines::guests
