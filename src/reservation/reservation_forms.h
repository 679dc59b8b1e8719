// The forms of this library, made known to the form registry.
#pragma once

namespace reservation {

void register_forms();

}  // namespace reservation
