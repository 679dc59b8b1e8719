#include "framework/forms/event_errors.h"

#include <QPointer>

#include "framework/error_handler.h"
#include "framework/forms/data_environment.h"
#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "framework/outcome.h"
#include "platform/db/error.h"

namespace forms {

namespace {

nelvform* form_of(QObject* o)
{
    for (; o; o = o->parent())
        if (auto* f = qobject_cast<nelvform*>(o))
            return f;
    return nullptr;
}

// The form that received the event, else the one the user works in.
nelvform* form_for(QObject* receiver)
{
    if (nelvform* f = form_of(receiver))
        return f;
    return form_of(QApplication::focusWidget());
}

QString source_of(nelvform* form, QObject* receiver)
{
    QString source = form ? form->form_name() : QStringLiteral("program");
    if (receiver && receiver != form && !receiver->objectName().isEmpty())
        source += u'.' + receiver->objectName();
    return source;
}

void record(const framework::error_info& info)
{
    const QString file = messages::unattended() ? framework::unattended_log_file() : framework::interactive_log_file();
    qCCritical(lc_forms).noquote() << "an event of" << info.program << "failed:" << info.message;
    if (!framework::append_error_record(file, info))
        qCCritical(lc_forms).noquote() << "the error record could not be written to" << file;
}

// The words of the form's text rows: they are read from the configuration, which the
// held database may hold too.
void tell_in_form_words(nelvform& form, const std::exception& e, QWidget* owner, const QString& source)
{
    if (const auto* d = dynamic_cast<const db::error*>(&e)) {
        const bool in_use = d->code() == db::errc::busy || d->code() == db::errc::locked;
        messages::tell(form.nelv1, framework::outcome::store_failure(*d, in_use ? QStringLiteral("msgbusy") : QString()), owner,
                       source);
        return;
    }
    const question q = messages::notice_texts(form.nelv1, QStringLiteral("msgstepfail"));
    messages::tell(q.caption, q.message + u'\n' + QString::fromUtf8(e.what()), notice_icon::critical, owner, source);
}

}  // namespace

void event_failed(const std::exception& e, QObject* receiver)
{
    nelvform* form = form_for(receiver);
    const QString source = source_of(form, receiver);
    record(framework::error_from(e, source));
    QWidget* owner = form ? static_cast<QWidget*>(form) : messages::default_owner();
    if (form) {
        try {
            tell_in_form_words(*form, e, owner, source);
            return;
        } catch (const std::exception& again) {
            qCCritical(lc_forms).noquote() << source << "the message's texts could not be read:" << again.what();
        }
    }
    // no form, or its texts out of reach: the table layer's own words
    if (const auto* d = dynamic_cast<const db::error*>(&e))
        messages::tell(framework::store_failure_caption(), framework::store_failure_text(*d, d->table()), notice_icon::warning,
                       owner, source);
    else
        messages::tell(QStringLiteral("Nelv-Error"), QString::fromUtf8(e.what()), notice_icon::critical, owner, source);
}

desk_application::desk_application(int& argc, char** argv) : QApplication(argc, argv) {}

bool desk_application::notify(QObject* receiver, QEvent* event)
{
    QPointer<QObject> guard(receiver);
    try {
        return QApplication::notify(receiver, event);
    } catch (const action_ended&) {
        // a form's data-environment handler told it and ended the action
    } catch (const std::exception& e) {
        event_failed(e, guard.data());
    }
    return false;
}

}  // namespace forms
