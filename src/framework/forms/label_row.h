// Small readers shared by the controls that take their texts from the text table.
#pragma once

#include <QString>

#include "framework/forms/forms_fwd.h"
#include "framework/framework_fwd.h"

class QFontMetrics;

namespace forms {

// A column of the c_label row the last lookup of `n` found, as stored.
QString label_column(nelv& n, const char* column);
// The refresh during which controls read their configuration again: the form's first
// display and the refresh after a switch to another house.
bool house_refresh(const nelvform* f);
// A prompt or description shows configuration, never data: a binding a form gave it is
// removed, with a notice for the form's developer.
void unbind_display(form_control& c, const char* cls);
// Cuts a text to a pixel width as the system's prompts and description boxes do: kept
// whole when it fits, else cut and ended with "." (none after a trailing blank, and for a
// prompt none after ":").
QString fit_text(const QString& text, int available, const QFontMetrics& fm, bool prompt);

}  // namespace forms
