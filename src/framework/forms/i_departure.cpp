/*
 * Checks a departure against the arrival box beside it and turns the two days into a number of
 * nights. refusal() judges the length of the stay; lost_focus() stores the count in the nights box
 * and lets i_nights::valid() write the departure back from it.
 */
#include "framework/forms/i_departure.h"

#include <algorithm>

#include "framework/forms/i_nights.h"
#include "framework/forms/nelvform.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

i_departure::i_departure(QWidget* parent, const QString& source)
    : nelvtextbox(QStringLiteral("i_departure"), parent, source)
{
    value_kind = xbase::kind::date;
}

QString i_departure::refusal() const
{
    // The base box's own reason comes first.
    if (QString why = nelvtextbox::refusal(); !why.isEmpty())
        return why;
    const xbase::date departure = i_nights::date_of(value());
    const forms::form_control* arrival =
        parentWidget() ? forms::find_control(parentWidget(), QStringLiteral("i_arrival")) : nullptr;
    const xbase::date from = arrival ? i_nights::date_of(arrival->value()) : xbase::date();
    // the nights box holds 0 to 999 nights; a longer stay would be cut without a word
    if (departure.empty() || from.empty() || departure - from <= 999)
        return {};
    // This text stands when there is no form or the label is not found.
    QString message = QStringLiteral("A stay has 0 to 999 nights.");
    if (nelvform* f = form(); f && f->nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("msgnights")))
        message = xbase::rtrim(f->nelv1.c_label().text(QStringLiteral("errorm")));
    return message + QStringLiteral(" (") + text().trimmed() + u')';
}

void i_departure::lost_focus()
{
    i_nights* nights = i_nights::sibling_of(this);
    if (!nights)
        return;
    const xbase::date departure = i_nights::date_of(value());
    forms::form_control* arrival = forms::find_control(parentWidget(), QStringLiteral("i_arrival"));
    const xbase::date from = arrival ? i_nights::date_of(arrival->value()) : xbase::date();
    // A missing day counts as 0 nights. Arrival 10 May and departure 8 May give -2, raised to 0,
    // and valid() then sets the departure to 10 May.
    const long long n = departure.empty() || from.empty() ? 0 : std::max<long long>(0, departure - from);
    // The count must be in the box before valid() runs, which reads it from there.
    nights->set_value(xbase::value(xbase::decimal(n)));
    nights->write_source();
    nights->valid();
}
