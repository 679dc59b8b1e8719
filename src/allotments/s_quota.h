// s_quota: the allotments of a house. Page 1 lists them; page 2 shows the nights of one
// allotment per sub-quota (quota_days); page 3 edits the head (holder, number, type,
// period, release); page 4 names the sub-quotas and links them to beds and room types;
// page 5 chooses the rooms in which plans draw the allotment (s_quota_mover).
// Every save and delete goes through engines::allotments::allotment_store inside the bar's one
// transaction: the day rows and placeholder rows are derived afresh at every attempt, a
// number another allotment of the house carries is refused, and a delete takes the
// placeholder rows and clears the day rows. The bar's first own button opens the floating
// recalculation (m_float) of the form's house.
#pragma once

#include <functional>

#include <QColor>

#include "engines/allotments/allotment_store.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/list_form.h"
#include "platform/xbase/value.h"

class QLabel;

namespace allotments {

class quota_days;
class s_quota_mover;

class s_quota : public forms::list_form {
    Q_OBJECT

public:
    explicit s_quota(QWidget* parent = nullptr);

    quota_days* days = nullptr;
    s_quota_mover* rooms = nullptr;  // page 5
    nelvcmdbutton* i_button_g1 = nullptr;  // the holder's guest picker (page 3)
    nelvcmdbutton* i_button_b = nullptr;   // the back colour's dialog
    nelvcmdbutton* i_button_f = nullptr;   // the fore colour's dialog
    QLabel* d_name2 = nullptr;             // the holder's name (name1, else name2)
    QLabel* d_name3 = nullptr;             // the holder's name3
    QLabel* d_color2 = nullptr;            // "AB" in the allotment's colours
    engines::allotments::allotment_store store;

    void init() override;
    void refresh_form() override;

    // The colour dialog of the colour buttons: the colour chosen, an invalid one when
    // cancelled (a test puts its own).
    static std::function<QColor(const QColor& now, QWidget* parent)>& colour_dialog();
    // The colour code typed or chosen (a code of the list "color", held as its number):
    // a code with colours in its control string sets both colours.
    void colour_code_chosen();
    // A colour of the dialog into `field` (bgcolor or fgcolor); the colour code applies
    // again over it.
    void pick_colour(const QString& field);
    // A guest number taken into the holder box (typed, dropped or pasted).
    void take_holder(const QString& guest);

    // The floating recalculation of the form's house (the bar's cmd1).
    void run_floats();
    // The bulk change of page 2 (button i_cmdchg) over the grid; the nights changed.
    int run_bulk();

private:
    forms::page_item bulk_block();
    xbase::value bulk_value(const char* name) const;
    void set_bulk(const char* name, const xbase::value& v);
    void bulk_period(int changed);
    void reset_bulk();
    void show_bulk_weekdays();
    void period_changed(const QString& field);
    void type_chosen();
    bool house_flag(const char* field) const;
    void take_colours(int code, const std::optional<engines::allotments::allotment_store::colours>& c);
    void align_holder();
    void apply_colour_code();
    void show_head();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void check_number();
    QString head_page() const;
    QString form_text(const QString& name);
    QString departure_refusal();
    void slot_named(int k);
    static constexpr int k_head_page = 3, k_slots_page = 4;
    int last_page_ = 0;
    void show_days();
    void show_rooms();
    xbase::date bulk_from_, bulk_to_;
};

}  // namespace allotments
