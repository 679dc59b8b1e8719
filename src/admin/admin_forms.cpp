#include "admin/admin_forms.h"

#include <QMdiArea>

#include "engines/admin/audit_trail.h"
#include "engines/admin/command_line.h"
#include "admin/admin_maint_forms.h"
#include "admin/admin_update_forms.h"
#include "admin/archive.h"
#include "admin/fieldhistory.h"
#include "admin/processlog.h"
#include "admin/va_parts.h"
#include "admin/varnak_object.h"
#include "admin/viewfield.h"
#include "admin/viewlog.h"
#include "desk_api/audit_hooks.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/error.h"
#include "platform/expr/object_registry.h"

using namespace engines::admin;

namespace admin {

namespace {

int log_arg(std::span<const xbase::value> args, size_t i = 0)
{
    return args.size() > i && args[i].is_numeric() && args[i].number().to_int() == 2 ? 2 : 1;
}
QString text_arg(std::span<const xbase::value> args, size_t i)
{
    return args.size() > i && args[i].is_text() ? args[i].text() : QString();
}

// A dialog of the log: only while its engine exists, and from level 30 on.
template <class F>
nelvform* started(F* f)
{
    f->start();
    return f;
}

bool may_open(int log)
{
    if (!engine_of(log))
        return false;
    if (!varnak::allowed()) {
        forms::messages::tell(varnak::cMsgBoxTitle, QStringLiteral("The transaction log may be read from security level 30 on."),
                              forms::notice_icon::warning);
        return false;
    }
    return true;
}

void start_objects(db::session& s, bool log1, bool log2, bool unattended)
{
    try {
        QString problem;
        audit_trail::start(s, log1, log2, &problem);
        if (!problem.isEmpty())
            framework::run_log::write(varnak::cMsgBoxTitle, problem);
        for (varnak* v : {audit_trail::oVarnak(), audit_trail::oVarnak2()})
            if (v && unattended)
                v->set_asker({});  // messages to the run log, questions answered No
            else if (v)
                v->set_asker(va_asker(nullptr));
    } catch (const db::error& e) {
        // declarations the trail cannot serve: nothing is logged, and the reason is told
        audit_trail::stop();
        framework::run_log::write(varnak::cMsgBoxTitle, e.message());
        if (!unattended)
            forms::messages::tell(varnak::cMsgBoxTitle, e.message(), forms::notice_icon::critical);
    }
}

}  // namespace

void register_forms()
{
    register_update_forms();
    register_maint_forms();
    using forms::form_registry;
    form_registry::add_form(QStringLiteral("viewlog"), [](std::span<const xbase::value> args) -> nelvform* {
        return may_open(log_arg(args)) ? started(new viewlog(log_arg(args))) : nullptr;
    });
    form_registry::add_form(QStringLiteral("processlog"), [](std::span<const xbase::value> args) -> nelvform* {
        return may_open(log_arg(args)) ? started(new processlog(log_arg(args))) : nullptr;
    });
    form_registry::add_form(QStringLiteral("archive"), [](std::span<const xbase::value> args) -> nelvform* {
        return may_open(log_arg(args)) ? started(new archive(log_arg(args))) : nullptr;
    });
    // (log, table.field, key)
    form_registry::add_form(QStringLiteral("fieldhistory"), [](std::span<const xbase::value> args) -> nelvform* {
        const xbase::value key = args.size() > 2 ? args[2] : xbase::value();
        return may_open(log_arg(args)) ? started(new fieldhistory(log_arg(args), text_arg(args, 1), key)) : nullptr;
    });
    // (log, type, field, original, updated, log key)
    form_registry::add_form(QStringLiteral("viewfield"), [](std::span<const xbase::value> args) -> nelvform* {
        const long long key = args.size() > 5 && args[5].is_numeric() ? args[5].number().to_int() : 0;
        return may_open(log_arg(args)) ? started(new viewfield(log_arg(args), text_arg(args, 1), text_arg(args, 2), text_arg(args, 3),
                                                                text_arg(args, 4), key))
                                       : nullptr;
    });
    form_registry::add_form(QStringLiteral("varnakthermo"), [](std::span<const xbase::value>) -> nelvform* { return started(new varnakthermo()); });

    desk_api::audit_hooks h;
    h.rules = [](std::shared_ptr<const db::trigger_set> base) { return audit_trail::with_triggers(std::move(base)); };
    h.start = &start_objects;
    h.present = [](int log) { return engine_of(log) != nullptr; };
    h.view = [](int log, QWidget* area) {
        const xbase::value args[] = {xbase::value(log)};
        forms::form_registry::open(QStringLiteral("viewlog"), qobject_cast<QMdiArea*>(area), args);
    };
    h.stop = [] { audit_trail::stop(); };
    desk_api::audit_hooks::set(std::move(h));

    // The command window: the change logs' objects, and every statement into the audit log.
    static const bool command_window = [] {
        command_line::objects().push_back([](expr::context& ctx, db::session& s) {
            expr::object_registry objects;
            objects.add(QStringLiteral("oVarnak"), varnak_object(1, s));
            objects.add(QStringLiteral("oVarnak2"), varnak_object(2, s));
            ctx.add_resolver(objects.make_resolver());
        });
        command_line::recorder() = &record_command;
        return true;
    }();
    (void)command_window;
}

}  // namespace admin
