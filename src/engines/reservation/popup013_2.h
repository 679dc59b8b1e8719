// popup013_2: appends a price record (s_reser_pr) to a reservation and leaves it current:
// house and identity of the head, the next free item number of the reservation, the
// display order `order` (0: the new item number; -1: order 0, shown first), the head's
// user and now as the creation stamp; every other field blank. Returns 2.
#pragma once

#include "platform/db/db_fwd.h"

namespace engines::reservation {

int popup013_2(db::cursor& reservation, db::cursor& prices, long long order);

}  // namespace engines::reservation
