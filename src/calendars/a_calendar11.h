// a_calendar11: the activity availability, a page of the room plan's hosts: per day of the
// window, its last day included, the activities the house offers with the day's price, the
// places booked by all reservations and those still free (red when overbooked), and the
// participants' minimum and capacity (engines::calendars::activity_days). It only shows.
#pragma once

#include <memory>
#include <vector>

#include "calendars/list_page.h"
#include "desk_api/desk_api_fwd.h"
#include "engines/calendars/activity_days.h"
#include "framework/forms/type_ahead.h"

class QKeyEvent;

namespace calendars {

class a_calendar11;

class activity_model : public page_model {
public:
    explicit activity_model(a_calendar11& page) : page_(page) {}
    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 9; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    a_calendar11& page_;
};

class a_calendar11 : public list_page {
    Q_OBJECT
public:
    a_calendar11(desk_api::page_host& host, QWidget* page);
    ~a_calendar11() override;

    void fillgrid() override;
    void report(const QString& mode) override;

    QString cell(int row, int column) const;
    const std::vector<engines::calendars::activity_days::row>& rows() const { return rows_; }
    int current_row() const;
    void set_current_row(int row);
    std::unique_ptr<desk_api::page_report> output();
    // A key typed in the name column (column 1): the search by name, upper-cased, goes to the
    // first row in the shown order whose name begins with it; the column's heading shows the
    // text. True when the search took the key.
    bool type_name(const QKeyEvent& e);
    // The heading of column 1 as shown: the search text while one is typed.
    QString name_heading() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class activity_model;
    activity_model model_;
    std::vector<engines::calendars::activity_days::row> rows_;
    QString last_house_;
    forms::type_ahead search_;
    QString search_shown_;   // the text the name heading shows, empty: its own
};

}  // namespace calendars
