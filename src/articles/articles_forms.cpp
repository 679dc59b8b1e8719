#include "articles/articles_forms.h"

#include "framework/forms/form_registry.h"

// --- article form
#include "articles/s_article.h"
// --- end article form
// --- parameter package exchange
#include "articles/w_items.h"
// --- end parameter package exchange

// --- the outside cash program's link
#include "articles/cash_link_forms.h"
// --- end the outside cash program's link
// --- code-list editors of the board and the reservation types' articles
#include "articles/c_code_b1.h"
#include "articles/c_code_b2.h"
#include "articles/c_code_b3.h"
#include "articles/c_code_b4.h"
// --- end code-list editors

namespace articles {

void register_forms()
{
    // --- article form
    // s_article: the editor on the user's house; with (organisation, house) on that house;
    // with (organisation, house, target box, calling form) the picker that pastes an article
    // number into the box named on the calling form (a form object). Opened while g_custom
    // names a parameter package folder it is the package editor (s_article::open_package_editor).
    forms::form_registry::add_picker<s_article>(QStringLiteral("s_article"));
    // s_article2: the second article form, an editor on the user's house only.
    forms::form_registry::add_form(QStringLiteral("s_article2"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = s_article::second_form();
        f->start();
        return f;
    });
    // --- end article form
    // --- parameter package exchange
    // w_items: the parameter package form, opened without arguments.
    forms::form_registry::add_started<w_items>(QStringLiteral("w_items"));
    // --- end parameter package exchange

    // --- the outside cash program's link
    register_cash_link_forms();
    // --- end the outside cash program's link

    // --- code-list editors of the board and the reservation types' articles
    // c_code_b1 meal components, c_code_b2 board types, c_code_b3 board positions, c_code_b4
    // the reservation types' articles; opened without arguments.
    forms::form_registry::add_started<c_code_b1>(QStringLiteral("c_code_b1"));
    forms::form_registry::add_started<c_code_b2>(QStringLiteral("c_code_b2"));
    forms::form_registry::add_started<c_code_b3>(QStringLiteral("c_code_b3"));
    forms::form_registry::add_started<c_code_b4>(QStringLiteral("c_code_b4"));
    // --- end code-list editors
}

}  // namespace articles
