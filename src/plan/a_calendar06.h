// a_calendar06: the bed plan page of the room-plan hosts. Rows of rooms, beds and spare beds
// against up to 31 days; the fill builds the room matrix of the house for the host's period
// (engines::availability::room_matrix, which also writes the work cursor w_roombedres), and the view
// paints the cells from it through one model reset and a delegate: no widget per cell.
//
// A click on a day cell, a drop of a free run and a right click go to the hooks below,
// which the plan's register_forms sets (the default action and the reservation menu, the
// quick reservation); a booking dragged onto another row, or picked up and placed by a click
// on a bed cell, is moved (room_moves), through the view's own press, move and release.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include "desk_api/desk_api_fwd.h"
#include "desk_api/room_filter_dialog.h"
#include "engines/reservation/reservation_fwd.h"
#include "framework/forms/form_control.h"
#include "framework/forms/type_ahead.h"
#include "platform/db/db_fwd.h"

#include "desk_api/host_grid.h"
#include "engines/availability/room_matrix.h"
#include "plan/move_history.h"
#include "plan/room_filter.h"

namespace plan {

class a_calendar;
class bed_plan_panel;
class room_moves;

class bed_plan_model : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int room_columns = 5;
    enum role { cell_role = Qt::UserRole + 1, row_role };

    explicit bed_plan_model(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex& = {}) const override { return int(shown_.size()); }
    int columnCount(const QModelIndex& = {}) const override { return room_columns + engines::availability::room_matrix::max_days; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // The rows after a fill, in the order and filter given: one reset.
    void show(std::vector<engines::availability::room_matrix::row> rows, int days);
    void end_fill();
    void set_headers(std::vector<QString> captions, std::vector<long long> colours);
    void set_room_header(int column, const QString& caption) { room_headers_[size_t(column)] = caption; }
    void set_header_colour(int column, long long colour);
    // Order and filter again without a new fill (the order switch, the filter dialog).
    void arrange(const QString& order, const room_filter& filter);

    const std::vector<engines::availability::room_matrix::row>& rows() const { return rows_; }
    std::vector<engines::availability::room_matrix::row>& rows_mut() { return rows_; }
    const engines::availability::room_matrix::row* row_at(int r) const
    {
        return r >= 0 && r < int(shown_.size()) ? &rows_[shown_[size_t(r)]] : nullptr;
    }
    int days() const { return days_; }
    // The rows shown (the filter passed), in their order.
    std::vector<engines::availability::room_matrix::row> shown_rows() const;
    // The first row whose key equals `key` (or, not exact, the nearest following); -1 when none.
    int find_key(const QString& order, const QString& key, bool exact) const;
    static QString key_of(const engines::availability::room_matrix::row& r, const QString& order);
    QString room_text(const engines::availability::room_matrix::row& r) const;

    bool gender_colours = false;     // the host's sex "B"
    bool nobed = false;
    QString high;                    // the reservation highlighted (painted over its cells)

private:
    std::vector<engines::availability::room_matrix::row> rows_;
    std::vector<size_t> shown_;
    bool in_fill_ = false;
    int days_ = 0;
    std::array<QString, room_columns> room_headers_;
    std::vector<QString> day_headers_;
    std::vector<long long> day_colours_;
    std::array<long long, 36> header_colours_{};
};

class bed_plan_delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override;
    long long highbg = 2632235, highfg = 970748;
};

class a_calendar06 : public QTableView, public desk_api::host_grid, public forms::form_control {
    Q_OBJECT
public:
    explicit a_calendar06(a_calendar& host, QWidget* parent = nullptr);
    ~a_calendar06() override;

    // host_grid
    void fillgrid() override;
    void report(const QString& mode) override;
    // The layout report() would run now ("r_calendar06" with the user's language and the
    // host's variant, falling back to the plain names); empty when none is there.
    QString layout_file() const;
    // The bed plan rendered with that layout into a PDF file; false without a layout.
    bool print_to(const QString& pdf_file);
    // The default name of an export of this page.
    QString export_name() const;
    // The room-type tool bar, when the host's texts ask for one and it holds none yet.
    void makebar();
    // The building cells' colours from the housekeeping board of the page `housekeep` names.
    void housekeeping_colours(std::vector<engines::availability::room_matrix::row>& rows);
    QString class_name() const override { return QStringLiteral("a_calendar06"); }

