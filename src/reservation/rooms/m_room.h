// m_room: the room allocation wizard of one reservation form. It has the room allocation
// engine allocate, change or remove the rooms and beds of the form's current path from the
// persons, couples and settings the user gives (preferred rooms and types per group,
// places, fill-up and blocking, mode), and keeps those settings as allocation templates
// (s_roompa, through engines::reservation::roompa_store).
//
// It works in the reservation form's data session: the head, the path, its room bookings,
// the house row and the room grid's w_roomres are the form's, and what the wizard changes
// there stays pending until the form saves or reverts. Its settings are the one-row work
// cursor w_aroom of that session. Templates alone are committed at once: every allocation
// leaves the path's rt_name naming either an unchanged named template or the path's own
// automatic one, which outlives a revert of the reservation.
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <QPointer>

#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_roomres.h"
#include "engines/reservation/roompa_store.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/db/db_fwd.h"

class QComboBox;

namespace reservation {

class s_reser_room;
class pattern_box;

class m_room : public nelvform {
    Q_OBJECT
public:
    // `pasteobject`: the wizard button that opens it, on the rooms page of `pasteform`.
    m_room(QWidget* pasteobject, nelvform& pasteform);
    ~m_room() override;

    // --- commands ---------------------------------------------------------------------
    void cmdnew_click();
    void cmdchg_click();
    // The path's allocation removed; `by_new`: called by New (no question, and in "K"
    // houses the persons go too).
    void cmddelete_click(bool by_new = false);
    void cmdback_click();
    void cmdclose_click();
    // Templates.
    void cmdpaadd_click();
    void cmdpadel_click(bool by_save = false);
    // Before and after the engine: the settings as the template the engine is to use.
    bool autosave();
    void autodelete();
    void displayerror();

    // The chooser confirmed with `text` (as a user's choice when it differs from the text
    // it showed when it took the focus).
    void pattern_chosen(const QString& text);
    void pattern_init();                   // the list of named templates again
    QString pattern_text() const;

    // The display state of the split on or off.
    void apply_split_state();
    bool split() const;

    db::cursor& work() const;              // w_aroom
    f_roomres& engine() { return *f_roomres1_; }
    QWidget* pasteobject() const { return pasteobject_; }
    nelvform* pasteform() const { return pasteform_; }

private:
    friend class pattern_box;
    void build();
    forms::page_item persons_grid();
    forms::page_item places_grid();
    forms::page_item template_row();
    forms::page_item commands();
    void keyboard_road();
    void open_work();
    void show_caption();
    void groups_changed();                 // a group box confirmed: the total follows
    void total_changed();                  // the total typed or spun
    void pair_confirmed(int k);            // d12, d34, d56 to the path
    void split_changed();                  // the split box changed by the user
    void show_mode(const QString& mode);
    void refresh_controls();
    void after_engine(bool complete);
    // The counts the engine is given.
    std::pair<std::array<xbase::decimal, 7>, std::array<xbase::decimal, 3>> counts() const;
    void update_delete_button();
    void tell_store_failure(const engines::reservation::roompa_store::outcome& o);
    bool editing() const;
    bool k_house() const;
    s_reser_room* grid() const;
    QString default_mode();
    bool default_flag(const char* field);
    void set_defaults(db::cursor& row);

    QPointer<QWidget> pasteobject_;
    QPointer<nelvform> pasteform_;
    std::unique_ptr<engines::common::reservation_context> ctx_;
    std::unique_ptr<f_hq> f_hq_;
    std::unique_ptr<f_roomres> f_roomres1_;
    std::unique_ptr<engines::reservation::roompa_store> store_;

    nelvcheckbox* i_split = nullptr;
    nelvspinner* i_number = nullptr;
    std::array<nelvspinner*, 6> i_n{};
    std::array<nelvspinner*, 3> i_d{};
    std::array<nelvcheckbox*, 6> i_do{};
    std::array<nelvcheckbox*, 6> i_pr{};
    nelvcheckbox* i_pr_all = nullptr;
    std::array<nelveditbox*, 7> i_prefroom{};   // 0..5 groups, 6 the whole path
    std::array<nelveditbox*, 7> i_prefrtype{};
    std::array<nelvprompt*, 6> p_n{};
    nelvprompt* p_do = nullptr;
    nelvprompt* p_doubles = nullptr;
    std::array<nelvprompt*, 3> p_pairs{};        // double, triple, quad
    nelvcombobox* i_mode = nullptr;
    nelvcombobox* i_rtype = nullptr;
    pattern_box* i_pattern = nullptr;
    nelvtextbox* i_descript = nullptr;
    nelvcmdbutton* cmdpaadd = nullptr;
    nelvcmdbutton* cmdpadel = nullptr;
    nelvcmdbutton* cmdnew = nullptr;
    std::vector<nelvcheckbox*> captioned_;        // tick boxes captioned by their own text row
    QString remembered_;                          // the chooser's text when it took the focus
};

}  // namespace reservation
