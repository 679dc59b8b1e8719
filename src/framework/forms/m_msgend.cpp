#include "framework/forms/m_msgend.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvform.h"
#include "framework/run_log.h"

m_msgend::m_msgend(const QString& mode, QWidget* parent)
    : fixed_dialog(parent)
{
    setObjectName(QStringLiteral("m_msgend"));
    texts_ = new nelvform(QStringLiteral("m_msgend"), this);
    texts_->lorgfirm = false;
    texts_->modal = true;
    texts_->hide();
    nelv& n = texts_->nelv1;
    setWindowTitle(n.readlabel(QStringLiteral("FC"), QString()) ? n.label() : QStringLiteral("*** m_msgend"));
    const QString row = mode == QLatin1String("1") ? QStringLiteral("msgend") : QStringLiteral("msgoff");
    prompt = new QLabel(this);
    prompt->setObjectName(row);
    prompt->setTextFormat(Qt::PlainText);
    prompt->setText(n.readlabel(QStringLiteral("LA"), row) ? n.label() : QStringLiteral("*** ") + row);
    cmdok = new nelvcmdbutton(QStringLiteral("cmdok"), this);
    cmdcancel = new nelvcmdbutton(QStringLiteral("cmdcancel"), this);
    cmdok->init_texts(n);
    cmdcancel->init_texts(n);
    cmdok->setDefault(true);
    connect(cmdok, &QPushButton::clicked, this, [this] {
        status = true;
        answer(1);
    });
    connect(cmdcancel, &QPushButton::clicked, this, [this] {
        status = false;
        answer(0);
    });
    set_cancel_button(cmdcancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdok);
    buttons->addWidget(cmdcancel);
    buttons->addStretch(1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(prompt);
    v->addLayout(buttons);
    cmdok->setFocus();
    setFixedSize(sizeHint());
}

m_msgend::~m_msgend() = default;

bool m_msgend::run()
{
    if (forms::messages::unattended()) {
        framework::run_log::write(objectName(), windowTitle() + QLatin1String(": ") + prompt->text() +
                                                     QLatin1String(" -> ") + cmdok->text());
        return true;
    }
    exec();
    return status;
}

bool m_msgend::ask(const QString& mode, QWidget* parent)
{
    m_msgend d(mode, parent);
    return d.run();
}
