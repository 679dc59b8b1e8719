// f_card: the workstation's key-card mode and lock-system settings. Every list is looked up
// under the workstation's desk code (g_pos), then under the blank code; the row found first
// is used whole, fields never mixed from the two.
// - cards_enabled(): "card_enabl", trimmed control "I" issues cards, "Y" shows them only,
//   anything else (or no entry) means no key cards.
// - get_card_conf(n): field n of the comma list "card_conf" (fields as they stand, blanks
//   included); 10 reads the whole "card_clsid" text, additional_data the whole "card_conf2".
// - issued_cards / open_cards: the stored cards of a house and key (not a form's buffer).
#pragma once

#include <QString>

#include "framework/framework_fwd.h"

class f_card {
public:
    enum : int {
        CARD_SYSTEM = 1,
        CARD_MACHINE = 2,
        CARD_ENCODER_ADDRESS = 3,
        CARD_USE_ROOM_OR_BEDS = 4,
        CARD_REMOTE_PORT = 5,
        CARD_USER_TIMEOUT = 6,
        CARD_CLASS_ID = 10,
        CARD_ADDITIONAL_DATA = 1000,
    };

    explicit f_card(nelv& n) : n_(n) {}

    // "I", "Y" or "N".
    QString cards_enabled() const;
    QString get_card_conf(int n) const;
    int issued_cards(const QString& org, const QString& firm, const QString& ident) const;
    int open_cards(const QString& org, const QString& firm, const QString& ident) const;
    // Field 6 as seconds: 12 when it is no number or below 1.
    int user_timeout() const;

private:
    bool lookup(const QString& list) const;
    int count(const QString& org, const QString& firm, const QString& ident, bool issued) const;
    nelv& n_;
};
