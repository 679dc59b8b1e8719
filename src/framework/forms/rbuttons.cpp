/*
 * The row passes each click to the bar's own handler, and the look of its buttons comes back the
 * other way in copy_bar. A refresh of the form hooks the row to the bar's buttons_refreshed signal
 * and copies at once; after that the bar's own refreshes start the copy. While the form is worked
 * on hidden, copy_bar only notes that a copy is due, and showEvent makes up for it.
 */
#include "framework/forms/rbuttons.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "framework/forms/grid_view.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvform.h"

rbuttons::rbuttons(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The buttons start disabled and without texts, so the row takes no clicks until a copy from
    // the bar enables them.
    for (QPushButton** b : {&b1, &b2, &b3}) {
        *b = new QPushButton(this);
        (*b)->setAutoDefault(false);
        (*b)->setEnabled(false);
        row->addWidget(*b);
    }
    b1->setObjectName(QStringLiteral("b1"));
    b2->setObjectName(QStringLiteral("b2"));
    b3->setObjectName(QStringLiteral("b3"));
    // The bar's own checks run on each click, as on a click of its buttons.
    connect(b1, &QPushButton::clicked, this, [this] { if (nelvbtns* b = bar()) b->cmdadd_click(); });
    connect(b2, &QPushButton::clicked, this, [this] { if (nelvbtns* b = bar()) b->cmdedit_click(); });
    connect(b3, &QPushButton::clicked, this, [this] { if (nelvbtns* b = bar()) b->cmdexit_click(); });
}

// Looked up anew on each call; null when the row has no form or the form's bar widget is not an
// nelvbtns, and callers then do nothing.
nelvbtns* rbuttons::bar() const
{
    nelvform* f = form();
    return f ? qobject_cast<nelvbtns*>(f->bar_widget()) : nullptr;
}

void rbuttons::follow_bar()
{
    // A second connect would run copy_bar twice for one refresh of the bar. The flag is set only
    // once a bar was found, so a refresh without one leaves the next refresh to try again.
    if (following_)
        return;
    if (nelvbtns* b = bar()) {
        following_ = true;
        connect(b, &nelvbtns::buttons_refreshed, this, &rbuttons::copy_bar);
    }
}

void rbuttons::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (copy_waits_)
        copy_bar();
}

void rbuttons::on_refresh()
{
    follow_bar();
    copy_bar();
}

void rbuttons::copy_bar()
{
    nelvbtns* b = bar();
    if (!b)
        return;
    // a look of the bar's buttons: asking the bar for them would apply their waiting looks
    if (nelvform* f = form(); f && forms::worked_hidden(*f)) {
        copy_waits_ = true;
        return;
    }
    copy_waits_ = false;
    const auto copy = [](QPushButton* to, const QPushButton* from) {
        // A button the bar does not have leaves its copy disabled and with empty texts.
        to->setEnabled(from && from->isEnabled());
        to->setText(from ? from->text() : QString());
        to->setToolTip(from ? from->toolTip() : QString());
        to->setStatusTip(from ? from->statusTip() : QString());
    };
    auto* add = dynamic_cast<nelvcmdbutton*>(b->button(QStringLiteral("cmdAdd")));
    b1->setEnabled(b->editmode() && add && add->isEnabled());
    b1->setText(add ? add->caption2 : QString());
    b1->setToolTip(add ? add->tooltiptext2 : QString());
    b1->setStatusTip(add ? add->statusbartext2 : QString());
    copy(b2, b->button(QStringLiteral("cmdEdit")));
    copy(b3, b->button(QStringLiteral("cmdExit")));
}
