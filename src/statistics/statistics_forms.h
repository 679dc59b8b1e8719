// The forms of this library, made known to the form registry.
#pragma once

namespace statistics {

void register_forms();

}  // namespace statistics
