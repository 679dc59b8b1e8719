/*
 * Shows a warning that ends by its countdown unless the user takes it. show_warning sorts out the
 * cases without a window, then shows and places the window before the countdown starts. A mouse
 * press or a later move leads to hold, which stops the timer.
 */
#include "framework/forms/m_warning.h"

#include <QEvent>
#include <QMdiArea>
#include <QPlainTextEdit>

#include "framework/forms/messages.h"
#include "framework/globals.h"
#include "framework/run_log.h"

m_warning* m_warning::show_warning(const QString& text, bool second_position, const QString& source)
{
    if (text.isEmpty())
        return nullptr;
    // Tested before the delay, so the log gets the text even where g_warning is 0.
    if (forms::messages::unattended()) {
        framework::run_log::write(source.isEmpty() ? QStringLiteral("m_warning") : source, text);
        return nullptr;
    }
    if (framework::g().inst.g_warning <= 0)
        return nullptr;
    auto* w = new m_warning(text, second_position);
    w->start();
    // The window deletes itself on closing, so the returned pointer is valid only until then.
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    w->show_form();
    w->place();
    forms::messages::bell(true);
    w->timer.start(framework::g().inst.g_warning * 1000);
    return w;
}

m_warning::m_warning(const QString& text, bool second_position, QWidget* parent)
    : text_window(QStringLiteral("m_warning"), parent), second_(second_position)
{
    set_text(text);
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [this] { release(); });
    // Clicks on the text arrive at the editor's viewport, not at the window, so both need the
    // filter.
    errorm->viewport()->installEventFilter(this);
    installEventFilter(this);
}

void m_warning::hold()
{
    held_ = true;
    timer.stop();
}

bool m_warning::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress)
        hold();
    return text_window::eventFilter(o, e);
}

void m_warning::moveEvent(QMoveEvent* e)
{
    text_window::moveEvent(e);
    // The program's own placement is no move by the user.
    if (placed_ && isVisible())
        hold();
}

void m_warning::place()
{
    QWidget* w = this;
    QWidget* host = nullptr;
    if (QMdiArea* a = mdi_area()) {
        host = a;
        if (parentWidget())
            w = parentWidget();
    }
    const QRect area = host ? host->rect() : QRect(QPoint(0, 0), w->screen() ? w->screen()->availableSize() : QSize(800, 600));
    // In an area of 1000 by 700, a window of 400 by 150 goes to left 300 (second position) or 0,
    // and to top 700 - 150 - 32 = 518.
    const int left = second_ ? (area.width() - w->width()) / 2 : 0;
    // The lower edge 32 pixels above the main window's lower edge.
    const int top = area.height() - w->height() - 32;
    w->move(left, std::max(0, top));
    // Set after the move, so that moveEvent does not take this placement for the user's.
    placed_ = true;
}
