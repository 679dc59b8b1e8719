// rooms_page: the rooms page (page 7, "s_reser7" to configuration) of the reservation form.
// A header strip (number, guest, path navigator, dates, the path's private-room and
// gender-mixing flags), the sub-page container Pageframe1 (persons and beds per group,
// room-type quantities, or both) and the room grid i_roomgrid, which takes the rest of the
// page.
#pragma once

#include <array>
#include <functional>

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "engines/reservation/reservation_fwd.h"
#include "framework/forms/form_page.h"
#include "framework/forms/forms_fwd.h"
#include "platform/xbase/decimal.h"

#include "engines/reservation/reser_validation.h"

class QLabel;
class QPushButton;
class path;

namespace reservation {

class m_room;
class s_reser_room;

// The sub-page container: Page1 persons and beds (s_reser_room_page1), Page2 room-type
// quantities (s_reser_room_page2); activepage 1, 2 or 3 (both).
class s_reser_room_page : public QWidget {
    Q_OBJECT
public:
    s_reser_room_page(nelvform& form, f_hq& hq, s_reser_room& grid, QWidget* parent);

    int activepage() const { return activepage_; }
    void set_activepage(int view);   // activepage_assign
    int oldpage = 1;
    // The path's counters and persons shown again (after a booking or a refresh). After a
    // bed booked on a form worked on hidden (`after_bed`) they wait for the page's show, the
    // room-type columns' captions with them: nothing reads them meanwhile.
    void refresh_values(bool after_bed = false);
    // The persons a "K" house's grid places (o0 the whole path, o1..o6 the groups of a
    // split path): the path's persons at the last full refresh in edit mode, else 0. The
    // bookings leave them alone, so they stay the goal while the persons follow the beds.
    std::array<xbase::decimal, 7> targets{};
    void refresh_targets();
    // The order button (the grid's order menu), the box that lets the stay be saved
    // overbooked, and in "K" houses the button that takes the path's persons away while it
    // has no room, keeping them as the targets (with the house's hostelbedc "Y" it runs by
    // itself on every refresh in edit mode and is never shown).
    nelvcmdbutton* cmdorder = nullptr;
    nelvcheckbox* i_overbook = nullptr;
    nelvcheckbox* i_overbook2 = nullptr;  // the room-type view's box on the same field
    // The views: cmdroom (Page1) shows the room types, cmdbed (Page2) the persons and
    // beds, cmdroombed on both toggles between both views and the single one before.
    nelvcmdbutton* cmdroom = nullptr;
    nelvcmdbutton* cmdbed = nullptr;
    void roombed_click(bool targets);
    // Outside hotels: both views while the stay requests room types (or the house shows
    // both by default), the single one otherwise; run on every refresh of the page.
    void switch_view();
    // A request per room type changed: in hotels (unless the reservation is split) and in
    // "K" houses the stay's total follows the requests (group 1 the difference on a split
    // stay); then the allocation states.
    bool requests_changed();
    // cmddelrt: every request 0 (all fifteen types), the total recomputed once. Shown in
    // "K" houses without hostelbedc, enabled while the form edits.
    nelvcmdbutton* cmddelrt = nullptr;
    void clear_requests();
    // The room-type columns: captioned by the type's name while its code is in use, the
    // request box hidden for an unrequested type with hostelbedc; cmddelrt's state.
    void refresh_types();
    nelvcmdbutton* cmddelgu = nullptr;
    void delete_persons();
    void delgu_refresh();
    // A group's beds changed: in a "K" house on a split path group 1 takes the rest of the
    // beds, refused (false, with a message) where that rest would fall below 0; elsewhere
    // the total follows the groups. Then the path's allocation states.
    bool beds_user();
    // A room-type request typed: in a hotel (a reservation not split) and in a "K" house the
    // path's beds follow the requests, group 1 of a split path by the difference; then the
    // path's allocation states.
    void quantity_changed();
    QWidget* page1 = nullptr;
    QWidget* page2 = nullptr;
    // The allocation wizard's button of Page1 (it keeps the open wizard in "prop1"), and
    // its state: shown to users with the right, enabled while the form edits; disabled,
    // it closes the open wizard.
    nelvcmdbutton* cmdaroom = nullptr;
    void wizard_button_refresh();
    void open_wizard();
    m_room* wizard() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Page1 and Page2, each a table of columns (one per group, one per room type) built
    // with the path's builder; the steps of their buttons.
    void build_persons(forms::form_builder& build);
    void build_types(forms::form_builder& build);
    void connect_views();
    // The order button's menu under `button`: the grid's order chosen.
    void choose_order(nelvcmdbutton& button);

    // A display of the page or a sub-page by its name, looked up once: the sub-pages are
    // built with the page, and the values are shown again after every bed booked.
    template <class W>
    W* named(QObject& in, const QString& name);
    struct found {
        bool looked = false;
        bool hit = false;
        QPointer<QObject> at;
    };
    QHash<QString, found> named_;

    nelvform& form_;
    f_hq& hq_;
    s_reser_room& grid_;
    int activepage_ = 1;
    bool deleting_ = false;
    bool switching_ = false;
    bool values_behind_ = false;   // the counters and captions wait for the show
};

// The grid takes the form's edit state and whether the save skips the room check; made on
// the form's page 7 by forms::make_page<rooms_page>(form, host, hq, editing, noroomcheck).
class rooms_page : public forms::form_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_reser7";
    rooms_page(nelvform& form, QWidget* host, f_hq& hq, std::function<bool()> editing, std::function<bool()> noroomcheck);

    int activepagedefault = 1;
    s_reser_room* i_roomgrid = nullptr;
    s_reser_room_page* Pageframe1 = nullptr;

    // The grid started, the first refresh.
    void start_page() override;
    // The header's texts and the sub-pages from the current path.
    void refresh_page() override;
    // The save checks' findings from a fresh count of the path's own rooms.
    engines::reservation::reser_validation::host::room_findings findings();
    // The house's default view (check-table rules "page7" + housetype, "page7K").
    void default_view();
    // The batch re-save's room recalculation: the current path and every path after it
    // through the path navigator, each rewritten from its bookings
    // (f_roomres::recalculate_path); `progress` as reser_operations::recalculate_rooms says.
    bool recalculate_rooms(const std::function<void(const QString&)>& progress);

private:
    void follow_saves();
    // A save of another reservation of the house in this desk, or the window active again,
    // counts the shown grid again (its own refresh, the rows' place kept).
    void follow_others();
    void recount();
    // After a save the grid counts again; an overbooked stay meets the rule "overbook2",
    // whose message shows over this page with the form back in edit mode.
    void after_save();
    void reenter_after_save();

    std::function<bool()> noroomcheck_;
    QString after_save_findings_;
    nelvtextbox* i_reg = nullptr;
    nelvdescript* d_name2 = nullptr;
    nelvdescript* d_arrival = nullptr;
    nelvcheckbox* i_private = nullptr;
    nelvcheckbox* i_mix = nullptr;
    path* d_count = nullptr;
};

}  // namespace reservation
