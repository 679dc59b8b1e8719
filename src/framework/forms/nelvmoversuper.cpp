/*
 * Adds two buttons to the chooser that run the base class's move_all_right() and move_all_left(),
 * and enables them by the same rule as the single-move buttons.
 */
#include "framework/forms/nelvmoversuper.h"

#include <QGridLayout>
#include <QPushButton>
#include <QStyle>

#include "framework/forms/nelvlistbox.h"

nelvmoversuper::nelvmoversuper(const QString& name, int columns, QWidget* parent) : nelvmover(name, columns, parent)
{
    malla = new QPushButton(this);
    malla->setObjectName(QStringLiteral("malla"));
    malla->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    mallr = new QPushButton(this);
    mallr->setObjectName(QStringLiteral("mallr"));
    mallr->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    mallr->setEnabled(false);
    connect(malla, &QPushButton::clicked, this, [this] { move_all_right(); });
    connect(mallr, &QPushButton::clicked, this, [this] { move_all_left(); });
    // Rows 3 and 4 of the middle column are left free by the base layout, whose own buttons take
    // rows 1 and 2.
    if (auto* g = qobject_cast<QGridLayout*>(layout())) {
        g->addWidget(malla, 3, 1);
        g->addWidget(mallr, 4, 1);
    }
}

void nelvmoversuper::refresh_mover()
{
    // The base goes first because it sets editmode, which is read below.
    nelvmover::refresh_mover();
    // malla is null until the constructor has made it.
    if (!malla)
        return;
    malla->setEnabled(editmode && lstLeft->count() > 0);
    if (lstLeft->count() == 0)
        malla->setDefault(false);
    mallr->setEnabled(editmode && lstRight->count() > 0);
}
