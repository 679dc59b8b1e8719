#include "keycards/m_card.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QScreen>

#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"

namespace keycards {

namespace {
QPointer<m_card>& the_window()
{
    static QPointer<m_card> w;
    return w;
}
}  // namespace

m_card::m_card(QWidget* parent) : nelvform(QStringLiteral("m_card"), parent)
{
    lorgfirm = false;
    open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm"), QStringLiteral("lkey"));
    display_message = new nelvtextbox(QStringLiteral("display_message"), this);
    display_message2 = new nelvtextbox(QStringLiteral("display_message2"), this);
    for (nelvtextbox* t : {display_message, display_message2}) {
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
    }
    cmdstop = new nelvcmdbutton(QStringLiteral("cmdstop"), this);
    cmdstop->setFocusPolicy(Qt::NoFocus);
    connect(cmdstop, &QPushButton::clicked, this, &m_card::stop_requested);
    forms::form_builder b;
    b.place(*this, forms::column({forms::widget(display_message), forms::widget(display_message2), forms::buttons({cmdstop})}));
    set_frame();
    set_designed_size(380, 120);
}

void m_card::set_frame()
{
    // a title and no frame buttons: neither minimised nor maximised, and no close box
    // (the caller releases the window)
    const Qt::WindowFlags frame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (windowFlags() != frame)
        setWindowFlags(frame);
    setWindowState(Qt::WindowNoState);
}

void m_card::centre()
{
    QScreen* sc = screen();
    if (!sc)
        sc = QGuiApplication::primaryScreen();
    if (!sc)
        return;
    QRect r = frameGeometry();
    r.moveCenter(sc->availableGeometry().center());
    move(r.topLeft());
}

m_card* m_card::find()
{
    return the_window().data();
}

m_card* m_card::open(const QString& caption)
{
    if (m_card* w = find())
        return w;
    auto* w = new m_card();
    w->start();
    if (!caption.isEmpty())
        w->setWindowTitle(caption);
    w->setAttribute(Qt::WA_DeleteOnClose);
    the_window() = w;
    w->show_form(nullptr);
    w->set_frame();   // whatever the showing made of the frame
    if (w->isHidden())
        w->show();
    w->centre();
    return w;
}

void m_card::release_window()
{
    if (m_card* w = find()) {
        the_window() = nullptr;
        w->hide();
        w->deleteLater();
    }
}

void m_card::set_lines(const QString& first, const QString& second)
{
    display_message->setText(first);
    display_message2->setText(second);
}

QString m_card::line(int n) const
{
    return (n == 1 ? display_message : display_message2)->text();
}

void m_card::closeEvent(QCloseEvent* e)
{
    // the user cannot close it, the caller releases it; a close the user asks for is a stop
    if (the_window() == this) {
        e->ignore();
        emit stop_requested();
    } else {
        nelvform::closeEvent(e);
    }
}

void m_card::keyPressEvent(QKeyEvent* e)
{
    // Escape is the batch's (it stops between cards), not the window's
    QWidget::keyPressEvent(e);
}

}  // namespace keycards
