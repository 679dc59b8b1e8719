// f_card: what the reservation form asks of the key-card system. The workstation's key-card
// mode comes from code list "card_enabl": the entry of the workstation's desk code (g_pos),
// else the blank entry; its control text's first character "I" issues cards, "Y" shows them
// only, anything else (or no entry) means no key cards.
#pragma once

#include <QString>

class nelv;

class f_card {
public:
    explicit f_card(nelv& n) : n_(n) {}

    // "I", "Y" or "N".
    QString cards_enabled() const;

private:
    nelv& n_;
};
