// dates_grid: the grid of the due-date lists over their work cursor w_dat: the twelve columns
// of every due-date list (house, type, due time, reservation, done, the automatic-control
// flag or the list's mark, reminder, level, info, open amount and currency), and for the
// list of every house the reservation's and recipient's five after them. Read only: the
// current row's edits are the boxes under the list.
#pragma once

#include "framework/forms/nelvgridbase.h"

namespace reminders {

class dates_grid : public nelvgridbase {
public:
    dates_grid(QWidget* parent, const QString& class_name, const QString& work, bool recipients);
};

}  // namespace reminders
