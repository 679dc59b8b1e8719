// The correspondence forms' one registration.
#pragma once

namespace correspondence {

void register_forms();

}  // namespace correspondence
