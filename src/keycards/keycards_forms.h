// The door key-card forms: s_card (the cards of a reservation, or those without one) and
// the insert-card window m_card.
#pragma once

namespace keycards {
void register_forms();
}
