/*
 * Builds the reminder from the texts of a hidden form and decides whether it has to appear. remind
 * constructs the whole dialog first, because the queue is read through the session of that hidden
 * form; when nothing waits the dialog is dropped unseen. Otherwise the prompt goes to the run log
 * in the unattended program, or exec waits until the button calls answer.
 */
#include "framework/forms/m_msgspool.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvform.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"

m_msgspool::m_msgspool(QWidget* parent) : fixed_dialog(parent)
{
    setObjectName(QStringLiteral("m_msgspool"));
    texts_ = new nelvform(QStringLiteral("m_msgspool"), this);
    texts_->lorgfirm = false;
    texts_->modal = true;
    // The form only lends its texts and session. Hiding it explicitly keeps Qt from showing it
    // together with the dialog.
    texts_->hide();
    nelv& n = texts_->nelv1;
    setWindowTitle(n.readlabel(QStringLiteral("FC"), QString()) ? n.label() : QStringLiteral("*** m_msgspool"));
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    prompt = new QLabel(this);
    prompt->setObjectName(QStringLiteral("msgspool"));
    // Without this QLabel would guess the format and could read markup in the text as rich text.
    prompt->setTextFormat(Qt::PlainText);
    prompt->setText(n.readlabel(QStringLiteral("LA"), QStringLiteral("msgspool")) ? n.label()
                                                                                : QStringLiteral("*** msgspool"));
    cmdok = new nelvcmdbutton(QStringLiteral("cmdok"), this);
    cmdok->init_texts(n);
    cmdok->setDefault(true);
    set_cancel_button(cmdok);  // a notice: Esc acknowledges it
    connect(cmdok, &QPushButton::clicked, this, [this] {
        answer(1);
    });
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(prompt, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(cmdok, 0, Qt::AlignHCenter);
    // Fixed only after the texts and layouts are in, because sizeHint depends on them.
    setFixedSize(sizeHint());
}

bool m_msgspool::letters_waiting()
{
    db::session& s = texts_->session();
    try {
        bool any = false;
        s.read_rows(QStringLiteral("SELECT COUNT(*) FROM s_spool"), {}, [&](const std::vector<xbase::value>& row) {
            // COUNT(*) gives one row even for an empty table, so the number decides: 0 leaves
            // false, 3 gives true.
            any = !row.empty() && row[0].is_numeric() && !row[0].number().is_zero();
            return false;
        });
        return any;
    } catch (const db::error&) {
        return false;   // no queue table in this installation: nothing waits
    }
}

bool m_msgspool::remind(QWidget* parent)
{
    m_msgspool d(parent);
    if (!d.letters_waiting())
        return false;
    // Asked after the queue check, so an unattended run writes a line only when letters wait.
    if (forms::messages::unattended()) {
        framework::run_log::write(d.objectName(), d.prompt->text());
        return true;
    }
    d.exec();
    return true;
}
