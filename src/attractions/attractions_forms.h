// The forms of this library, made known to the form registry.
#pragma once

namespace attractions {

void register_forms();

}  // namespace attractions
