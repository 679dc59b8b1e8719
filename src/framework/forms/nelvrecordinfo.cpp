/*
 * Lays out one prompt and three bound text boxes in a row, with the boxes locked against input.
 */
#include "framework/forms/nelvrecordinfo.h"

#include <QHBoxLayout>

#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"

nelvrecordinfo::nelvrecordinfo(QWidget* parent, const QString& alias, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    // Alias " guest " gives "guest.", so the first box is bound to "guest.user"; a blank alias
    // leaves the bare field name "user".
    const QString prefix = alias.trimmed().isEmpty() ? QString() : alias.trimmed() + QLatin1Char('.');
    recinfo = new nelvprompt(QStringLiteral("recinfo"), this);
    o_user = new nelvtextbox(QStringLiteral("o_user"), this, prefix + QStringLiteral("user"));
    o_cdate = new nelvtextbox(QStringLiteral("o_cdate"), this, prefix + QStringLiteral("cdate"));
    o_wdate = new nelvtextbox(QStringLiteral("o_wdate"), this, prefix + QStringLiteral("wdate"));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(recinfo);
    // Equal stretch shares the width left by the prompt among the boxes.
    for (nelvtextbox* b : {o_user, o_cdate, o_wdate}) {
        b->calendar_enabled = false;
        b->setEnabled(false);
        b->setFocusPolicy(Qt::NoFocus);
        l->addWidget(b, 1);
    }
}
