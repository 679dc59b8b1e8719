// croom_page: the conference-room page (page 8, "s_reser8" to configuration) of the
// reservation form. The period to work on (start and end date-time, moved by day or week, or
// picked from the periods the reservation has booked), the reservation's seat plan, the slot
// kind to paint and the booking grid i_croomgrid: one row per conference room, one cell per
// time slot (engines::attractions::croom_grid). In edit mode a drag across a row books (left to right) or
// releases (right to left, or with the right button) the slots; persons, seat plan, note and
// the period's times are typed into their cells. Everything goes to the form's buffer of
// s_reser_cr and is saved or reverted with the reservation.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QString>

#include "engines/attractions/croom_grid.h"
#include "framework/forms/form_page.h"
#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"

class QButtonGroup;
class QDateTimeEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace reservation {

class page_header;

class croom_page : public forms::form_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_reser8";
    croom_page(nelvform& form, QWidget* host);
    ~croom_page() override;

    void refresh_page() override;

    // --- what the user does (and tests drive) ------------------------------------------
    // The period typed into the start (end) input and the input left.
    void set_period(const QDateTime& start, const QDateTime& end);
    void leave_start();
    void leave_end();
    void move_period(int days);           // cmd_wp -7, cmd_dp -1, cmd_dn +1, cmd_wn +7
    void choose_period(int entry);        // an entry of Nelvlistbox1
    void choose_kind(int option);         // Optiongroup1: 1 "B", 2 "+", 3 "-"
    void items();                         // i_cmdeq
    // A drag on the row of room `croom` from slot `from` to slot `to` (1-based); dx the
    // release's distance from the press on the same slot; `right` the right button.
    bool drag(const QString& croom, int from, int to, int dx = 0, bool right = false);
    // A typed cell of the room's row: "crpersons", "seatplan", "info", "slotstart", "slotend".
    bool type_cell(const QString& croom, const QString& column, const QString& text);

    engines::attractions::croom_grid& grid() { return *grid_; }
    QDateTime period_start() const;
    QDateTime period_end() const;
    QStringList period_entries() const;
    // The note of the row in a read-only window (a click in browse mode, a double click in
    // edit mode on the note cell).
    text_window* show_note(int row);
    // What the grid area says when it shows nothing (an invalid period).
    QString grid_message() const;

    QTableWidget* i_croomgrid = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    class slot_table;
    void build();
    void refill(const QString& offer_room = {}, const QString& offer_order = {});
    void show_rows();
    void show_cells(int row);
    void write_row(int row);
    void refresh_periods();
    void show_weekdays();
    engines::attractions::croom_reservation reservation() const;
    engines::attractions::croom_period period() const;
    db::cursor& bookings() const;
    int cols() const;
    QString weekday(const QDateTime& t) const;
    // The seat plans of the room (code, description and seats), else the whole code list.
    std::vector<std::pair<QString, QString>> seat_plans(const QString& croom) const;

    std::unique_ptr<page_header> header_;
    std::unique_ptr<engines::attractions::croom_grid> grid_;
    QListWidget* periods_ = nullptr;
    QDateTimeEdit* period1_ = nullptr;
    QDateTimeEdit* period2_ = nullptr;
    QLabel* weekday1_ = nullptr;
    QLabel* weekday2_ = nullptr;
    QLabel* message_ = nullptr;
    QButtonGroup* kinds_ = nullptr;
    QPushButton* items_ = nullptr;
    bool edited1_ = false, edited2_ = false;   // the user-edited marks of the period inputs
    long long periods_of_ = -1;                // the head whose periods the list shows
    int selected_ = -1;
    bool offering_ = false;
    bool filling_ = false;
};

}  // namespace reservation
