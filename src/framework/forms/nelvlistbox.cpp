/*
 * Sets up a flat tree widget with single selection and handles its rows by position, counted from
 * 0. Rows go in and come out as string lists, one text per column.
 */
#include "framework/forms/nelvlistbox.h"

#include <QHeaderView>

nelvlistbox::nelvlistbox(const QString& name, int columns, QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(name);
    setColumnCount(std::max(1, columns));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setVisible(columns > 1);
    header()->setStretchLastSection(true);
}

void nelvlistbox::add_row(const QStringList& row, int position)
{
    auto* item = new QTreeWidgetItem(row);
    // Rows may be reordered by dragging, never dropped into one another.
    item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    // With three rows, position 1 inserts before the second row, while 3 or -1 appends.
    if (position < 0 || position >= count())
        addTopLevelItem(item);
    else
        insertTopLevelItem(position, item);
}

QStringList nelvlistbox::row(int index) const
{
    QStringList out;
    // An index outside the list finds no item and gives an empty row.
    if (QTreeWidgetItem* item = topLevelItem(index))
        for (int c = 0; c < columnCount(); ++c)
            out << item->text(c);
    return out;
}

int nelvlistbox::current() const
{
    QTreeWidgetItem* item = currentItem();
    return item ? indexOfTopLevelItem(item) : -1;
}

void nelvlistbox::set_current(int index)
{
    // An index outside the list, such as -1, leaves no row current.
    if (QTreeWidgetItem* item = topLevelItem(index))
        setCurrentItem(item);
    else
        setCurrentItem(nullptr);
}
