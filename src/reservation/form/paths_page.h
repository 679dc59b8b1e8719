// paths_page: the paths page (page 9, "s_reser9" to configuration) of the reservation form. Every path (stay segment) of
// the reservation in one grid i_grid1 with its check-in state, dates, persons, persons as
// booked (numberbook), board, note (pathinfo) and allocation states, the buttons to add,
// copy and delete a path, and the reservation's change history.
//
// The path current in the grid is the form's current path, so the stay, board and rooms
// pages work on the path chosen here; leaving a path in edit mode rebuilds its day rows
// (resdcreate) before the other path becomes current. Adding, copying and deleting are the
// row steps of engines::reservation::reser_rows in the form's buffers: a revert of the reservation
// undoes them. The grid shows a work cursor mirroring the reservation's paths (w_pathres).
//
// Callers drive the page by control name (i_cmdAdd, i_cmdcopy, i_cmdDel, i_grid1) or
// through the public steps below, which are what the clicks run.
#pragma once

#include <map>
#include <memory>

#include <QPoint>

#include "framework/forms/form_page.h"
#include "framework/forms/forms_fwd.h"
#include "reservation/form/mirror_grid.h"

namespace engines::reservation {
class row_mirror;
}

namespace reservation {

class page_header;
class stay_host;

class paths_page : public forms::form_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_reser9";
    paths_page(nelvform& form, QWidget* host);
    ~paths_page() override;

    void start_page() override;
    void refresh_page() override;

    // i_cmdAdd: a new last path with its defaults and the guest code's board type.
    void add_path();
    // i_cmdcopy: the current path copied to a new last path (its rooms with it).
    void copy_path();
    // i_cmdDel: the current path deleted, while the reservation has another.
    void delete_path();
    // The path menu of the path-number cell (edit mode only); gives the menu's result.
    int path_menu(const QPoint& where);
    // The check-in state menu of the current path; its choice goes into the path.
    void checkin_menu(const QPoint& where);
    // The grid moved to the path of source record `rec`: the path left first has its day
    // rows rebuilt (edit mode), then the form stands on the chosen one.
    void choose_path(long long rec);
    // A cell of numberbook or pathinfo was typed (the form stands on the row's path).
    void write_cell(long long rec, const QString& field, const QVariant& value);

    nelvgridbase* grid() const { return grid_; }
    // The description of a board type as the grid shows it.
    QString board_text(const QString& code) const;

private:
    void build();
    QWidget* make_grid(QWidget& parent);
    void fill();
    void after_rows_changed();
    bool refuse_when_full();

    stay_host* host_ = nullptr;
    std::unique_ptr<page_header> header_;
    std::unique_ptr<engines::reservation::row_mirror> mirror_;
    nelvgridbase* grid_ = nullptr;
    mutable code_texts board_texts_{QStringLiteral("boardtype")};
};

}  // namespace reservation
