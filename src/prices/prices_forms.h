// The forms of this library, made known to the form registry.
#pragma once

namespace prices {

void register_forms();

}  // namespace prices
