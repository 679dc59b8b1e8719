#include "engines/admin/audit_trail.h"

#include "data/schema_loader.h"
#include "framework/globals.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/trigger_set.h"

namespace engines::admin::audit_trail {

namespace {

struct objects {
    std::unique_ptr<varnak> log1, log2;
};
objects& the()
{
    static objects o;
    return o;
}

// The rows a transaction wrote, logged at its commit by the object of each table's log.
void log_commit(const db::commit_event& ev)
{
    if (!framework::g().inst.g_audit)
        return;
    for (varnak* v : {the().log1.get(), the().log2.get()}) {
        if (!v)
            continue;
        std::vector<varnak::log_entry> entries;
        for (const db::written_row& row : ev.rows) {
            const logged_table* t = v->tables().find(row.table);
            if (!t || t->log != v->log_name())
                continue;
            if (!v->LogUpdates(row, *t, entries))
                throw db::error(db::errc::refused, row.table, {}, QStringLiteral("the change was refused by the audit trail"));
        }
        v->cUserID = framework::g().user.g_user.trimmed();
        v->WriteToLog(ev.s, entries);
    }
}

}  // namespace

QStringList declared_tables() { return audit_tables::names(audit_tables::file_of(data::schema_loader::program_data_dir())); }

// The key table of the log a change of `table` goes to, while it is logged: the save names
// its file (hqfix) with its own, so that the log's lock is waited for at the save's start, not
// met at the commit after the save has read the file.
QStringList log_writes(const QString& table)
{
    if (!framework::g().inst.g_audit)
        return {};
    for (varnak* v : {the().log1.get(), the().log2.get()})
        if (v && v->lLogUpdates)
            if (const logged_table* t = v->tables().find(table); t && t->log == v->log_name())
                return {v->key_table()};
    return {};
}

void install(db::trigger_set& t, const QStringList& tables)
{
    if (!tables.isEmpty())
        t.add_before_commit(QStringLiteral("audit_trail"), tables, &log_commit, &log_writes);
}

std::shared_ptr<const db::trigger_set> with_triggers(std::shared_ptr<const db::trigger_set> base)
{
    auto t = base ? std::make_shared<db::trigger_set>(*base) : std::make_shared<db::trigger_set>();
    install(*t, declared_tables());
    return t;
}

void start(db::session& s, bool want1, bool want2, QString* problem)
{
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

}  // namespace engines::admin::audit_trail