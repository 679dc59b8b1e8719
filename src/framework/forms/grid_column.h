// grid_column: one column of a framework grid together with its cell control. It binds the
// column to a field (control_source "alias.field" or "field") and takes the column's
// header text, width and alignment from the field's "LA" row of the text table, so that
// installations label and size grid columns per form, pool and language.
//
//   header      which row labels the column: empty = the field of the control source,
//               a field name = that row, "*no" = header and width stay as designed
//   alignright  above 0 right-aligns the column's header (the row may set it)
//
// The list grid's search cell (nelvingrid) and the input grid's cell (nelvingridchild)
// are grid columns.
#pragma once

#include <functional>

#include <QColor>
#include <QObject>
#include <QString>

#include "framework/forms/forms_fwd.h"

namespace forms {

class grid_column : public QObject {
    Q_OBJECT

public:
    grid_column(grid_view& grid, const QString& name, const QString& control_source, int width = 80);
    ~grid_column() override;

    grid_view& grid() const { return grid_; }
    int column() const;                 // 0-based creation index in the grid
    QString control_source;
    QString header;
    int alignright = 0;
    int width = 80;                     // as designed, then as the text row gives it
    QString caption;                    // the header caption shown
    QString tooltiptext;                // the cells' own tooltip; empty: the grid's
    // The current row's cell colours and font, where the form gives them (cell controls that
    // take the focus wear them).
    std::function<QColor()> dynamic_back_color;
    std::function<QColor()> dynamic_fore_color;
    std::function<QString()> dynamic_font_name;

    // The field whose "LA" row labels the column, cut to 10 characters.
    QString label_field() const;
    // Header caption, width and alignment from the text row (see above).
    virtual void init_labels();
    // Again during a house change (the new house may use another pool); true when the
    // width changed.
    bool refresh_labels();

private:
    grid_view& grid_;
};

}  // namespace forms
