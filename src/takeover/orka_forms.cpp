#include "takeover/takeover_forms.h"

namespace takeover {

void register_orka_forms() {}

}  // namespace takeover
