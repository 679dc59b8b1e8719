/*
 * Turns the date of a named control into a weekday code and shows that code's description; the
 * name comes in through the protected constructor, so a subclass changes only the date it reads.
 */
#include "framework/forms/d_weekday1.h"

#include "framework/forms/i_nights.h"
#include "framework/forms/nelvform.h"

d_weekday1::d_weekday1(QWidget* parent) : d_weekday1(QStringLiteral("d_weekday1"), QStringLiteral("i_arrival"), parent) {}

d_weekday1::d_weekday1(const QString& name, const QString& date_control, QWidget* parent)
    : nelvdescript(name, parent), date_control_(date_control)
{
}

QString d_weekday1::weekday_code(const xbase::date& day)
{
    // An empty date leaves before dow() is asked. Otherwise Sunday gives (1 + 5) % 7 + 1 = 7 and
    // Monday (2 + 5) % 7 + 1 = 1.
    if (day.empty())
        return QStringLiteral("0");
    // dow() counts from Sunday = 1; the code list from Monday = 1.
    return QString::number((day.dow() + 5) % 7 + 1);
}

void d_weekday1::on_refresh()
{
    nelvform* f = form();
    forms::form_control* source = date_source_.find(parentWidget(), date_control_);
    if (!f || !source) {
        set_value(xbase::value(QStringLiteral(" ")));
        return;
    }
    const QString code = weekday_code(i_nights::date_of(source->value()));
    set_value(xbase::value(description(f->nelv1, QStringLiteral("weekday"), code)));
}
