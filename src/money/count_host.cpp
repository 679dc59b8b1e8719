/*
 * Keeps a table of count page makers by name, filled through add_count_page and read by
 * make_count_page.
 */
#include "money/count_host.h"

#include <QHash>

namespace money {

namespace {

QHash<QString, count_page_maker>& makers()
{
    // Made on first use, so makers can be added at any time, even during static initialisation.
    static QHash<QString, count_page_maker> m;
    return m;
}

}  // namespace

void add_count_page(const QString& name, count_page_maker make)
{
    // A second maker under the same name replaces the first.
    makers().insert(name, std::move(make));
}

count_page* make_count_page(const QString& name, count_host& host, QWidget* parent)
{
    const auto it = makers().constFind(name);
    return it == makers().cend() ? nullptr : (*it)(host, parent);
}

}  // namespace money
