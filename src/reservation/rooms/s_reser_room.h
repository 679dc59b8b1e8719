// s_reser_room: the room grid i_roomgrid of the reservation form's rooms page. One row per
// room of the house that can take the current path, in the work cursor w_roomres: its free
// beds over the stay, allotment marks, gender, the other guests in it and what the path
// has booked there.
//
// The grid holds its own room allocation engine over the form's reservation_context with
// the room grid's rules (f_roomres::policy::room_grid): the same book_init, primitives and
// writetable the allocation wizard runs, so every click leaves the path's counters the sum
// of its bookings. A click or key books or releases for the current `group`.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "desk_api/reser_operations.h"
#include "engines/availability/room_filter.h"
#include "engines/reservation/f_roomres.h"
#include "engines/reservation/reservation_fwd.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/type_ahead.h"

namespace engines::common {
class reservation_context;
}

namespace reservation {

class s_reser_room : public nelvgridbase {
    Q_OBJECT
public:
    // `editing`: the form's edit mode; `noroomcheck`: whether code drives the form.
    s_reser_room(nelvform& form, f_hq& hq, std::function<bool()> editing, std::function<bool()> noroomcheck,
                 QWidget* parent);
    ~s_reser_room() override;

    bool firstcall = true;

    // Rebuilds w_roomres for the current path; true when it is overbooked. wrongquota()
    // and wrongsex() hold the other findings of the same fill. `stamped` false: a count no
    // bed is booked on (the check after a save), whose stamp of the house's bookings is not
    // taken; a bed booked after it has the grid counted again first.
    bool fillgrid(bool stamped = true);
    bool wrongquota() const { return engine_->wrongquota; }
    bool wrongsex() const { return engine_->wrongsex; }
    // The same three findings from the path's own rooms alone, the grid's rows left as they
    // are (the save's checks); true when overbooked.
    bool count_findings();

    // The person group the commands act on: 0 the whole path, 1..6 a gender group, 10
    // fill-up beds.
    int group() const { return engine_->group; }
    void set_group(int g);
    // Orders "room", "building", "bed", "free", "own"; the current room stays current.
    void setorder(const QString& order);
    const QString& order() const { return engine_->order; }

    // The commands on the current row (the cells cmdin, cmdout, cmdplus, cmdminus). One
    // bed more or less is followed by the bed filler: in a room no other reservation holds
    // (and no dormitory), a first bed turns the rest of the room into fill-up beds, and a
    // bed given back from a room the path held whole becomes a fill-up bed, or with the
    // last bed the fill-up beds go too.
    // Counts the grid again from the store in edit mode (another desk's bookings since),
    // the current room kept: on entering the grid and before beds are chosen; not within a
    // move, which counts no other booking and has counted after its edit began.
    void recount_free();
    void cmdin();
    void cmdout();
    void cmdplus();
    void cmdminus();
    // One bed more or less without the filler, for the programs that book bed by bed;
    // `n` beds more as one run of the engine's (what as many single beds leave).
    void bookbed();
    void bookbeds(long long n);
    void releasebed();
    // A count typed for the current group in the current row: one bed more or less at a
    // time by the rules of those commands, until the row holds `wanted` or the rules stop.
    void set_count(const xbase::decimal& wanted);
    // `more` beds on the current row fit the room's free beds, or the stay may be overbooked;
    // else told, and false.
    bool beds_free_for(db::cursor& w, const xbase::decimal& more);
    // The first click of a double-click acted; the second must not act again.
    bool second_click() const { return second_click_; }
    // For programs that walk the path's rooms: the "own" order from the first row, the
    // current row's beds of the path (fill-up beds aside) and free beds (0 past the last
    // row), and the next row.
    void ownorder();
    xbase::decimal returnbeds() const;
    xbase::decimal returnfree() const;
    void skip1();
    // The text a cell shows, as the grid draws it.
    QString cell_text(const QModelIndex& at) const;
    // Stands on `room` (exact code); false when the grid has no such row.
    bool go_room(const QString& room);
    // Selects the group the commands act on; a path not split by gender takes 0 for any
    // group but the fill-up beds (10).
    void groupchange(int g);

