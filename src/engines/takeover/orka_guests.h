// The guest and contact steps of the Orka migration: the guest file of the house's guest-file
// house rebuilt from number 3000 on from file 0001 (a block of 100 numbers per guest), and the
// contact persons of file 0308 numbered inside their master's block. Counter and defaults are
// the guest form's (its rules read under the name "s_guest").
#pragma once

namespace engines::takeover {

class orka_context;

class orka_guests {
public:
    static constexpr long long first_guest = 3000;
    static constexpr long long guest_step = 100;
    static void guests(orka_context& c);
    static void contacts(orka_context& c);
};

}  // namespace engines::takeover
