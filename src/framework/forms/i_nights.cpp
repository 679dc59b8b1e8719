/*
 * Links the arrival, departure and nights boxes: the two date boxes find this one through
 * sibling_of() and call valid(), which works out the departure and writes it to its source. The
 * boxes are looked up by name under the common parent on each call, so a missing one just skips
 * its step.
 */
#include "framework/forms/i_nights.h"

#include "platform/xbase/date.h"

i_nights::i_nights(QWidget* parent, const QString& source) : nelvspinner(QStringLiteral("i_nights"), parent, source)
{
    setRange(0, 999);
}

void i_nights::on_refresh()
{
    nelvspinner::on_refresh();
    // After the field's own width has been applied. A range set again, even the one it has,
    // shows the value again, and the box forgets that it shows it.
    if (minimum() != 0 || maximum() != 999)
        setRange(0, 999);
}

i_nights* i_nights::sibling_of(const QWidget* c)
{
    if (!c || !c->parentWidget())
        return nullptr;
    // The cast gives nullptr when the control of that name is of another type.
    return dynamic_cast<i_nights*>(forms::find_control(c->parentWidget(), QStringLiteral("i_nights")));
}

xbase::date i_nights::date_of(const xbase::value& v)
{
    if (v.is_date())
        return v.as_date();
    if (v.is_datetime())
        return v.as_datetime().to_date();
    return {};
}

void i_nights::stepBy(int steps)
{
    nelvspinner::stepBy(steps);
    // An arrow click stores the new count at once, before the departure follows from it.
    write_source();
    valid();
}

// Adjusts the other boxes and refuses nothing: it returns true on each path.
bool i_nights::valid()
{
    QWidget* siblings = parentWidget();
    if (!siblings)
        return true;
    forms::form_control* arrival = forms::find_control(siblings, QStringLiteral("i_arrival"));
    forms::form_control* departure = forms::find_control(siblings, QStringLiteral("i_departure"));
    if (arrival && departure) {
        const xbase::date from = date_of(arrival->value());
        if (!from.empty()) {
            // A value that is no number counts as 0 nights, which puts the departure on the
            // arrival day.
            const long long n = value().is_numeric() ? value().number().to_int() : 0;
            const xbase::date to = from.add_days(n);
            const xbase::value old = departure->value();
            // The departure keeps its kind; one that holds no date takes the arrival's. With
            // arrival 3 June, 2 nights and an old departure of 4 June 11:00, the 39600 seconds are
            // added to 5 June, giving 5 June 11:00.
            if (old.is_datetime() || (!old.is_date() && arrival->value().is_datetime())) {
                const int time = old.is_datetime() && !old.as_datetime().empty() ? old.as_datetime().seconds_of_day() : 0;
                departure->set_value(xbase::value(xbase::datetime::from_parts(to).add_seconds(time)));
            } else {
                departure->set_value(xbase::value(to));
            }
            departure->write_source();
        }
    }
    // Refreshed even when there is no arrival to reckon from.
    for (const char* name : {"d_weekday1", "d_weekday2", "d_free"})
        if (forms::form_control* c = forms::find_control(siblings, QString::fromLatin1(name)))
            c->refresh();
    return true;
}
