// cursor_model: the rows of a db::cursor in its current order, pending rows of the cursor
// included (appended rows in their place, rows marked deleted left out), as a Qt table
// model for the framework's grids.
//
// Rows are read in pages around what the view asks for, by bookmark from the nearest row it
// knows (the top, the bottom, or a row read before), without moving the cursor; they are
// kept until the cursor tells of a change (its events). The model never walks the whole
// table to open, to size its rows or to place the scroll bar: rows become known from the
// top as the view scrolls there, and the whole count is taken only when the bottom or a
// far row is asked for. Near the bottom of a large order the count is estimated
// (db::estimated_count) and the rows are read from the bottom; the count is taken when the
// top is read or met, and the rows known then move to their places (rows come in or go at
// the top, rows_moved tells by how much).
//
// A far row (a seek half-way down a large table) is placed where a sample of the table puts
// its key (db::estimated_place), not counted: the rows read around it keep that
// place until a walk from them meets the top or the bottom, which tells the true place, or a
// row nearer an end than to them is asked for, which costs a read from that end and a count
// of the rows before them; the rows then move there at once (rows_moved). A form that shows
// row numbers asks for exact ones (set_exact_rows).
//
// The row of the cursor's current record is marked as the current row (white on blue);
// the grid moves the cursor when the user moves to another row (go_row).
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QStringList>

#include "platform/db/cursor.h"
#include "platform/xbase/value.h"

namespace forms {

class cursor_model : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit cursor_model(QObject* parent = nullptr);
    ~cursor_model() override;

