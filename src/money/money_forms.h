// The forms of this library, made known to the form registry.
#pragma once

namespace money {

void register_forms();

}  // namespace money
