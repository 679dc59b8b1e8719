#include "platform/db/session.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <exception>

#include "platform/db/database_health.h"
#include "platform/db/error.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/pg_store.h"
#include "platform/db/internal/session_impl.h"

// Transactions of a session: begin, commit and rollback (nested ones as savepoints), the
// buffers kept for a rollback, the rows the before-commit rules see, the one save loop, and
// the read transactions that give a series of reads one state.
namespace db {

namespace {
Q_LOGGING_CATEGORY(lc_tx, "hq.db")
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

// --- transactions ------------------------------------------------------------------------

void session::begin() { d_->begin(false); }

void session::impl::begin(bool work_only, const QString& table, const std::vector<write_target>& writes)
{
    // the side sessions' levels first; a failure of this session's begin takes them back
    for (size_t k = 0; k < sides.size(); ++k)
        try {
            sides[k].s->begin();
        } catch (...) {
            unwind_sides(k);
            throw;
        }
    try {
        begin_here(work_only, table, writes);
    } catch (...) {
        unwind_sides(sides.size());
        throw;
    }
}

void session::impl::unwind_sides(size_t begun)
{
    for (size_t k = 0; k < begun; ++k)
        try {
            if (sides[k].s->transaction_level() > 0)
                sides[k].s->rollback();
        } catch (...) {
        }
}

void session::impl::begin_here(bool work_only, const QString& table, const std::vector<write_target>& writes)
{
    // Writers take their locks at the start: two sessions that both read and then want to
    // write would otherwise leave one of them failing at once.
    if (level == 0 && !work_only && conn)
        for (const auto& a : dbs) {
            // A file the integrity check found damaged is read, never written.
            const health_report h = database_health::read_mark(a->file);
            if (!h.sound())
                database_health::refuse(h, table);
        }
    if (level == 0) {
        ++write_tx;
        end_read();
        end_write();
        if (work_only) {
            st->exec("BEGIN", table);
            named_writes = true;   // a stored table written all the same is locked as it is written
        } else if (pg) {
            try {
                st->begin();   // the writer's turn, waited for as on the files
            } catch (const error& e) {
                if (table.isEmpty())
                    throw;
                throw error(e.code(), table, {}, e.cause());
            }
        } else if (writes.empty()) {
            conn->exec("BEGIN IMMEDIATE", table);
        } else {
            // Only the files that will be written are locked: a commit that writes one file
            // then syncs that file and its journal alone, where a transaction over several
            // files writes a super-journal too. Each lock is taken before anything of its file
            // is read, by a write that changes nothing, in the order the files are attached
            // (the order of every writer's locks): SQLite waits for another writer only on a
            // file the transaction has not read yet.
            conn->exec("BEGIN", table);
            named_writes = true;
            try {
                for (const auto& a : dbs)
                    for (const write_target& w : writes)
                        if (w.schema == a->schema) {
                            take_write_lock(w.qualified, table);
                            write_locked.insert(w.schema);
                            break;
                        }
            } catch (...) {
                end_write();
                try {
                    conn->exec("ROLLBACK");
                } catch (...) {
                }
                throw;
            }
        }
    }
    else
        st->exec("SAVEPOINT tx" + std::to_string(level + 1));
    ++level;
}

namespace {
constexpr const char* work_savepoint = "SAVEPOINT work_rows";
constexpr const char* work_release = "RELEASE work_rows";
constexpr const char* work_undo = "ROLLBACK TO work_rows; RELEASE work_rows";
}  // namespace

bool session::impl::begin_work_writes(const QString& alias, const QString& table)
{
    const trigger_set* t = self->opts_.triggers.get();
    if (level == 0 && reading && !(t && t->hooked(table)) && st->in_transaction()) {
        st->exec(work_savepoint, alias);
        return true;
    }
    begin(true, alias);
    return false;
}

bool session::impl::work_write_alone(const QString& table) const
{
    const trigger_set* t = self->opts_.triggers.get();
    return level == 0 && !reading && sides.empty() && !(t && (t->hooked(table) || t->watched(table))) && !st->in_transaction();
}

void session::impl::end_work_writes(bool inside, bool written)
{
    if (!inside) {
        if (written)
            self->commit();
        else if (level > 0)
            self->rollback();
        return;
    }
    if (written) {
        st->exec(work_release);
        return;
    }
    // The rows written before the failure go; the read transaction goes on. Counted as a
    // rollback, so that what was kept of the work table's rows is not taken for stored.
    ++rollbacks;
    st->exec(work_undo);
}

void session::impl::take_write_lock(const std::string& qualified, const QString& table)
{
    statement st(*conn, "DELETE FROM " + qualified + " WHERE 0", table);
    st.run();
}

void session::impl::will_write(const std::string& schema, const std::string& qualified, const QString& table)
{
    if (!conn || pg || level == 0 || !named_writes || write_locked.count(schema))
        return;
    // A file the writer did not name. Not read yet in this transaction: its lock is taken
    // now, waiting for another writer as at the start. Read already: SQLite does not wait
    // (the other writer may be waiting for this transaction's read to end), so the lock is
    // either free now or the write fails as busy and the transaction is rolled back.
    const std::string name = connection::unquote(schema);
    const int state = sqlite3_txn_state(conn->handle(), name.c_str());
    if (state == SQLITE_TXN_READ) {
        qCWarning(lc_tx).noquote() << table << "is written in a transaction that read its file without naming it"
                                   << "among the files it writes";
    }
    if (state != SQLITE_TXN_WRITE)
        take_write_lock(qualified, table);
    write_locked.insert(schema);
}

std::vector<session::impl::write_target> session::impl::targets_of(const QStringList& tables)
{
    std::vector<write_target> out;
    if (!conn || pg || !sides.empty())
        return out;
    const installation& inst = self->inst();
    for (const QString& name : tables) {
        const table_def* def = inst.tables().find(name.trimmed());
        if (!def)
            return {};
        const attached& a = database(inst, def->database());
        if (std::none_of(out.begin(), out.end(), [&](const write_target& w) { return w.schema == a.schema; }))
            out.push_back({a.schema, a.schema + "." + connection::quote(def->name())});
    }
    return out;
}

std::vector<session::impl::write_target> session::impl::targets_of(const std::vector<cursor*>& cursors, bool planned)
{
    std::vector<write_target> out;
    for (cursor* c : cursors) {
        if (!c)
            continue;
        const cursor::impl& ci = detail::access::of(*c);
        if (ci.work || ci.schema.empty())
            continue;
        // A cursor without changes writes nothing: its file stays out of the commit.
        if (!planned && std::none_of(ci.pending.begin(), ci.pending.end(), [](const auto& p) { return p.second->modified(); }))
            continue;
        if (std::none_of(out.begin(), out.end(), [&](const write_target& w) { return w.schema == ci.schema; }))
            out.push_back({ci.schema, ci.qualified});
        // the tables the commit's rules will write for this one (the audit trail's log)
        if (!conn || !self->options().triggers)
            continue;
        for (const QString& t : self->options().triggers->writes_for(ci.table)) {
            const table_def* def = self->inst().tables().find(t);
            if (!def)
                continue;
            const attached& a = database(self->inst(), def->database());
            if (std::none_of(out.begin(), out.end(), [&](const write_target& w) { return w.schema == a.schema; }))
                out.push_back({a.schema, a.schema + "." + connection::quote(def->name())});
        }
    }
    return out;
}

void session::commit()
{
    if (d_->level == 0)
        throw error(errc::usage, {}, {}, QStringLiteral("commit without a transaction"));
    if (d_->level == 1) {
        if (!d_->written_rows.empty()) {
            // The rules see the transaction's rows once all of them are written; a refusal
            // leaves the transaction open for the caller's rollback.
            // (moved, not copied: a run of thousands of rows holds two images each; a
            // refusal puts them back for the rollback)
            std::vector<written_row> rows;
            rows.reserve(d_->written_rows.size());
            for (auto& w : d_->written_rows)
                rows.push_back(std::move(w.row));
            try {
                opts_.triggers->before_commit(*this, rows);
            } catch (...) {
                for (size_t i = 0; i < rows.size() && i < d_->written_rows.size(); ++i)
                    d_->written_rows[i].row = std::move(rows[i]);
                throw;
            }
            d_->written_rows.clear();
        }
        d_->st->commit();  // on failure the transaction stays open for a rollback
        d_->level = 0;
        d_->end_write();
        d_->backups.clear();
        d_->detach_unused();
        d_->commit_sides();
        return;
    }
    d_->st->exec("RELEASE tx" + std::to_string(d_->level));
    d_->commit_sides();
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
    if (lvl == 1)
        d_->end_write();
    d_->unwind_sides(d_->sides.size());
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

void session::impl::commit_sides()
{
    // A side that cannot commit is rolled back (its cursors keep their changes) and the
    // failure passed on: what this session wrote stands.
    std::exception_ptr failed;
    for (auto& sd : sides) {
        try {
            sd.s->commit();
        } catch (...) {
            if (!failed)
                failed = std::current_exception();
            try {
                if (sd.s->transaction_level() > 0)
                    sd.s->rollback();
            } catch (...) {
            }
        }
    }
    if (failed)
        std::rethrow_exception(failed);
}

void session::save(const std::vector<cursor*>& cursors, bool force)
{
    QStringList tables;
    for (cursor* c : cursors)
        if (c)
            tables << c->alias();
    // As a transaction_guard, which on the files locks the files of the cursors with changes.
    const QString saving = tables.join(QStringLiteral(", "));
    const int was = d_->level;
    d_->begin(false, saving, was == 0 ? d_->targets_of(cursors) : std::vector<impl::write_target>{});
    struct save_level_guard {
        impl& d;
        int kept;
        ~save_level_guard() { d.save_level = kept; }
    } guard{*d_, d_->save_level};
    try {
        for (cursor* c : cursors)
            if (c) {
                d_->save_level = d_->level;   // taken by this cursor's save alone
                c->save(force);
            }
        d_->save_level = guard.kept;   // what the commit's rules save takes its savepoints
        commit();
    } catch (...) {
        if (d_->level > was) {
            try {
                rollback();
            } catch (...) {
                // A rollback that fails leaves the transaction to the connection's end.
            }
        }
        throw;
    }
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

transaction_guard::transaction_guard(session& s, const std::vector<cursor*>& writes, const QString& saving) : s_(s)
{
    session::impl& d = detail::access::of(s);
    d.begin(false, saving, d.level == 0 ? d.targets_of(writes, true) : std::vector<session::impl::write_target>{});
}

transaction_guard::transaction_guard(session& s, const QString& saving, const QStringList& writes) : s_(s)
{
    session::impl& d = detail::access::of(s);
    d.begin(false, saving, d.level == 0 ? d.targets_of(writes) : std::vector<session::impl::write_target>{});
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
    if (held) {
        held = false;
        connection::hold_ended(conn);
    }
    if (level == 0 && st->in_transaction())
        st->exec("COMMIT");
}

namespace {
// A hold of reads by record number lets other desks' commits in after this long, and begins
// only where the reads come this close after each other (a loop, not a user's clicks).
constexpr auto held_most = std::chrono::milliseconds(20);
constexpr auto record_run_gap = std::chrono::milliseconds(1);
}  // namespace

void session::impl::hold_reads()
{
    if (pg || !conn)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (held) {
        if (now - held_since < held_most)
            return;
        end_read();
    }
    const auto last = record_read_at;
    record_read_at = now;
    if (now - last > record_run_gap || level > 0 || reading || st->in_transaction())
        return;
    // Only an event loop's next turn ends the hold when the caller stops reading: a thread
    // without a running loop reads each row in autocommit.
    QThread* here = QThread::currentThread();
    if (here->loopLevel() == 0)
        return;
    begin_read(files_of_read(QString()).files);
    held = true;
    held_since = now;
    // another session of this thread waiting for a lock (its commit to one of these files)
    // ends the hold first: this thread would not come back to end it while it waits
    connection::hold_taken(conn, [this] { let_go_hold(); });
    if (!hold_end || hold_end->thread() != here)
        hold_end = std::make_unique<QObject>();
    QTimer::singleShot(0, hold_end.get(), [this, number = reads] {
        if (held && reads == number)
            let_go_hold();
    });
}

void session::impl::let_go_hold()
{
    try {
        end_read();
    } catch (...) {
        held = false;
        connection::hold_ended(conn);
        try {
            if (level == 0 && st->in_transaction())
                st->exec("ROLLBACK");
        } catch (...) {
            // rolled back with the connection's next BEGIN
        }
    }
}

read_transaction::read_transaction(session& s) : s_(s) { begin(nullptr); }

read_transaction::read_transaction(session& s, const QString& database) : s_(s) { begin(database.isEmpty() ? nullptr : &database); }

void read_transaction::begin(const QString* database)
{
    session::impl& d = detail::access::of(s_);
    if (d.held)
        d.end_read();   // a call's own read transaction, its files locked in their order
    if (d.level > 0 || d.reading || d.st->in_transaction())
        return;
    if (d.pg) {
        d.begin_read({});
    } else {
        const session::impl::read_files& read = d.files_of_read(database ? *database : QString());
        if (database)
            only_name_ = *database;
        only_ = read.only;
        d.begin_read(read.files);
    }
    mine_ = true;
}

const session::impl::read_files& session::impl::files_of_read(const QString& database)
{
    read_files& read = files_read[database];
    if (read.attachments == attachments && read.swaps == swaps)
        return read;
    read = {attachments, swaps, {}, {}};
    // The files read: every attached one, or those named (a comma list).
    if (!database.isEmpty()) {
        const QStringList names = database.contains(u',') ? database.split(u',', Qt::SkipEmptyParts) : QStringList{database};
        for (const QString& name : names) {
            const QString& file = file_of(self->inst(), name.trimmed());
            for (const auto& a : dbs)
                if (a->file == file && std::find(read.files.begin(), read.files.end(), a.get()) == read.files.end())
                    read.files.push_back(a.get());
        }
        // in the order the files are attached
        std::sort(read.files.begin(), read.files.end(), [&](const auto* x, const auto* y) {
            const auto at = [&](const auto* a) {
                return std::find_if(dbs.begin(), dbs.end(), [&](const auto& b) { return b.get() == a; }) - dbs.begin();
            };
            return at(x) < at(y);
        });
        // a file not attached yet is not checked
        if (read.files.size() == size_t(names.size())) {
            read.only = ",";
            for (const auto* a : read.files)
                read.only += a->bare + ',';
        }
    } else {
        for (const auto& a : dbs)
            read.files.push_back(a.get());
    }
    return read;
}

void session::impl::begin_read(const std::vector<const attached*>& files)
{
    std::vector<std::pair<std::string, long long>> asked;
    if (pg) {
        pg->begin_read();
    } else {
        conn->exec("BEGIN");
        // The files' shared locks now, in the order the files are attached, which is the
        // order in which a commit takes their exclusive locks: a call that took them as its
        // reads came to them could hold one file while waiting for another that a commit
        // has taken while waiting for the call's file, and the two would wait for each other
        // until one gave up as busy. The last file may wait for the reads: while it is held,
        // no other is waited for. A call of one file locks nothing before its first read.
        try {
            for (size_t i = 0; i + 1 < files.size(); ++i) {
                statement st(*conn, files[i]->version_sql);
                asked.emplace_back(files[i]->schema, st.step() ? st.column_int(0) : -1);
            }
        } catch (...) {
            try {
                conn->exec("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
    }
    reading = true;
    ++reads;
    // The versions the locks were taken with answer the transaction's stamps of those files
    // (session::impl::data_stamp), which would ask each again.
    if (!pg) {
        versions_read = reads;
        versions = std::move(asked);
    }
}

read_transaction::~read_transaction()
{
    if (!mine_)
        return;
    if (!only_.empty()) {
        session::impl& d = detail::access::of(s_);
        for (const auto& a : d.dbs) {
            const std::string& name = a->bare;
            if (d.reading && sqlite3_txn_state(d.conn->handle(), name.c_str()) != SQLITE_TXN_NONE && only_.find(',' + name + ',') == std::string::npos)
                qCWarning(lc_tx).noquote() << QFileInfo(a->file).completeBaseName() << "was read in a read transaction of"
                                           << only_name_ << "alone";
        }
    }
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

}  // namespace db
