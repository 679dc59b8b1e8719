// a_calendar_blocks: the block availability chart, a page of the room plan's hosts: a bar
// per day of the window (at least 7 days) comparing the allotment units of a block of guest
// categories with what its guests booked and optioned (engines f_freebeds::getblocks), for
// all room types or the one chosen. A block chooser picks one block or all.
#pragma once

#include <memory>

#include <QWidget>

#include "desk_api/desk_api_fwd.h"
#include "desk_api/host_grid.h"
#include "framework/forms/form_control.h"

class QComboBox;
class QLabel;
class nelv_vbars;

namespace calendars {

class a_calendar_blocks : public QWidget, public desk_api::host_grid, public forms::form_control {
    Q_OBJECT
public:
    a_calendar_blocks(desk_api::page_host& host, QWidget* page);
    ~a_calendar_blocks() override;

    void fillgrid() override;
    void report(const QString& mode) override;
    QString class_name() const override { return QStringLiteral("a_calendar_blocks"); }

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::other; }
    xbase::value value() const override { return {}; }
    void set_value(const xbase::value&) override {}

    bool cguesttype = true, crtype = true;
    // The room type shown: "1".."9", "A".."F", blank = all.
    void setRtype(const QString& code);
    QString getRtype() const { return rtype_; }
    bool set_room_type(const QString& type) override
    {
        setRtype(type);
        return true;
    }
    // The block chosen (blank = all blocks).
    void choose_block(const QString& code);

    // What the bars show: per day its name, units, booked and optioned.
    struct bar {
        QString name;
        double avail = 0, book = 0, opt = 0;
    };
    std::vector<bar> bars;
    nelv_vbars* Nelv_vbars1 = nullptr;
    QComboBox* i_guestcodeb = nullptr;
    QLabel* d_guestcodeb = nullptr;
    std::unique_ptr<desk_api::page_report> output();

private:
    desk_api::page_host& host_;
    QString rtype_ = QStringLiteral(" ");
};

}  // namespace calendars
