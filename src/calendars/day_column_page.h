// day_column_page: the one frame of the room plan's day-column calendars (reservations by
// day, beds by category, free beds per room type, the room-type price plan, the daily
// prices): a caption column and one column per day of the host's window (at most 31). The
// frame owns the page protocol (the host's flags and fill), the day headers, the weekday row
// with the house's marked days, the loop over the houses of the organisation, the position
// memory across refills, the colours and the output; a page adds only its rows.
//
// The rows are the page's own (engines::calendars::calendar_row values): no page reads another page's
// rows or cursor. The print cursor of a page is made from the rows when it prints.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

#include "calendars/list_page.h"
#include "desk_api/desk_api_fwd.h"
#include "engines/calendars/calendar_days.h"

namespace calendars {

class day_column_page;

class day_model : public page_model {
public:
    explicit day_model(day_column_page& page) : page_(page) {}
    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 32; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void changed(int row, int column) { emit dataChanged(index(row, column), index(row, column)); }

private:
    day_column_page& page_;
};

class day_column_page : public list_page {
    Q_OBJECT
public:
    // What a page is: its class, the cursor and layout of its output, its caption column's
    // text row, and which parts of the frame it uses.
    struct design {
        QString class_name, cursor, layout, callid, caption_row;
        bool house_loop = false;        // every house of the organisation (typertype)
        bool weekday_headers = false;   // date, line break, weekday
        bool tips = false;              // the marked day's text on the day cells
        bool second_row = false;        // a fixed row 2: the house's free beds
        bool text_colour_ft = true;     // colorft (else colorf) for the day cells' text
        enum class memory { record, key, top } position = memory::record;
    };

    day_column_page(desk_api::page_host& host, QWidget* page, design d);
    ~day_column_page() override;

    // host_grid
    void fillgrid() override;
    void report(const QString& mode) override;

    // What is shown (row 0 = the weekday row).
    const std::vector<engines::calendars::calendar_row>& rows() const { return rows_; }
    QString cell(int row, int column) const;      // column 0 = the caption
    QString header(int column) const;             // column 0 = the caption's heading
    QString tip(int column) const;                // the marked day's text of a day column
    int current_row() const;
    void set_current_row(int row);
    // The output of the page: its rows in a print cursor named as the page's cursor.
    std::unique_ptr<desk_api::page_report> output();
    bool print_to(const QString& pdf_file);

    QWidget* bar = nullptr;  // above the grid, hidden unless the page puts switches there
    int lastrelativerow = 0;
    // The houses of the last fill, in their order (org + firm).
    QStringList filled_houses;

    // The colours of a cell, by the host's rules (RGB integers).
    long long background(int row, int column) const;
    long long foreground(int row, int column) const;

protected:
    // The page's rows after the fixed ones, for the host's house (once) or, with the house
    // loop, for each house in turn (the host's house set to it while it runs).
    virtual void fillfirm(engines::calendars::calendar_days& days, const QString& org, const QString& firm, const QString& descript,
                          std::vector<engines::calendars::calendar_row>& rows) = 0;
    // The page's own steps before and after the rows (the list modes, the sort).
    virtual void before_fill() {}
    virtual void after_fill(std::vector<engines::calendars::calendar_row>& rows) { (void)rows; }
    // The key of a row for the position memory by key.
    virtual QString row_key(const engines::calendars::calendar_row& r) const { return r.ident; }
    // A day cell may be edited (the daily prices); the text typed when it is left.
    virtual bool editable(int row, int column) const { (void)row; (void)column; return false; }
    virtual void cell_left(int row, int column, const QString& text) { (void)row; (void)column; (void)text; }
    virtual void caption_clicked(int row, bool menu) { (void)row; (void)menu; }
    bool eventFilter(QObject* watched, QEvent* e) override;

    design design_;
    std::vector<engines::calendars::calendar_row> rows_;
    std::array<QString, engines::calendars::calendar_row::days> tips_;
    QStringList headers_;
    day_model model_;
    friend class day_model;

private:
    void Init();
    void restore_position(int row);
    int caption_width_ = 160;
    QString last_house_;
};

}  // namespace calendars
