// a_calendar20: the attraction page of the room plan's hosts: the reservation events of the
// host's house for its period on the attraction calendar, in the reservations' colours with
// their names, optionally those of one supplier's attractions. A double-click opens the
// event's reservation; events are not moved here. The page only reads.
#pragma once

#include <QWidget>

#include "desk_api/desk_api_fwd.h"
#include "desk_api/host_grid.h"
#include "framework/forms/forms_fwd.h"

class QComboBox;
class QLabel;

namespace attractions {

class a_attrcal;

class a_calendar20 : public QWidget, public desk_api::host_grid {
    Q_OBJECT

public:
    a_calendar20(desk_api::page_host& host, QWidget* page);

    void fillgrid() override;
    void report(const QString& mode) override;
    QString class_name() const override { return QStringLiteral("a_calendar20"); }
    // The supplier chosen (blank: every supplier).
    void choose_supplier(const QString& code);
    void refill_suppliers();

    // The supplier order letter "v04" in mode "N", "Y", "V", "E" or "A"; false without its
    // layout (msgbox46 names it).
    bool print_order(const QString& mode);
    void refresh_order_buttons();

    a_attrcal* A_attract_calendar1 = nullptr;
    nelvcmdbutton *cmdpvord = nullptr, *cmdprord = nullptr;
    QComboBox* i_suppli = nullptr;
    QLabel* d_suppli = nullptr;

private:
    desk_api::page_host& host_;
    QString supplier_;
    QString house_;  // of the supplier list
};

}  // namespace attractions
