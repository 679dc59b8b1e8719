// account_controls: the control texts of the code lists "atransact" (the accounting form's
// transaction types, positions 1-60) and "account" (accounts, positions 1-90), read and
// written by named slot. Every reader of those texts (the accounting form, its booking and
// checks, the code editors of both lists) goes through these two types; no other code cuts
// the texts.
#pragma once

#include <span>

#include <QString>

#include "engines/code_slots.h"

namespace engines {

// List "atransact": which inputs a transaction type opens, its direction, its default
// accounts, whether it makes an open receipt, its VAT, the desks it is offered at and the
// desk counter that numbers its receipts.
class atransact_control : public control_text {
public:
    using control_text::control_text;
    static constexpr control_slot jben_date{"jben_date", 1, 1};    // "Y" benefit date open
    static constexpr control_slot jinvno{"jinvno", 2, 1};          // "Y" receipt to pay open
    static constexpr control_slot account1{"account1", 3, 1};      // "Y" account 1 open
    static constexpr control_slot amount{"amount", 4, 1};          // "Y"/"C" amount open ("C" with the count)
    static constexpr control_slot currency{"currency", 5, 1};      // "Y" currency open
    static constexpr control_slot account2{"account2", 6, 1};      // "Y" account 2 open
    static constexpr control_slot reg{"reg", 8, 1};                // "Y", "A" (receivables), "D" (deposits)
    static constexpr control_slot jbtext{"jbtext", 9, 1};          // "Y" booking text open
    static constexpr control_slot creditdeb{"creditdeb", 21, 1};   // "C" credit, "D" debit
    static constexpr control_slot default1{"default1", 31, 8};     // default account 1
    static constexpr control_slot default2{"default2", 41, 8};     // default account 2
    static constexpr control_slot openstatus{"openstatus", 51, 1}; // "O" open receipt
    static constexpr control_slot blockno{"blockno", 52, 1};       // "Y" own receipt is the block
    static constexpr control_slot vatcalc{"vatcalc", 53, 1};       // "Y" VAT computed
    static constexpr control_slot suppli{"suppli", 54, 1};         // "Y" supplier open
    static constexpr control_slot project{"project", 55, 1};       // "Y" project open
    static constexpr control_slot article{"article", 56, 1};       // "Y", "P" packages, "C" cash payments
    static constexpr control_slot desks{"desks", 57, 3};           // desks offered at (a prefix), blank all
    static constexpr control_slot counter{"counter", 60, 1};       // "3".."6" desk counter
    static std::span<const control_slot> all_slots();

    bool opens(const control_slot& s) const { return text(s) == u"Y"; }
    bool opens_amount() const { return opens(amount) || text(amount) == u"C"; }
    bool count_button() const { return text(amount) == u"C"; }
    // The direction as the booking reads it: "C" credit, "D" debit, anything else neither.
    QChar direction() const { return text(creditdeb).at(0); }
    bool credit() const { return direction() == u'C'; }
    bool debit() const { return direction() == u'D'; }
    // Position 8: the reservation input opens with "Y", "A" and "D"; "A" and "D" give the
    // receivables page, "D" in deposit mode.
    bool opens_reg() const;
    bool receivables() const { return text(reg) == u"A" || text(reg) == u"D"; }
    bool deposits() const { return text(reg) == u"D"; }
    // Position 56: ' ' closed, 'Y' ordinary articles, 'P' packages, 'C' cash payment types.
    QChar article_mode() const;
    bool open_item() const { return text(openstatus) == u"O"; }
    bool own_block() const { return opens(blockno); }
    bool computes_vat() const { return opens(vatcalc); }
    // The desk counter column 3..6 that numbers the receipt; 0 the standard numbering.
    int receipt_counter() const;
    // Offered at `desk` when positions 57-59 are blank or begin the desk's code.
    bool offered_at(const QString& desk) const;
};

// List "account": for which types an account may be account 1 (eleven slots of three in
// 1-33) and account 2 (34 every type, or five slots in 64-78), its kind (35: payment lines,
// "R" signed balance), its linked account, the inputs it opens as account 2, the open-item
// mark and its VAT default and lock.
class account_control : public control_text {
public:
    using control_text::control_text;
    static constexpr control_slot types1{"types1", 1, 33};
    static constexpr control_slot any_type2{"any_type2", 34, 1};
    static constexpr control_slot kind{"kind", 35, 1};
    static constexpr control_slot linked{"linked", 36, 8};
    static constexpr control_slot jrefno{"jrefno", 47, 1};
    static constexpr control_slot open_item{"open_item", 63, 1};
    static constexpr control_slot types2{"types2", 64, 15};
    static constexpr control_slot vat{"vat", 79, 2};
    static constexpr control_slot vat_fixed{"vat_fixed", 81, 1};
    static constexpr control_slot due{"due", 82, 1};
    static constexpr int width = 90;
    static std::span<const control_slot> all_slots();

    // The type's two characters occur in 1-33 (a blank type never does).
    bool account1_for(const QString& type) const;
    // Position 34 "Y", or the type's two characters occur in 64-78.
    bool account2_for(const QString& type) const;
    // Any non-blank kind makes the account's lines payment lines (jtype "P").
    bool payment() const { return !blank(kind); }
    bool signed_balance() const { return text(kind) == u"R"; }
    QString linked_account() const { return text(linked); }  // 8 characters, blank none
    bool opens_jrefno() const { return text(jrefno) == u"Y"; }
    bool open_items() const { return text(open_item) == u"Y"; }
    QString default_vat() const { return text(vat); }
    bool vat_locked() const { return text(vat_fixed) == u"N"; }
    // The account's VAT default applies when it names a code or the VAT is locked.
    bool sets_vat() const { return !blank(vat) || vat_locked(); }
    bool opens_due() const { return text(due) == u"Y"; }

    // Accounts compare as their first eight characters padded with blanks.
    static QString key(const QString& account);
};

}  // namespace engines
