// m_bfc: the room filter dialog over the bed plan's rows: for buildings, floors, corridors
// and room types a no-filter box and one box per value; applying sets the plan's one row
// filter (values of a group by OR, groups by AND) and closes. Escape, the exit button and a
// click elsewhere close it without a change.
#pragma once

#include <array>
#include <vector>

#include "framework/forms/nelvform.h"

class nelvcheckbox;
class QAbstractButton;

namespace plan {

class a_calendar06;
class a_calendar;

class m_bfc : public nelvform {
    Q_OBJECT
public:
    m_bfc(a_calendar06& grid, a_calendar& host);

    // The boxes of group g (0 buildings .. 3 room types): the no-filter box first.
    const std::vector<QAbstractButton*>& group(int g) const { return boxes_[size_t(g)]; }
    void setfilter();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void parse_filter();
    a_calendar06& grid_;
    std::array<std::vector<QAbstractButton*>, 4> boxes_;
    std::array<std::vector<QString>, 4> values_;
};

}  // namespace plan
