// gantt_view: the scheduler of the Gantt plan. A list area of five columns (building, floor,
// corridor, room, bed) beside the days, a two-line day ruler (month and year, day name and
// day), and the bars of an engines::availability::gantt_chart painted over their rows: only the rows and
// days in sight are painted, whatever the number of bars. The view never changes a bar:
// a drag, a sizing or a bar drawn with the mouse is shown while the button is held and
// reported to the page on release; the plan is drawn again from its fill.
#pragma once

#include <functional>
#include <vector>

#include <QAbstractScrollArea>
#include <QFont>
#include <QStringList>

#include "engines/availability/gantt_chart.h"
#include "framework/forms/driven_cells.h"

class QAbstractItemModel;
class QPagedPaintDevice;
class QPainter;

namespace plan {

class gantt_cells;

class gantt_view : public QAbstractScrollArea, public forms::driven_cells {
    Q_OBJECT
public:
    static constexpr int ruler_height = 50, row_height = 18, day_marks = 1440, edge = 4;

    explicit gantt_view(QWidget* parent = nullptr);
    ~gantt_view() override;

    // The chart as a grid of cells: per row the five list columns and, per shown day, the
    // text of the booking or allotment bar over it (headed by the day's date).
    const QAbstractItemModel* cells() const override;
    QRect cell_rect(int row, int column) const override;
    QWidget* cell_port() const override { return viewport(); }

    // The chart drawn (kept by the page); null for none.
    void set_chart(const engines::availability::gantt_chart* chart);
    const engines::availability::gantt_chart* chart() const { return chart_; }
    void set_columns(const QStringList& captions, const std::vector<int>& widths);
    void set_column_caption(int column, const QString& caption);
    QString column_caption(int column) const { return captions_.value(column); }
    int list_width() const;
    int day_width() const { return day_width_; }
    void set_day_width(int w);
    // Fits the shown days into the width (at most 300 a day).
    void adjust_day_width();
    int top_row() const;
    void set_top_row(int row);
    int visible_rows() const;

    // Month names (12) and day names (Sunday first, 7) of the ruler.
    QStringList month_names, day_names;
    // The ruler's text of a day number; empty for the day of the month.
    std::function<QString(int day)> ruler_text;

    // --- hit tests (viewport coordinates) -------------------------------------------
    int row_at(const QPoint& p) const;        // -1 outside the rows
    int day_at(int x) const;                  // day number under x
    int mark_at(int x) const;                 // time mark 0..1439 of the day under x
    int bar_at(const QPoint& p) const;        // the topmost booking or allotment bar; -1 none
    QRect bar_rect(int bar) const;            // in viewport coordinates
    int x_of(int day, int mark) const;

    // --- what the page hears ----------------------------------------------------------
    struct events {
        std::function<void(int bar)> clicked, double_clicked;
        std::function<void(int bar, const QPoint& global, int day)> right_clicked;
        // A bar drawn with the mouse over a row's days.
        std::function<void(int row, int start_day, int start_mark, int end_day, int end_mark)> drawn;
        // A booking bar dropped: its row, the row under the pointer and the start day it would
        // have; the page acts, the view keeps the bar where it was.
        std::function<void(int bar, int target_row, int start_day)> dropped;
        // A bar's edge dragged (2 start, 3 end) and let go: refused, the bar as it was.
        std::function<void(int bar, int edge_type)> sized;
        std::function<void(int step)> scroll_step;   // -1 a day back, +1 a day on
        std::function<void(int key, const QString& text)> key;
        std::function<void()> resized;
    } on;

    // Bars painted by the last paint (the culling shows in it).
    int painted_bars() const { return painted_; }
    // Paints the chart: the rows from `first_row` for `rows` rows, days from the chart's
    // first, at `day_w` a day, into `area` (ruler, list and days).
    void paint_chart(QPainter& p, const QRect& area, int first_row, int rows, int day_w, int first_day) const;
    // The whole plan, page by page, at `day_w` a day.
    void print(QPagedPaintDevice& device, int day_w) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    // A bar's tip is its text.
    bool viewportEvent(QEvent* e) override;

private:
    enum class drag { none, pending, move, size_start, size_end, draw };
    void update_scroll_bars();
    QFont ruler_font() const;
    void horizontal_action(int action);
    int first_shown_day() const;

    const engines::availability::gantt_chart* chart_ = nullptr;
    gantt_cells* cells_ = nullptr;
    QStringList captions_;
    std::vector<int> widths_;
    int day_width_ = 40;
    mutable int painted_ = 0;
    drag drag_ = drag::none;
    int drag_bar_ = -1, press_row_ = -1;
    QPoint press_at_, now_at_;
};

}  // namespace plan
