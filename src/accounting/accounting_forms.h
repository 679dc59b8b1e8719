// The forms of this library, made known to the form registry.
#pragma once

namespace accounting {

void register_forms();

}  // namespace accounting
