#include "framework/forms/d_pos.h"

#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "platform/xbase/convert.h"

d_pos::d_pos(QWidget* parent) : nelvdescript(QStringLiteral("d_pos"), parent)
{
    noautowidth = true;
}

void d_pos::on_refresh()
{
    nelvform* f = form();
    if (!f)
        return;
    const framework::globals& g = framework::g();
    const QString pos = g.run.g_pos;
    const QString user = g.user.g_userpos;
    bool found = false;
    for (const QString& code : {pos + u' ' + user, pos, QStringLiteral("    ") + user})
        if ((found = f->nelv1.code(QStringLiteral("pos"), xbase::value(code))))
            break;
    const QString control = found ? f->nelv1.control() : QString();
    const QString shown = found ? control.left(3) : QStringLiteral("***");
    set_value(xbase::value(shown));
    setToolTip(found ? xbase::rtrim(control.mid(8, 40)) : QString());
    f->setProperty("formpos", shown);
}
