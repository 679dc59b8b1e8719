// nelvcomboboxgridh: the narrow code picker over a list-grid column's header ("x_" + the
// column's field). It lists the field's codes as the code picker does, but takes no typing
// and writes nothing: choosing a code puts the list on the first record with that code,
// through the column's search cell (column number `xcolumn` of NelvGrid1).
#pragma once

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvcombobox.h"

class nelvcomboboxgridh : public nelvcombobox {
    Q_OBJECT
public:
    explicit nelvcomboboxgridh(const QString& name, QWidget* parent = nullptr);

    QString xcolumn;   // the grid column it serves, as text ("1", "12")

    void fillbox() { fill(); }
    db::cursor* table() const override;   // the grid's list table
    nelvgrid* grid() const;
    // The user's choice: the dependent picker emptied, the list sought to the code.
    void choose(const QString& code);
    bool valid() override { return true; }   // always lets the focus go

protected:
    void on_refresh() override;
};
