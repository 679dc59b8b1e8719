/*
 * Links table triggers to as many as two log engines. with_triggers puts log_change on the
 * declared tables, start opens the wanted engines, and a change is then passed to the engine whose
 * log the table names. The engines sit in one static object shared by the whole process. While
 * neither is open, the triggers let changes through unlogged.
 */
#include "admin/audit_trail.h"

#include "data/schema_loader.h"
#include "framework/globals.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/trigger_set.h"

namespace admin::audit_trail {

namespace {

struct objects {
    std::unique_ptr<varnak> log1, log2;
};
objects& the()
{
    static objects o;
    return o;
}

bool log_change(const db::trigger_event& ev)
{
    if (!framework::g().inst.g_audit)
        return true;
    // Both engines are loaded with the same table list, so finding the table is not enough: its
    // log name must match too. A table naming the second log is passed over by the first engine
    // and logged by the second.
    for (varnak* v : {the().log1.get(), the().log2.get()}) {
        if (!v)
            continue;
        const logged_table* t = v->tables().find(ev.table);
        if (!t || t->log != v->log_name())
            continue;
        // Set at each event, so a change of user after start() reaches the log.
        v->cUserID = framework::g().user.g_user.trimmed();
        return v->LogUpdates(ev, *t);
    }
    return true;
}

}  // namespace

QStringList declared_tables() { return audit_tables::names(audit_tables::file_of(data::schema_loader::program_data_dir())); }

void install(db::trigger_set& t, const QStringList& tables)
{
    for (const QString& table : tables)
        for (db::trigger_kind k : {db::trigger_kind::insert, db::trigger_kind::update, db::trigger_kind::remove})
            t.add(table, k, &log_change);
}

std::shared_ptr<const db::trigger_set> with_triggers(std::shared_ptr<const db::trigger_set> base)
{
    // The base is copied because it is shared and const; a null base gives a set with only the
    // audit triggers.
    auto t = base ? std::make_shared<db::trigger_set>(*base) : std::make_shared<db::trigger_set>();
    install(*t, declared_tables());
    return t;
}

void start(db::session& s, bool want1, bool want2, QString* problem)
{
    // Drops both engines first, so one that is not wanted this time does not stay open from an
    // earlier start.
    stop();
    const audit_tables tables =
        audit_tables::load(audit_tables::file_of(data::schema_loader::data_dir(s.inst().root())), s.inst().tables());
    const QString version = framework::g().inst.g_version.trimmed();
    if (want1)
        if ((the().log1 = varnak::init(s, QStringLiteral("data_fix\\NELV_LOG.DBF"), tables, problem)))
            the().log1->cUserMsg2 = version;
    if (want2)
        if ((the().log2 = varnak::init(s, QStringLiteral("data_fix\\AUDIT_LOG.DBF"), tables, problem)))
            the().log2->cUserMsg2 = version;
}

void stop()
{
    the().log1.reset();
    the().log2.reset();
}

varnak* oVarnak() { return the().log1.get(); }
varnak* oVarnak2() { return the().log2.get(); }
varnak* object(int which) { return which == 2 ? oVarnak2() : which == 1 ? oVarnak() : nullptr; }

}  // namespace admin::audit_trail
