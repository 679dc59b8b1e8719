// s_attract: the attractions of a house: list and details (supplier with its match codes,
// article with its name and today's price, meal slot, flags, times, colours), the record bar
// saving s_attract alone. Times are typed "HH:MM" on the reference day; a start moved keeps the length.
// Opened for another form's attraction input (the event editor's) it is that input's picker:
// button 1 or a double click on the list pastes the current code (forms::code_paste).
#pragma once

#include "framework/forms/code_paste.h"
#include "framework/forms/config_editor.h"
#include "framework/forms/forms_fwd.h"

class QComboBox;

namespace desk_api {
class article_inputs;
class colour_pair;
class supplier_button;
}  // namespace desk_api

namespace attractions {

class s_attract : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_attract(forms::code_paste::opening o = {}, QWidget* parent = nullptr);
    void load() override;
    void refresh_form() override;
    // "HH:MM" typed into the start or the end; false when the end is not after the start.
    bool enter_begin(const QString& typed);
    bool enter_end(const QString& typed);

    nelvtextbox *i_btime = nullptr, *i_etime = nullptr, *i_suppli = nullptr;
    nelvcmdbutton* i_button_g2 = nullptr;
    nelvdescript *d_suppli = nullptr, *d_suppli2 = nullptr, *d_boardslot = nullptr;
    // the meal slot: 2 to 6 where the slot has a text row, or blank
    QComboBox* i_boardslot = nullptr;
    desk_api::article_inputs* articles_ = nullptr;
    desk_api::colour_pair* colours_ = nullptr;
    forms::code_paste paste;

private:
    void fill_slots();
    void show_slot();
    void slot_chosen();
    void show_supplier(bool typed = false);
    desk_api::supplier_button* suppliers_ = nullptr;
};

}  // namespace attractions
