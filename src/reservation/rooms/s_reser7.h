// s_reser7: the rooms page (page 7) of the reservation form. A header strip (number, guest,
// path navigator, dates, the path's private-room and gender-mixing flags), the sub-page
// container Pageframe1 (persons and beds per group, room-type quantities, or both) and the
// room grid i_roomgrid, which takes the rest of the page.
#pragma once

#include <QWidget>

#include "reservation/form/reser_validation.h"

class QLabel;
class QPushButton;
class f_hq;
class nelvcheckbox;
class nelvcmdbutton;
class nelvdescript;
class nelvform;
class nelvtextbox;

namespace reservation {

class m_room;
class s_reser_room;

// The sub-page container: Page1 persons and beds (s_reser_room_page1), Page2 room-type
// quantities (s_reser_room_page2); activepage 1, 2 or 3 (both).
class s_reser_room_page : public QWidget {
    Q_OBJECT
public:
    s_reser_room_page(nelvform& form, s_reser_room& grid, QWidget* parent);

    int activepage() const { return activepage_; }
    void set_activepage(int view);   // activepage_assign
    int oldpage = 1;
    // The path's counters and persons shown again (after a booking or a refresh).
    void refresh_values();
    QWidget* page1 = nullptr;
    QWidget* page2 = nullptr;
    // The allocation wizard's button of Page1 (it keeps the open wizard in "prop1"), and
    // its state: shown to users with the right, enabled while the form edits; disabled,
    // it closes the open wizard.
    nelvcmdbutton* cmdaroom = nullptr;
    void wizard_button_refresh();
    void open_wizard();
    m_room* wizard() const;

private:
    nelvform& form_;
    s_reser_room& grid_;
    int activepage_ = 1;
};

class s_reser7 : public QWidget {
    Q_OBJECT
public:
    s_reser7(nelvform& form, f_hq& hq, std::function<bool()> editing, std::function<bool()> noroomcheck,
             QWidget* parent);

    int activepagedefault = 1;
    s_reser_room* i_roomgrid = nullptr;
    s_reser_room_page* Pageframe1 = nullptr;

    // The header's texts and the sub-pages from the current path.
    void refresh_page();
    // The save checks' findings from a fresh fill of the grid.
    reser_validation::host::room_findings findings();
    // The house's default view (check-table rules "page7" + housetype, "page7K").
    void default_view();

private:
    nelvform& form_;
    nelvtextbox* i_reg = nullptr;
    nelvdescript* d_name2 = nullptr;
    nelvdescript* d_arrival = nullptr;
    nelvcheckbox* i_private = nullptr;
    nelvcheckbox* i_mix = nullptr;
};

// Page 7's maker for the form's page frame.
void make_rooms_page(nelvform& form, f_hq& hq, std::function<bool()> editing, std::function<bool()> noroomcheck,
                     QWidget* page);
// The rooms page of a form, when it has been made.
s_reser7* rooms_page(nelvform& form);

}  // namespace reservation
