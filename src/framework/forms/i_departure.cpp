#include "framework/forms/i_departure.h"

#include <algorithm>

#include "framework/forms/i_nights.h"

i_departure::i_departure(QWidget* parent, const QString& source)
    : nelvtextbox(QStringLiteral("i_departure"), parent, source)
{
    value_kind = xbase::kind::date;
}

void i_departure::lost_focus()
{
    i_nights* nights = i_nights::sibling_of(this);
    if (!nights)
        return;
    const xbase::date departure = i_nights::date_of(value());
    forms::form_control* arrival = forms::find_control(parentWidget(), QStringLiteral("i_arrival"));
    const xbase::date from = arrival ? i_nights::date_of(arrival->value()) : xbase::date();
    const long long n = departure.empty() || from.empty() ? 0 : std::max<long long>(0, departure - from);
    nights->set_value(xbase::value(xbase::decimal(n)));
    nights->write_source();
    nights->valid();
}
