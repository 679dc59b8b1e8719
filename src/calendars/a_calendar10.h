// a_calendar10: the meal plan, a page of the room plan's hosts: the meals of the house's
// board rows from the window's first day through its last, per reservation (or summed
// guest category) and day, summed per day and for the window, split by meal type or not
// (engines::calendars::meal_plan). Its switches: the order, the split and the category summing.
#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "calendars/list_page.h"
#include "desk_api/desk_api_fwd.h"
#include "engines/calendars/meal_plan.h"
#include "framework/forms/forms_fwd.h"

namespace calendars {

class a_calendar10;

class meal_model : public page_model {
public:
    explicit meal_model(a_calendar10& page) : page_(page) {}
    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 10; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    a_calendar10& page_;
};

class a_calendar10 : public list_page {
    Q_OBJECT
public:
    a_calendar10(desk_api::page_host& host, QWidget* page);
    ~a_calendar10() override;

    void fillgrid() override;
    void report(const QString& mode) override;

    QString type_st = QStringLiteral("A"), guesttype_st = QStringLiteral("A");
    // The switches as their menus give them.
    void choose_order(const QString& tag);
    void choose_type_st(const QString& mode);
    void choose_guesttype_st(const QString& mode);
    QString cell(int row, int column) const;
    const std::vector<engines::calendars::meal_plan::row>& shown() const { return shown_; }
    std::unique_ptr<desk_api::page_report> output();

    nelvcmdbutton *cmdbo1 = nullptr, *cmdbo2 = nullptr, *cmdbo3 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class meal_model;
    void open_reservation(int row, bool menu);
    meal_model model_;
    std::vector<engines::calendars::meal_plan::row> rows_, shown_;
    int lastrelativerow_ = 0;
};

}  // namespace calendars
