// m_bfc: the room filter dialog of the room lists (the bed plan's rows, the reservation
// form's room grid): for buildings, floors, corridors and room types a no-filter box and one
// box per value; applying hands the list the user's filter (values of a group by OR, groups
// by AND) and closes. Escape, the exit button and a click elsewhere close it without a change.
#pragma once

#include <array>
#include <vector>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "desk_api/room_filter_dialog.h"

class QAbstractButton;

namespace plan {

class m_bfc : public nelvform {
    Q_OBJECT
public:
    // Over `host`'s house and session, showing `current`; `apply` gets the chosen filter.
    m_bfc(nelvform& host, const engines::availability::room_filter& current, desk_api::room_filter_dialog::apply_fn apply);

    // The boxes of group g (0 buildings .. 3 room types): the no-filter box first.
    const std::vector<QAbstractButton*>& group(int g) const { return boxes_[size_t(g)]; }
    void setfilter();

protected:
    void changeEvent(QEvent* e) override;

private:
    void parse_filter();
    engines::availability::room_filter current_;
    desk_api::room_filter_dialog::apply_fn apply_;
    std::array<std::vector<QAbstractButton*>, 4> boxes_;
    std::array<std::vector<QString>, 4> values_;
};

}  // namespace plan
