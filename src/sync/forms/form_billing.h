// install_form_billing: the booking import's bill of a stored reservation (after the import,
// and the automatic issue of its open bill) through a hidden reservation form of the pool.
#pragma once

namespace channels {

void install_form_billing();

}  // namespace channels
