// The forms of this library, made known to the form registry.
#pragma once

namespace allotments {

void register_forms();

}  // namespace allotments
