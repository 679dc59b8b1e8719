// a_calendar16: the Gantt plan page of the room-plan hosts. The rooms, beds and spare beds
// of the house as rows of a scheduler (gantt_view) over the shown days, every booking as a
// bar across its nights, every allotment day as a bar of its own, closed and coloured free
// days as colour bars. The fill is the bed plan's (engines::availability::room_matrix::build_plan, in its
// plain form); the bars come from engines::availability::gantt_chart. Everything the user does on a bar
// goes through the reservation menu and the reservation operations and their one save; the
// plan is then filled again.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "desk_api/desk_api_fwd.h"
#include "desk_api/host_grid.h"
#include "engines/availability/gantt_chart.h"
#include "engines/availability/room_filter.h"
#include "engines/availability/room_matrix.h"
#include "plan/plan_forms.h"
#include "plan/roombedchild.h"
#include "platform/db/db_fwd.h"

class QPushButton;

namespace plan {

class a_calendar;
class gantt_view;

class a_calendar16 : public QWidget, public desk_api::host_grid {
    Q_OBJECT
public:
    explicit a_calendar16(a_calendar& host, QWidget* parent = nullptr);
    ~a_calendar16() override;

    // host_grid
    void fillgrid() override;
    void report(const QString& mode) override;
    QString class_name() const override { return QStringLiteral("a_calendar16"); }

    // Properties (the settings' defaults read at the first fill).
    QString split = QStringLiteral("A"), aloc = QStringLiteral("N");
    int minnights = 1;
    long long freecolm = 16761795, freecolf = 12829695, freecolc = 12844995;
    std::vector<QString> markeddays;   // per shown day: "", a day-type letter, or letter and text
    int lasttop = 0;
    QString oldsexsetting;
    QString curroomstring, originalroomlabel;
    int roomcolindex = 3;
    int ntype = 9, lastdate = 0;       // a sizing under way: 2 start, 3 end

    gantt_view& schedule() { return *Schedule; }
    const engines::availability::gantt_chart& chart() const { return chart_; }
    // The rows drawn, in the order shown.
    const std::vector<engines::availability::room_matrix::row>& rows() const { return rows_; }
    const engines::availability::room_matrix& matrix() const { return *matrix_; }
    int shown_days() const { return chart_.days(); }
    // The order switch: drawn in the new order at once.
    void set_order(const QString& tag);
    // The plans' one row filter (the host's, which the bed plan shares): the rows it passes
    // are drawn from the next fill on.
    void set_filter(const engines::availability::room_filter& f);
    // The rows as the work cursor w_roombedres in the plan's order (what the layouts read).
    db::cursor& work_cursor();
    QString layout_file() const;
    QString export_name() const;
    // The report rendered into a PDF file; false without a layout.
    bool print_to(const QString& pdf_file);
    // The scheduler printed (Command2) into a PDF file, at the print day width.
    bool print_plan(const QString& pdf_file);
    // The print day width: (730 - the list columns) / the shown days, 1 to 31 of them.
    int print_day_width() const;

    // --- what the scheduler's events do (also for tests) ------------------------------
    void bar_click(int bar);
    // The booking a bar of the chart shows; nullopt for another bar or none.
    std::optional<roombedchild::booking_ref> booking_of(int bar) const;
    void bar_double_click(int bar);
    void bar_right_click(int bar, const QPoint& global, int day);
    void bar_drawn(int row, int start_day, int start_mark, int end_day, int end_mark);
    void bar_dropped(int bar, int target_row, int start_day);
    void bar_sized(int bar, int edge_type);
    void scroll_step(int step);
    void type_ahead(int key, const QString& text);

    // The quick reservation the page opens (open_quick_reservation; a test may put its own).
    static std::function<void(a_calendar&, const quick_request&)>& quick_reservation();

protected:
    void focusInEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void first_settings();
    void read_marked_days(int days);
    void order_rows();
    void colorize();
    void draw();
    void set_up_schedule();
    void quick_on_row(int row, int start_day, int nights);
    std::unique_ptr<desk_api::page_report> output() const;

    a_calendar& host_;
    gantt_view* Schedule = nullptr;
    QPushButton* Command1 = nullptr;   // its focus asks the host to refresh
    QPushButton* Command2 = nullptr;   // prints the scheduler
    std::unique_ptr<engines::availability::room_matrix> matrix_;
    std::vector<engines::availability::room_matrix::row> rows_;
    engines::availability::gantt_chart chart_;
    bool cursor_stale_ = true;
    QString house_;   // the house of the last fill: another one starts at the top
};

}  // namespace plan
