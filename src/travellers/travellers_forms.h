#pragma once

namespace travellers {

// Registers m_part and m_scandoc.
void register_forms();

}  // namespace travellers
