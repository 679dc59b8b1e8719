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

#include "engines/f_roomres.h"
#include "engines/room_filter.h"
#include "framework/forms/type_ahead.h"
#include "framework/forms/nelvgridbase.h"

class f_hq;
class nelvform;

namespace engines {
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
    // and wrongsex() hold the other findings of the same fill.
    bool fillgrid();
    bool wrongquota() const { return engine_->wrongquota; }
    bool wrongsex() const { return engine_->wrongsex; }

    // The person group the commands act on: 0 the whole path, 1..6 a gender group, 10
    // fill-up beds.
    int group() const { return engine_->group; }
    void set_group(int g);
    // Orders "room", "building", "bed", "free", "own"; the current room stays current.
    void setorder(const QString& order);
    const QString& order() const { return engine_->order; }

    // The commands on the current row (the cells cmdin, cmdout, cmdplus, cmdminus).
    void cmdin();
    void cmdout();
    void cmdplus();
    void cmdminus();
    // Stands on `room` (exact code); false when the grid has no such row.
    bool go_room(const QString& room);

    // The rooms the grid lists, kept across refills: the user's filter, or the automatic
    // one of a provisional reservation (its own room types) that another path takes away.
    const engines::room_filter& filter() const { return filter_; }
    void set_filter(const engines::room_filter& f);
    // The room search of the room column (also the room plan's).
    forms::type_ahead& room_search() { return search_; }

    // Called after a booking changed the path, for the sub-pages' displays.
    std::function<void()> on_written;
    // Called after every refresh of the grid, for the page around it.
    std::function<void()> on_refreshed;

    f_roomres& engine() { return *engine_; }
    bool when() override;
    void refresh_grid() override;
    bool editing() const { return editing_ && editing_(); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void command(void (f_roomres::*op)());
    void paint_headers();
    // The automatic filter when another path is shown, then the rows the filter leaves out
    // taken from the work cursor.
    void apply_filter();
    void search(const QString& text);

    nelvform& form_;
    std::function<bool()> editing_, noroomcheck_;
    std::unique_ptr<f_roomres> engine_;
    engines::room_filter filter_;
    forms::type_ahead search_;
    QString currentrow_ = QStringLiteral("#");  // the path the automatic filter was decided for
};

}  // namespace reservation
