// guest_numbers: the numbers of the guest file. A new guest draws its number from the
// counter "guest" under the counter row's lock; with an increment N of 10 or more every
// new guest opens a block of N numbers, whose further numbers go to its copies and contact
// persons. Every writer that makes guests (the guest form, the booking import, a merge)
// numbers them here.
#pragma once

#include "framework/house_key.h"

#include <optional>

#include <QString>

#include "engines/guests/block_numbers.h"
#include "framework/nelv.h"
#include "platform/db/db_fwd.h"

namespace engines::guests {

// The increment N of the counter "guest" (characters 1-7 of anumber); nullopt without a
// counter row, 1 for an increment read as 0.
std::optional<long long> guest_increment(nelv& n);

using drawn_number = engines::guests::drawn_number;
// A new number for a guest of the house. `check` is an unbuffered view of s_guest in order
// lkey: a number that another installation or an import stored meanwhile is passed over
// and the next one drawn, within the same call; with `hold` the raise is held there.
drawn_number draw_guest_number(nelv& n, db::cursor& check, const framework::house_key& house,
                               framework::held_counters* hold = nullptr);

// The next number in the block of `current` (a copy, a new contact): nullopt when there is
// no counter row (the number stays as it is), an empty text when the block gives none (the
// save draws one), else the number after the highest one taken in the block.
std::optional<QString> next_in_block(nelv& n, db::cursor& check, const framework::house_key& house,
                                     const QString& current);

}  // namespace engines::guests