    // form_control
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::grid; }
    xbase::value value() const override { return {}; }
    void set_value(const xbase::value&) override {}

    // Properties read from the settings at the first fill.
    QString split = QStringLiteral("A");
    int minnights = 7, cols = 24, rtcolor_milli = 0;
    QString nocroom = QStringLiteral("N"), aloc = QStringLiteral("N"), housekeep;
    bool housekeep_warned_ = false;   // the one line of a housekeep setting without a board
    QString dsplit = QStringLiteral("N"), dnoresize = QStringLiteral("N"), hidebed = QStringLiteral("N");
    long long freecolm = 16761795, freecolf = 12829695, freecolc = 12844995, freecolmc = 16771982, freecolfc = 7471032;
    QString harticle;
    QString high;

    bed_plan_model& plan_model() { return model_; }
    const engines::availability::room_matrix& matrix() const { return *matrix_; }
    // The one row filter of the plan's rows (the room filter dialog, the room-type bar).
    const room_filter& filter() const;
    void set_filter(const room_filter& f);
    // The filter in its written form, and a written filter taken as the user's.
    QString filter_text() const { return filter().k == room_filter::kind::none ? QString() : filter().text(); }
    void set_filter_text(const QString& text) { set_filter(room_filter::parse(text)); }
    // The order switch: a new order and the colours again, from the first row.
    void set_order(const QString& tag);
    void colorize();
    // The room search typed into the room column.
    QString search_text() const { return search_.text(); }
    int fills() const { return fills_; }       // fills that rebuilt the rows
    // The plan's rows as the work cursor w_roombedres, in the plan's order: written from
    // the rows shown the first time someone asks after a fill (the grid paints from the
    // rows themselves).
    db::cursor& work_cursor();
    // Set by the host before the refresh of a re-activation: the fill may keep the rows
    // when the data, the house, the period, the filter and the clock's hour are unchanged.
    bool reactivation = false;
    void calccolwidth();
    // Two panels ("Y" in the first place of the setting style): the room columns stay on the
    // left in a panel of their own, the day columns scroll on the right; null for one panel.
    QTableView* left_panel() const;
    int orgpartition = 0;     // the left panel's width as set up at creation
    bool splitted = false;    // the panels are set up
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // Work the day cells hand to other form libraries; unset = nothing happens.
    struct hooks {
        std::function<void(a_calendar06&, const engines::availability::room_matrix::row&, int day)> booking_click;
        std::function<void(a_calendar06&, const engines::availability::room_matrix::row&, int day, int days)> free_click;
        std::function<void(a_calendar06&, const engines::availability::room_matrix::row&, int day)> context_menu;
    };
    static hooks& cell_hooks();

    // The moves saved from this page, for the day view's undo; emptied when the plan
    // shows another house.
    move_history& history() { return history_; }
    // The drag and two-step moves of bookings, their move mode and notice.
    room_moves& moves() { return *moves_; }
    a_calendar& host() { return host_; }
    // The grid's Valid: the current cell is kept for the next rebuild, the move mode ends.
    bool valid() override;
    // Before a rebuild that follows a change: the focus goes to the host's refresh button
    // (a grid that keeps it through the refill can show up empty) and the move mode ends.
    void leave_for_refresh();
    // The reservation painted in the highlight colours (days 1 to 12); empty for none.
    void set_highlight(const QString& ident);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void updateGeometries() override;

private:
    friend class bed_plan_panel;
    void make_panels();
    // The room column as wide as its longest room or conference-room code shown.
    void fit_room_column();
    // The page's output: its layout, the values it shows the layout, the export's name.
    std::unique_ptr<desk_api::page_report> output() const;
    // The cell under a point of the viewport, in whichever panel it lies.
    QModelIndex cell_at(const QPoint& at) const;
    // The mouse paths both panels share: the press (before and after the view's own), the
    // release over the cell `at`.
    void arm_press(const QModelIndex& index, const QPoint& at, Qt::MouseButton button);
    void pressed(Qt::MouseButton button);
    void released(Qt::MouseButton button, const QModelIndex& at);
    // Whether `index` is a day of a room row that no booking holds.
    bool free_day(const QModelIndex& index) const;
    void first_settings();
    void day_headers();
    void header_clicked(int section, Qt::MouseButton button);
    void place_current();
    void search(const QString& text);
    QString signature();
    void show_prices();
    static QString price_text(const xbase::decimal& price);
    void show_history();
    // A day cell clicked (`nights` 0: a plain click) and a drag of free days dropped.
    void cell_click(int row, int day, int nights);
    void free_drop(const QModelIndex& from, const QModelIndex& at);

    a_calendar& host_;
    bed_plan_model model_;
    bed_plan_delegate delegate_;
    std::unique_ptr<engines::availability::room_matrix> matrix_;
    std::unique_ptr<f_hq> hq_;  // the meeting rooms' hour slots
    QString last_signature_;
    forms::type_ahead search_;
    QModelIndex pressed_;
    QPoint press_at_;
    bool drag_armed_ = false;   // the press may start a drag
    bool dragging_ = false;
    std::unique_ptr<room_moves> moves_;
    bed_plan_panel* panel_ = nullptr;
    int fills_ = 0;
    bool cursor_stale_ = true;
    move_history history_;
    QString history_house_;
};

// The room filter dialog over `host`, placed 10 units right of and below its top left corner.
void open_filter(nelvform& host, const room_filter& current, desk_api::room_filter_dialog::apply_fn apply);

// sexcolor of the hosts: the background of a booked cell by its gender code.
long long sexcolor(int code);

}  // namespace plan
