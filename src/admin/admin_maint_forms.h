// The data administration's maintenance dialogs: the reorganisation, the invalid-data repair,
// the re-save of reservations, the command window and the component registration.
#pragma once

namespace admin {

void register_maint_forms();

}  // namespace admin
