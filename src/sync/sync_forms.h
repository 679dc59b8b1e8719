// The synchronisation's form library: m_internet, the synchronisation form.
#pragma once

namespace channels {

void register_forms();

}  // namespace channels
