/*
 * Keeps program-wide tables of forms, start steps, open queries and pages, and makes forms and
 * pages from them on request. Each table is a static inside its accessor, created at first use, so
 * libraries may register in whatever order they start. Forms made here go through made(), which
 * turns a failed table opening into a null pointer, so callers must expect null even for a
 * registered name. Registering a form, query or page name again replaces the earlier one, and
 * letter case counts in names.
 */
#include "framework/forms/form_registry.h"

#include "framework/forms/data_environment.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/form_control.h"
#include "platform/db/error.h"
#include "platform/xbase/convert.h"

namespace forms {

std::map<QString, form_registry::entry>& form_registry::forms()
{
    static std::map<QString, entry> f;
    return f;
}

namespace {

// A form whose table cannot be opened is not made: the user is told the store's number and
// text, and the opening is cancelled (the program goes on). A form that opens its tables
// under its own data-environment handler has told the user and ended the action already.
nelvform* made(const form_registry::maker& make, std::span<const xbase::value> args)
{
    // Only these two failures become null; other exceptions pass through to the caller.
    try {
        return make(args);
    } catch (const action_ended&) {
        return nullptr;
    } catch (const db::error& e) {
        qCWarning(lc_forms) << "a form's table cannot be opened:" << e.message();
        messages::tell(QStringLiteral("Nelv - Data Environment"), data_environment_text(e.number(), e.message()),
                       notice_icon::warning);
        return nullptr;
    }
}

}  // namespace

void form_registry::add_form(const QString& form, maker make)
{
    // The opener takes its own copy of the maker before the entry below moves the original away;
    // in the reverse order it would copy an empty one.
    opener open = [make](QMdiArea* area) {
        if (nelvform* f = made(make, {})) {
            f->setAttribute(Qt::WA_DeleteOnClose);
            f->show_form(area);
        }
    };
    forms()[form] = entry{std::move(make), std::move(open)};
}

void form_registry::add_form(const QString& form, maker make, opener open)
{
    forms()[form] = entry{std::move(make), std::move(open)};
}

bool form_registry::has(const QString& form) { return forms().count(form) != 0; }

// An entry may have an opener but an empty maker: has() is then true and this false, and the form
// can be opened from the menu but not made.
bool form_registry::can_make(const QString& form)
{
    const auto it = forms().find(form);
    return it != forms().end() && it->second.make;
}

std::vector<QString> form_registry::names()
{
    std::vector<QString> n;
    for (const auto& [name, e] : forms())
        n.push_back(name);
    return n;
}

nelvform* form_registry::make(const QString& form, std::span<const xbase::value> args)
{
    const auto it = forms().find(form);
    return it == forms().end() || !it->second.make ? nullptr : made(it->second.make, args);
}

// Only the form's entry goes; an open query under the same name, pages and start steps stay
// registered.
void form_registry::remove(const QString& form) { forms().erase(form); }

// True says only that the name is registered: a form whose maker failed still gives true.
bool form_registry::open(const QString& form, QMdiArea* area)
{
    const auto it = forms().find(form);
    if (it == forms().end())
        return false;
    it->second.open(area);
    return true;
}

// Goes through the maker even where the form has an opener of its own, because an opener takes no
// arguments. True again means registered, whether or not a window appeared.
bool form_registry::open(const QString& form, QMdiArea* area, std::span<const xbase::value> args)
{
    if (!has(form))
        return false;
    nelvform* f = make(form, args);
    if (!f)
        return true;
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Read after making, since the form's start decides it. The form was never shown, so no close
    // would delete it; deleteLater leaves that to the event loop.
    if (f->property("autoclose").toBool()) {
        f->deleteLater();
        return true;
    }
    f->show_form(area);
    return true;
}

std::vector<form_registry::start_step>& form_registry::start_steps()
{
    static std::vector<start_step> s;
    return s;
}

void form_registry::add_start(start_step step) { start_steps().push_back(std::move(step)); }

// The steps stay listed, so a second call runs them all again. The list is walked in place: a step
// must not add another, as growing the vector would invalidate the loop.
void form_registry::run_start(QMdiArea* area)
{
    for (const start_step& s : start_steps())
        s(area);
}

std::map<QString, form_registry::open_query>& form_registry::open_queries()
{
    static std::map<QString, open_query> q;
    return q;
}

void form_registry::add_open_query(const QString& form, open_query query) { open_queries()[form] = std::move(query); }

// An empty query counts as none and gives false instead of being called.
bool form_registry::is_open(const QString& form)
{
    const auto it = open_queries().find(form);
    return it != open_queries().end() && it->second && it->second();
}

std::map<QString, form_registry::page_maker>& form_registry::pages()
{
    static std::map<QString, page_maker> p;
    return p;
}

void form_registry::add_page(const QString& page_class, page_maker make) { pages()[page_class] = std::move(make); }

QWidget* form_registry::make_page(const QString& page_class, nelvform& form, QWidget* host)
{
    const auto it = pages().find(page_class);
    return it == pages().end() || !it->second ? nullptr : it->second(form, host);
}

}  // namespace forms
