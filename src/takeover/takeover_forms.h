// The takeover forms: w_hqorka (the Orka migration) and w_hqnelv, w_hqnelv2, w_hqnelv3 (the
// cash-program takeover, one design with three value sets).
#pragma once

namespace takeover {
void register_forms();
// Each tool's forms, registered by register_forms().
void register_orka_forms();
void register_cash_forms();
}  // namespace takeover
