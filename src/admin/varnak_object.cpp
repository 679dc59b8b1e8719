/*
 * Makes the change log engine callable from typed statements. varnak_object registers one lambda
 * per operation; each converts its loosely typed arguments with the small helpers, looks up the
 * engine at the time of the call and wraps the result in a value. The dialog methods go through
 * show instead, which opens a form for the same log number. record_command writes the typed
 * statement itself into the audit log.
 */
#include "admin/varnak_object.h"

#include "engines/admin/audit_trail.h"
#include "admin/va_parts.h"
#include "engines/admin/varnak.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "platform/expr/runtime_error.h"

using namespace engines::admin;

namespace admin {

namespace {

using xbase::value;

// Returns a reference, so the value for a missing argument is static and outlives the call.
const value& arg(std::span<const value> a, size_t i)
{
    static const value none;
    return a.size() > i ? a[i] : none;
}
// Like flag and number below, this does not raise an error on a wrong type: a missing or mistyped
// argument counts as empty text, false or 0.
QString text(std::span<const value> a, size_t i) { return arg(a, i).is_text() ? arg(a, i).text() : QString(); }
bool flag(std::span<const value> a, size_t i) { return arg(a, i).is_logical() && arg(a, i).logical(); }
long long number(std::span<const value> a, size_t i) { return arg(a, i).is_numeric() ? arg(a, i).number().to_int() : 0; }

// Raises a runtime error that names the object when the engine is absent, so the lambdas can use
// the reference without testing it.
varnak& engine(int log)
{
    varnak* v = audit_trail::object(log);
    if (!v)
        throw expr::runtime_error(QStringLiteral("The change log %1 is not running").arg(log == 2 ? QStringLiteral("oVarnak2") : QStringLiteral("oVarnak")));
    return *v;
}

// One of the engine's dialogs, shown modeless on the main window; false when it did not open.
bool show(const char* form, int log, const char* failure)
{
    // Called only for its check: an absent engine raises its error before any form is made.
    engine(log);
    const value args[] = {value(log)};
    nelvform* f = forms::form_registry::make(QString::fromLatin1(form), args);
    if (!f) {
        // A user below the required level gets just the false result. The warning is for those who
        // could have expected the form to open.
        if (varnak::allowed())
            forms::messages::tell(varnak::cMsgBoxTitle, QString::fromLatin1(failure), forms::notice_icon::warning);
        return false;
    }
    // Nobody keeps the pointer after this function, so the form must delete itself when closed.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show_form(nelvform::mdi_area());
    return true;
}

}  // namespace

expr::exposed_ptr varnak_object(int log, db::session& s)
{
    auto o = std::make_shared<expr::exposed_object>(log == 2 ? QStringLiteral("oVarnak2") : QStringLiteral("oVarnak"));
    // The lambdas hold this pointer for as long as the object lives, so the session must outlive
    // every copy of the returned pointer.
    db::session* ss = &s;
    o->add_method(QStringLiteral("viewlog"), [log](std::span<const value>) { return value(show("viewlog", log, "The View Log form could not be displayed.")); });
    o->add_method(QStringLiteral("guiprocesslog"),
                  [log](std::span<const value>) { return value(show("processlog", log, "The Process Log form could not be displayed.")); });
    o->add_method(QStringLiteral("guiarchivelog"),
                  [log](std::span<const value>) { return value(show("archive", log, "The Archive form could not be displayed.")); });
    // ProcessLog(process, log, restore to, no warning, log changes, start key, no autoinc)
    o->add_method(QStringLiteral("processlog"), [log, ss](std::span<const value> a) {
        varnak::replay_args r;
        r.process = text(a, 0);
        r.log = text(a, 1);
        r.restore_to = arg(a, 2);
        r.no_warning = flag(a, 3);
        // The one argument that defaults to true: a replay is logged unless the caller says
        // otherwise. If something is passed here that is not a logical, it counts as false.
        r.log_changes = a.size() > 4 ? flag(a, 4) : true;
        r.start_key = number(a, 5);
        r.no_autoinc = flag(a, 6);
        return value(engine(log).ProcessLog(*ss, r));
    });
    // Archive(from, file, skip confirmation, keep records)
    o->add_method(QStringLiteral("archive"), [log, ss](std::span<const value> a) {
        return value(engine(log).Archive(*ss, arg(a, 0), text(a, 1), flag(a, 2), flag(a, 3)));
    });
    // Export(last key, file, gap in seconds)
    o->add_method(QStringLiteral("export"), [log, ss](std::span<const value> a) {
        return value::integer(engine(log).Export(*ss, number(a, 0), text(a, 1), int(number(a, 2))));
    });
    o->add_method(QStringLiteral("reorg"), [log, ss](std::span<const value> a) {
        const value& t = arg(a, 0);
        // Accepts a datetime as it is and converts a plain date. Anything else, a missing argument
        // included, hands the engine a default-constructed datetime.
        engine(log).reorg(*ss, t.is_datetime() ? t.as_datetime() : t.is_date() ? xbase::datetime::from_parts(t.as_date()) : xbase::datetime());
        return value(true);
    });
    // BuildHistoryCursor(table.field, key, from, to): the work cursor's alias
    o->add_method(QStringLiteral("buildhistorycursor"), [log, ss](std::span<const value> a) {
        // The key and both bounds are passed on as untyped values, so it is the engine that
        // interprets their types.
        return value(engine(log).BuildHistoryCursor(*ss, text(a, 0), arg(a, 1), arg(a, 2), arg(a, 3)));
    });
    o->add_method(QStringLiteral("errorstate"), [log](std::span<const value>) { return value(engine(log).ErrorState()); });
    o->add_method(QStringLiteral("loglocation"), [log](std::span<const value>) { return value(engine(log).LogLocation()); });
    return o;
}

// Written to AUDIT_LOG, so record_run enters NELV_LOG as the table concerned, with the statement
// as the arguments.
void record_command(db::session& s, const QString& statement)
{
    // whatever the switches: an administrator's statement is told as a replay or trim is
    varnak::record_run(s, QStringLiteral("AUDIT_LOG"), QStringLiteral("COMMAND"), statement);
}

}  // namespace admin
