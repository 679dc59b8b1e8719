// install_form_billing: the booking import's bill of a stored reservation (after the import,
// and the automatic issue of its open bill) through a hidden reservation form of the pool, and
// the blacklist's alert window for the bookings of a run started by hand.
#pragma once

namespace channels {

void install_form_billing();

}  // namespace channels
