// a_calendar05: the room availability list, a page of the room plan's hosts: a row per
// room of the house with its beds free on every night of the window, the allotment marks
// (of the window's holder, of another), the gender state its bookings give it and the
// reservations in it (engines::availability::room_availability). Orders: building, room, bed, free.
#pragma once

#include <memory>
#include <vector>

#include <QAbstractTableModel>

#include "calendars/list_page.h"
#include "desk_api/desk_api_fwd.h"
#include "engines/availability/room_availability.h"

namespace calendars {

class a_calendar05;

class room_model : public page_model {
public:
    static constexpr int columns = 13;
    explicit room_model(a_calendar05& page) : page_(page) {}
    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return columns; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    a_calendar05& page_;
};

class a_calendar05 : public list_page {
    Q_OBJECT
public:
    a_calendar05(desk_api::page_host& host, QWidget* page);
    ~a_calendar05() override;

    void fillgrid() override;
    void report(const QString& mode) override;

    // The order chosen: the rows re-sorted, the first row current, no refill.
    void choose_order(const QString& tag);
    // What a cell shows (column 0 .. 12).
    QString cell(int row, int column) const;
    const std::vector<engines::availability::room_availability::room_row>& rows() const { return rows_; }
    int current_row() const;
    void set_current_row(int row);
    std::unique_ptr<desk_api::page_report> output();

    QStringList w_des_sex;  // the gender texts by state 1 .. 6 (element 4 empty)

private:
    friend class room_model;
    room_model model_;
    std::vector<engines::availability::room_availability::room_row> rows_;
    QString last_house_;
    int lastrelativerow_ = 0;
};

}  // namespace calendars