    // The cursor shown, nullptr to let go of it (the columns stay).
    void set_cursor(db::cursor* c);
    db::cursor* source() const { return cursor_; }
    // The fields of the columns, in column order ("room", "descript"); a name that the
    // cursor does not have shows an empty column.
    void set_fields(const QStringList& fields);
    const QStringList& fields() const { return fields_; }
    // Fields read with every row beside the columns' (those field_at is asked for as the
    // rows are painted); rows are read with these and the columns' fields only.
    void also_read(const QStringList& fields);
    void set_header(int column, const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    void set_alignment(int column, Qt::Alignment align);
    // The header's text and background colours of a column (an invalid background: the style's).
    void set_header_colors(int column, const QColor& text, const QColor& back = {});
    // The font of a column's cells and of its header (the key cards' zones, bold 10-point).
    void set_column_font(int column, const QFont& font);
    // Rows of one read.
    void set_page_size(int rows) { page_ = std::max(8, rows); }
    // Every row at its exact number, far rows counted (a form that shows the numbers).
    void set_exact_rows(bool on) { exact_rows_ = on; }
    // Rows of the order from which a far row's place is estimated rather than counted.
    void set_estimate_from(long long rows) { estimate_from_ = rows; }

    // Rows are made known from the top a page at a time, as the view scrolls; the whole
    // count only when the bottom (of a small order) or a far row is asked for.
    int rowCount(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void know_count();
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The roles a delegate asks for a cell, from one look-up of its row.
    void multiData(const QModelIndex& index, QModelRoleDataSpan roles) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Why the last typed cell was not taken (a number beyond its field), once: the view
    // tells the user.
    QString take_refusal() { return std::exchange(refusal_, QString()); }
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void set_editable(bool on);
    // The row headers are deletion marks (grid_view::set_deletion_mark): blank, never row
    // numbers.
    void set_row_marks(bool on) { row_marks_ = on; }

    // The record number shown in `row`, 0 when there is none.
    long long record_at(int row) const;
    // The value of field column `column` in `row` (null when none).
    xbase::value value_at(int row, int column) const;
    // The value of the cursor's field `field` (an index of the cursor's fields) in `row`,
    // shown in a column or not (null when none; a field neither shown nor read along is
    // read with its row alone).
    xbase::value field_at(int row, int field) const;
    // Rows shown in bold (the guest list's masters); asked with the row for each cell drawn.
    std::function<bool(int row)> bold_row;
    // The text and background colours of a row other than the current one, where the form
    // gives them (a list's subtotal rows); asked with the row for each cell drawn; an
    // invalid colour keeps the grid's own.
    struct row_look {
        QColor text, back;
    };
    std::function<row_look(int row)> row_colors;
    // A cell's text where the form words it otherwise than its field's value shows (a mask,
    // a blank for the row's state); given the row, the column and the value's own text.
    std::function<QString(int row, int column, const QString& text)> cell_text;
    // A column shown from the row by the form, bound to no field (the name of the row's
    // article, the description of the row's code), or a field's column whose cells the form
    // keeps itself (typed into as the field's): `text` is asked for each cell drawn.
    void set_column_text(int column, std::function<QString(int row)> text);
    // Cells the form keeps itself changed in rows `first` to `last`: the views paint them
    // again (the rows themselves stay as read).
    void cells_changed(int first, int last);
    // A value as a cell shows it: text without its trailing blanks, a date in the desk's
    // format, a logical as Y or N.
    static QString shown(const xbase::value& v);
    // A column that shows its logical field as a tick box in every row, without text. A
    // user's tick (a click on the box, Space on the cell) goes to `tick` with the row and the
    // new state; the form decides, and the box then shows what the row holds.
    void set_tick_column(int column, std::function<bool(int row, bool ticked)> tick);
    bool is_tick_column(int column) const { return tick_.count(column) > 0; }
    // The row of the cursor's current record, -1 at the end of the table.
    int row_of_current();
    // Moves the cursor to the record of `row`; false when there is none.
    bool go_row(int row);
    // The record marked as current (white on blue); the cursor's by default.
    void set_highlight(long long recno);
    long long highlight() const { return highlight_; }
    // The row shows the current record (in the highlight's colours).
    bool highlighted(int row) const;

    // Everything read is forgotten and read again when asked for (after the rows changed).
    void reload();
    // While no view shows the rows, a change only lets them go (read again when asked
    // for) and the views are told once, when the model is resumed.
    void set_suspended(bool on);
    bool suspended() const { return suspended_; }
    // Rows are being inserted or removed one by one after a change of the cursor: a view's
    // current index that moves meanwhile is no move of the user's.
    bool changing_rows() const { return changing_rows_; }
    // The marked row follows the cursor's current record; the rows themselves are kept.
    void follow_current();

signals:
    // The rows read around an estimated place stand `by` rows further down than shown, or
    // `by` rows came in at the top (went, when negative) under a count estimated before: the
    // views' current and persistent indexes have moved with them; a view keeps the same rows
    // in sight by scrolling as far.
    void rows_moved(int by);

private:
    int place_far(const db::bookmark& here);
    bool guess_count(long long least);
    void count_exactly(int top_read = -1) const;
    void count_now();
    void settle_count(int by, int top_read) const;
    void tell_grown();
    void move_indexes(int from, int by);
    void tell_later() const;
    void let_go();
    void settle(int by) const;
    void settle_exactly() const;
    void tell_moved();
    const db::row_view* fetch(int row) const;
    const db::row_view* fetch_field(int row, int field) const;
    std::vector<db::row_view> read(const db::bookmark& from, int n, bool backward, bool include_from) const;
    void read_around(int known_row, const db::bookmark& from, int target) const;
    void store_page(int first_row, std::vector<db::row_view>&& page) const;
    void trim_cache(int around) const;
    long long count_rows() const;
    long long shown_rows() const;
    void prime() const;
    void extend_top(int more) const;
    void on_event(const db::cursor_event& e);
    bool replace_in_place(const db::cursor_event& e);
    bool prefix_known() const;
    bool relocate(long long recno);
    bool state_in_place(long long recno);
    bool apply_saved(const db::cursor_event& e);
    void remove_row(int row);
    void insert_row(int row, db::row_view&& view);
    void forget();
    QVariant cell(const db::row_view& r, const QModelIndex& index, int role) const;

    db::cursor* cursor_ = nullptr;
    int listener_ = -1;
    QStringList fields_;
    std::vector<int> field_index_;
    QStringList also_read_;
    std::vector<int> page_fields_;   // the fields a read takes (columns' and read along)
    std::vector<QString> headers_;
    std::vector<Qt::Alignment> align_;
    std::map<int, std::pair<QColor, QColor>> header_colors_;
    std::map<int, QFont> column_fonts_;
    std::map<int, std::function<QString(int row)>> column_text_;
    std::map<int, std::function<bool(int row, bool ticked)>> tick_;
    int page_ = 64;
    bool editable_ = false;
    QString refusal_;
    bool row_marks_ = false;
    bool suspended_ = false;
    bool stale_ = false;  // changed while suspended
    bool changing_rows_ = false;
    // A change of a row was heard since the rows were last read (or the cursor held pending
    // rows then): a revert of every row may change rows, else it changes none.
    bool pending_seen_ = false;
    // The views still know the rows of before the suspension: they hear nothing until the
    // reset that resumes them.
    bool views_behind() const { return suspended_ && stale_; }
    long long highlight_ = 0;
    long long painted_ = 0;   // the bar the views were last told of
    bool paint_due_ = false;  // a move of the bar waits to be told
    void paint_highlight();
    static constexpr int first_page = 256;
    mutable long long count_ = -1;    // every row of the order, -1 until counted
    // count_ is an estimate: the rows known stand at their exact distance from the bottom
    mutable bool count_guessed_ = false;
    mutable int grown_by_ = 0;        // a change of the count not told to the views yet
    mutable bool grown_at_end_ = false;  // told at the end (the top was read), else at the top
    mutable int grown_from_ = 0;      // views' indexes from here down move with the rows known
    mutable bool tell_due_ = false;   // a move or a change of the count waits to be told
    mutable int top_rows_ = 0;        // rows known from the top meanwhile
    mutable std::map<int, db::row_view> rows_;
    // Rows forgotten by a reload, whose storage the next reads take over (a list read again
    // after every commit to its file makes its page without a block per row), up to two pages.
    mutable std::vector<db::row_view> spare_;
    mutable std::vector<std::map<int, db::row_view>::node_type> spare_places_;  // their places in rows_
    std::vector<std::map<int, db::row_view>> letting_go_;  // rows let go of, freed after the event loop's turn
    bool free_due_ = false;
    bool exact_rows_ = false;
    // Up to here a count of the rows before a far row costs a few milliseconds.
    long long estimate_from_ = 50'000;
    mutable bool guessed_ = false;     // the rows known stand at an estimated place
    mutable int moved_by_ = 0;         // a settled place not told to the views yet
    QFont bold_;                       // only its weight set: the view's font made bold
};

}  // namespace forms
