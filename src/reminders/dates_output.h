// dates_output: printing and previewing a due-date list's layout (r_dates, r_dates_m) over the
// form's work cursor as it stands: the layout in the reports folder under its name and the
// user's language, else its name alone; without either the notice "msgbox46" and no output.
#pragma once

#include <QString>

class nelvform;

namespace reminders {

// Mode "V" preview, "Y" printer dialog, "N" default printer; false when nothing was output.
bool print_dates(nelvform& form, const QString& layout, const QString& work, const QString& mode);

}  // namespace reminders
