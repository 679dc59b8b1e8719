#include "framework/forms/m_errormsg.h"

#include <QPointer>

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

m_errormsg* m_errormsg::open()
{
    if (m_errormsg* w = the_window())
        return w;
    auto* w = new m_errormsg;
    the_window() = w;
    w->start();
    w->show_form();
    return w;
}

m_errormsg* m_errormsg::show_messages(const QString& messages, bool bell_always, const QString& source)
{
    QString text = messages;
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    m_errormsg* w = open();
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
