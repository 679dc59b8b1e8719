// The forms of this library, made known to the form registry.
#pragma once

namespace reminders {

void register_forms();

}  // namespace reminders
