// dates_output: printing and previewing a due-date list's layout (r_dates, r_dates_m) over the
// form's work cursor as it stands: the layout in the reports folder under its name and the
// user's language, else its name alone; without either the notice "msgbox46" and no output.
#pragma once

#include <functional>

#include <QString>

#include "framework/forms/forms_fwd.h"

namespace reminders {

// Mode "V" preview, "Y" printer dialog, "N" default printer; false when nothing was output.
bool print_dates(nelvform& form, const QString& layout, const QString& work, const QString& mode);

// The print button of a list: a click prints in the user's printer mode (g_printer), a right
// click opens the printer menu (popup004: entry 1 the default printer, entry 2 with the
// printer dialog; its other entries set the printer and print nothing). `print` gets the mode.
void connect_print_button(nelvform& form, nelvcmdbutton& cmdpr, std::function<void(const QString& mode)> print);

}  // namespace reminders
