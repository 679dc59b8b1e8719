/*
 * Marks the box as a date and, when it is left, hands over to the nights box beside it, if any.
 */
#include "framework/forms/i_arrival.h"

#include "framework/forms/i_nights.h"

i_arrival::i_arrival(QWidget* parent, const QString& source) : nelvtextbox(QStringLiteral("i_arrival"), parent, source)
{
    value_kind = xbase::kind::date;
}

void i_arrival::lost_focus()
{
    if (i_nights* nights = i_nights::sibling_of(this))
        nights->valid();
}
