// extras_texts: the captions of the reservation extras' grid columns, buttons and options
// from the form's text rows; "*** " and the name when the row is missing.
#pragma once

#include <QString>

#include "framework/forms/nelvform.h"

namespace reservation::extras_texts {

inline QString caption(nelvform& form, const QString& section, const QString& name)
{
    return form.nelv1.readlabel(section, name) ? form.nelv1.label() : QStringLiteral("*** ") + name;
}

}  // namespace reservation::extras_texts
