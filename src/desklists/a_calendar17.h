// a_calendar17: the housekeeping board, a page of the room plan's hosts (made from the class
// name a page names, through desk_api::page_host::add_grid_class). One row per room and
// non-room area of the host's house for the host's first day, from
// engines::desklists::housekeeping_board; on the computer's date with one night the selected rooms can
// be marked cleaned or checked, get a problem report or have it solved, or have such a mark
// taken back. A mark whose write fails is reported and the board is read again.
#pragma once

#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QSet>
#include <QTableView>
#include <QWidget>

#include "desk_api/desk_api_fwd.h"
#include "desk_api/host_grid.h"
#include "engines/desklists/housekeeping_board.h"
#include "framework/forms/form_control.h"
#include "framework/forms/forms_fwd.h"

namespace desklists {

class board_model : public QAbstractTableModel {
public:
    static constexpr int columns = 13;
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& = {}) const override { return int(shown.size()); }
    int columnCount(const QModelIndex& = {}) const override { return columns; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void begin_reset() { beginResetModel(); }
    void end_reset() { endResetModel(); }

    engines::desklists::housekeeping_board* board = nullptr;
    std::vector<int> shown;          // rows of the board in the order shown, filter applied
    bool pictures = false;           // the arrival and departure pictograms
    QStringList headers;
    QSet<int> blue_headers;
    engines::desklists::board_row& row(int shown_row) const { return board->rows()[size_t(shown[size_t(shown_row)])]; }
};

class a_calendar17 : public QWidget, public desk_api::host_grid, public forms::form_control {
    Q_OBJECT
public:
    a_calendar17(desk_api::page_host& host, QWidget* page);
    ~a_calendar17() override;

    // host_grid
    void fillgrid() override;
    void report(const QString& mode) override;
    // The board rendered with its layout into a PDF file; false without a layout.
    bool print_to(const QString& pdf_file);
    // The page's output (its print cursor w_rstat filled with the rows as shown).
    std::unique_ptr<desk_api::page_report> output();
    QString class_name() const override { return QStringLiteral("a_calendar17"); }
    engines::desklists::housekeeping_board* housekeeping() override { return board_.get(); }

    // form_control
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::grid; }
    xbase::value value() const override { return {}; }
    void set_value(const xbase::value&) override {}

    // Marks may be made now: the host shows the computer's date with one night.
    bool markingAvail() const;
    // Marks the selected rooms (code 1 cleaned, 2 checked, 3 problem, 4 solved) after the
    // confirmation; false when nothing was asked to change or the write failed.
    bool mark(int code, const QStringList& rooms);
    // The rooms of the selected rows, rows the show filter hides included.
    QStringList selected_rooms() const;

    // Selection and view, as the mouse and keys drive them.
    void toggle(int shown_row);
    void select_all(bool on);
    void set_filter(int option);
    void set_order(const QString& order);

    QString corder = QStringLiteral("bfcr");
    int selitemcount = 0;
    int lastselectedrow = -1;
    QTableView* roomgrid = nullptr;
    nelvoptiongroup* optshow = nullptr;
    nelvcmdbutton *cmdClean = nullptr, *cmdCheck = nullptr, *cmdProb = nullptr, *cmdSolve = nullptr;
    nelvcheckbox* i_undo = nullptr;
    board_model model;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Init();
    void show_rows(const QString& current_key);
    void refresh_buttons();
    void double_clicked(int shown_row);
    QString key_of(const engines::desklists::board_row& r) const;

    desk_api::page_host& host_;
    QWidget* page_;   // the host's page that shows the board
    std::unique_ptr<engines::desklists::housekeeping_board> board_;
    int filter_ = 1;
    // The marks' own tool tips, shown again while they may be used.
    std::vector<std::pair<QWidget*, QString>> tips_;
};

}  // namespace desklists
