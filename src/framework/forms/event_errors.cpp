/*
 * Catches exceptions at the point where Qt delivers an event, and turns each into a log record and
 * a message. `notify` passes the error to `event_failed`, which finds the form concerned, records
 * first and tells afterwards. Database errors take their own path through `tell_store_error`.
 * Wherever a message needs texts that may sit in the held database, a second failure is caught and
 * plainer words are used.
 */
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

// Climbs the QObject parents rather than the widget parents, so a timer or socket owned by a
// form's child finds the form too.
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
    // Gives "form.control" for a named control, the form's name alone when the form itself
    // received the event, and "program" in front when no form is known.
    QString source = form ? form->form_name() : QStringLiteral("program");
    if (receiver && receiver != form && !receiver->objectName().isEmpty())
        source += u'.' + receiver->objectName();
    return source;
}

void record(const framework::error_info& info)
{
    // A failed write is only logged: throwing from here would leave the error handling itself.
    const QString file = messages::unattended() ? framework::unattended_log_file() : framework::interactive_log_file();
    qCCritical(lc_forms).noquote() << "an event of" << info.program << "failed:" << info.message;
    if (!framework::append_error_record(file, info))
        qCCritical(lc_forms).noquote() << "the error record could not be written to" << file;
}

void tell_in_table_words(const db::error& e, const QString& table, QWidget* owner, const QString& source)
{
    messages::tell(framework::store_failure_caption(), framework::store_failure_text(e, table), notice_icon::warning, owner,
                   source);
}

}  // namespace

void tell_store_error(nelvform& form, const db::error& e, const QString& table, QWidget* owner, const QString& source)
{
    const bool in_use = e.code() == db::errc::busy || e.code() == db::errc::locked;
    if (!in_use) {
        qCWarning(lc_forms).noquote() << source << framework::store_failure_text(e, table);
        tell_in_table_words(e, table, owner, source);
        return;
    }
    // Reading the "msgbusy" text can meet the same lock that caused the error, so that failure is
    // caught here and the table layer's words are shown.
    try {
        messages::tell(form.nelv1, framework::outcome::store_failure(e, QStringLiteral("msgbusy")), owner, source);
    } catch (const std::exception& again) {
        qCCritical(lc_forms).noquote() << source << "the message's texts could not be read:" << again.what();
        tell_in_table_words(e, table, owner, source);
    }
}

void event_failed(const std::exception& e, QObject* receiver)
{
    nelvform* form = form_for(receiver);
    const QString source = source_of(form, receiver);
    // Recorded before any message is shown, so the record does not depend on the message being
    // answered or on its texts being readable.
    record(framework::error_from(e, source));
    QWidget* owner = form ? static_cast<QWidget*>(form) : messages::default_owner();
    const auto* d = dynamic_cast<const db::error*>(&e);
    if (d && form) {
        tell_store_error(*form, *d, d->table(), owner, source);
        return;
    }
    if (d) {
        tell_in_table_words(*d, d->table(), owner, source);
        return;
    }
    // When the text row cannot be read, control falls through to the fixed caption at the end.
    if (form) {
        // the words of the form's text rows: they are read from the configuration, which a
        // held database may hold too
        try {
            const question q = messages::notice_texts(form->nelv1, QStringLiteral("msgstepfail"));
            messages::tell(q.caption, q.message + u'\n' + QString::fromUtf8(e.what()), notice_icon::critical, owner, source);
            return;
        } catch (const std::exception& again) {
            qCCritical(lc_forms).noquote() << source << "the message's texts could not be read:" << again.what();
        }
    }
    messages::tell(QStringLiteral("Nelv-Error"), QString::fromUtf8(e.what()), notice_icon::critical, owner, source);
}

desk_application::desk_application(int& argc, char** argv) : QApplication(argc, argv) {}

bool desk_application::notify(QObject* receiver, QEvent* event)
{
    // A handler may delete the receiver before it throws. The guard is then null, and the form is
    // sought from the focus widget instead.
    QPointer<QObject> guard(receiver);
    try {
        return QApplication::notify(receiver, event);
    } catch (const action_ended&) {
        // a form's data-environment handler told it and ended the action
    } catch (const std::exception& e) {
        event_failed(e, guard.data());
    }
    // Reached only after a caught exception; it reports the event as not handled.
    return false;
}

}  // namespace forms
