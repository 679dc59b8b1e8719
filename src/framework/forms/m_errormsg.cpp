#include "framework/forms/m_errormsg.h"

#include <QMdiSubWindow>
#include <QPointer>

#include "framework/forms/close_with.h"
#include "framework/forms/messages.h"
#include "framework/run_log.h"

namespace {

QPointer<m_errormsg>& the_window()
{
    static QPointer<m_errormsg> w;
    return w;
}

}  // namespace

m_errormsg::m_errormsg(QWidget* parent) : text_window(QStringLiteral("m_errormsg"), parent) {}

m_errormsg::~m_errormsg()
{
    if (the_window() == this)
        the_window() = nullptr;
}

m_errormsg* m_errormsg::find() { return the_window(); }

namespace {

bool in_area(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (qobject_cast<const QMdiSubWindow*>(p))
            return true;
    return false;
}

}  // namespace

m_errormsg* m_errormsg::open(QWidget* owner)
{
    if (!owner)
        owner = forms::messages::default_owner();
    // A dialog of its own (the sign-on, a modal form) owns a window of its own above it: in
    // the main window's area the list would lie behind the dialog, out of reach.
    QWidget* top = owner && !in_area(owner) && !owner->inherits("QMainWindow") ? owner->window() : nullptr;
    if (m_errormsg* w = the_window()) {
        const bool same_place = top ? w->parentWidget() == top : in_area(w) || !nelvform::mdi_area();
        if (same_place) {
            forms::close_with(*w, owner, [w] { w->release(); });
            return w;
        }
        w->release();
    }
    auto* w = new m_errormsg;
    the_window() = w;
    w->start();
    if (top) {
        w->setParent(top, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        w->show();
    } else {
        w->show_form();
        // the form takes the focus back after a refusal and comes to the front with it: the
        // list stays above the forms, where the user looks
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            sub->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            sub->show();
        }
    }
    forms::messages::place_over(*w, owner);
    // the list speaks of its form's input: it goes with the form
    forms::close_with(*w, owner, [w] { w->release(); });
    return w;
}

m_errormsg* m_errormsg::show_messages(const QString& messages, bool bell_always, const QString& source, QWidget* owner)
{
    QString text = messages;
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    m_errormsg* w = open(owner);
    w->set_text(text);
    if (forms::messages::unattended())
        framework::run_log::write(source.isEmpty() ? QStringLiteral("m_errormsg") : source, text);
    forms::messages::bell(bell_always);
    w->bring_to_front();
    return w;
}

void m_errormsg::release_window()
{
    if (m_errormsg* w = the_window())
        w->release();
}

void m_errormsg::release()
{
    if (the_window() == this)
        the_window() = nullptr;
    text_window::release();
}
