// grid_delegate: the item delegate of the framework's grids. A cell of one line of text,
// neither selected, focused nor being edited, is drawn here as the Fusion style draws it
// (its background, the text in the cell's margins, elided at the right), with the text
// laid out once; the style lays it out four times (for the check, the icon, the text
// rectangle and the text itself), which made up most of a grid's painting. Any other
// cell, and every cell under another style, is left to the style.
// The model gives every cell its text brush, which the common item setup sets on the
// option's palette: that copies the whole palette at every cell (a fifth of a grid's
// painting) unless the palette holds that brush already, so the delegate keeps the view's
// palette once for each text brush it meets.
#pragma once

#include <QPalette>
#include <QStyledItemDelegate>

#include <utility>
#include <vector>

namespace forms {

class grid_delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Draws a cell whose options are set (initStyleOption), as the style would.
    static void draw(QPainter* p, const QStyleOptionViewItem& o);

private:
    // `view` with its text brush set to `foreground`, kept; `view` itself without a brush.
    const QPalette& text_palette(const QPalette& view, const QVariant& foreground) const;

    mutable QPalette palettes_of_;   // the view's palette the kept ones were made from
    mutable std::vector<std::pair<QBrush, QPalette>> palettes_;
};

}  // namespace forms
