#include "framework/forms/m_msgbox.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "framework/forms/modal_state.h"

m_msgbox::m_msgbox(const forms::question& q, bool release_toolbar, QWidget* parent)
    : fixed_dialog(parent), releasetoolbar(release_toolbar)
{
    setObjectName(q.buttons.size() >= 3 ? QStringLiteral("m_msgbox3") : QStringLiteral("m_msgbox"));
    forms::modal_state::opening();
    setWindowTitle(q.caption);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    const QStyle::StandardPixmap pix =
        q.default_button() == 2 ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxQuestion;
    picture->setPixmap(style()->standardIcon(pix).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("message"));
    message_->setTextFormat(Qt::PlainText);
    message_->setText(q.message);
    message_->setWordWrap(true);
    message_->setMinimumWidth(280);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(message_, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (int i = 0; i < q.buttons.size() && i < 3; ++i) {
        auto* b = new QPushButton(q.buttons[i], this);
        b->setObjectName(QStringLiteral("command%1").arg(i + 1));
        b->setAutoDefault(true);
        const int answer = i + 1;
        connect(b, &QPushButton::clicked, this, [this, answer] {
            status = answer;
            fixed_dialog::answer(answer);
        });
        buttons_ << b;
        row->addWidget(b);
    }
    row->addStretch(1);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addSpacing(8);
    v->addLayout(row);

    // The default button first in the tab order, holding the focus.
    const int def = q.default_button() - 1;
    if (def >= 0 && def < buttons_.size()) {
        QPushButton* d = buttons_[def];
        d->setDefault(true);
        QList<QPushButton*> order{d};
        for (QPushButton* b : buttons_)
            if (b != d)
                order << b;
        for (int i = 1; i < order.size(); ++i)
            setTabOrder(order[i - 1], order[i]);
        d->setFocus();
    }
    // Esc gives the answer of the last button: the one that declines (no, cancel, keep).
    if (!buttons_.isEmpty())
        set_cancel_button(buttons_.last());
    setFixedSize(sizeHint());
}

m_msgbox::~m_msgbox() = default;

QPushButton* m_msgbox::button(int n) const
{
    return n >= 1 && n <= buttons_.size() ? buttons_[n - 1] : nullptr;
}

int m_msgbox::ask()
{
    exec();
    forms::modal_state::closing(releasetoolbar);
    return status;
}
