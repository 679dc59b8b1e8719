// The forms the main menu, the toolbar, macros and other forms can open, by form name. Each
// form library adds its forms in its register_forms(), which the two main functions call; the
// shell knows only this registry. A menu entry whose form is not registered is shown disabled.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <vector>

#include <QString>

#include "framework/forms/code_paste.h"
#include "framework/forms/forms_fwd.h"
#include "platform/xbase/value.h"

class QMdiArea;
class QWidget;

namespace forms {

class form_registry {
public:
    // Builds the form with the caller's arguments and starts it, hidden (nullptr when it
    // could not start). The caller owns it.
    using maker = std::function<nelvform*(std::span<const xbase::value> args)>;
    // Shows the form from the menu in the window area that hosts forms (nullptr: alone, or
    // as a modal dialog).
    using opener = std::function<void(QMdiArea* area)>;

    // A form opened from the menu as its maker made it: shown in the area, gone when closed.
    static void add_form(const QString& form, maker make);
    // A form the menu opens its own way (a modal dialog, a window shown minimised); `make`
    // still gives macros and hidden use the form.
    static void add_form(const QString& form, maker make, opener open);
    // A form made without arguments and started (its library's usual maker).
    template <class Form>
    static void add_started(const QString& form)
    {
        add_form(form, [](std::span<const xbase::value>) -> nelvform* {
            auto* f = new Form();
            f->start();
            return f;
        });
    }
    // A form that is also the picker of another form's code input: made from the arguments
    // (organisation, house, input name, calling form) as `code_paste::from_args` reads them
    // (none: the form on the user's house) and started; a picker is gone when it closes.
    template <class Form>
    static void add_picker(const QString& form)
    {
        add_form(form, [](std::span<const xbase::value> args) -> nelvform* {
            code_paste::opening o = code_paste::from_args(args);
            const bool target = o.target != nullptr;
            auto* f = new Form(std::move(o));
            if (target)
                f->setAttribute(Qt::WA_DeleteOnClose);
            f->start();
            return f;
        });
    }

    static bool has(const QString& form);
    static bool can_make(const QString& form);
    // The registered names, in name order.
    static std::vector<QString> names();
    // The form made hidden, nullptr when `form` is not registered or did not start.
    static nelvform* make(const QString& form, std::span<const xbase::value> args);
    static bool open(const QString& form, QMdiArea* area);  // false when not registered
    // Made with the caller's arguments and shown in the area; a form whose start found
    // nothing to show (its property "autoclose" set) is released without being shown.
    static bool open(const QString& form, QMdiArea* area, std::span<const xbase::value> args);
    static void remove(const QString& form);                // tests

    // Work a form library does once the main menu stands after a sign-on (the windows a
    // setting opens at start); run in the order added.
    using start_step = std::function<void(QMdiArea* area)>;
    static void add_start(start_step step);
    static void run_start(QMdiArea* area);

    // Whether a form that lives outside the window area (a docked bar) is open now: its
    // library says how it tells (`add_open_query`); false for a form without one. The forms
    // that run alone (rebuild, reorganisation) ask it.
    using open_query = std::function<bool()>;
    static void add_open_query(const QString& form, open_query query);
    static bool is_open(const QString& form);

    // Pages one form library makes for another's form, by page class (the guest file's
    // special-price page on the code editors): `make` builds the page into `host`, a page of
    // `form`, and returns it.
    using page_maker = std::function<QWidget*(nelvform& form, QWidget* host)>;
    static void add_page(const QString& page_class, page_maker make);
    // The page made, nullptr when no library registered `page_class`.
    static QWidget* make_page(const QString& page_class, nelvform& form, QWidget* host);

private:
    struct entry {
        maker make;
        opener open;
    };
    static std::map<QString, entry>& forms();
    static std::vector<start_step>& start_steps();
    static std::map<QString, page_maker>& pages();
    static std::map<QString, open_query>& open_queries();
};

}  // namespace forms
