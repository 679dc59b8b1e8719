// The forms of the version update, merges and database maintenance: w_rebuild.
#pragma once

namespace admin {
void register_update_forms();
}
