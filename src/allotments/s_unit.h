// s_unit: the units of a house, fixed groups of rooms sold as one. Page 1 lists them,
// page 2 edits a unit (names, limits, the room-assignment template it is booked with,
// descriptions), page 3 chooses its rooms (s_quota_mover over `rooms`), page 4 shows its
// availability day by day, where the house locks single days and keeps two notes a day
// (s_unit_quota). The unit and its days are saved in the bar's one transaction.
#pragma once

#include <QPointer>

#include "allotments/s_templ.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/list_form.h"

namespace allotments {

class s_quota_mover;
class s_unit_quota;

class s_unit : public forms::list_form {
    Q_OBJECT

public:
    explicit s_unit(QWidget* parent = nullptr);

    s_quota_mover* rooms = nullptr;   // page 3
    s_unit_quota* days = nullptr;     // page 4
    QWidget* i_template = nullptr;    // the template box (page 2)
    nelvcmdbutton* cmdMroom = nullptr;

    void init() override;
    void refresh_form() override;

    // The template form as the unit's picker: the one opened before brought back, else a
    // new one on the unit's template, or on a new template of the unit's rooms.
    s_templ* open_templates();
    s_templ* template_form() const { return templ_; }

private:
    // The chooser's rooms into the record (the bar's children).
    void children();
    void show_rooms();
    void page_changed(int page);
    void fill_templates();
    // Closing: the template form goes with the unit form unless it is editing; then it
    // stays as an editor without paste mode.
    void release_templates();
    int last_page_ = 0;
    QPointer<s_templ> templ_;
};

}  // namespace allotments
