// calendar_report: the printed attraction calendar. The template "r_calendar20" (the user's
// language first) is copied into a private temporary folder, its placeholder element
// "_4AJ0MYRRO" gives the calendar's area, the calendar's elements are written in its place
// (the placeholder kept as the last element), and the copy is printed, previewed or handed
// to the export dialog; the folder is removed afterwards, also when the output fails.
#pragma once

#include <QString>

#include "platform/report/layout.h"

class nelvform;

namespace attractions {

class a_attrcal;

// The template with the calendar's elements, or nothing when there is no template.
std::optional<report::layout> calendar_layout(const a_attrcal& cal, const QString& template_file);
// The output of mode "N", "Y", "V", "E" or "A"; false without a template.
bool print_calendar(nelvform& form, a_attrcal& cal, const QString& mode, const QString& caption);

}  // namespace attractions
