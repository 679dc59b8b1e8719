// The pages and bars of this library, made known to the main window and the plan's hosts.
#pragma once

namespace desklists {

void register_forms();

}  // namespace desklists
