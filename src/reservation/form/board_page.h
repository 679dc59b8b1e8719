// board_page: the board page (page 4, "s_reser4" to configuration) of the reservation form. The meal plan of the current
// path: per day a main row with the day's board type and persons on board, a row per
// special meal some persons take instead, and rows added by hand ("0006"), in the grid
// i_grid1; above it the path's board type and start, the persons with special meals 1-4,
// the reservation's meal types of those meals and its board note (both in `boardinfo`).
//
// Every board setting re-derives the rows through the form's f_hq (boardrecords and
// boardcreate with the mode the setting asks for), which does nothing outside edit mode;
// cells of the grid are written into the path's board rows as typed (meal counts only on
// hand rows and locked rows). The grid shows a work cursor mirroring the path's rows
// (w_boardres). Nothing is written but the form's buffers.
#pragma once

#include <array>
#include <memory>

#include <QPoint>
#include <QVariant>

#include "framework/forms/form_builder.h"
#include "framework/forms/form_page.h"
#include "framework/forms/forms_fwd.h"
#include "reservation/form/mirror_grid.h"

namespace engines::reservation {
class row_mirror;
}

namespace reservation {

class page_header;
class stay_host;

class board_page : public forms::form_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_reser4";
    board_page(nelvform& form, QWidget* host);
    ~board_page() override;

    void start_page() override;
    void refresh_page() override;

    // i_cmdAdd: a hand row on the day of the current row (refused with a message while
    // the path has no board row to take the day from).
    void add_row();
    // i_cmdDel: the current row, when it is a hand row of the reservation.
    void delete_row();
    // The menu of a date cell (edit mode): add a row, or delete a hand row.
    int row_menu(const QPoint& where);
    // A cell typed in the grid, for the board row of source record `rec`.
    void write_cell(long long rec, const QString& field, const QVariant& value);
    // The grid moved to the board row of source record `rec`.
    void choose_row(long long rec);

    nelvgridbase* grid() const { return grid_; }
    // Texts the grid shows for codes: the board types' and the weekdays' (1 Monday).
    QString board_text(const QString& code) const;
    QString weekday_text(int day) const;

private:
    void build();
    // The board settings above the rows: the path's board type and start, the special meals,
    // the board note.
    forms::page_item settings();
    void meal_count_valid(int meal);
    QWidget* make_grid(QWidget& parent);
    void fill();
    void derive(const QString& mode, bool rows_too);
    void add_after(long long remembered);

    stay_host* host_ = nullptr;
    std::unique_ptr<page_header> header_;
    std::unique_ptr<engines::reservation::row_mirror> mirror_;
    nelvgridbase* grid_ = nullptr;
    nelvcombobox* boardtype_ = nullptr;
    nelvcombobox* boardstart_ = nullptr;
    std::array<nelvspinner*, 4> meals_{};
    mutable code_texts board_texts_{QStringLiteral("boardtype")};
    mutable code_texts weekdays_{QStringLiteral("weekday")};
};

}  // namespace reservation
