// a_dates_m: the due-date list of every house of every installation, the form a_dates in its
// every-house scope under a name of its own (the view menu opens it instead of a_dates when
// the installation's switch nelvmeta says "Y").
#pragma once

#include "reminders/a_dates.h"

namespace reminders {

class a_dates_m : public a_dates {
    Q_OBJECT

public:
    explicit a_dates_m(bool automode = false, QWidget* parent = nullptr) : a_dates(house_scope::every_house, automode, parent) {}

    static const QString& reminder_form() { return a_dates::reminder_form(house_scope::every_house); }
};

}  // namespace reminders
