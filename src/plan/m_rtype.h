// m_rtype: the room-type tool bar of a room-plan host. Its options show all rooms (from the
// plan's top row when the choice changed), all rooms where the plan stands, or the rooms of
// one type (from the top when the type changed); the texts come from the house's code lists
// "rtypet" (the first two options) and "rtype" (types 1 to 9 and A to F), and an option whose
// code is missing or disabled is hidden. A choice sets the bed plan's one row filter (a room
// filter of the room-type kind, which the room filter dialog's filter replaces and which
// replaces it) and refreshes the host. The bar belongs to its host: shown while the host is
// active, closed with it; it never takes the focus from the host.
#pragma once

#include <vector>

#include "framework/forms/nelvform.h"

class QToolButton;

namespace plan {

class a_calendar;

class m_rtype : public nelvform {
    Q_OBJECT
public:
    static constexpr int options = 17;
    explicit m_rtype(a_calendar& host);

    // The option buttons, "opt1" (all rooms) to "opt17" (type F).
    QToolButton* option(int i) const { return options_[size_t(i - 1)]; }
    // The room type of option i: empty for the first, a blank for the second (both no filter).
    static QString type_of(int i);
    // Texts and visibility from the code lists.
    void refresh_options();
    // The option chosen; nothing unless the host is the active window.
    void choose(int i);
    // Docked at the main window's left edge when it is wider than 850 pixels, else floating
    // at its top left corner.
    void place();
    bool docked() const { return docked_; }

protected:
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fit();
    a_calendar& host_;
    bool docked_ = false;
    std::vector<QToolButton*> options_;
    int last_option_ = 0;  // the option chosen last; none when the bar opens
};

}  // namespace plan
