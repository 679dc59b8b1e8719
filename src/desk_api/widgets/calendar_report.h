// calendar_report: the printed attraction calendar. The template "r_calendar20" (the user's
// language first) is copied into a private temporary folder, its placeholder element
// "_4AJ0MYRRO" gives the calendar's area, the calendar's elements are written in its place
// (the placeholder kept as the last element), and the copy is printed, previewed or handed
// to the export dialog; the folder is removed afterwards, also when the output fails.
#pragma once

#include <QString>

#include "framework/forms/forms_fwd.h"
#include "platform/report/layout.h"

namespace attractions {

class a_attrcal;

// The layout `name` of a folder of the program ("letters", "reports"), the user's language
// first; empty when neither exists.
QString program_layout(const QString& folder, const QString& name);
// The mode of a print button from the standing settings: "N"/"Y" by g_printer while g_export
// is "N", else "E" (g_printer "N") or "A".
QString output_mode();
// A layout run on the form's session in that mode, export "E"/"A" through the export dialog.
bool run_layout(nelvform& form, const QString& file, const QString& mode, const QString& caption, const QString& callid,
                const QString& file_name = {});

// The supplier order letter "v04" of the letters in that mode; a missing letter is named in
// the message box "msgbox46" and nothing is printed (false).
bool print_order_letter(nelvform& form, const QString& mode);

// The template with the calendar's elements, or nothing when there is no template.
std::optional<report::layout> calendar_layout(const a_attrcal& cal, const QString& template_file);
// The output of mode "N", "Y", "V", "E" or "A"; false without a template.
bool print_calendar(nelvform& form, a_attrcal& cal, const QString& mode, const QString& caption);

}  // namespace attractions
