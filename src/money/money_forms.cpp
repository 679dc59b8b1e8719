#include "money/money_forms.h"

#include "framework/forms/form_object.h"
#include "framework/forms/form_registry.h"

// --- count-sheet rows and the card log
#include "money/s_cc.h"
#include "money/s_countca.h"
// --- end count-sheet rows and the card log

// --- desk definitions
#include "money/c_code_b5.h"
#include "money/c_code_b8.h"
#include "money/c_code_b9.h"
#include "money/c_code_b91.h"
// --- end desk definitions

// --- goods count and stock sale
#include "money/count_host.h"
#include "money/stock_pages.h"
// --- end goods count and stock sale
// --- cash-desk sale
#include "money/c_code_b7.h"
#include "money/s_cash.h"
// --- end cash-desk sale
// --- desk day and journal window
#include "money/a_journal.h"
#include "money/a_jpos.h"
// --- end desk day and journal window
// --- journal browser and void
#include "money/s_journal.h"
// --- end journal browser and void
// --- money count
#include "money/cash_count_page.h"
#include "money/s_count.h"
// --- end money count
// --- movements between desks
#include "money/s_move.h"
// --- end movements between desks
// --- shift form
#include "money/s_eod.h"
// --- end shift form
// --- guest-ledger cut-off
#include "money/s_gledger.h"
// --- end guest-ledger cut-off

// --- account balances and journal closing
#include "money/a_accstock.h"
#include "money/a_journal_closing.h"
// --- end account balances and journal closing
// --- invoice statements
#include "money/r_invoice.h"
// --- end invoice statements

namespace money {

void register_forms()
{
    // --- account balances and journal closing
    // a_accstock: the balance view of the user's house, opened without arguments.
    forms::form_registry::add_started<a_accstock>(QStringLiteral("a_accstock"));
    // a_journal_closing: the closing of the current journal number of organisation and house.
    forms::form_registry::add_form(QStringLiteral("a_journal_closing"), [](std::span<const xbase::value> args) -> nelvform* {
        return a_journal_closing::make(args);
    });
    // --- end account balances and journal closing
    // --- money count
    // The count page "cash" of the shift form and the stand-alone count.
    register_cash_count_page();
    // s_count: the stand-alone count. Without arguments for the workstation's desk of the
    // user's house (the menu, and hidden for the drawer alone); with organisation, house,
    // desk and the calling form (a form_object) for the caller's amount.
    forms::form_registry::add_form(QStringLiteral("s_count"), [](std::span<const xbase::value> args) -> nelvform* {
        auto* f = new s_count();
        f->start();
        if (args.size() >= 3) {
            nelvform* caller = nullptr;
            if (args.size() >= 4 && args[3].type() == xbase::kind::object)
                if (const auto o = std::dynamic_pointer_cast<const forms::form_object>(args[3].as_object()); o)
                    caller = o->form();
            f->call(args[0].text(), args[1].text(), args[2].text(), caller);
        }
        return f;
    });
    // --- end money count

    // --- count-sheet rows and the card log
    // s_countca: the count-sheet rows of the installation, opened without arguments.
    forms::form_registry::add_started<s_countca>(QStringLiteral("s_countca"));
    // s_cc: the card log of the user's house, read-only, opened without arguments.
    forms::form_registry::add_started<s_cc>(QStringLiteral("s_cc"));
    // --- end count-sheet rows and the card log

    // --- desk definitions
    // c_code_b8: the desk definitions (code list "posd"), opened without arguments.
    forms::form_registry::add_started<c_code_b8>(QStringLiteral("c_code_b8"));
    // c_code_b5 the cash points (list "pos"), c_code_b9 the accounts, c_code_b91 the account
    // transaction types; opened without arguments.
    forms::form_registry::add_started<c_code_b5>(QStringLiteral("c_code_b5"));
    forms::form_registry::add_started<c_code_b9>(QStringLiteral("c_code_b9"));
    forms::form_registry::add_started<c_code_b91>(QStringLiteral("c_code_b91"));
    // --- end desk definitions

    // --- goods count and stock sale
    // The count pages "stock" (goods count) and "stocksale" (stock sheet and stock sale) of
    // a count's host.
    add_count_page(QStringLiteral("stock"), [](count_host& host, QWidget* parent) -> count_page* {
        return new goods_count_page(host, parent);
    });
    add_count_page(QStringLiteral("stocksale"), [](count_host& host, QWidget* parent) -> count_page* {
        return new stock_sale_page(host, parent);
    });
    // --- end goods count and stock sale
    // --- cash-desk sale
    // s_cash: the cash desk's sale form; one logical argument true starts a sale at once.
    forms::form_registry::add_form(QStringLiteral("s_cash"), [](std::span<const xbase::value> args) -> nelvform* {
        const bool quick = !args.empty() && args[0].is_logical() && args[0].logical();
        return s_cash::make(quick);
    });
    // c_code_b7: the cash buttons (code list "cmdcash"); a code as argument positions it.
    forms::form_registry::add_form(QStringLiteral("c_code_b7"), [](std::span<const xbase::value> args) -> nelvform* {
        auto* f = new c_code_b7();
        f->start();
        if (!args.empty() && args[0].is_text())
            f->go_to(args[0].text());
        return f;
    });
    // --- end cash-desk sale
    // --- desk day and journal window
    // a_jpos: the desk day, without arguments or with organisation, house and desk (fixed).
    forms::form_registry::add_form(QStringLiteral("a_jpos"), [](std::span<const xbase::value> args) -> nelvform* {
        return a_jpos::make(args);
    });
    // a_journal: the journal window of the user's house, opened without arguments.
    forms::form_registry::add_form(QStringLiteral("a_journal"), [](std::span<const xbase::value> args) -> nelvform* {
        return a_journal::make(args);
    });
    // --- end desk day and journal window
    // --- journal browser and void
    // s_journal: the journal browser of the workstation's desk, opened without arguments.
    forms::form_registry::add_started<s_journal>(QStringLiteral("s_journal"));
    // --- end journal browser and void
    // --- movements between desks
    // s_move: movements of money and goods between the desks of a house, opened without arguments.
    forms::form_registry::add_started<s_move>(QStringLiteral("s_move"));
    // --- end movements between desks
    // --- shift form
    // s_eod: the shift form of the workstation's desk, opened without arguments.
    forms::form_registry::add_started<s_eod>(QStringLiteral("s_eod"));
    // --- end shift form
    // --- guest-ledger cut-off
    // s_gledger: the guest-ledger cut-off of the user's house, opened without arguments; it
    // does not open ("msgbox83" told) when the house's counter row "gledger" is missing,
    // holds no date or is held by another workstation.
    forms::form_registry::add_form(QStringLiteral("s_gledger"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new s_gledger();
        f->start();
        if (!f->opened()) {
            delete f;
            return nullptr;
        }
        return f;
    });
    // --- end guest-ledger cut-off

    // --- invoice statements
    // r_invoice: the invoice statements of the user's house, opened without arguments.
    forms::form_registry::add_started<r_invoice>(QStringLiteral("r_invoice"));
    // --- end invoice statements
}

}  // namespace money
