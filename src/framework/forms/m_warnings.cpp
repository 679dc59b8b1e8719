/*
 * Keeps one shared window and refills it on each call. show_text creates and registers it when
 * none is registered; release and the destructor take the registration back, so the next call
 * opens a new one.
 */
#include "framework/forms/m_warnings.h"

#include <QPointer>

#include "framework/forms/messages.h"
#include "framework/run_log.h"

namespace {

QPointer<m_warnings>& the_window()
{
    // A QPointer turns null by itself when the window is deleted.
    static QPointer<m_warnings> w;
    return w;
}

}  // namespace

m_warnings::m_warnings(QWidget* parent) : text_window(QStringLiteral("m_warnings"), parent) {}

m_warnings::~m_warnings()
{
    if (the_window() == this)
        the_window() = nullptr;
}

m_warnings* m_warnings::find() { return the_window(); }

m_warnings* m_warnings::show_text(const QString& text, const QString& caption, const QString& source)
{
    m_warnings* w = the_window();
    if (!w) {
        w = new m_warnings;
        the_window() = w;
        w->start();
        w->show_form();
    }
    w->set_text(text);
    // An empty caption leaves an open window with its previous one.
    if (!caption.isEmpty())
        w->setWindowTitle(caption);
    if (forms::messages::unattended())
        framework::run_log::write(source.isEmpty() ? QStringLiteral("m_warnings") : source, text);
    forms::messages::bell();
    w->bring_to_front();
    return w;
}

void m_warnings::release()
{
    // Unregistered before the base class closes it, so no later call fills a closing window.
    if (the_window() == this)
        the_window() = nullptr;
    text_window::release();
}
