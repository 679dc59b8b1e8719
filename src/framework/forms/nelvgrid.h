// nelvgrid: the record list on page 1 of a maintenance form (NelvGrid1) and of other lists.
// Read-only; the current record in white on blue; zero-width columns kept to the right;
// every row change the user makes tells the record button bar (navrefresh "N"). Each column
// is a search cell (nelvingrid): typing in a searchable column seeks the record. A column of
// tick boxes (cursor_model::set_tick_column) takes a click on its box and Space.
#pragma once

class QContextMenuEvent;

#include "framework/forms/grid_view.h"
#include "framework/forms/nelvingrid.h"

class nelvgrid : public forms::grid_view {
    Q_OBJECT

public:
    nelvgrid(const QString& name, const QString& record_source, QWidget* parent);

    // Adds a column with its search cell.
    nelvingrid& add(const QString& name, const QString& control_source, int width = 80);
    nelvingrid* cell(int column) const;
    nelvingrid* active_cell() const;

    long long record() const { return model_().highlight(); }

    // The key as typed into the active column (what the user's keyboard sends the cell).
    bool type_key(int key, const QString& text = {});

    void start() override;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    // In a form opened to pick a record, a double click takes it (the bar's first button).
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void row_changed() override;
    void column_entered(int column, int previous) override;
    // A click on a column's header: a search column becomes the current one and the list
    // takes its order (the only click that sorts the list).
    virtual void header_clicked(int column);
};
