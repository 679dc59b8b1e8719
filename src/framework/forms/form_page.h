// form_page: a page of a form's page frame that is a class of its own (the reservation
// form's stay, customer, terms, text, rooms, paths and billing pages; the guest form's
// address page). The page stands on the frame's page it is made on, named "page" (what
// findChild and configuration look for) and carrying `page_class`, the name configuration
// sees ("s_reser2", "s_guest2"): classes are named for what they edit, object names stay.
//
// A page class derives from form_page, lays itself out with forms::form_builder in its
// constructor, and refreshes in refresh_page(); start_page() runs once it stands on its
// host (start its grids, the first refresh). make_page<P>() is the page maker every form
// installs its pages with; find_page<P>() finds a made page.
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include <QString>
#include <QWidget>

#include "framework/forms/forms_fwd.h"

namespace forms {

class form_page : public QWidget {
    Q_OBJECT
public:
    form_page(nelvform& form, QWidget* host, const QString& page_class);
    ~form_page() override;

    nelvform& form() const { return form_; }
    const QString& page_class() const { return page_class_; }
    // The edit-state gate of every page: whether the form's record bar edits (false for a
    // form without one).
    bool editing() const;

    // Once the page stands on its host: its grids started, its first refresh.
    virtual void start_page() { refresh_page(); }
    // The page's work after every refresh of the form (navigation, mode, house).
    virtual void refresh_page() {}

protected:
    nelvform& form_;

private:
    QString page_class_;
};

// The page `page` placed on the host it was made on (the host's column, no margins).
void stand_on_host(form_page& page);

// The page maker: a P made on `host` (P(form, host, rest...)), placed and started.
template <class P, class Form, class... A>
P* make_page(Form& form, QWidget* host, A&&... rest)
{
    auto* page = new P(form, host, std::forward<A>(rest)...);
    stand_on_host(*page);
    page->start_page();
    return page;
}

// The first pages of a maintenance form's page frame: the list, then the record's first
// page of inputs (where Add and Edit go).
inline constexpr int list_page = 1;
inline constexpr int record_page = 2;

// The number of page class P on its form's page frame: the number its class name ends in
// ("s_reser11" is page 11), as configuration numbers the pages by their classes.
template <class P>
constexpr int page_number()
{
    constexpr const char* name = P::page_class;
    int end = 0;
    while (name[end] != 0)
        ++end;
    int start = end;
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
        --start;
    int n = 0;
    for (int i = start; i < end; ++i)
        n = n * 10 + (name[i] - '0');
    return n;
}

// The pages made on `form` and standing, in the order they were made: a form keeps the list,
// so that asking for a page (the save asks for several, each time) walks no widget tree.
const std::vector<form_page*>& pages_of(const QObject& form);

// The made page of class P on `form`, nullptr before it is made.
template <class P>
P* find_page(const QObject& form)
{
    static_assert(std::is_base_of_v<form_page, P>);
    for (form_page* page : pages_of(form))
        if (P* p = qobject_cast<P*>(page))
            return p;
    return nullptr;
}

}  // namespace forms
