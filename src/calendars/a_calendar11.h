// a_calendar11: the activity availability, a page of the room plan's hosts: per day of the
// window, its last day included, the activities the house offers with the day's price, the
// places booked by all reservations and those still free (red when overbooked), and the
// participants' minimum and capacity (engines::activity_days). It only shows.
#pragma once

#include <memory>
#include <vector>

#include "calendars/list_page.h"
#include "engines/activity_days.h"

namespace desk_api {
class page_report;
}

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
    const std::vector<engines::activity_days::row>& rows() const { return rows_; }
    int current_row() const;
    void set_current_row(int row);
    std::unique_ptr<desk_api::page_report> output();

private:
    friend class activity_model;
    activity_model model_;
    std::vector<engines::activity_days::row> rows_;
    QString last_house_;
};

}  // namespace calendars
