/*
 * Keeps three program-wide tables: openers by form name, makers by form name, and the start steps
 * in the order added. Form libraries fill them, and the menu, macros and sign-on read them. A form
 * with a maker also has an opener built from it, so one registration serves both ways of opening.
 */
#include "shell/form_registry.h"

#include "framework/forms/nelvform.h"

namespace shell {

std::map<QString, form_registry::opener>& form_registry::forms()
{
    static std::map<QString, opener> f;
    return f;
}

std::map<QString, form_registry::maker>& form_registry::makers()
{
    static std::map<QString, maker> m;
    return m;
}

void form_registry::add(const QString& form, opener open)
{
    forms()[form] = std::move(open);
    makers().erase(form);
}

void form_registry::add_form(const QString& form, maker make)
{
    // `make` is copied into the opener here and moved only below, so this order must stay. Nobody
    // holds a form opened this way, hence the deletion on close.
    forms()[form] = [make](main_window&) {
        if (nelvform* f = make({})) {
            f->setAttribute(Qt::WA_DeleteOnClose);
            f->show_form();
        }
    };
    makers()[form] = std::move(make);
}

bool form_registry::has(const QString& form) { return forms().count(form) != 0; }
bool form_registry::can_make(const QString& form) { return makers().count(form) != 0; }

nelvform* form_registry::make(const QString& form, std::span<const xbase::value> args)
{
    const auto it = makers().find(form);
    return it == makers().end() ? nullptr : it->second(args);
}

void form_registry::remove(const QString& form)
{
    forms().erase(form);
    makers().erase(form);
}

bool form_registry::open(const QString& form, main_window& w)
{
    const auto it = forms().find(form);
    if (it == forms().end())
        return false;
    // True means registered, not that a form appeared: a maker may return nullptr.
    it->second(w);
    return true;
}

std::vector<form_registry::start_step>& form_registry::start_steps()
{
    static std::vector<start_step> s;
    return s;
}

void form_registry::add_start(start_step step) { start_steps().push_back(std::move(step)); }

void form_registry::run_start(main_window& w)
{
    // A step must not call add_start, which could reallocate the list under this loop.
    for (const start_step& s : start_steps())
        s(w);
}

}  // namespace shell
