// cursor_model: the rows of a db::cursor in its current order, pending rows of the cursor
// included (appended rows in their place, rows marked deleted left out), as a Qt table
// model for the framework's grids.
//
// Rows are read lazily in pages around what the view asks for and kept while nothing
// changes; the model never walks the whole table to open, to size its rows or to place the
// scroll bar: it starts from the nearest row it knows (the top, the bottom, or a row read
// before). Reading leaves the cursor where it stood: the record pointer, its relations and
// its pending changes are as before each call.
//
// The row of the cursor's current record is marked as the current row (white on blue);
// the grid moves the cursor when the user moves to another row (go_row).
#pragma once

#include <map>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

#include "platform/xbase/value.h"

namespace db {
class cursor;
}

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
    void set_header(int column, const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    void set_alignment(int column, Qt::Alignment align);
    // Rows of one read.
    void set_page_size(int rows) { page_ = std::max(8, rows); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void set_editable(bool on);

    // The record number shown in `row`, 0 when there is none.
    long long record_at(int row) const;
    // The value of field column `column` in `row` (null when none).
    xbase::value value_at(int row, int column) const;
    // The row of the cursor's current record, -1 at the end of the table.
    int row_of_current() const;
    // Moves the cursor to the record of `row`; false when there is none.
    bool go_row(int row);
    // The record marked as current (white on blue); the cursor's by default.
    void set_highlight(long long recno);
    long long highlight() const { return highlight_; }

    // Everything read is forgotten and read again when asked for (after the rows changed).
    void reload();
    // The marked row follows the cursor's current record; the rows themselves are kept.
    void follow_current();

private:
    struct row_data {
        long long recno = 0;
        std::vector<xbase::value> values;
    };

    const row_data* fetch(int row) const;
    void read_from(int known_row, long long known_recno, int target) const;
    void trim_cache(int around) const;
    long long count_rows() const;
    row_data snapshot() const;

    db::cursor* cursor_ = nullptr;
    QStringList fields_;
    std::vector<int> field_index_;
    std::vector<QString> headers_;
    std::vector<Qt::Alignment> align_;
    int page_ = 64;
    bool editable_ = false;
    long long highlight_ = 0;
    mutable long long count_ = -1;
    mutable std::map<int, row_data> rows_;
};

}  // namespace forms
