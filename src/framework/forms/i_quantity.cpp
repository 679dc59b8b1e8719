/*
 * Pairs each widening of the host column with one narrowing through widened_, so that repeated
 * focus calls cannot shift the width twice. Without a column the cell only takes on the colours.
 */
#include "framework/forms/i_quantity.h"

#include "framework/forms/grid_column.h"
#include "framework/forms/grid_view.h"

i_quantity::i_quantity(QWidget* parent, forms::grid_column* host) : nelvspinner(QStringLiteral("i_quantity"), parent), column(host)
{
    setRange(0, 999);
}

void i_quantity::on_refresh()
{
    nelvspinner::on_refresh();
    // Set after the base refresh, so that 0 to 999 holds whatever range that left.
    setRange(0, 999);
}

void i_quantity::got_focus()
{
    if (QWidget* container = parentWidget()) {
        QPalette p = palette();
        p.setColor(QPalette::Base, container->palette().color(container->backgroundRole()));
        p.setColor(QPalette::Text, container->palette().color(container->foregroundRole()));
        setPalette(p);
    }
    if (column && !widened_) {
        // A column of 60 goes to 100 here and back to 60 in lost_focus().
        widened_ = true;
        column->width += widening;
        column->grid().column_changed(*column);
    }
}

void i_quantity::lost_focus()
{
    if (column && widened_) {
        widened_ = false;
        column->width -= widening;
        column->grid().column_changed(*column);
    }
}
