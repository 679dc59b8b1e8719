// The forms of this library, made known to the form registry: the export dialog.
#pragma once

namespace reports {

void register_forms();

}  // namespace reports
