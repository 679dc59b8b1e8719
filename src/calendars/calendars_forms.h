// The calendars' one registration: the day-column pages of the room plan's hosts, by class.
#pragma once

namespace calendars {
void register_forms();
}
