#include "takeover/takeover_forms.h"

namespace takeover {

void register_cash_forms() {}

}  // namespace takeover
