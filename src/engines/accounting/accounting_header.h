// accounting_header: what the accounting form's header inputs look up as they are left: the
// open receipt entered for payment gives the amount and currency it still asks for; a
// reservation is found by its number, by "#" and its second search code, or by a ten-character
// search code, and gives the booking text its name and the head its invoice guest; a supplier
// gives the booking text its name and its payment defaults.
#pragma once

#include "framework/house_key.h"

#include <optional>

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/decimal.h"

namespace engines::accounting {

class accounting_header {
public:
    accounting_header(db::session& s, nelv& n);

    // The open receipt `number` of `journal` and `desk`: the amount a booking of `direction`
    // pays on it and its currency; nothing when the receipt is not open, not booked, or of the
    // same direction.
    struct receipt {
        xbase::decimal amount;
        QString currency;
    };
    std::optional<receipt> receipt_to_pay(const QString& journal, const QString& desk, const xbase::decimal& number,
                                          QChar direction);

    // The reservation of the house an input names. `reg` the number to put into the input
    // (the input itself when no search code matched), `text` the booking text (the
    // reservation's name, then what was typed after a search code), `guest` its invoice guest;
    // `found` false when no reservation has that number.
    struct reservation {
        bool found = false;
        QString reg, text, guest;
    };
    reservation find_reservation(const framework::house_key& house, const QString& input);

    // The supplier of the house a number names: as typed (padded to eight), else a number
    // typed without its leading blanks right-aligned as the counter writes them.
    struct supplier {
        bool found = false;
        QString number;  // the supplier's own, eight characters
        QString name1, jbtext1, autopay;
        long long duedays = 0;
    };
    supplier find_supplier(const framework::house_key& house, const QString& number);

    // The reservation balance display: with account 1 or 2 the house's prepayment account the
    // received prepayments (and in `requested` the instalments asked for), else with one of
    // them the open-credit account the open credit; money as the displays show it, a blank
    // and the currency. Nothing when the reservation is not found or neither account is one.
    struct reservation_balance {
        bool prepaid = false, credit = false;
        QString shown, requested;
    };
    reservation_balance balance_of(const framework::house_key& house, const QString& reg, const QString& account1,
                                   const QString& account2);

    // The name (artd1, trimmed) of the house's article; empty when there is none.
    QString article_name(const framework::house_key& house, const QString& article);

private:
    db::session& s_;
    nelv& n_;
};

}  // namespace engines::accounting
