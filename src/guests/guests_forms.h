// The forms of this library, made known to the form registry.
#pragma once

namespace guests {

void register_forms();

}  // namespace guests
