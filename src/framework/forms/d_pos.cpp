/*
 * Looks up the desk code on each refresh and hands the result to the control's value, its tooltip
 * and the form's property.
 */
#include "framework/forms/d_pos.h"

#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/xbase/convert.h"

d_pos::d_pos(QWidget* parent) : nelvdescript(QStringLiteral("d_pos"), parent)
{
    noautowidth = true;
}

QString d_pos::workstation_desk(nelv& n, QString* tooltip)
{
    const framework::globals& g = framework::g();
    const QString pos = g.run.g_pos;
    const QString user = g.user.g_userpos;
    bool found = false;
    // The order is the precedence: the first hit breaks off, so control() below is read only after
    // a hit.
    for (const QString& code : {pos + u' ' + user, pos, QStringLiteral("    ") + user})
        if ((found = n.code(QStringLiteral("pos"), xbase::value(code))))
            break;
    const QString control = found ? n.control() : QString();
    // Written on a miss too, as empty text, so an earlier desk's tip does not linger.
    if (tooltip)
        *tooltip = found ? xbase::rtrim(control.mid(8, 40)) : QString();
    return found ? control.left(3) : QStringLiteral("***");
}

void d_pos::on_refresh()
{
    nelvform* f = form();
    if (!f)
        return;
    QString tip;
    const QString shown = workstation_desk(f->nelv1, &tip);
    set_value(xbase::value(shown));
    setToolTip(tip);
    f->setProperty("formpos", shown);
}
