// stay_list_page: the arrivals (a_calendar08), departures (a_calendar09) and in-house
// (a_calendar21) pages of the room-plan hosts: a grid over a stay_list, driven by the host
// through the page-grid protocol. The page shows the list's rows in the list's order, keeps
// the list told of the grid line of its current row, and turns clicks and keys into the
// list's and the reservation menu's operations.
//
// Keys: letters in the name, room and second-match-code columns search (type-ahead);
// Enter on a row opens the reservation the user's default way; Space on the state column
// opens the state menu; F7 switches the view (one row per path or per room).
#pragma once

#include <functional>
#include <memory>

#include <QAbstractTableModel>
#include <QTableView>

#include "desk_api/desk_api_fwd.h"
#include "desk_api/host_grid.h"
#include "engines/desklists/stay_list.h"
#include "framework/forms/form_control.h"
#include "framework/forms/forms_fwd.h"

namespace engines::desklists {
class housekeeping_board;
}

namespace desklists {

class stay_list_page;

// The shown columns of one list kind, by their caption keys.
std::vector<QString> columns_of(engines::desklists::list_kind kind);

// The three lists as pages of the room plan's hosts: each kind's page class and the alias
// of the rows its layouts print.
struct stay_list_kind {
    engines::desklists::list_kind kind;
    const char* page_class;
    const char* print_alias;
};
inline constexpr stay_list_kind stay_list_kinds[] = {
    {engines::desklists::list_kind::arrivals, "a_calendar08", "w_arrive"},
    {engines::desklists::list_kind::departures, "a_calendar09", "w_depart"},
    {engines::desklists::list_kind::in_house, "a_calendar21", "w_inhouse"},
};

class stay_model : public QAbstractTableModel {
public:
    stay_model(stay_list_page& page, QObject* parent) : QAbstractTableModel(parent), page_(page) {}
    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void reset() { beginResetModel(); endResetModel(); }

private:
    stay_list_page& page_;
};

class stay_list_page : public QTableView, public desk_api::host_grid, public forms::form_control {
    Q_OBJECT
public:
    stay_list_page(desk_api::page_host& host, engines::desklists::list_kind kind, QWidget* parent = nullptr);
    ~stay_list_page() override;

    void fillgrid() override;
    void report(const QString& mode) override;
    // The list rendered with its layout into a PDF file; false without a layout.
    bool print_to(const QString& pdf_file);
    // The page's output (its print cursor filled with the rows as shown).
    std::unique_ptr<desk_api::page_report> output();
    // The cursor the layouts print: w_arrive, w_depart or w_inhouse.
    QString print_alias() const;
    QString class_name() const override;
    QString list_menu_kind() const override;
    QString list_filter() const override { return list_->type_st; }
    void choose_list_order(const QString& order) override;
    void choose_list_filter(const QString& filter) override;

    // form_control
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::grid; }
    xbase::value value() const override { return {}; }
    void set_value(const xbase::value&) override {}

    engines::desklists::stay_list& list() { return *list_; }
    const std::vector<QString>& columns() const { return columns_; }
    desk_api::page_host& host() { return host_; }
    // The caption of a column (the host's text row of section "LA", else "*** " + key).
    QString caption(const QString& key) const;
    // The row shown on grid line `line` of the model (nullptr past the end).
    const engines::desklists::stay_row* row_at(int line) const;

    // The row actions, also for the keyboard and the scenario.
    void state_menu(int line, const QPoint& where);
    void open_reservation(int line);
    void write_pathinfo(int line, const QString& text);
    // The characters the path information holds.
    int pathinfo_width() const;
    void switch_view();
    bool may_act() const;
    // The row's whole room list, read-only, in a small window titled with the row's name:
    // from the bed or room-type allocation cell when the row has rooms, from the room cell
    // when it has a second one. nullptr when there is nothing more to show.
    text_window* room_window(int line, bool from_room_cell);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    engines::desklists::fill_input input() const;
    void show_current();
    void header_click(int section);
    void header_menu(const QPoint& at);
    void refresh_after_action();
    // The departures list's batch check-out after the question "msgbox92"; the stays it
    // could not check out are listed to the desk.
    void batch_checkout_rows();

    void prepare_colours();
    void fill_print_rows();

    desk_api::page_host& host_;
    std::unique_ptr<engines::desklists::stay_list> list_;
    // The board's engine over the host's house and first day, while no board page serves
    // the colours (the same rules, compiled once per board).
    std::unique_ptr<engines::desklists::housekeeping_board> board_;
    QString board_checked_;   // the page name checked for a board (logged once when none)
    bool board_there_ = false;
    std::vector<QString> columns_;
    stay_model* model_ = nullptr;
    bool syncing_ = false;
};

}  // namespace desklists
