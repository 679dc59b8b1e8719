// account_slots: the control texts of the accounts (list "account") and the account
// transaction types (list "atransact"), read and written by named slot like every positional
// list (code_slots.h). The accounting entry, the balances, the journal closing, the end of
// shift and the payment import read these through the types here, and the editors write
// them; positions no slot owns are kept as they are.
#pragma once

#include <span>

#include "engines/common/code_slots.h"

namespace engines::money {

// List "account": the transaction types an account may be used with (11 slots as first
// account, 5 as counter account, each two characters and a blank), the counter flag, the
// account type, the linked account, groups, VAT and the inputs it opens in the entry.
class account_control : public common::control_text {
public:
    using common::control_text::control_text;
    static constexpr int first_count = 11;
    static constexpr int counter_count = 5;
    // acc1 .. acc11 at 1, 4, .. 31; accc1 .. accc5 at 64, 67, .. 76: three positions each,
    // the type's two characters and a blank.
    static const common::control_slot& first_slot(int k);    // k 1..11
    static const common::control_slot& counter_slot(int k);  // k 1..5
    static constexpr common::control_slot acccounter{"acccounter", 34, 1};
    static constexpr common::control_slot acctype{"acctype", 35, 1};
    static constexpr common::control_slot account{"account", 36, 8};
    static constexpr common::control_slot atransact{"atransact", 44, 2};
    static constexpr common::control_slot accrep{"accrep", 46, 1};
    static constexpr common::control_slot jrefno_st{"jrefno_st", 47, 1};
    static constexpr common::control_slot account_d{"account_d", 48, 8};
    static constexpr common::control_slot acgr{"acgr", 56, 6};
    static constexpr common::control_slot aclist{"aclist", 62, 1};
    static constexpr common::control_slot opentrans{"opentrans", 63, 1};
    static constexpr common::control_slot vat{"vat", 79, 2};
    static constexpr common::control_slot vatentry{"vatentry", 81, 1};
    static constexpr common::control_slot pay{"pay", 82, 1};
    static constexpr common::control_slot acgr2{"acgr2", 83, 8};
    static std::span<const common::control_slot> all_slots();
    // Writes a transaction-type slot: the type's two characters and a blank.
    void set_type(const common::control_slot& s, const QString& type);

    // The account may be the first account with type `t` (two characters, found among the
    // eleven slots); the counter account with it ("Y" at 34, or among the five slots).
    bool first_with(const QString& t) const;
    bool counter_with(const QString& t) const;
    bool payment_account() const { return !blank(acctype); }
    bool balance_account() const { return text(acctype) == u"R"; }
    QString linked_account() const { return trimmed(account); }
    bool left_out_of_balances() const { return text(accrep) == u"N"; }
    bool opens_payment_reference() const { return text(jrefno_st) == u"Y"; }
    bool open_items() const { return text(opentrans) == u"Y"; }
    QString vat_code() const { return text(vat); }
    bool vat_fixed() const { return text(vatentry) == u"N"; }
    bool opens_payment_terms() const { return text(pay) == u"Y"; }
    QString group() const { return text(acgr); }
    // The account's VAT default applies when it names a code or the VAT is fixed.
    bool sets_vat() const { return !blank(vat) || vat_fixed(); }
    // Accounts compare as their first `width` characters padded with blanks (the code
    // list's accounts; the journal's account fields are wider).
    static constexpr int width = 8;
    static QString key(const QString& account);
};

// List "atransact": the switches of the accounting entry's inputs, its direction, default
// accounts, open status, block number, VAT, desk and receipt counter. Positions 7 and 60
// belong to no input of the editor and are kept byte for byte.
class atransact_control : public common::control_text {
public:
    using common::control_text::control_text;
    static constexpr common::control_slot inp1{"inp1", 1, 1};
    static constexpr common::control_slot inp2{"inp2", 2, 1};
    static constexpr common::control_slot inp3{"inp3", 3, 1};
    static constexpr common::control_slot inp4{"inp4", 4, 1};
    static constexpr common::control_slot inp5{"inp5", 5, 1};
    static constexpr common::control_slot inp6{"inp6", 6, 1};
    static constexpr common::control_slot inp8{"inp8", 8, 1};
    static constexpr common::control_slot inp9{"inp9", 9, 1};
    static constexpr common::control_slot creditdeb{"creditdeb", 21, 1};
    static constexpr common::control_slot account1{"account1", 31, 8};
    static constexpr common::control_slot account2{"account2", 41, 8};
    static constexpr common::control_slot openstatus{"openstatus", 51, 1};
    static constexpr common::control_slot blockno{"blockno", 52, 1};
    static constexpr common::control_slot vatcalc{"vatcalc", 53, 1};
    static constexpr common::control_slot inp10{"inp10", 54, 1};
    static constexpr common::control_slot inp11{"inp11", 55, 1};
    static constexpr common::control_slot inp12{"inp12", 56, 1};
    static constexpr common::control_slot pos{"pos", 57, 3};
    // Read only: the receipt counter "3" to "6" of the desk's counter row; no editor input.
    static constexpr common::control_slot counter{"counter", 60, 1};
    // The slots the editor writes (every one but the counter).
    static std::span<const common::control_slot> edited_slots();

    bool credit() const { return text(creditdeb) == u"C"; }
    bool debit() const { return text(creditdeb) == u"D"; }
    // The direction as the booking reads it: 'C', 'D', anything else neither.
    QChar direction() const { return text(creditdeb).at(0); }
    // A switch slot holds "Y".
    bool opens(const common::control_slot& s) const { return text(s) == u"Y"; }
    // Position 4: the amount opens with "Y" and "C" ("C" with the money count's button).
    bool opens_amount() const { return opens(inp4) || text(inp4) == u"C"; }
    // Position 8: the reservation opens with "Y", "A" and "D"; "A" and "D" give the
    // receivables page, "D" in deposit mode.
    bool opens_reg() const { return opens(inp8) || receivables(); }
    bool receivables() const { return text(inp8) == u"A" || text(inp8) == u"D"; }
    // Position 56: ' ' closed, 'Y' articles, 'P' packages, 'C' cash payment types.
    QChar article_mode() const;
    bool open_item() const { return text(openstatus) == u"O"; }
    bool own_block() const { return opens(blockno); }
    QString first_account() const { return text(account1); }
    QString second_account() const { return text(account2); }
    bool calculates_vat() const { return text(vatcalc) == u"Y"; }
    // The type is offered at `desk`: the desk's code begins with positions 57-59 without
    // their trailing blanks (blank: every desk).
    bool offered_at(const QString& desk) const;
    // The receipt counter 3..6, 0 for the desk's usual numbering.
    int receipt_counter() const;
};

// What a booking of amount A moves on its reservation, as multiples of A converted into the
// reservation's currencies: open credit (creditopen) and prepayment (pinad). Accounts compare
// as 8-character codes with the house's open-credit and prepayment accounts. The accounting
// entry books these moves and the journal's void of an accounting head takes them back.
struct reservation_move {
    int credit = 0, prepaid = 0;
};
reservation_move reservation_moves(QChar direction, const QString& account1, const QString& account2,
                                   const QString& account_c, const QString& account_p);

}  // namespace engines::money
