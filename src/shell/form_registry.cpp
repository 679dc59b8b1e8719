#include "shell/form_registry.h"

namespace shell {

std::map<QString, form_registry::opener>& form_registry::forms()
{
    static std::map<QString, opener> f;
    return f;
}

void form_registry::add(const QString& form, opener open) { forms()[form] = std::move(open); }
bool form_registry::has(const QString& form) { return forms().count(form) != 0; }
void form_registry::remove(const QString& form) { forms().erase(form); }

bool form_registry::open(const QString& form, main_window& w)
{
    const auto it = forms().find(form);
    if (it == forms().end())
        return false;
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
    for (const start_step& s : start_steps())
        s(w);
}

}  // namespace shell
