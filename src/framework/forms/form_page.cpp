#include "framework/forms/form_page.h"

#include <unordered_map>

#include <QBoxLayout>
#include <QVBoxLayout>

#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"

namespace forms {

namespace {

// The standing pages by their form (the form's object, as find_page is asked with it).
std::unordered_map<const QObject*, std::vector<form_page*>>& made_pages()
{
    static std::unordered_map<const QObject*, std::vector<form_page*>> pages;
    return pages;
}

}  // namespace

form_page::form_page(nelvform& form, QWidget* host, const QString& page_class)
    : QWidget(host), form_(form), page_class_(page_class)
{
    setObjectName(QStringLiteral("page"));
    setProperty("page_class", page_class);
    made_pages()[static_cast<const QObject*>(&form)].push_back(this);
}

form_page::~form_page()
{
    auto& pages = made_pages();
    const auto it = pages.find(static_cast<const QObject*>(&form_));
    if (it == pages.end())
        return;
    std::erase(it->second, this);
    if (it->second.empty())
        pages.erase(it);
}

const std::vector<form_page*>& pages_of(const QObject& form)
{
    static const std::vector<form_page*> none;
    const auto& pages = made_pages();
    const auto it = pages.find(&form);
    return it == pages.end() ? none : it->second;
}

bool form_page::editing() const
{
    auto* b = dynamic_cast<nelvbtns*>(form_.bar_widget());
    return b && b->editmode();
}

void stand_on_host(form_page& page)
{
    QWidget* host = page.parentWidget();
    if (!host)
        return;
    auto* lay = host->layout() ? qobject_cast<QBoxLayout*>(host->layout()) : new QVBoxLayout(host);
    if (!lay)
        return;
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(&page);
    // at once, not when the event loop next turns: the bar's Add puts the focus into it
    page.show();
}

}  // namespace forms
