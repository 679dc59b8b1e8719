// The forms of this library, made known to the main window.
#pragma once

namespace articles {

void register_forms();

}  // namespace articles
