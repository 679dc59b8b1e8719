/*
 * Ties a Qt tick box to the value, error and refresh cycle of its form. Focus events go to Qt
 * first and then to the shared user steps, while a refresh updates the tooltip when needed and the
 * error mark.
 */
#include "framework/forms/nelvcheckbox.h"

#include "framework/forms/label_row.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/user_steps.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/xbase/convert.h"

nelvcheckbox::nelvcheckbox(const QString& name, QWidget* parent, const QString& source) : QCheckBox(parent)
{
    setObjectName(name);
    control_source = source;
    // A click is an interactive change as typing is.
    connect(this, &QCheckBox::clicked, this, [this] { interactive_change(); });
    keep_shown();
    connect(this, &QCheckBox::stateChanged, this, [this] { forget_shown(); });
}

// setChecked() emits stateChanged but not clicked, so a value set by code never passes as an
// interactive change.
void nelvcheckbox::set_value(const xbase::value& v)
{
    // A number ticks the box unless it is zero; a value that is neither logical nor numeric
    // unticks it.
    setChecked(v.is_logical() ? v.logical() : v.is_numeric() ? !v.number().is_zero() : false);
}

void nelvcheckbox::set_in_error(bool on)
{
    forms::form_control::set_in_error(on);
    // The box itself has no text field to colour: its frame shows the colour.
    const long long c = framework::g().inst.g_errorcol;
    // The colour number keeps red in its lowest byte, then green, then blue: 255 gives
    // rgb(255,0,0). The empty sheet removes the frame colour again.
    setStyleSheet(on ? QStringLiteral("QCheckBox { background: rgb(%1,%2,%3); }")
                           .arg(c & 0xff).arg((c >> 8) & 0xff).arg((c >> 16) & 0xff)
                     : QString());
}

void nelvcheckbox::on_refresh()
{
    nelvform* f = form();
    if (!f)
        return;
    // The flag is set only once a form is found, so a refresh without one does not use up the
    // first read. The label key is the object name without its first two characters: "i_active"
    // reads "active".
    if (!started_ || forms::house_refresh(f)) {
        started_ = true;
        if (f->nelv1.readlabel(QStringLiteral("LA"), objectName().mid(2)))
            setToolTip(xbase::rtrim(forms::label_column(f->nelv1, "header")));
    }
    show_error_mark(f->nelv1);
}

void nelvcheckbox::focusInEvent(QFocusEvent* e)
{
    QCheckBox::focusInEvent(e);
    forms::user_steps::focus_in(*this, e);
}

void nelvcheckbox::focusOutEvent(QFocusEvent* e)
{
    QCheckBox::focusOutEvent(e);
    forms::user_steps::focus_out(*this, e);
}
