/*
 * Assembles a form from a page frame, a list page and a button bar. The constructor makes only the
 * frame and the builder; make_list_page() and make_bar() add their parts, and place_pages() lays
 * them out, so it comes last.
 */
#include "framework/forms/list_form.h"

#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvpageframe.h"

namespace forms {

// The frame is made inside build's initializer because build needs it; pages is declared before
// build, so its own nullptr default has already been applied.
list_form::list_form(const QString& name, const QString& alias, QWidget* parent, const QString& key_tag)
    : nelvform(name, parent), build(*this, *(pages = new nelvpageframe(this)), alias, key_tag), alias_(alias)
{
}

void list_form::make_list_page(std::vector<page_item> below)
{
    std::vector<page_item> items{widget([this](QWidget* list) -> QWidget* {
        return grid = new nelvgrid(QStringLiteral("NelvGrid1"), alias_, list);
    })};
    for (page_item& i : below)
        items.push_back(std::move(i));
    build.page(QStringLiteral("Page1"), stack(std::move(items)));
    build.set_grid(grid);
}

void list_form::make_bar()
{
    bar = new nelvbtns(*this);
    bar->alias = alias_;
}

void list_form::place_pages(std::vector<page_item> above_bar)
{
    std::vector<page_item> items{fill(pages)};
    for (page_item& i : above_bar)
        items.push_back(std::move(i));
    // Needs make_bar() to have run, since bar is nullptr until then.
    items.push_back(widget(bar));
    build.place(*this, stack(std::move(items)));
}

}  // namespace forms
