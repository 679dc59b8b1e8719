// m_rtype: the room-type tool bar of a room-plan host. Its options show all rooms (from the
// plan's top row when the choice changed), all rooms where the plan stands, or the rooms of
// one type (from the top when the type changed); the texts come from the house's code lists
// "rtypet" (the first two options) and "rtype" (types 1 to 9 and A to F), and an option whose
// code is missing or disabled is hidden. A choice sets the bed plan's one row filter (a room
// filter of the room-type kind, which the room filter dialog's filter replaces and which
// replaces it) and refreshes the host. The bar is part of its host's window, in the place
// the host keeps for it beside the pages, and goes with it; it never takes the focus from
// the host's controls: the keyboard walks it by the host's keys (`step_option`), and each
// option's tooltip names them.
#pragma once

#include <vector>

#include <QPointer>

#include "framework/forms/nelvform.h"

class QToolButton;

namespace plan {

class a_calendar;

class m_rtype : public nelvform {
    Q_OBJECT
public:
    static constexpr int options = 17;
    // Made into `dock`, the host's place for it.
    m_rtype(a_calendar& host, QWidget* dock);

    // The option buttons, "opt1" (all rooms) to "opt17" (type F).
    QToolButton* option(int i) const { return options_[size_t(i - 1)]; }
    // The room type of option i: empty for the first, a blank for the second (both no filter).
    static QString type_of(int i);
    // Texts and visibility from the code lists.
    void refresh_options();
    // The option chosen; nothing unless the host is the form the user works in (a press on
    // an option makes it so).
    void choose(int i);
    // The option `by` places after the one chosen (-1 the one before), among those shown,
    // the last followed by the first; chosen as by a click.
    void step_option(int by);
    // A column of options at the left edge of the host's pages while the window it stands in
    // (the main window, or the host's own) is wider than 850 pixels, else a row above them
    // at their left.
    void place();
    bool docked() const { return docked_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fit();
    a_calendar& host_;
    QPointer<QWidget> window_;  // the window whose width decides the place
    bool docked_ = false;
    bool pressed_ = false;      // the user pressed an option: the choice is the host's
    std::vector<QToolButton*> options_;
    int last_option_ = 0;  // the option chosen last; none when the bar opens
};

}  // namespace plan
