// extras_texts: the captions of the reservation extras' grid columns, buttons and options
// from the form's text rows; "*** " and the name when the row is missing.
#pragma once

#include <QString>

#include "framework/forms/nelvform.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/date.h"

namespace reservation::extras_texts {

inline QString caption(nelvform& form, const QString& section, const QString& name)
{
    return form.nelv1.readlabel(section, name) ? form.nelv1.label() : QStringLiteral("*** ") + name;
}

// The installation's date format as a date input shows it (the order and separators of DTOC).
inline QString date_format()
{
    QString f = xbase::dtoc(xbase::date::from_ymd(2001, 12, 31));
    if (f.contains(QLatin1String("2001")))
        f.replace(QLatin1String("2001"), QLatin1String("yyyy"));
    else
        f.replace(QLatin1String("01"), QLatin1String("yy"));
    return f.replace(QLatin1String("12"), QLatin1String("MM")).replace(QLatin1String("31"), QLatin1String("dd"));
}

}  // namespace reservation::extras_texts
