// list_page: what the grid pages of the calendars share (the day-column pages, the year
// view, the room list, the meal plan): the page's face towards its host (the page-grid
// protocol and a form control named after its class) and its grid, read-only with rows of
// 19 pixels, whose column headings and widths come from the text rows "LA" (a column of
// width 1 or less is hidden).
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>
#include <QWidget>

#include "desk_api/desk_api_fwd.h"
#include "desk_api/host_grid.h"
#include "framework/forms/form_control.h"

class QAbstractItemModel;

namespace calendars {

// The model of a page's grid: its rows change in one reset.
class page_model : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void reset(const std::function<void()>& change)
    {
        beginResetModel();
        change();
        endResetModel();
    }
};

class list_page : public QWidget, public desk_api::host_grid, public forms::form_control {
    Q_OBJECT
public:
    list_page(desk_api::page_host& host, QWidget* page, QString class_name);

    QString class_name() const override { return class_name_; }
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::grid; }
    xbase::value value() const override { return {}; }
    void set_value(const xbase::value&) override {}

    QTableView* grid = nullptr;
    // The heading of a column, as its text row gives it ("*** " + the key without one).
    QString heading(int column) const { return column >= 0 && column < headings_.size() ? headings_[column] : QString(); }

protected:
    // The grid over `model`, whole rows selected or single cells; its columns (text-row key,
    // width without a row) in order.
    void make_grid(QAbstractItemModel* model, bool whole_rows, const std::vector<std::pair<QString, int>>& columns);

    desk_api::page_host& host_;
    QStringList headings_;

private:
    QString class_name_;
};

}  // namespace calendars
