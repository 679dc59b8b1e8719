/*
 * Puts the page's own step behind the base spinner's check and keeps in uservalue the last value
 * taken. valid() goes back to it on a refusal, and on_refresh() renews it from the value shown.
 */
#include "framework/forms/count_spinner.h"

#include "platform/xbase/value.h"

namespace forms {

count_spinner::count_spinner(const QString& name, QWidget* parent, const QString& source, std::function<bool()> changed)
    : nelvspinner(name, parent, source), changed_(std::move(changed))
{
    // Qt shows this text at the minimum, here 0; it is a blank because an empty text would switch
    // the feature off.
    setSpecialValueText(QStringLiteral(" "));
    setRange(0, 999);
    setFocusPolicy(Qt::StrongFocus);
}

bool count_spinner::valid()
{
    if (!nelvspinner::valid())
        return false;
    if (changed_ && !changed_()) {
        set_value(xbase::value(uservalue));
        write_source();
        return false;
    }
    uservalue = value().number();
    return true;
}

void count_spinner::stepBy(int steps)
{
    nelvspinner::stepBy(steps);
    // Set before confirm(), so that the page's step can read it through stepping().
    stepping_ = steps;
    confirm(*this);
    stepping_ = 0;
}

QString count_spinner::textFromValue(double v) const
{
    // 3.0 is shown as "3"; 2.5 goes to the base class.
    return v == double(qint64(v)) ? QString::number(qint64(v)) : nelvspinner::textFromValue(v);
}

void count_spinner::set_blank_zero(bool on) { setSpecialValueText(on ? QStringLiteral(" ") : QString()); }

void count_spinner::on_refresh()
{
    nelvspinner::on_refresh();
    // Setting a range, even the one it has, rounds, bounds and shows the value again.
    if (minimum() != 0 || maximum() != top)
        setRange(0, top);
    uservalue = value().number();
}

}  // namespace forms
