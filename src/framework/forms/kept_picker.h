// kept_picker: the picker window a button opens and keeps (the guest, supplier, article and
// attraction pickers of code inputs, the text library of memo boxes). The button holds the
// window in its property "prop1" for as long as the window exists; a second press brings the
// kept window back, restored from minimised, instead of opening another. The caller's
// release ends the paste mode: the picker either closes (when it is not editing) or stays
// open as an ordinary form.
#pragma once

#include <array>
#include <span>

#include <QString>

#include "framework/forms/forms_fwd.h"
#include "platform/xbase/value.h"

class QObject;

namespace forms::kept_picker {

// The arguments of a code input's picker: (organisation, house, input name, the calling
// form, borrowed).
std::array<xbase::value, 4> args_for(const QString& org, const QString& firm, const QString& box, nelvform& caller);

// The picker `button` keeps, or nullptr.
nelvform* kept(const QObject& button);

// The kept picker brought to the front; else `form` made through the form registry with
// `args`, kept by `button` and shown (over a modal caller as a window of the caller's own,
// the only kind that takes input there); nullptr when it cannot be made.
nelvform* open(QObject& button, nelvform& caller, const QString& form, std::span<const xbase::value> args);

enum class on_release {
    close_unless_editing,  // a picker in browse mode closes; one editing stays, without paste mode
    stay_open,             // the picker stays as an ordinary form, without paste mode
};
// The caller closes: `button` forgets its picker, which `how` closes or keeps.
void release(QObject& button, on_release how);

}  // namespace forms::kept_picker
