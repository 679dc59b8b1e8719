// grid_delegate: the item delegate of the framework's grids. A cell of one line of text,
// neither selected, focused nor being edited, is drawn here as the Fusion style draws it
// (its background, the text in the cell's margins, elided at the right), with the text
// laid out once; the style lays it out four times (for the check, the icon, the text
// rectangle and the text itself), which made up most of a grid's painting. Any other
// cell, and every cell under another style, is left to the style.
#pragma once

#include <QStyledItemDelegate>

namespace forms {

class grid_delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Draws a cell whose options are set (initStyleOption), as the style would.
    static void draw(QPainter* p, const QStyleOptionViewItem& o);
};

}  // namespace forms
