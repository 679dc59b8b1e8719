// a_calendar01: the year view, a page of the room plan's hosts: a column per month and a
// row per day of the month with the house's free beds and the letters of its marked days,
// weekends shaded. Entering a day moves the host's first day there, so the view serves as
// the other pages' date picker. It refills only when the year changes (or on a refresh).
#pragma once

#include <memory>

#include <QAbstractTableModel>

#include "calendars/list_page.h"
#include "desk_api/desk_api_fwd.h"
#include "engines/calendars/calendar_days.h"

namespace calendars {

class a_calendar01;

class year_model : public page_model {
public:
    explicit year_model(a_calendar01& page) : page_(page) {}
    int rowCount(const QModelIndex& = {}) const override { return 31; }
    int columnCount(const QModelIndex& = {}) const override { return 13; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    a_calendar01& page_;
};

class a_calendar01 : public list_page {
    Q_OBJECT
public:
    a_calendar01(desk_api::page_host& host, QWidget* page);
    ~a_calendar01() override;

    void fillgrid() override;
    void report(const QString& mode) override;

    // The year shown and its figures (kalen_array, kalen_array_n, weekend_array).
    int year = 0;
    engines::calendars::calendar_days::year_figures figures;
    // A day cell entered (day 1..31, month 1..12): the host's first day moves there; false
    // for a day the month does not have (nothing moves).
    bool enter_day(int day, int month);
    QString tip = {};  // the marked day's text of the cell entered last
    std::unique_ptr<desk_api::page_report> output();
    bool print_to(const QString& pdf_file);


private:
    friend class year_model;
    year_model model_;
};

}  // namespace calendars
