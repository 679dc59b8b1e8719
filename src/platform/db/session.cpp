#include "platform/db/session.h"
#include "platform/db/data_stamp.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/db/database_health.h"
#include "platform/db/error.h"
#include "platform/db/store_settings.h"
#include "platform/db/internal/code_page_map.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/pg_store.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/internal/sqlite_store.h"
#include "platform/db/internal/sql_translator.h"
#include "platform/db/process_rules.h"
#include "platform/db/work_folder.h"
#include "platform/xbase/convert.h"

namespace db {

session::session(std::shared_ptr<const installation> inst, session_options opts)
    : inst_(std::move(inst)), opts_(std::move(opts)), d_(std::make_unique<impl>())
{
    if (!inst_)
        throw error(errc::usage, {}, {}, QStringLiteral("session without installation"));
    d_->self = this;
    if (!opts_.triggers)
        opts_.triggers = process_rules::get();
    d_->server = store_settings::read(inst_->root());
    if (d_->server.server) {
        // The three databases are the schemas of the server's database; work cursors are
        // temporary tables of the session's connection.
        auto pg = std::make_unique<pg_store>(d_->server, opts_.busy_timeout_ms);
        d_->pg = pg.get();
        d_->st = std::move(pg);
        set_wait_hook(opts_.on_wait);
        for (const QString& dbname : schema::databases())
            d_->database(*inst_, dbname);
        return;
    }
    // The main database is an empty scratch file of this session: it names the super-journal
    // that makes a commit across the three files atomic, so it lives beside them rather than
    // in a temporary folder that a restart may empty. Work cursors are TEMP tables, in memory
    // and private to the connection.
    d_->scratch = work_folder::new_scratch(*inst_);
    work_folder::remove_stale(*inst_);
    auto files = std::make_unique<sqlite_store>(*inst_, d_->scratch, opts_.busy_timeout_ms);
    d_->conn = &files->conn();
    d_->st = std::move(files);
    set_wait_hook(opts_.on_wait);
    // cell_size_check: a page whose cells do not fit it is found when it is read, not
    // written through (bench_db measures its cost).
    d_->conn->exec("PRAGMA main.journal_mode = MEMORY; PRAGMA main.synchronous = OFF; PRAGMA temp_store = MEMORY; "
                   "PRAGMA case_sensitive_like = ON; PRAGMA cell_size_check = ON");
    d_->conn->set_damage_hook([d = d_.get()] { return d->mark_damaged_files(); });
    d_->conn->add_case_functions(code_page_map::get(opts_.settings.code_page));
    for (const QString& dbname : schema::databases())
        d_->attach(inst_->database_file(dbname));
}

session::~session()
{
    try {
        if (d_->level > 0)
            d_->st->exec("ROLLBACK");
    } catch (...) {
    }
    d_->cursors.clear();
    d_->named_locks.clear();
    d_->dbs.clear();
    d_->conn = nullptr;
    d_->pg = nullptr;
    d_->st.reset();
    if (!d_->scratch.isEmpty()) {
        QFile::remove(d_->scratch);
        QFile::remove(d_->scratch + QStringLiteral("-journal"));
    }
}

void session::impl::same_store(const installation& inst) const
{
    const store_settings other = store_settings::read(inst.root());
    if (!server.server) {
        if (other.server)
            throw error(errc::usage, {}, {},
                        QStringLiteral("the installation %1 keeps its data on the database server %2; this installation "
                                       "keeps its data in its own files, so the two cannot be opened together")
                            .arg(inst.root(), other.database));
        return;
    }
    if (!other.server)
        throw error(errc::usage, {}, {},
                    QStringLiteral("the installation %1 keeps its data in its own files; this installation keeps its data "
                                   "on the database server %2, so the two cannot be opened together (copy the other "
                                   "installation to the server first)")
                        .arg(inst.root(), server.database));
    if (other.host != server.host || other.port != server.port || other.database != server.database)
        throw error(errc::usage, {}, {},
                    QStringLiteral("the installation %1 keeps its data in the server database %2, this one in %3: a "
                                   "session works on one server database")
                        .arg(inst.root(), other.database, server.database));
}

bool session::impl::on_other_server(const installation& inst) const
{
    if (!server.server)
        return false;
    const store_settings other = store_settings::read(inst.root());
    return other.server && (other.host != server.host || other.port != server.port || other.database != server.database);
}

void session::impl::reconnect(const installation& inst)
{
    end_read();
    const store_settings to = store_settings::read(inst.root());
    auto fresh = std::make_unique<pg_store>(to, self->options().busy_timeout_ms);
    const store_dialect dialect = fresh->dialect();
    // The work tables and their rows on the new connection, under the same names.
    std::vector<std::pair<cursor*, long long>> places;
    for (auto& c : cursors) {
        cursor::impl& ci = detail::access::of(*c);
        if (!ci.work)
            continue;
        places.emplace_back(c.get(), c->eof() || c->bof() ? 0 : c->recno());
        fresh->exec(ci.layout->create_table(ci.qualified, ci.nullable, dialect), ci.alias);
        for (int p = 0; p < int(ci.layout->plans().size()); ++p)
            for (const std::string& ddl : {ci.layout->index_ddl(p, ci.schema, ci.qualified, dialect),
                                           ci.layout->unique_ddl(p, ci.schema, ci.qualified, dialect)})
                if (!ddl.empty())
                    fresh->exec(ddl, ci.alias);
        const store::result r = st->rows("SELECT * FROM " + ci.qualified, {}, ci.alias);
        if (r.rows() == 0)
            continue;
        std::string insert = "INSERT INTO " + ci.qualified + " VALUES (";
        for (int k = 0; k < r.columns; ++k)
            insert += k ? ",?" : "?";
        insert += ")";
        std::vector<sql_value> row(size_t(r.columns));
        for (size_t n = 0; n < r.rows(); ++n) {
            for (int k = 0; k < r.columns; ++k)
                row[size_t(k)] = r.is_null(n, k) ? sql_value::null(r.at(n, k).is_text) : r.at(n, k);
            fresh->run(insert, row, ci.alias);
        }
    }
    // What belonged to the old connection goes with it: its statements, its locks, its
    // schemas' probes and the results read through it.
    for (auto& c : cursors)
        detail::access::of(*c).stmts.clear();
    named_locks.clear();
    dbs.clear();
    probed.clear();
    kept_results.clear();
    kept_texts.clear();
    translations.clear();
    fresh_rows.clear();
    pg = fresh.get();
    st = std::move(fresh);
    server = to;
    self->set_wait_hook(self->options().on_wait);
    for (const QString& dbname : schema::databases())
        database(inst, dbname);
    for (const auto& [c, recno] : places) {
        detail::access::of(*c).reset();
        if (recno > 0)
            c->go_record(recno);
    }
}

session::impl::attached& session::impl::database(const installation& inst, const QString& dbname)
{
    // Another installation only where this session's store holds it: never the files of
    // an installation on a server, nor another server database.
    if (&inst != &self->inst())
        same_store(inst);
    if (!pg)
        return attach(inst.database_file(dbname));
    const QString key = QStringLiteral("server:") + dbname;
    for (auto& a : dbs)
        if (a->file == key)
            return *a;
    auto a = std::make_unique<attached>();
    a->file = key;
    a->schema = connection::quote(dbname);
    a->locks = std::make_unique<store_locks>(*st, dbname);
    dbs.push_back(std::move(a));
    return *dbs.back();
}

std::string session::impl::work_schema() const
{
    return pg ? std::string("pg_temp") : std::string("temp");
}

session::impl::attached& session::impl::attach(const QString& file)
{
    for (auto& a : dbs)
        if (a->file == file)
            return *a;
    // A file that is gone or empty is not attached: ATTACH would make a new empty one.
    {
        const QFileInfo fi(file);
        if (!fi.exists() || fi.size() == 0)
            database_health::refuse({file, fi.exists() ? file_state::empty : file_state::missing, {}});
    }
    end_read();
    ++names;
    auto a = std::make_unique<attached>();
    a->file = file;
    a->schema = connection::quote(QStringLiteral("d%1").arg(++attach_seq));
    try {
        statement st(*conn, "ATTACH DATABASE ? AS " + a->schema);
        st.bind(1, QFile::encodeName(file));
        st.run();
    } catch (const error& e) {
        if (e.code() == errc::busy)
            throw;
        database_health::refuse({file, file_state::unreadable, e.cause()});
    }
    // A rollback journal (not WAL): only then is a commit across the attached files atomic.
    conn->exec("PRAGMA " + a->schema + ".journal_mode = DELETE; PRAGMA " + a->schema + ".synchronous = FULL; PRAGMA "
               + a->schema + ".cache_size = -16384");
    const health_report h = database_health::inspect_attached(*conn, a->schema, file);
    if (!h.sound() && h.state != file_state::marked) {
        conn->exec("DETACH DATABASE " + a->schema);
        database_health::refuse(h);
    }
    a->locks = std::make_unique<record_locks>(file);
    dbs.push_back(std::move(a));
    return *dbs.back();
}

QString session::impl::mark_damaged_files()
{
    // SQLite does not say which attached file the damaged page belongs to: each unmarked
    // file is checked on a connection of its own.
    QStringList found;
    for (const auto& a : dbs) {
        health_report h = database_health::read_mark(a->file);
        if (h.sound()) {
            h = database_health::quick_check(a->file);
            if (h.sound())
                continue;
            database_health::mark(a->file, h.detail);
        }
        try {
            database_health::refuse(h);
        } catch (const error& e) {
            found << e.cause();
        }
    }
    return found.join(QStringLiteral("; "));
}

void session::impl::detach_unused()
{
    if (level > 0 || !conn)
        return;
    std::erase_if(dbs, [&](const std::unique_ptr<attached>& a) {
        for (const QString& dbname : schema::databases())
            if (self->inst().database_file(dbname) == a->file)
                return false;
        for (auto& c : cursors)
            if (detail::access::of(*c).schema == a->schema)
                return false;
        conn->clear_cache();
        conn->exec("DETACH DATABASE " + a->schema);
        ++names;
        return true;
    });
}

std::shared_ptr<table_layout> session::impl::layout_for(const QString& file, const table_def& def)
{
    QString key = file + u'|' + def.name();
    auto it = layouts.find(key);
    if (it != layouts.end() && it->second->def() == def)
        return it->second;
    auto l = std::make_shared<table_layout>(def, self->settings().code_page);
    layouts[key] = l;
    return l;
}

void session::impl::push_backup(cursor& c)
{
    backup b{&c, level, {}, detail::access::of(c).added_seq, 0, false};
    detail::access::of(c).snapshot(b.rows, b.pos_key, b.pos_pending);
    backups.push_back(std::move(b));
}

void session::impl::push_backup(cursor& c, std::vector<std::unique_ptr<pending_row>> rows, long long pos_key, bool pos_pending)
{
    backups.push_back(backup{&c, level, std::move(rows), detail::access::of(c).added_seq, pos_key, pos_pending});
}

void session::impl::restore_backups(int from_level)
{
    for (auto it = backups.rbegin(); it != backups.rend(); ++it)
        if (it->level >= from_level)
            detail::access::of(*it->c).put_back(it->rows, it->added_seq, it->pos_key, it->pos_pending);
    std::erase_if(backups, [&](const backup& b) { return b.level >= from_level; });
}

void session::impl::note_written(const trigger_event& ev, std::shared_ptr<const table_layout> layout)
{
    const trigger_set* t = self->opts_.triggers.get();
    if (!t || !t->watched(ev.table))
        return;
    written w{level, std::move(layout), written_row{ev.kind, ev.table.toLower(), {}, {}}};
    if (ev.old_row)
        w.row.old_row = *ev.old_row;
    if (ev.new_row)
        w.row.new_row = *ev.new_row;
    written_rows.push_back(std::move(w));
}

void session::impl::forget_backups(cursor& c)
{
    std::erase_if(backups, [&](const backup& b) { return b.c == &c; });
}

void session::impl::stale(const std::string& qualified)
{
    ++writes[qualified.substr(0, qualified.find('.'))];
    for (auto& c : cursors)
        if (detail::access::of(*c).qualified == qualified)
            detail::access::of(*c).reload();
}

std::unique_ptr<cursor> session::impl::make_cursor()
{
    ++names;
    auto ci = std::make_unique<cursor::impl>();
    ci->owner = self;
    return std::unique_ptr<cursor>(new cursor(std::move(ci)));
}

void session::impl::open_stored(cursor& c, const installation& inst, const QString& table)
{
    const table_def& def = inst.tables().at(table);
    attached& a = database(inst, def.database());
    const QString& file = a.file;
    cursor::impl& ci = detail::access::of(c);
    ci.table = def.name();
    ci.database = def.database();
    ci.schema = a.schema;
    ci.sqlname = connection::quote(def.name());
    ci.qualified = a.schema + "." + ci.sqlname;
    ci.locks = a.locks.get();
    ci.layout = layout_for(file, def);
    // The table must be there with the declared columns. (A statement that fails ends
    // the server's transaction: inside one the probe runs under a savepoint.)
    const std::string probe = "SELECT " + ci.layout->select_list() + " FROM " + ci.qualified + " LIMIT 0";
    if (pg && probed.count(probe))
        return;
    const bool probe_point = pg && st->in_transaction();
    try {
        if (probe_point)
            st->exec("SAVEPOINT hq_probe");
        statement q(st->prepare(probe, def.name()), def.name());
        q.step();
        if (probe_point)
            st->exec("RELEASE hq_probe");
        if (pg)
            probed.insert(probe);
    } catch (const error& e) {
        if (probe_point)
            st->exec("ROLLBACK TO hq_probe; RELEASE hq_probe");
        throw error(errc::schema, def.name(), {},
                    QStringLiteral("the table does not match its declaration (update the installation): ") + e.cause());
    }
}

// --- cursors -----------------------------------------------------------------------------

void session::set_show_deleted(bool on)
{
    opts_.show_deleted = on;
    for (auto& c : d_->cursors)
        c->set_show_deleted(on);
}

cursor& session::open(const QString& table, const QString& alias)
{
    return open(table, alias, opts_.default_buffering);
}

cursor& session::open(const QString& table, const QString& alias, buffering b) { return open_stored_as(table, alias, b, *inst_); }

cursor& session::open(const QString& table, const QString& alias, std::shared_ptr<const installation> from)
{
    cursor& c = open_stored_as(table, alias, opts_.default_buffering, *from);
    d_->others.push_back(std::move(from));  // its schema outlives the cursor
    return c;
}

cursor& session::open_stored_as(const QString& table, const QString& alias0, buffering b, const installation& from)
{
    const QString alias = (alias0.isEmpty() ? table : alias0).toLower();
    if (find(alias))
        throw error(errc::usage, alias, {}, QStringLiteral("the alias is in use"));
    auto c = d_->make_cursor();
    cursor::impl& ci = detail::access::of(*c);
    ci.alias = alias;
    ci.mode = b;
    ci.show_deleted = opts_.show_deleted;
    d_->open_stored(*c, from, table);
    d_->cursors.push_back(std::move(c));
    d_->selected = d_->cursors.back().get();
    return *d_->cursors.back();
}

void session::close(const QString& alias)
{
    auto it = std::find_if(d_->cursors.begin(), d_->cursors.end(),
                           [&](const std::unique_ptr<cursor>& c) { return c->alias().compare(alias, Qt::CaseInsensitive) == 0; });
    if (it == d_->cursors.end())
        return;
    cursor* c = it->get();
    detail::access::of(*c).notify(event_kind::closed);
    for (auto& other : d_->cursors)
        other->clear_relation(*c);
    detail::access::of(*c).reset();
    d_->forget_backups(*c);
    if (c->is_work()) {
        // Its statements go with it; those of other cursors stay prepared.
        const std::string table = detail::access::of(*c).qualified;
        d_->st->forget_naming(table);
        d_->st->exec("DROP TABLE IF EXISTS " + table, alias);
    }
    if (d_->selected == c)
        d_->selected = nullptr;
    ++d_->names;
    d_->cursors.erase(it);
    d_->detach_unused();
}

void session::close_all()
{
    while (!d_->cursors.empty())
        close(d_->cursors.back()->alias());
}

bool session::is_open(const QString& alias) const
{
    for (auto& c : d_->cursors)
        if (c->alias().compare(alias, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

cursor* session::find(const QString& alias)
{
    // Aliases are kept in lower case: a name in lower case (as code writes them) is
    // compared as it stands, which the engines' many lookups by name want fast.
    const QString folded = alias.isLower() ? alias : alias.toLower();
    for (auto& c : d_->cursors)
        if (c->alias() == folded)
            return c.get();
    return nullptr;
}

cursor& session::at(const QString& alias)
{
    if (cursor* c = find(alias))
        return *c;
    throw error(errc::not_found, alias, {}, QStringLiteral("no cursor of that alias is open"));
}

std::vector<cursor*> session::cursors()
{
    std::vector<cursor*> out;
    for (auto& c : d_->cursors)
        out.push_back(c.get());
    return out;
}

QStringList session::aliases() const
{
    QStringList out;
    for (auto& c : d_->cursors)
        out << c->alias();
    return out;
}

void session::select(const QString& alias) { d_->selected = &at(alias); }
void session::select(cursor& c) { d_->selected = &c; }
cursor* session::selected() { return d_->selected; }

// --- work cursors ------------------------------------------------------------------------

cursor& session::create_work(const QString& alias, const QString& template_table,
                             const std::vector<field_def>& extra_fields, const std::vector<tag_def>& extra_tags)
{
    table_def def = inst_->tables().at(template_table);
    for (const field_def& f : extra_fields)
        def.add_field(f);
    for (const tag_def& t : extra_tags) {
        def.remove_tag(t.name);
        def.add_tag(t);
    }
    cursor& c = create_work(alias, def);
    detail::access::of(c).table = inst_->tables().at(template_table).name();
    return c;
}

cursor& session::create_work(const QString& alias, const table_def& layout)
{
    const bool again = find(alias) != nullptr;
    cursor& c = d_->create_work(alias, layout, false);
    if (again)
        detail::access::of(c).notify(event_kind::reread);
    return c;
}

cursor& session::impl::create_work(const QString& alias0, const table_def& layout0, bool nullable)
{
    ++names;
    session* self_ = self;
    auto& opts_ = self_->opts_;
    auto* d_ = this;
    auto settings = [self_]() -> const xbase::settings& { return self_->settings(); };
    auto find = [self_](const QString& a) { return self_->find(a); };
    const QString alias = alias0.toLower();
    cursor* existing = find(alias);
    if (existing) {
        if (!existing->is_work())
            throw error(errc::usage, alias, {}, QStringLiteral("the alias is in use by a table"));
        // Refilled in place: the object, its listeners and relations stay; its rows,
        // buffer, locks and order go with the old table.
        cursor::impl& old = detail::access::of(*existing);
        old.reset();
        forget_backups(*existing);
        st->forget_naming(old.qualified);
        st->exec("DROP TABLE IF EXISTS " + old.qualified, alias);
        old.plan = -1;
        old.order_name.clear();
        old.read_only = false;
        old.nullable = false;
        old.locate_cond = {};
    }
    table_def def = layout0;
    const QString sqlname = QStringLiteral("_w%1").arg(++d_->work_seq);
    def.set_name(sqlname);
    def.set_database(QStringLiteral("temp"));
    auto layout = std::make_shared<table_layout>(def, settings().code_page);
    std::unique_ptr<cursor> made = existing ? nullptr : d_->make_cursor();
    cursor* c = existing ? existing : made.get();
    cursor::impl& ci = detail::access::of(*c);
    ci.alias = alias;
    ci.table = layout0.name().isEmpty() ? alias : layout0.name();
    ci.database = QStringLiteral("temp");
    ci.schema = work_schema();
    ci.sqlname = connection::quote(sqlname);
    ci.qualified = ci.schema + "." + ci.sqlname;
    ci.layout = layout;
    ci.work = true;
    // Work cursors are written at once, as the session's queries read them.
    ci.mode = buffering::none;
    ci.show_deleted = opts_.show_deleted;
    const store_dialect dialect = st->dialect();
    d_->st->exec(layout->create_table(ci.qualified, nullable, dialect), alias);
    // SQLite names the schema on the index and the bare table after ON; the server puts
    // an index into its table's schema.
    const std::string on = dialect == store_dialect::sqlite ? ci.sqlname : ci.qualified;
    for (int p = 0; p < int(layout->plans().size()); ++p) {
        std::string ddl = layout->index_ddl(p, ci.schema, on, dialect);
        if (!ddl.empty())
            d_->st->exec(ddl, alias);
        ddl = layout->unique_ddl(p, ci.schema, on, dialect);
        if (!ddl.empty())
            d_->st->exec(ddl, alias);
    }
    if (made)
        d_->cursors.push_back(std::move(made));
    d_->selected = c;
    return *c;
}

// --- transactions ------------------------------------------------------------------------

void session::begin() { d_->begin(false); }

void session::impl::begin(bool work_only, const QString& table)
{
    // Writers take their locks at the start (IMMEDIATE): two sessions that both read and
    // then want to write would otherwise leave one of them failing at once.
    if (level == 0 && !work_only && conn)
        for (const auto& a : dbs) {
            // A file the integrity check found damaged is read, never written.
            const health_report h = database_health::read_mark(a->file);
            if (!h.sound())
                database_health::refuse(h, table);
        }
    if (level == 0) {
        end_read();
        if (work_only)
            st->exec("BEGIN", table);
        else if (pg) {
            try {
                st->begin();   // the writer's turn, waited for as on the files
            } catch (const error& e) {
                if (table.isEmpty())
                    throw;
                throw error(e.code(), table, {}, e.cause());
            }
        }
        else
            conn->exec("BEGIN IMMEDIATE", table);
    }
    else
        st->exec("SAVEPOINT tx" + std::to_string(level + 1));
    ++level;
}

void session::commit()
{
    if (d_->level == 0)
        throw error(errc::usage, {}, {}, QStringLiteral("commit without a transaction"));
    if (d_->level == 1) {
        if (!d_->written_rows.empty()) {
            // The rules see the transaction's rows once all of them are written; a refusal
            // leaves the transaction open for the caller's rollback.
            std::vector<written_row> rows;
            rows.reserve(d_->written_rows.size());
            for (const auto& w : d_->written_rows)
                rows.push_back(w.row);
            opts_.triggers->before_commit(*this, rows);
            d_->written_rows.clear();
        }
        d_->st->commit();  // on failure the transaction stays open for a rollback
        d_->level = 0;
        d_->backups.clear();
        d_->detach_unused();
        return;
    }
    d_->st->exec("RELEASE tx" + std::to_string(d_->level));
    for (auto& b : d_->backups)
        if (b.level == d_->level)
            b.level = d_->level - 1;
    for (auto& w : d_->written_rows)
        if (w.level == d_->level)
            w.level = d_->level - 1;
    --d_->level;
}

void session::rollback()
{
    if (d_->level == 0)
        throw error(errc::usage, {}, {}, QStringLiteral("rollback without a transaction"));
    const int lvl = d_->level;
    // The buffers go back whatever the store says: a rollback that fails (the server's
    // connection dropped) has lost the transaction all the same.
    std::exception_ptr failed;
    try {
        if (lvl == 1) {
            if (d_->st->in_transaction())
                d_->st->exec("ROLLBACK");
        } else {
            d_->st->exec("ROLLBACK TO tx" + std::to_string(lvl) + "; RELEASE tx" + std::to_string(lvl));
        }
    } catch (...) {
        failed = std::current_exception();
    }
    d_->level = lvl - 1;
    ++d_->rollbacks;
    d_->restore_backups(lvl);
    std::erase_if(d_->written_rows, [lvl](const impl::written& w) { return w.level >= lvl; });
    try {
        for (auto& c : d_->cursors)
            detail::access::of(*c).reload();
        d_->detach_unused();
        for (cursor* c : cursors())
            detail::access::of(*c).notify(event_kind::reread, c->eof() ? 0 : c->recno());
    } catch (...) {
        if (!failed)
            throw;
    }
    if (failed)
        std::rethrow_exception(failed);
}

int session::transaction_level() const { return d_->level; }

void session::save(const std::vector<cursor*>& cursors, bool force)
{
    QStringList tables;
    for (cursor* c : cursors)
        if (c)
            tables << c->alias();
    transaction_guard tx(*this, tables.join(QStringLiteral(", ")));
    for (cursor* c : cursors)
        if (c)
            c->save(force);
    tx.commit();
}

void session::waive(const QString& what, bool on)
{
    d_->waived.removeAll(what);
    if (on)
        d_->waived << what;
}

bool session::waived(const QString& what) const { return d_->waived.contains(what); }

transaction_guard::transaction_guard(session& s, const QString& saving) : s_(s)
{
    detail::access::of(s).begin(false, saving);
}

transaction_guard::~transaction_guard()
{
    if (done_ || s_.transaction_level() == 0)
        return;
    try {
        s_.rollback();
    } catch (...) {
        // A rollback that fails leaves the transaction to the connection's end.
    }
}

void transaction_guard::commit()
{
    s_.commit();
    done_ = true;
}

void session::impl::end_read()
{
    if (!reading)
        return;
    reading = false;
    if (level == 0 && st->in_transaction())
        st->exec("COMMIT");
}

read_transaction::read_transaction(session& s) : s_(s)
{
    session::impl& d = detail::access::of(s);
    if (d.level > 0 || d.reading || d.st->in_transaction())
        return;
    if (d.pg) {
        d.pg->begin_read();
    } else {
        d.conn->exec("BEGIN");
        // The files' shared locks now, in the order the files are attached, which is the
        // order in which a commit takes their exclusive locks: a call that took them as its
        // reads came to them could hold one file while waiting for another that a commit
        // has taken while waiting for the call's file, and the two would wait for each other
        // until one gave up as busy. The last file may wait for the reads: while it is held,
        // no other is waited for.
        try {
            for (size_t i = 0; i + 1 < d.dbs.size(); ++i) {
                statement st(*d.conn, "PRAGMA " + d.dbs[i]->schema + ".data_version");
                st.step();
            }
        } catch (...) {
            try {
                d.conn->exec("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
    }
    d.reading = true;
    ++d.reads;
    mine_ = true;
}

read_transaction::~read_transaction()
{
    if (!mine_)
        return;
    try {
        detail::access::of(s_).end_read();
    } catch (...) {
        // A read transaction that cannot end is rolled back with the connection's next BEGIN.
        session::impl& d = detail::access::of(s_);
        d.reading = false;
        if (d.level == 0 && d.st->in_transaction()) {
            try {
                d.st->exec("ROLLBACK");
            } catch (...) {
            }
        }
    }
}

// --- other installations -----------------------------------------------------------------

void session::swap_db(const QString& root, const QStringList& keep_aliases)
{
    swap_db(std::make_shared<installation>(root, inst_->schema_ptr()), keep_aliases);
}

void session::swap_db(std::shared_ptr<const installation> other, const QStringList& keep_aliases)
{
    if (d_->level > 0)
        throw error(errc::usage, {}, {}, QStringLiteral("no switch of databases inside a transaction"));
    // On the server a house of another installation lies in another server database: the
    // session takes a connection there (every cursor moves; the guest tables cannot stay
    // behind on a connection the session no longer has).
    const bool reconnect = d_->on_other_server(*other);
    if (!reconnect)
        d_->same_store(*other);
    ++d_->names;
    if (d_->conn)
        for (const QString& dbname : schema::databases())
            if (!QFileInfo::exists(other->database_file(dbname)))
                throw error(errc::io, dbname, {}, QStringLiteral("no database %1").arg(other->database_file(dbname)));
    const auto moves = [&](cursor::impl& ci) {
        return !(ci.work || ci.alias.startsWith(u"w_") || (!reconnect && keep_aliases.contains(ci.alias, Qt::CaseInsensitive)));
    };
    // Buffers and locks go while the connection that holds the locks is there.
    std::vector<QString> orders(d_->cursors.size());
    for (size_t i = 0; i < d_->cursors.size(); ++i) {
        cursor& c = *d_->cursors[i];
        cursor::impl& ci = detail::access::of(c);
        if (!moves(ci))
            continue;
        orders[i] = ci.order_name;
        ci.reset();
        d_->forget_backups(c);
    }
    if (reconnect)
        d_->reconnect(*other);
    for (size_t i = 0; i < d_->cursors.size(); ++i) {
        cursor& c = *d_->cursors[i];
        cursor::impl& ci = detail::access::of(c);
        if (!moves(ci))
            continue;
        const QString& order = orders[i];
        d_->open_stored(c, *other, ci.table);
        ci.plan = -1;
        ci.order_name.clear();
        ++ci.muted;
        try {
            if (!order.isEmpty() && ci.layout->plan_index(order) >= 0)
                c.set_order(order);
            c.go_top();
        } catch (...) {
            --ci.muted;
            throw;
        }
        --ci.muted;
        ci.notify(event_kind::reread, c.eof() ? 0 : c.recno());
    }
    inst_ = std::move(other);
    ++d_->swaps;
    d_->detach_unused();
}

void session::unlock_all()
{
    for (auto& c : d_->cursors)
        c->unlock_all();
}

bool session::lock_name(const QString& database, const QString& name)
{
    auto& l = d_->named_locks[database];
    if (!l) {
        if (d_->pg)
            l = std::make_unique<store_locks>(*d_->st, database);
        else
            l = std::make_unique<record_locks>(inst_->database_file(database));
    }
    return l->lock(name, 1, opts_.lock_timeout_ms, d_->lock_wait(name, 0));
}

void session::set_busy_timeout(int ms)
{
    opts_.busy_timeout_ms = ms;
    set_wait_hook(opts_.on_wait);
}

void session::set_wait_hook(wait_hook h)
{
    opts_.on_wait = std::move(h);
    std::function<bool(int)> between;
    if (opts_.on_wait)
        between = [this](int waited) {
            return opts_.on_wait(wait_state{wait_state::what::busy, {}, 0, waited, opts_.busy_timeout_ms});
        };
    d_->st->set_busy_wait(opts_.busy_timeout_ms, std::move(between));
}

std::function<bool(int)> session::impl::lock_wait(const QString& table, long long recno) const
{
    const session_options& o = self->options();
    if (!o.on_wait)
        return {};
    return [&o, table, recno](int waited) {
        return o.on_wait(wait_state{wait_state::what::record_lock, table, recno, waited, o.lock_timeout_ms});
    };
}

void session::unlock_name(const QString& database, const QString& name)
{
    auto it = d_->named_locks.find(database);
    if (it != d_->named_locks.end())
        it->second->unlock(name, 1);
}

}  // namespace db


namespace db {

namespace {
sql_translator translator_for(session& s, session::impl& d)
{
    return sql_translator(
        [&s, &d](const QString& name) -> std::optional<sql_translator::source> {
            // An open cursor's alias names its table (a work cursor its own rows).
            if (cursor* c = s.find(name))
                return sql_translator::source{detail::access::of(*c).qualified, detail::access::of(*c).layout, c->is_work() ? c->alias() : c->table()};
            const table_def* def = s.inst().tables().find(name);
            if (!def)
                return std::nullopt;
            session::impl::attached& a = d.database(s.inst(), def->database());
            return sql_translator::source{a.schema + "." + connection::quote(def->name()), d.layout_for(a.file, *def),
                                          def->name()};
        },
        code_page_map::get(s.settings().code_page), d.st->dialect());
}

void bind_all(prepared& st, const sql_translator::result& r, const QString& table = {})
{
    for (size_t i = 0; i < r.binds.size(); ++i) {
        if (r.bind_null[i])
            st.bind_null(int(i) + 1, r.binds[i].is_text, table);
        else
            st.bind(int(i) + 1, r.binds[i], table);
    }
}

// The condition of an UPDATE or DELETE on its own, for the read of the rows it touches: the
// values of SET (the literals among them are bound after the given parameters) are not the
// condition's, so its parameters are numbered afresh from 1 and `used` names, in that order,
// the binds of the translation they stand for.
std::string condition_alone(const std::string& where, std::vector<size_t>& used)
{
    std::string out;
    out.reserve(where.size());
    used.clear();
    char quote = 0;
    for (size_t i = 0; i < where.size(); ++i) {
        const char c = where[i];
        if (quote) {
            out += c;
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?' && i + 1 < where.size() && std::isdigit(static_cast<unsigned char>(where[i + 1]))) {
            size_t n = 0;
            while (i + 1 < where.size() && std::isdigit(static_cast<unsigned char>(where[i + 1])))
                n = n * 10 + size_t(where[++i] - '0');
            auto at = std::find(used.begin(), used.end(), n - 1);
            if (at == used.end())
                at = used.insert(used.end(), n - 1);
            out += "?" + std::to_string(at - used.begin() + 1);
        } else {
            out += c;
        }
    }
    return out;
}

void bind_some(prepared& st, const sql_translator::result& r, const std::vector<size_t>& used, const QString& table)
{
    for (size_t i = 0; i < used.size(); ++i) {
        const size_t b = used[i];
        if (b >= r.binds.size())
            throw error(errc::sql, table, {}, QStringLiteral("a parameter without a value"));
        if (r.bind_null[b])
            st.bind_null(int(i) + 1, r.binds[b].is_text, table);
        else
            st.bind(int(i) + 1, r.binds[b], table);
    }
}

std::vector<xbase::value> read_row(prepared& st, int first, const table_layout& L)
{
    std::vector<xbase::value> row;
    for (int i = 0; i < L.def().field_count(); ++i)
        row.push_back(field_codec::column(st, first + i, L.def().field(i), L.map()));
    return row;
}

// A statement outside the cache, reset when it goes.
struct once {
    std::unique_ptr<prepared> p;
    ~once() { if (p) p->reset(); }
};
}  // namespace

long long session::read_rows(const QString& sql, const std::vector<xbase::value>& params,
                             const std::function<bool(const std::vector<xbase::value>&)>& row)
{
    // The engines read in many small statements of a few texts: each text is translated
    // once for every shape of its values while its names resolve alike.
    const code_page_map& map = code_page_map::get(settings().code_page);
    std::string key;
    std::shared_ptr<impl::translation> kept;
    if (sql_translator::shape_key(sql, params, key)) {
        auto it = d_->translations.find(key);
        if (it != d_->translations.end() && it->second->at == d_->names) {
            bool same = true;
            const impl::translation& t = *it->second;
            for (size_t i = 0; i < t.r->structural.size() && same; ++i)
                same = params[size_t(t.r->structural[i])] == t.structural[i];
            if (same) {
                kept = it->second;
                sql_translator::rebind(*kept->r, params, map);
            }
        }
    }
    std::shared_ptr<sql_translator::result> fresh;
    if (!kept) {
        sql_translator tr = translator_for(*this, *d_);
        fresh = std::make_shared<sql_translator::result>(tr.translate(sql, params));
        if (fresh->k != sql_translator::result::kind::select)
            throw error(errc::sql, {}, {}, QStringLiteral("read_rows takes a SELECT; use execute for changes"));
        if (!key.empty()) {
            if (d_->translations.size() >= impl::translations_kept)
                d_->translations.clear();
            kept = std::make_shared<impl::translation>();
            // translating may have attached a file: the names it saw are the ones now
            kept->at = d_->names;
            kept->r = fresh;
            for (int i : fresh->structural)
                kept->structural.push_back(params[size_t(i)]);
            d_->translations[key] = kept;
        }
    }
    // held here: a read in the callback may empty the kept translations
    const std::shared_ptr<sql_translator::result> held = kept ? kept->r : fresh;
    const sql_translator::result& r = *held;
    statement st(d_->st->prepare(r.sql));
    bind_all(st.prep(), r);
    std::vector<xbase::value> values(r.columns.size());
    // Short texts of the rows go into shared blocks, small at first: a read of one row
    // whose texts the caller keeps holds little.
    detail::text_arena arena(64);
    long long n = 0;
    while (st.step()) {
        for (size_t i = 0; i < values.size(); ++i)
            field_codec::column_into(st.prep(), int(i), r.columns[i], map, values[i], &arena);
        ++n;
        if (!row(values))
            break;
    }
    return n;
}

// What changes whenever a database of the session may have: each file's data version
// (commits of other connections), this connection's row changes and the switches. With
// `of`, only the files whose schemas it names: asking a file's version takes its lock, so
// a stamp of every file costs a lock and a check of each at every call.
std::vector<long long> session::impl::data_stamp(const std::vector<std::string>* of)
{
    std::vector<long long> v{swaps, st->total_changes()};
    if (pg) {
        // The server's own stamp: anyone's commit moves it.
        v.push_back(static_cast<long long>(st->data_stamp()));
        return v;
    }
    for (const auto& a : dbs) {
        if (of && std::find(of->begin(), of->end(), a->schema) == of->end())
            continue;
        statement st(*conn, "PRAGMA " + a->schema + ".data_version");
        v.push_back(st.step() ? st.column_int(0) : -1);
    }
    return v;
}

std::vector<std::string> session::impl::schemas_in(const std::string& sql) const
{
    // Statements name a file's tables by its schema ("d2"."s_room"); values are bound, so
    // the text holds no other such name.
    std::vector<std::string> out;
    for (const auto& a : dbs)
        if (sql.find(a->schema + ".") != std::string::npos)
            out.push_back(a->schema);
    return out;
}

namespace {
unsigned long long stamp_of(const std::vector<long long>& parts)
{
    unsigned long long h = 1469598103934665603ull;  // FNV-1a over the parts
    for (long long v : parts)
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<unsigned long long>(v >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    return h;
}
}  // namespace

unsigned long long session::data_stamp()
{
    return stamp_of(d_->data_stamp());
}

unsigned long long own_writes(session& s, const cursor& of)
{
    session::impl& d = detail::access::of(s);
    const auto it = d.writes.find(detail::access::of(of).schema);
    return stamp_of({d.swaps, d.rollbacks, it == d.writes.end() ? 0 : it->second});
}

unsigned long long data_stamp(session& s, const cursor& of)
{
    session::impl& d = detail::access::of(s);
    const std::vector<std::string> schemas{detail::access::of(of).schema};
    std::vector<long long> parts = d.data_stamp(&schemas);
    parts[1] = static_cast<long long>(own_writes(s, of));  // in place of the connection's changes
    return stamp_of(parts);
}

bool same_file(const cursor& a, const cursor& b)
{
    return &a.owner() == &b.owner() && detail::access::of(a).schema == detail::access::of(b).schema;
}

unsigned long long read_transaction_number(const session& s)
{
    const session::impl& d = detail::access::of(const_cast<session&>(s));
    return d.reading ? d.reads : 0;
}

namespace {
// The text and values of a call as one key; false for a value of a kind it does not spell.
bool text_key(const QString& sql, const std::vector<xbase::value>& params, std::string& key)
{
    key = sql.toStdString();
    for (const xbase::value& v : params) {
        key += '\x1f';
        if (v.is_text())
            key += 'T' + v.text().toStdString();
        else if (v.is_numeric())
            key += 'N' + v.number().to_qstring().toStdString();
        else if (v.is_date())
            key += 'D' + std::to_string(v.as_date().jdn());
        else if (v.is_logical())
            key += v.logical() ? "LT" : "LF";
        else if (v.is_null())
            key += 'U';
        else
            return false;
    }
    return true;
}
}  // namespace

const std::vector<std::vector<xbase::value>>& session::kept_rows(const QString& sql, const std::vector<xbase::value>& params)
{
    // The same text with the same values is translated once while its names resolve alike.
    std::string tkey;
    impl::kept_text* memo = nullptr;
    if (d_->level == 0 && text_key(sql, params, tkey)) {
        memo = &d_->kept_texts[tkey];
        if (memo->at == d_->names) {
            std::vector<long long> stamp = d_->data_stamp(&memo->schemas);
            impl::kept& k = d_->kept_results[memo->key];
            if (k.stamp == stamp && !k.stamp.empty())
                return k.rows;
        }
    }
    sql_translator tr = translator_for(*this, *d_);
    sql_translator::result r = tr.translate(sql, params);
    if (r.k != sql_translator::result::kind::select)
        throw error(errc::sql, {}, {}, QStringLiteral("kept_rows takes a SELECT"));
    auto read = [&](std::vector<std::vector<xbase::value>>& out) {
        out.clear();
        statement st(d_->st->prepare(r.sql));
        bind_all(st.prep(), r);
        const code_page_map& map = code_page_map::get(settings().code_page);
        while (st.step()) {
            std::vector<xbase::value> row(r.columns.size());
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = field_codec::column(st.prep(), int(i), r.columns[i], map);
            out.push_back(std::move(row));
        }
    };
    if (d_->level > 0) {
        read(d_->fresh_rows);
        return d_->fresh_rows;
    }
    std::string key = r.sql;
    for (size_t i = 0; i < r.binds.size(); ++i) {
        key += r.bind_null[i] ? "\x1fN" : (r.binds[i].is_text ? "\x1fT" : "\x1fI");
        key += r.binds[i].is_text ? r.binds[i].t.toStdString() : std::to_string(r.binds[i].i);
    }
    // The files the statement reads: the kept rows change only when one of them does.
    std::vector<std::string> schemas = d_->schemas_in(r.sql);
    std::vector<long long> stamp = d_->data_stamp(&schemas);
    impl::kept& k = d_->kept_results[key];
    if (k.stamp != stamp || k.stamp.empty()) {
        read(k.rows);
        k.stamp = std::move(stamp);
    }
    if (memo) {
        // Translating may have attached a file: the names it saw are the ones now.
        memo->at = d_->names;
        memo->key = key;
        memo->schemas = std::move(schemas);
    }
    return k.rows;
}

cursor& session::query(const QString& alias0, const QString& sql, const std::vector<xbase::value>& params, query_mode mode)
{
    const QString alias = alias0.toLower();
    ++d_->names;
    sql_translator tr = translator_for(*this, *d_);
    sql_translator::result r = tr.translate(sql, params);
    if (r.k != sql_translator::result::kind::select)
        throw error(errc::sql, alias, {}, QStringLiteral("a query is a SELECT; use execute for changes"));
    table_def def(alias, QStringLiteral("temp"));
    for (field_def f : r.columns) {
        f.autoinc = false;
        def.add_field(f);
    }
    cursor& c = d_->create_work(alias, def, true);
    cursor::impl& ci = detail::access::of(c);
    ci.read_only = mode == query_mode::read_only;
    ci.nullable = true;
    ci.mode = buffering::none;
    std::string cols;
    for (const field_def& f : r.columns)
        cols += (cols.empty() ? "" : ", ") + connection::quote(f.name);
    try {
        // SQLite numbers the rows as they come; the server is given their numbers, in
        // the order of the result.
        const std::string insert = d_->pg ? "INSERT INTO " + ci.qualified + " (_recno, " + cols
                                                + ") SELECT row_number() OVER (), _q.* FROM (" + r.sql + ") AS _q"
                                          : "INSERT INTO " + ci.qualified + " (" + cols + ") " + r.sql;
        once st{d_->st->prepare_once(insert, alias)};
        bind_all(*st.p, r, alias);
        while (st.p->step(alias)) {
        }
    } catch (...) {
        close(alias);
        throw;
    }
    ++ci.muted;
    try {
        c.go_top();
    } catch (...) {
        --ci.muted;
        throw;
    }
    --ci.muted;
    ci.notify(event_kind::reread, c.eof() ? 0 : c.recno());
    return c;
}

long long session::execute(const QString& sql, const std::vector<xbase::value>& params)
{
    sql_translator tr = translator_for(*this, *d_);
    sql_translator::result r = tr.translate(sql, params);
    using K = sql_translator::result::kind;
    if (r.k == K::select)
        throw error(errc::sql, {}, {}, QStringLiteral("execute takes INSERT, UPDATE or DELETE; use query for a SELECT"));
    const table_layout& L = *r.target.layout;
    const QString& table = r.target.table;
    if (r.k == K::insert) {
        // Through a cursor of its own, so that numbering, keys and triggers are those of a save.
        cursor* work = find(table);
        const bool own = !(work && work->is_work());
        static int seq = 0;
        const QString alias = QStringLiteral("_insert%1").arg(++seq);
        cursor& c = own ? open(table, alias, buffering::table) : *work;
        cursor* was_selected = d_->selected;
        try {
            buffering before = c.buffer_mode();
            if (!own)
                detail::access::of(c).mode = buffering::table;
            c.append();
            for (size_t i = 0; i < r.insert_fields.size(); ++i)
                c.replace(r.insert_fields[i], r.insert_values[i]);
            try {
                c.save_row();
            } catch (...) {
                if (!own) {
                    c.revert_row();
                    detail::access::of(c).mode = before;
                }
                throw;
            }
            if (!own)
                detail::access::of(c).mode = before;
        } catch (...) {
            if (own)
                close(alias);
            d_->selected = was_selected;
            throw;
        }
        if (own)
            close(alias);
        d_->selected = was_selected;
        return 1;
    }
    const trigger_set* triggers = opts_.triggers.get();
    const bool run_triggers = triggers && triggers->concerns(table);
    const bool need_rows = run_triggers || !L.maintained_columns().empty();
    const bool work_table = r.target.qualified.rfind(d_->work_schema() + ".", 0) == 0;
    const std::string where = "_del = 0 AND (" + r.where + ")";
    std::string cols;
    for (const field_def& f : L.def().fields())
        cols += ", " + connection::quote(f.name);
    transaction_guard tx(*this, table);
    long long processed = 0;
    std::vector<std::pair<long long, std::vector<xbase::value>>> old_rows;
    if (need_rows) {
        std::vector<size_t> used;
        const std::string cond = condition_alone(where, used);
        once st{d_->st->prepare_once("SELECT _recno" + cols + " FROM " + r.target.qualified + " WHERE " + cond, table)};
        bind_some(*st.p, r, used, table);
        while (st.p->step(table))
            old_rows.emplace_back(st.p->column_int(0), read_row(*st.p, 1, L));
    }
    std::string upd = "UPDATE " + r.target.qualified + " SET "
                      + (r.k == K::update ? r.set + ", _ver = _ver + 1" : std::string("_del = 1, _ver = _ver + 1"))
                      + " WHERE " + where;
    {
        once st{d_->st->prepare_once(upd, table)};
        bind_all(*st.p, r, table);
        while (st.p->step(table)) {
        }
    }
    processed = d_->st->changes();
    if (need_rows) {
        std::string set;
        for (const auto& m : L.maintained_columns())
            set += (set.empty() ? "" : ", ") + connection::quote(m.column) + " = ?";
        for (auto& [recno, before] : old_rows) {
            statement sel(d_->st->prepare("SELECT _recno" + cols + " FROM " + r.target.qualified + " WHERE _recno = ?", table),
                          table);
            sel.bind(1, recno);
            if (!sel.step())
                continue;
            std::vector<xbase::value> after = read_row(sel.prep(), 1, L);
            sel.reset();
            if (!set.empty()) {
                std::vector<sql_value> maint;
                L.compute_maintained(after, maint);
                statement m(d_->st->prepare("UPDATE " + r.target.qualified + " SET " + set + " WHERE _recno = ?", table), table);
                int idx = 1;
                for (const sql_value& v : maint)
                    m.bind(idx++, v);
                m.bind(idx, recno);
                m.run();
            }
            if (run_triggers) {
                row_image old_img(L.def(), before, recno), new_img(L.def(), after, recno);
                trigger_kind k = r.k == K::update ? trigger_kind::update : trigger_kind::remove;
                trigger_event ev{k, table, &old_img, k == trigger_kind::remove ? nullptr : &new_img, *this};
                if (!triggers->run(ev))
                    throw error(errc::refused, table, QString::number(recno),
                                QStringLiteral("the change was refused by a table trigger"));
                if (!work_table)
                    d_->note_written(ev, r.target.layout);
            }
        }
    }
    d_->stale(r.target.qualified);
    tx.commit();
    return processed;
}

}  // namespace db
