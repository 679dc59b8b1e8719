// The forms of this library, made known to the form registry.
#pragma once

namespace plan {

void register_forms();

}  // namespace plan
