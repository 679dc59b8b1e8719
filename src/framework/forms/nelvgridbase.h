// nelvgridbase: the base of the editable and calendar grids on detail pages. Zero-width
// columns are hidden (and kept to the right); with g_gridtip "Y" the grid's tooltip is
// made of the descriptions of the codes "<class>_1" .. "<class>_7" of the list "tooltip".
// Its cells (nelvingridchild) take their header and width from the text table. An input
// grid whose name contains "i_" is editable in edit mode only.
#pragma once

#include <vector>

#include "framework/forms/grid_view.h"
#include "framework/forms/nelvingridchild.h"

class nelvgridbase : public forms::grid_view {
    Q_OBJECT

public:
    nelvgridbase(const QString& name, const QString& record_source, QWidget* parent,
                 const QString& class_name = QStringLiteral("nelvgridbase"));

    nelvingridchild& add(const QString& name, const QString& control_source, int width = 80);
    // A column the grid words from the row (a code's or a house's name), bound to no field:
    // shown, never typed.
    nelvingridchild& add_shown(const QString& name, std::function<QString(int row)> text, int width = 80);
    // One column of a list written as a table: a field of the grid's record source, its
    // header's text row (the field's when empty), and whether it lines up on the right.
    struct field_column {
        QString field;
        int width = 80;
        QString header = {};
        bool right = false;
    };
    // The columns Column<n>, Column<n+1>, ... after those the grid holds, in the order given.
    void add_columns(const std::vector<field_column>& fields);
    // A list to read: a click selects the whole row, and no cell is typed into (an input
    // grid, "i_" in its name, still opens for typing in edit mode).
    void read_only_rows();
    // Orders the columns and shows only those wider than 1 pixel.
    std::vector<int> order_and_hide();
    // The tooltip of the codes of the list "tooltip" for this grid's class.
    QString code_tooltip();

    void start() override;
    void refresh_grid() override;

    int lastrelativerow = 0;

private:
    QString class_name_;
};
