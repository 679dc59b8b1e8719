/*
 * Fills a combo box from calls that number items and columns from 1.
 */
#include "framework/forms/combo_list_target.h"

#include <QComboBox>

void combo_list_target::clear() { box_.clear(); }

int combo_list_target::count() const { return box_.count(); }

void combo_list_target::add_item(int item, int column, const QString& text)
{
    while (box_.count() < item)
        box_.addItem(QString());
    if (column == 1)
        box_.setItemData(item - 1, text);
    // The code comes from the item's data, so column 1 has to arrive first: "AB", then "Alpha" in
    // column 2, shows "AB - Alpha".
    const QString code = box_.itemData(item - 1).toString().trimmed();
    if (column == 1 || !with_description_)
        box_.setItemText(item - 1, code);
    else
        box_.setItemText(item - 1, code + QStringLiteral(" - ") + text.trimmed());
}
