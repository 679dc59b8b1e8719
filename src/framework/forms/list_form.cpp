#include "framework/forms/list_form.h"

#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvpageframe.h"

namespace forms {

list_form::list_form(const QString& name, const QString& alias, QWidget* parent, const QString& key_tag)
    : nelvform(name, parent), build(*this, *(pages = new nelvpageframe(this)), alias, key_tag), alias_(alias)
{
}

void list_form::make_list_page()
{
    build.page(QStringLiteral("Page1"), stack({widget([this](QWidget* list) -> QWidget* {
                   return grid = new nelvgrid(QStringLiteral("NelvGrid1"), alias_, list);
               })}));
    build.set_grid(grid);
}

void list_form::make_bar()
{
    bar = new nelvbtns(*this);
    bar->alias = alias_;
}

void list_form::place_pages() { build.place(*this, stack({fill(pages), widget(bar)})); }

}  // namespace forms