    // --- moves and direct booking (s_reser_room_move.cpp) ------------------------------
    // Moves the current path's booking of `p_oldroom` to `p_newroom` (or to other beds of
    // the same room) and saves the reservation; `p_recno` must be the current head. The
    // booking keeps its persons, fill-up beds, name, VIP code, mixing flag, type used
    // (unless `p_setnewrt` gives one), check-in state and, with bed key "999", its bed
    // numbers. Other bookings are not counted, so an occupied target is booked: with
    // `over_others` the save waives the rooms' capacity (never a bed number held twice),
    // without it the capacity holds. `locked` / `checked_in` are the move tool's override
    // (the lock and a path's check-in go with the booking).
    desk_api::move_outcome move_room(long long p_recno, const QString& p_oldroom, const QString& p_newroom,
                                  const QString& p_newbedkey, const std::optional<QString>& p_setnewrt = std::nullopt,
                                  bool locked = false, bool checked_in = false, bool over_others = true);
    // Books `p_room` for the quick reservation (edit mode): `p_number_guests` guests of
    // group `p_groupchange`, the rest as fill-up beds with `p_fill`, the bed numbers
    // `p_info` (kept as given once the beds are booked) and type used `p_rtype`. False when
    // the room is not a row of the grid.
    bool jump_to_bed_and_set(const QString& p_room, const QString& p_info, const QString& p_rtype, int p_number_guests,
                             int p_groupchange, bool p_is_hotel, bool p_fill, bool p_hostel_bed_category,
                             bool p_is_hotelshare);
    // Puts the grid's current row on `p_room`; false when it is not a row of the grid.
    bool jump_to_room(const QString& p_room);
    // Bed numbers `first`..`last` in the format of s_reser_hq.info ("89/10/11").
    static QString bed_list(int first, int last);

    // The rooms the grid lists, kept across refills: the user's filter, or the automatic
    // one of a provisional reservation (its own room types) that another path takes away.
    const engines::availability::room_filter& filter() const { return filter_; }
    void set_filter(const engines::availability::room_filter& f);
    // The room search of the room column (also the room plan's).
    forms::type_ahead& room_search() { return search_; }

    // Called after a booking changed the path, for the sub-pages' displays.
    std::function<void()> on_written;
    // Called after every refresh of the grid, for the page around it.
    std::function<void()> on_refreshed;

    f_roomres& engine() { return *engine_; }
    bool when() override;
    void start() override;
    // A refresh of the form or page: on a path not split the group goes back to 0 (the
    // fill-up beds stay chosen while their column is shown), and the grid fills again.
    void refresh_grid() override;
    // The house's housetype1 hides columns by position ("Y"); position 2 hides both bed
    // count columns.
    bool bed_columns_shown() const;
    bool editing() const { return editing_ && editing_(); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // The engine's step on the current row, in edit mode only.
    void command(const std::function<void(f_roomres&)>& op);
    // The command of a button cell; false for any other cell.
    bool button(const QModelIndex& i);
    void hide_columns();
    void bed_filler(bool more);
    void paint_headers();
    // The automatic filter when another path is shown, then the rows the filter leaves out
    // taken from the work cursor.
    void apply_filter();
    void search(const QString& text);
    QString housetype1() const;

    nelvform& form_;
    std::function<bool()> editing_, noroomcheck_;
    std::unique_ptr<f_roomres> engine_;
    engines::availability::room_filter filter_;
    forms::type_ahead search_;
    QString currentrow_ = QStringLiteral("#");  // the path the automatic filter was decided for
    bool second_click_ = false;
    // The fill: every room (null), or `rooms` and the path's own rooms.
    bool fill(const QStringList* rooms);
    // The data stamps of the files of the room bookings and the stays (db::data_stamp).
    unsigned long long bookings_files();
    QString bookings_stamp();
    bool moving_ = false;    // within move_room
    QString counted_stamp_;  // the house's stored room bookings at the last count; empty: not taken
    // The last sums read, of that house, while the files of its room bookings and paths stood
    // at that stamp (the work tables' rows written meanwhile do not move it).
    unsigned long long stamp_files_ = 0;
    QString stamp_house_, stamp_kept_;
};

}  // namespace reservation
