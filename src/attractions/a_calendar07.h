// a_calendar07: the meeting-room time-slot plan, a page of the room plan's hosts: one row per
// meeting room and day of the host's period with its time sections (engines::availability::croom_plan),
// overbooking rows "*", blocks "S" of related rooms and grey closed or invalid days. A click on
// a booked section opens its reservation as the user's default way says, a right click the
// reservation menu. The page only reads.
#pragma once

#include <memory>

#include <QAbstractTableModel>
#include <QTableView>

#include "desk_api/desk_api_fwd.h"
#include "desk_api/host_grid.h"
#include "engines/availability/croom_plan.h"
#include "platform/db/db_fwd.h"

namespace attractions {

class croom_model : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& = {}) const override { return int(rows.size()); }
    int columnCount(const QModelIndex& = {}) const override { return cols + 4; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void reset(std::vector<engines::availability::croom_row> r)
    {
        beginResetModel();
        rows = std::move(r);
        endResetModel();
    }
    std::vector<engines::availability::croom_row> rows;
    QStringList headers;  // the 28 captions
    int cols = 24;
};

class a_calendar07 : public QTableView, public desk_api::host_grid {
    Q_OBJECT

public:
    a_calendar07(desk_api::page_host& host, QWidget* page);

    void fillgrid() override;
    void report(const QString& mode) override;
    // The output of the page: the layout "r_calendar07" over the rows as shown (w_croomres),
    // with the column captions as p_self.head_croom, head_seatn, head_regdate, head_section01..24.
    std::unique_ptr<desk_api::page_report> output();
    QString class_name() const override { return QStringLiteral("a_calendar07"); }
    // The reservation of a section cell, empty for a free, grey or blocked one.
    QString ident_at(const QModelIndex& index) const;

    croom_model model;

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    db::cursor& print_rows();
    desk_api::page_host& host_;
    QString slots_;
};

}  // namespace attractions
