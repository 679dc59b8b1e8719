#include "platform/db/session.h"
#include "platform/db/read_only.h"

#include "platform/db/internal/record_locks.h"

#include <unistd.h>

#include <QFile>
#include <mutex>

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <set>

#include "platform/db/database_health.h"
#include "platform/db/error.h"
#include "platform/db/store_settings.h"
#include "platform/db/internal/code_page_map.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/idle_stores.h"
#include "platform/db/internal/pg_store.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/internal/sqlite_store.h"
#include "platform/db/process_rules.h"
#include "platform/db/work_folder.h"

// The session itself: made on an installation's store (the three files, or the server's
// database), the files it attaches and lets go, and the layouts of their tables.
namespace db {

session::session(std::shared_ptr<const installation> inst, session_options opts)
    : inst_(std::move(inst)), opts_(std::move(opts)), d_(std::make_unique<impl>())
{
    if (!inst_)
        throw error(errc::usage, {}, {}, QStringLiteral("session without installation"));
    d_->self = this;
    d_->read_only = is_read_only(*inst_);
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
        if (d_->read_only)
            d_->st->exec("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
        return;
    }
    // The main database is an empty scratch file of this session: it names the super-journal
    // that makes a commit across the three files atomic, so it lives beside them rather than
    // in a temporary folder that a restart may empty. Work cursors are tables of an in-memory
    // database of the connection's own, private to it: not TEMP tables, as SQLite prepares
    // every statement of the connection again after a TEMP table is created or dropped, and
    // only the statements on that database after a change of another one's tables.
    // A read-only session writes nothing into the installation it reads: its scratch file
    // (no commit of it needs a super-journal) lies in the reader's folder.
    const QString scratch_folder = d_->read_only ? read_only_scratch_folder(*inst_) : QString();
    if (scratch_folder.isEmpty())
        work_folder::remove_stale(*inst_);
    else
        work_folder::remove_stale_scratch(scratch_folder);
    // A connection to the same files that an ended session of this program left behind is
    // taken over when it passes the checks a new one would (idle_stores.h).
    if (auto kept = d_->read_only ? std::nullopt : idle_stores::take(inst_, opts_.settings.code_page); kept && d_->resume(*kept)) {
        set_wait_hook(opts_.on_wait);
        return;
    }
    d_->scratch = scratch_folder.isEmpty() ? work_folder::new_scratch(*inst_) : work_folder::new_scratch_in(scratch_folder);
    auto files = std::make_unique<sqlite_store>(*inst_, d_->scratch, opts_.busy_timeout_ms);
    d_->conn = &files->conn();
    d_->st = std::move(files);
    set_wait_hook(opts_.on_wait);
    // cell_size_check: a page whose cells do not fit it is found when it is read, not
    // written through (bench_db measures its cost).
    d_->conn->exec("PRAGMA main.journal_mode = MEMORY; PRAGMA main.synchronous = OFF; PRAGMA temp_store = MEMORY; "
                   "PRAGMA case_sensitive_like = ON; PRAGMA cell_size_check = ON");
    d_->conn->exec("ATTACH DATABASE ':memory:' AS " + d_->work_schema());
    d_->conn->set_damage_hook([d = d_.get()] { return d->mark_damaged_files(); });
    d_->conn->add_case_functions(code_page_map::get(opts_.settings.code_page));
    for (const QString& dbname : schema::databases())
        d_->attach(inst_->database_file(dbname));
}

bool session::impl::resume(idle_store& kept)
{
    const installation& inst = self->inst();
    const QStringList names_of = schema::databases();
    if (kept.files.size() != size_t(names_of.size()))
        return false;
    try {
        for (size_t i = 0; i < kept.files.size(); ++i) {
            const idle_store::file& f = kept.files[i];
            // The file attached must still be the one at its path, there and not emptied.
            if (f.path != inst.database_file(names_of[int(i)]) || file_identity::of(f.path) != f.id
                || QFileInfo(f.path).size() == 0)
                return false;
            const health_report h = database_health::inspect_attached(kept.st->conn(), f.schema, f.path);
            if (!h.sound() && h.state != file_state::marked)
                return false;
        }
    } catch (...) {
        return false;  // a new connection meets the cause and reports it
    }
    scratch = std::exchange(kept.scratch, {});
    attach_seq = kept.attach_seq;
    connection_sessions = kept.sessions;
    layouts = std::move(kept.layouts);
    readers_kept = std::move(kept.readers_kept);
    writes = std::move(kept.writes);
    rollbacks = kept.rollbacks;
    conn = &kept.st->conn();
    st = std::move(kept.st);
    conn->set_damage_hook([d = this] { return d->mark_damaged_files(); });
    for (const idle_store::file& f : kept.files) {
        ++names;
        ++attachments;
        auto a = std::make_unique<attached>();
        a->file = f.path;
        a->set_schema(f.schema);
        a->id = f.id;
        a->locks = std::make_unique<record_locks>(f.path);
        dbs.push_back(std::move(a));
    }
    return true;
}

std::optional<idle_store> session::impl::to_idle()
{
    if (pg || !conn || level > 0 || swaps > 0 || !others.empty() || !named_locks.empty())
        return std::nullopt;
    const QStringList names_of = schema::databases();
    if (dbs.size() != size_t(names_of.size()))
        return std::nullopt;
    auto* files = dynamic_cast<sqlite_store*>(st.get());
    if (!files || !files->holds_nothing_of_its_own())
        return std::nullopt;
    idle_store kept;
    try {
        end_read();
        sqlite3* h = conn->handle();
        // No statement left running (a running read would hold its files' shared locks).
        for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
            if (sqlite3_stmt_busy(s))
                sqlite3_reset(s);
        if (!sqlite3_get_autocommit(h))
            return std::nullopt;
        // Triggers left off after a save come back now; a save standing in for them is not done.
        if (conn->triggers_held())
            return std::nullopt;
        conn->triggers_back();
        int triggers_on = 0;
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &triggers_on);
        if (triggers_on != 1)
            return std::nullopt;
        {
            statement temp(*conn, "SELECT count(*) FROM temp.sqlite_master");
            if (!temp.step() || temp.column_int(0) != 0)
                return std::nullopt;
        }
        // The work tables go with the session; the statements naming them with them.
        conn->forget_naming(work_schema());
        std::vector<std::string> work_tables;
        {
            statement w(*conn, "SELECT name FROM " + work_schema() + ".sqlite_master WHERE type = 'table'");
            while (w.step())
                work_tables.emplace_back(w.column_text(0), size_t(w.column_bytes(0)));
        }
        for (const std::string& t : work_tables)
            conn->exec("DROP TABLE IF EXISTS " + work_schema() + "." + connection::quote(QString::fromStdString(t)));
        // A statement cache grown past what a form uses is let go rather than carried on.
        if (conn->cached_statements() > 2000)
            conn->clear_cache();
        // Its cache of pages goes: a page read again is read from the file as a new
        // connection reads it, and an idle connection holds no memory of its files' pages.
        sqlite3_db_release_memory(h);
        conn->set_busy_wait(10000);
        conn->set_damage_hook({});
        for (size_t i = 0; i < dbs.size(); ++i) {
            if (dbs[i]->file != self->inst().database_file(names_of[int(i)]))
                return std::nullopt;
            if (!dbs[i]->id)
                return std::nullopt;
            kept.files.push_back({dbs[i]->file, dbs[i]->schema, *dbs[i]->id});
        }
    } catch (...) {
        return std::nullopt;
    }
    kept.inst = self->inst_ptr();
    kept.code_page = self->settings().code_page;
    kept.scratch = std::exchange(scratch, {});
    kept.attach_seq = attach_seq;
    kept.sessions = connection_sessions + 1;
    kept.layouts = std::move(layouts);
    kept.readers_kept = std::move(readers_kept);
    kept.writes = writes;
    kept.rollbacks = rollbacks;
    kept.pid = ::getpid();
    conn = nullptr;
    kept.st.reset(static_cast<sqlite_store*>(st.release()));
    return kept;
}

