// The administration dialogs: the audit trail's log viewer, field history, field viewer,
// restore and archive dialogs and its progress window.
#pragma once

namespace admin {

// Registers the dialogs and installs the audit trail's start-up and menu hooks.
void register_forms();

}  // namespace admin
