// The administration dialogs: the audit trail's log viewer, field history, field viewer,
// restore and archive dialogs and its progress window; with them the version update's and
// the maintenance dialogs (admin_update_forms.h, admin_maint_forms.h).
#pragma once

namespace admin {

// Registers every administration dialog and installs the audit trail's start-up and menu
// hooks.
void register_forms();

}  // namespace admin
