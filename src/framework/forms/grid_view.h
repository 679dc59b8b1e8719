// grid_view: the base of the framework's grids, a Qt table view over a cursor_model. It
// holds the grid's columns (grid_column), orders them (zero-width columns to the right
// end), registers itself with its form so that a switch of databases can re-point it, and
// is a control of the form (kind grid) found by its name.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QTableView>

#include "framework/forms/cursor_model.h"
#include "framework/forms/form_control.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

namespace forms {

class grid_view : public QTableView, public form_control, public form_grid {
    Q_OBJECT

public:
    // `record_source`: alias of the cursor the grid shows.
    grid_view(const QString& name, const QString& record_source, QWidget* parent);
    ~grid_view() override;

    QString record_source;
    cursor_model& model_() { return model_data_; }
    const cursor_model& model_() const { return model_data_; }
    db::cursor* source() const;
    // The width a column is shown at: its text row's, widened for a code that would not fit.
    int shown_width(const grid_column& c) const;

    // Adds a column bound to `control_source` (the grid owns it).
    template <class Column, class... Args>
    Column& add_column(const QString& name, const QString& control_source, Args&&... args)
    {
        auto* c = new Column(*this, name, control_source, std::forward<Args>(args)...);
        columns_.push_back(c);
        rebuild_fields();
        return *c;
    }
    const std::vector<grid_column*>& columns() const { return columns_; }
    grid_column* column_named(const QString& name) const;
    void column_changed(const grid_column& c);  // header or width of a column changed

    // Display order: columns of more than 1 pixel keep their creation order from the left,
    // the others gather at the right end in reverse creation order. Returns the 1-based
    // display order of each column in creation order.
    std::vector<int> columnorder();
    static std::vector<int> display_order(const std::vector<int>& widths);

    // Start: register with the form, read the columns' texts, order them, show the cursor.
    virtual void start();

    // form_control
    QWidget* widget() override { return this; }
    control_kind kind() const override { return control_kind::grid; }
    xbase::value value() const override { return xbase::value::null(); }
    void set_value(const xbase::value&) override {}
    void apply_edit_state(bool enabled, bool read_only) override;

    // form_grid
    void release_source() override;
    void restore_source() override;
    void refresh_grid() override;
    // Its form is worked on hidden: the model only lets its rows go until the grid shows.
    void rest_while_hidden();

    // The row of the cursor's current record into view, marked as current.
    void show_current();

    // A deletion mark at the head of each row, shown while `shown` says so (checked at each
    // refresh and change of the edit state): a click on a row's mark marks its record
    // deleted in the cursor, buffered like any change of the form (written or reverted
    // with it), and the row leaves the grid. `deleting` may refuse the row first.
    void set_deletion_mark(std::function<bool()> shown, std::function<bool(int row)> deleting = {});
    bool deletion_mark_shown() const;
    // The click on the mark of `row` (0-based): false when no mark is shown or the row has
    // no record.
    bool mark_deleted(int row);
    // The column the user works in (kept while the rows are read again).
    int current_column() const { return current_column_; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // A typed cell that its field cannot hold is not taken, and the user told why.
    void commitData(QWidget* editor) override;
    // A hidden grid (a page not shown) lets its rows go at each change without reading them
    // again; it reads them once when it shows.
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    // The user moved to another row (the cursor already stands on it).
    virtual void row_changed() {}
    // The user moved to another column.
    virtual void column_entered(int /*column*/, int /*previous*/) {}
    nelvform* owner_form() const { return form(); }
    bool following_ = false;  // the view follows the cursor: no row change of the user

private:
    void rebuild_fields();
    void show_deletion_mark();
    std::function<bool()> deletion_shown_;
    std::function<bool(int row)> deleting_;

    cursor_model model_data_;
    bool show_pending_ = false;  // show_current() waits for the grid to show
    std::vector<grid_column*> columns_;
    int current_column_ = 0;
};

// A form that code works on without showing it (a hidden form of a pool): while it is
// hidden its grids read and show no rows and its refresh leaves them waiting; they are
// refreshed as the form shows.
void set_worked_hidden(nelvform& form, bool on);
// The form is worked on hidden and not shown now.
bool worked_hidden(const nelvform& form);

}  // namespace forms