session::~session()
{
    try {
        if (d_->level > 0)
            d_->st->exec("ROLLBACK");
        d_->end_read();   // a hold of reads by record number the session ends in
    } catch (...) {
    }
    d_->close_sides();
    for (auto& c : d_->cursors)
        d_->end_use(*c);
    d_->cursors_changed();
    d_->cursors.clear();
    d_->cursors_changed();
    d_->named_locks.clear();
    std::vector<QString> files;
    for (const auto& a : d_->dbs)
        files.push_back(a->file);
    d_->keep_statistics(files);
    // a read-only connection is never handed to a session that writes
    std::optional<idle_store> kept = d_->read_only ? std::nullopt : d_->to_idle();
    d_->dbs.clear();
    ++d_->attachments;
    if (kept)
        idle_stores::keep(std::move(*kept));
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

void session::impl::attached::set_schema(std::string s)
{
    schema = std::move(s);
    bare = connection::unquote(schema);
    version_sql = "PRAGMA " + schema + ".data_version";
}

session::impl::attached& session::impl::database(const installation& inst, const QString& dbname)
{
    // Another installation only where this session's store holds it: never the files of
    // an installation on a server, nor another server database.
    if (&inst != &self->inst())
        same_store(inst);
    if (!pg)
        return attach(file_of(inst, dbname));
    const QString key = QStringLiteral("server:") + dbname;
    for (auto& a : dbs)
        if (a->file == key)
            return *a;
    auto a = std::make_unique<attached>();
    a->file = key;
    a->set_schema(connection::quote(dbname));
    a->locks = std::make_unique<store_locks>(*st, dbname);
    dbs.push_back(std::move(a));
    ++attachments;
    return *dbs.back();
}

const QString& session::impl::file_of(const installation& inst, const QString& dbname)
{
    for (const file_name& f : file_names)
        if (f.inst == &inst && f.dbname == dbname && f.root == inst.root())
            return f.file;
    if (file_names.size() >= 32)
        file_names.clear();
    file_names.push_back({&inst, inst.root(), dbname, inst.database_file(dbname)});
    return file_names.back().file;
}

std::string session::impl::work_schema() const
{
    return pg ? std::string("pg_temp") : std::string("hq_work");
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
    ++attachments;
    auto a = std::make_unique<attached>();
    a->file = file;
    a->set_schema(connection::quote(QStringLiteral("d%1").arg(++attach_seq)));
    try {
        conn->attach(a->schema,
                     read_only ? "file:" + QUrl::toPercentEncoding(QFileInfo(file).absoluteFilePath(), "/") + "?mode=ro"
                               : QFile::encodeName(file),
                     file);
        a->id = file_identity::of(file);  // the file the connection opened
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

void session::impl::keep_statistics(const std::vector<QString>& files)
{
    // The planner of the files knows nothing of how many rows a key selects until ANALYZE
    // has run; without that it takes a covering list-order index over the key a seek names
    // and walks far too many rows. SQLite's own upkeep, run as a connection closes: tables
    // this connection queried that were never analysed, or that grew or shrank a great deal
    // since, are analysed on the first rows of each index (analysis_limit). The sample is
    // large: every index begins with the delete mark and the house, and a sample of a few
    // hundred rows sees one value of them, which the planner then takes for a selective key
    // (a journal's grouped read by shift went to the wrong index). Rare, as optimize analyses
    // a table again only when its size changed greatly. Another process holding a file does
    // not keep a closing desk waiting: the step
    // is given a short wait and left out when the files stay busy. The server keeps its
    // statistics itself (autovacuum's ANALYZE).
    if (pg || !conn || level > 0 || read_only)
        return;
    // Only while no other program uses the installation: ANALYZE writes, and a write beside
    // other programs' transactions could hold one of them up (a reader about to write is
    // refused at once while another holds the write lock). Another session of this program
    // waits at most the step's short wait.
    try {
        for (const QString& f : files)
            if (!QFileInfo::exists(f) || record_locks::used_by_another_process(f))
                return;
        // Optimize makes every statement of the connection be prepared again, which a kept
        // connection would then pay in its next session: it runs only when a table that this
        // session opened needs it, and at the first session's end of a connection and every
        // 32nd after (for the tables read only by SQL, which the session does not list).
        const bool all = connection_sessions % 32 == 0;
        if (!all && std::none_of(used_tables.begin(), used_tables.end(),
                                 [&](const auto& t) { return may_need_analysis(t.first, t.second); }))
            return;
        conn->set_busy_wait(200);
        conn->exec("PRAGMA analysis_limit = 100000");
        // What optimize would analyse, without the tables that are empty and were never
        // analysed: an empty table leaves no statistics, so optimize would analyse it again
        // at every session's end (a write of its file) and find nothing to keep.
        std::vector<std::string> analyses;
        {
            statement plan(*conn, "PRAGMA optimize(3)");
            while (plan.step())
                analyses.emplace_back(plan.column_text(0), size_t(plan.column_bytes(0)));
        }
        static const QRegularExpression named(QStringLiteral(R"(^ANALYZE ("(?:[^"]|"")*")\.("(?:[^"]|"")*")$)"));
        for (const std::string& a : analyses) {
            const QRegularExpressionMatch m = named.match(QString::fromStdString(a));
            if (m.hasMatch() && empty_unanalysed(m.captured(1).toStdString(), m.captured(2).toStdString()))
                continue;
            conn->exec(a);
        }
    } catch (...) {
    }
}

bool session::impl::empty_unanalysed(const std::string& schema, const std::string& table)
{
    {
        statement rows(*conn, "SELECT 1 FROM " + schema + "." + table + " LIMIT 1");
        if (rows.step())
            return false;
    }
    try {
        statement kept(*conn, "SELECT 1 FROM " + schema + ".sqlite_stat1 WHERE tbl = ? LIMIT 1");
        kept.bind(1, QByteArray::fromStdString(connection::unquote(table)));
        return !kept.step();  // statistics of rows gone since are taken away by ANALYZE
    } catch (const error&) {
        return true;  // nothing of the file was ever analysed
    }
}

bool session::impl::may_need_analysis(const std::string& schema, const std::string& table)
{
    // Optimize's own test: an index without statistics, or the table grown 25 times since
    // its analysis (its highest record number against the rows the statistics counted).
    const QByteArray name = QByteArray::fromStdString(connection::unquote(table));
    std::vector<std::string> indexes;
    {
        statement ix(*conn, "SELECT name FROM " + schema + ".sqlite_master WHERE type = 'index' AND tbl_name = ?");
        ix.bind(1, name);
        while (ix.step())
            indexes.emplace_back(ix.column_text(0), size_t(ix.column_bytes(0)));
    }
    if (indexes.empty())
        return false;
    std::set<std::string> analysed;
    long long counted = 0;
    try {
        statement kept(*conn, "SELECT idx, stat FROM " + schema + ".sqlite_stat1 WHERE tbl = ?");
        kept.bind(1, name);
        while (kept.step()) {
            analysed.emplace(kept.column_text(0), size_t(kept.column_bytes(0)));
            counted = std::max(counted, std::strtoll(kept.column_text(1), nullptr, 10));
        }
    } catch (const error&) {
    }
    for (const std::string& i : indexes)
        if (!analysed.count(i))
            return !empty_unanalysed(schema, table) || !analysed.empty();
    statement top(*conn, "SELECT max(rowid) FROM " + schema + "." + table);
    return top.step() && top.column_int(0) > 25 * std::max(counted, 1LL);
}

void session::impl::detach_unused()
{
    if (level > 0 || !conn)
        return;
    std::erase_if(dbs, [&](const std::unique_ptr<attached>& a) {
        for (const QString& dbname : schema::databases())
            if (file_of(self->inst(), dbname) == a->file)
                return false;
        for (auto& c : cursors)
            if (detail::access::of(*c).schema == a->schema)
                return false;
        conn->clear_cache();
        conn->exec("DETACH DATABASE " + a->schema);
        ++names;
        ++attachments;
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

void session::forget_added_tags()
{
    d_->write_layouts.clear();
    d_->tag_catalogues.clear();
    d_->no_tag_catalogue.clear();
    d_->catalogues_seen.clear();
}

bool session::added_tags_moved(const QString& table) { return d_->tags_moved(table, false); }

bool session::added_tags_moved_after_read(const QString& table) { return d_->tags_moved(table, true); }

unsigned session::impl::data_version(const std::string& schema) const
{
    // the attach name unquoted
    const std::string name = connection::unquote(schema);
    unsigned v = 0;
    if (sqlite3_file_control(conn->handle(), name.c_str(), SQLITE_FCNTL_DATA_VERSION, &v) != SQLITE_OK)
        return 0;
    return v;
}

bool session::impl::tags_moved(const QString& table, bool after_read)
{
    auto it = tag_stamps.find(table);
    const bool first = it == tag_stamps.end();
    if (first) {
        const table_def& def = self->inst().tables().at(table);
        it = tag_stamps.emplace(table, impl::tag_stamp{def.database(), def.name().toUtf8(), {}, {}, 0}).first;
    }
    impl::tag_stamp& kept = it->second;
    const impl::attached& a = database(self->inst(), kept.database);
    // Asked after the reads it guards: a file that no commit reached since the signature was
    // read (the data version the reads began with is the one kept) holds the same tags.
    if (after_read && !first && conn && kept.version != 0 && kept.schema == a.schema && data_version(a.schema) == kept.version)
        return false;
    const QString& name = table;
    prepared* p = st->prepare("SELECT tags FROM " + a.schema + "._hq_tables WHERE name = ?", name);
    p->bind(1, kept.table.constData(), int(kept.table.size()), name);
    std::string_view now;
    if (p->step(name))
        now = std::string_view(p->column_text(0), size_t(p->column_bytes(0)));
    const bool moved = first || kept.signature != now;
    if (moved)
        kept.signature.assign(now);
    p->reset();
    if (conn) {
        // the version of the read just made (or of the transaction it ran in)
        kept.schema = a.schema;
        kept.version = data_version(a.schema);
    }
    if (moved)
        self->forget_added_tags();
    return moved;
}

table_def session::impl::with_added_tags(const table_def& def, const std::string& schema, const QString& database,
                                         bool quiet)
{
    if (quiet) {
        if (pg && st->in_transaction()) {
            // a failed statement would end the server's transaction
            st->exec("SAVEPOINT hq_tags");
            try {
                table_def out = read_added_tags(def, schema, database, true);
                st->exec("RELEASE hq_tags");
                return out;
            } catch (const error& e) {
                st->exec("ROLLBACK TO hq_tags; RELEASE hq_tags");
                if (e.code() == errc::damaged)
                    throw;
                return def;
            }
        }
        try {
            return read_added_tags(def, schema, database, true);
        } catch (const error& e) {
            if (e.code() == errc::damaged)
                throw;  // the file is marked: the error says so
            return def;
        }
    }
    return read_added_tags(def, schema, database, false);
}

table_def session::impl::read_added_tags(const table_def& def, const std::string& schema, const QString& database,
                                         bool trust_absence)
{
    if (trust_absence && no_tag_catalogue.count(schema))
        return def;
    if (!tag_catalogues.count(schema)) {
        bool there = false;
        if (pg) {
            // told by the save's first read, for the write that follows it alone
            const auto seen = catalogues_seen.find(schema);
            if (seen != catalogues_seen.end() && level > 0 && seen->second.tx == write_tx)
                there = seen->second.there;
            else
                there = st->has_table(database, QStringLiteral("_hq_tags"));
            if (seen != catalogues_seen.end())
                catalogues_seen.erase(seen);
        } else {
            there = tag_catalogue_there(schema);
        }
        if (!there) {
            no_tag_catalogue.insert(schema);
            return def;
        }
        tag_catalogues.insert(schema);
        no_tag_catalogue.erase(schema);
    }
    const store::result r = st->rows("SELECT name, key, filter FROM " + schema + "._hq_tags WHERE tbl = ? ORDER BY name",
                                     {sql_value::text(def.name().toUtf8())}, def.name());
    if (r.rows() == 0)
        return def;
    std::vector<tag_def> added;
    for (size_t n = 0; n < r.rows(); ++n) {
        tag_def t;
        t.name = QString::fromUtf8(r.at(n, 0).t);
        t.key = QString::fromUtf8(r.at(n, 1).t);
        t.filter = QString::fromUtf8(r.at(n, 2).t);
        added.push_back(std::move(t));
    }
    return installation::with_added_tags(def, added);
}

const char* session::impl::catalogue_term()
{
    // as pg_store::has_table asks it
    return ", (SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = ? AND tablename = '_hq_tags')";
}

bool session::impl::tag_catalogue_there(const std::string& schema)
{
    long long version = -1;
    if (conn) {
        statement v(*conn, "PRAGMA " + schema + ".schema_version");
        version = v.step() ? v.column_int(0) : -1;
    }
    QString file;
    for (const auto& a : dbs)
        if (a->schema == schema)
            file = a->file;
    tagless_file& kept = tagless_files[schema];
    if (version >= 0 && kept.version == version && kept.swaps == swaps && kept.file == file)
        return false;
    const bool there =
        st->rows("SELECT 1 FROM " + schema + ".sqlite_master WHERE type = 'table' AND name = '_hq_tags'", {}).rows() > 0;
    if (there)
        tagless_files.erase(schema);
    else
        kept = {version, swaps, file};
    return there;
}

std::shared_ptr<table_layout> session::impl::current_layout(const cursor::impl& ci)
{
    if (ci.work)
        return ci.layout;
    const table_def* decl = self->inst().tables().find(ci.table);
    if (!decl || decl->database() != ci.database)
        return ci.layout;
    // on the files, a transaction's later writes take what its first write read
    write_layout* kept = nullptr;
    if (conn && level > 0) {
        kept = &write_layouts[QString::fromStdString(ci.schema) + u'|' + ci.table];
        if (kept->tx == write_tx && kept->layout)
            return kept->layout;
    }
    for (const auto& a : dbs)
        if (a->schema == ci.schema) {
            long long version = -1;
            if (kept) {
                // read first: it takes the file's shared lock, which the transaction keeps,
                // so no commit comes between it and the catalogue's read
                try {
                    statement st(*conn, a->version_sql);
                    version = st.step() ? st.column_int(0) : -1;
                } catch (const error&) {
                    version = -1;  // the catalogue's read says what is wrong
                }
                if (kept->layout && version >= 0 && kept->version == version && kept->swaps == swaps && kept->file == a->file) {
                    kept->tx = write_tx;
                    return kept->layout;
                }
            }
            std::shared_ptr<table_layout> l = layout_for(a->file, with_added_tags(*decl, ci.schema, ci.database));
            if (kept)
                *kept = {write_tx, l, version, swaps, a->file};
            return l;
        }
    return ci.layout;
}

}  // namespace db

namespace db {

namespace {

std::mutex read_only_mutex;
struct read_only_mark {
    std::weak_ptr<const installation> inst;
    QString scratch_folder;
};
std::vector<read_only_mark>& read_only_list()
{
    static std::vector<read_only_mark> list;
    return list;
}

const read_only_mark* mark_of(const installation& inst)
{
    for (const read_only_mark& m : read_only_list())
        if (const auto p = m.inst.lock(); p.get() == &inst)
            return &m;
    return nullptr;
}

}  // namespace

std::shared_ptr<const installation> read_only(std::shared_ptr<const installation> inst, const QString& scratch_folder)
{
    const std::lock_guard<std::mutex> hold(read_only_mutex);
    auto& list = read_only_list();
    std::erase_if(list, [](const read_only_mark& m) { return m.inst.expired(); });
    list.push_back({inst, scratch_folder.isEmpty() ? QDir::tempPath() + QStringLiteral("/hq-read-only") : scratch_folder});
    return inst;
}

bool is_read_only(const installation& inst)
{
    const std::lock_guard<std::mutex> hold(read_only_mutex);
    return mark_of(inst) != nullptr;
}

QString read_only_scratch_folder(const installation& inst)
{
    const std::lock_guard<std::mutex> hold(read_only_mutex);
    const read_only_mark* m = mark_of(inst);
    return m ? m->scratch_folder : QString();
}

close_guard::~close_guard()
{
    for (const QString& a : aliases_)
        if (s_.is_open(a))
            s_.close(a);
}

}  // namespace db
