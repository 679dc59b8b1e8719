// The rows a piece of code wrote, found by comparing every table of the installation's files
// before and after it, and written again by the least work that leaves the same rows: bare
// INSERTs, UPDATEs of the changed columns and DELETEs by record id through the sqlite3 C API,
// in one write transaction on each file written (on bench_raw.h's raw_files, a connection per
// file: no super-journal, no lock on a file that is not written).
//
// written_rows w({{"hqvar", file}, {"hqshared", file}, ...});
// w.snapshot();  ...the code...  w.diff();    // what the code wrote
// w.undo();      // back to the rows before the code (untimed)
// w.replay();    // the same writes again (the floor): the files hold what the code left
//
// Tables kept by triggers (the per-night totals) are left to the triggers on both sides; the
// sqlite_ tables are left out.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "bench_raw.h"

namespace bench {

class written_rows {
public:
    // A stored value as the file holds it.
    struct cell {
        int type = SQLITE_NULL;
        long long i = 0;
        double f = 0;
        QByteArray bytes;
        bool operator==(const cell&) const = default;
    };
    using row = std::vector<cell>;

    // Column `c` of the row `st` stands on, as stored.
    static cell cell_of(sqlite3_stmt* st, int c)
    {
        cell v;
        v.type = sqlite3_column_type(st, c);
        if (v.type == SQLITE_INTEGER)
            v.i = sqlite3_column_int64(st, c);
        else if (v.type == SQLITE_FLOAT)
            v.f = sqlite3_column_double(st, c);
        else if (v.type != SQLITE_NULL)
            v.bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
        return v;
    }
    // `v` bound to parameter `i` of `st` (the cell must outlive the statement's step).
    static void bind(sqlite3_stmt* st, int i, const cell& v)
    {
        if (v.type == SQLITE_INTEGER)
            sqlite3_bind_int64(st, i, v.i);
        else if (v.type == SQLITE_FLOAT)
            sqlite3_bind_double(st, i, v.f);
        else if (v.type == SQLITE_TEXT)
            sqlite3_bind_text(st, i, v.bytes.constData(), int(v.bytes.size()), SQLITE_STATIC);
        else if (v.type == SQLITE_BLOB)
            sqlite3_bind_blob(st, i, v.bytes.constData(), int(v.bytes.size()), SQLITE_STATIC);
        else
            sqlite3_bind_null(st, i);
    }

    struct table {
        QByteArray name;    // schema.table
        QByteArray plain;   // table
        size_t db = 0;      // its file's connection
        QByteArray sql() const { return '"' + plain + '"'; }
        std::vector<QByteArray> columns;
        bool by_trigger = false;
    };
    struct change {
        long long id;
        row was, now;
    };
    struct table_changes {
        const table* t;   // lives as long as the written_rows
        std::vector<std::pair<long long, row>> added;
        std::vector<change> changed;
        std::vector<std::pair<long long, row>> removed;
    };

    explicit written_rows(const std::vector<std::pair<QByteArray, QString>>& files) : files_(checked(files))
    {
        for (const auto& [schema, file] : files) {
            schemas_.push_back(schema);
            dbs_.push_back(&files_[schema]);
        }
        read_tables();
    }
    written_rows(const written_rows&) = delete;
    written_rows& operator=(const written_rows&) = delete;

    // Table `plain` is compared by its rows past the largest record id of the snapshot: a large
    // table the code only adds to (a guest file of many guests), not read whole each time.
    void appended_only(const QByteArray& plain) { appended_only_.insert(plain); }

    void snapshot()
    {
        before_.clear();
        for (const table& t : tables_)
            if (appended_only_.count(t.plain))
                last_id_[t.name] = largest_id(t);
            else
                before_[t.name] = read(t);
    }

    // What changed since snapshot(): rows added, changed (their changed columns) and removed.
    void diff()
    {
        changes_.clear();
        for (const table& t : tables_) {
            const std::map<long long, row>& was = before_[t.name];
            std::map<long long, row> now = read(t, appended_only_.count(t.plain) ? last_id_[t.name] : -1);
            table_changes c{&t, {}, {}, {}};
            for (const auto& [id, r] : now) {
                const auto it = was.find(id);
                if (it == was.end())
                    c.added.emplace_back(id, r);
                else if (it->second != r)
                    c.changed.push_back({id, it->second, r});
            }
            for (const auto& [id, r] : was)
                if (!now.count(id))
                    c.removed.emplace_back(id, r);
            if (!c.added.empty() || !c.changed.empty() || !c.removed.empty())
                changes_.push_back(std::move(c));
        }
    }

    // The summary of what `work` wrote (for a check that the floor writes the tables and rows
    // the code writes: compare the two summaries).
    template <class F>
    QByteArray written_by(F&& work)
    {
        snapshot();
        work();
        diff();
        return summary();
    }

    // "s_reser +1 s_reser_d +3 ~1 ..." (+ added, ~ changed, - removed); the tables kept by
    // triggers in brackets.
    QByteArray summary() const
    {
        QByteArray out;
        for (const table_changes& c : changes_) {
            out += (out.isEmpty() ? "" : " ") + QByteArray(c.t->by_trigger ? "[" : "") + c.t->plain;
            if (!c.added.empty())
                out += " +" + QByteArray::number(qsizetype(c.added.size()));
            if (!c.changed.empty())
                out += " ~" + QByteArray::number(qsizetype(c.changed.size()));
            if (!c.removed.empty())
                out += " -" + QByteArray::number(qsizetype(c.removed.size()));
            if (c.t->by_trigger)
                out += "]";
        }
        return out;
    }
    // The rows the floor writes (the tables kept by triggers left out).
    long long rows() const
    {
        long long n = 0;
        for (const table_changes& c : changes_)
            if (!c.t->by_trigger)
                n += (long long)(c.added.size() + c.changed.size() + c.removed.size());
        return n;
    }

    // What the last diff() found, table by table (for a floor that writes it in transactions
    // of its own).
    const std::vector<table_changes>& changes() const { return changes_; }

    void undo()
    {
        begin();
        for (const table_changes& c : changes_) {
            if (c.t->by_trigger)
                continue;
            for (const auto& [id, r] : c.added)
                remove(*c.t, id);
            for (const change& ch : c.changed)
                update(*c.t, ch.id, ch.now, ch.was);
            for (const auto& [id, r] : c.removed)
                insert(*c.t, id, r);
        }
        end(true);
    }

    // `commit` false: the writes are made and rolled back, for code that leaves its rows in
    // its buffers unsaved.
    void replay(bool commit = true)
    {
        begin();
        for (const table_changes& c : changes_) {
            if (c.t->by_trigger)
                continue;
            for (const auto& [id, r] : c.removed)
                remove(*c.t, id);
            for (const change& ch : c.changed)
                update(*c.t, ch.id, ch.was, ch.now);
            for (const auto& [id, r] : c.added)
                insert(*c.t, id, r);
        }
        end(commit);
    }

    // The same writes in `commits` transactions of about equal size (a floor of code that
    // commits each unit of its work on its own: the same number of commits, each of its share
    // of the rows), table by table as replay() writes them.
    void replay_in(long long commits)
    {
        const long long per = std::max(1LL, rows() / std::max(1LL, commits));
        long long in = 0;
        begin();
        const auto step = [&] {
            if (++in < per)
                return;
            end(true);
            begin();
            in = 0;
        };
        for (const table_changes& c : changes_) {
            if (c.t->by_trigger)
                continue;
            for (const auto& [id, r] : c.removed)
                remove(*c.t, id), step();
            for (const change& ch : c.changed)
                update(*c.t, ch.id, ch.was, ch.now), step();
            for (const auto& [id, r] : c.added)
                insert(*c.t, id, r), step();
        }
        end(true);
    }

private:
    static const std::vector<std::pair<QByteArray, QString>>& checked(const std::vector<std::pair<QByteArray, QString>>& files)
    {
        if (files.empty())
            qFatal("written rows: no files");
        return files;
    }
    void exec(size_t db, const QByteArray& sql) { dbs_[db]->exec(sql); }
    // A write transaction on each file the changes touch, in the order the files were named.
    void begin()
    {
        open_.assign(dbs_.size(), false);
        for (const table_changes& c : changes_)
            if (!c.t->by_trigger)
                open_[c.t->db] = true;
        for (size_t k = 0; k < dbs_.size(); ++k)
            if (open_[k])
                exec(k, "BEGIN IMMEDIATE");
    }
    void end(bool commit)
    {
        for (size_t k = 0; k < dbs_.size(); ++k)
            if (k < open_.size() && open_[k])
                exec(k, commit ? "COMMIT" : "ROLLBACK");
        open_.clear();
    }
    sqlite3_stmt* statement(const table& t, const QByteArray& sql) { return dbs_[t.db]->statement(sql); }
    static void done(sqlite3_stmt* st)
    {
        if (sqlite3_step(st) != SQLITE_DONE)
            qFatal("written rows: %s", sqlite3_errmsg(sqlite3_db_handle(st)));
        sqlite3_reset(st);
    }
    void read_tables()
    {
        for (size_t db = 0; db < dbs_.size(); ++db) {
            sqlite3* const db_ = dbs_[db]->handle();
            const QByteArray& schema = schemas_[db];
            std::vector<QByteArray> names;
            std::set<QByteArray> without_rowid;
            std::vector<std::string> triggers;
            sqlite3_stmt* st = nullptr;
            const QByteArray sql = "SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'trigger')";
            if (sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
                qFatal("written rows: %s", sqlite3_errmsg(db_));
            while (sqlite3_step(st) == SQLITE_ROW) {
                const QByteArray type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                const QByteArray name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                if (type == "trigger")
                    triggers.emplace_back(text ? text : "");
                else if (!name.startsWith("sqlite_")) {
                    names.push_back(name);
                    if (text && QByteArray(text).toUpper().contains("WITHOUT ROWID"))
                        without_rowid.insert(name);
                }
            }
            sqlite3_finalize(st);
            // a table a trigger writes (INSERT INTO t, UPDATE t, DELETE FROM t) is kept by it
            std::set<QByteArray> kept;
            for (const std::string& t : triggers) {
                QByteArray lower = QByteArray::fromStdString(t).toLower().simplified();
                for (const QByteArray& n : names)
                    for (const char* verb : {"insert into ", "insert or replace into ", "update ", "delete from "})
                        for (const QByteArray& q : {n.toLower(), '"' + n.toLower() + '"'})
                            if (lower.contains(verb + q + ' ') || lower.contains(verb + q + '(') || lower.contains(verb + q + ';'))
                                kept.insert(n);
            }
            for (const QByteArray& n : names) {
                // the tables kept by triggers are neither compared nor written
                if (kept.count(n))
                    continue;
                if (without_rowid.count(n))
                    qFatal("written rows: %s has no record ids", n.constData());
                table t;
                t.name = schema + '.' + n;
                t.plain = n;
                t.db = db;
                t.by_trigger = kept.count(n) != 0;
                sqlite3_stmt* c = nullptr;
                if (sqlite3_prepare_v2(db_, ("SELECT * FROM " + t.sql() + " LIMIT 0").constData(), -1, &c, nullptr) != SQLITE_OK)
                    qFatal("written rows: %s", sqlite3_errmsg(db_));
                for (int k = 0; k < sqlite3_column_count(c); ++k)
                    t.columns.emplace_back(sqlite3_column_name(c, k));
                sqlite3_finalize(c);
                tables_.push_back(std::move(t));
            }
        }
    }

    // The rows of `t`, those past record id `after` when it is 0 or more.
    std::map<long long, row> read(const table& t, long long after = -1)
    {
        std::map<long long, row> out;
        sqlite3_stmt* st = statement(t, "SELECT rowid, * FROM " + t.sql() + (after >= 0 ? " WHERE rowid > ?" : ""));
        if (after >= 0)
            sqlite3_bind_int64(st, 1, after);
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            row r;
            r.reserve(size_t(cols - 1));
            for (int c = 1; c < cols; ++c)
                r.push_back(cell_of(st, c));
            out.emplace(sqlite3_column_int64(st, 0), std::move(r));
        }
        sqlite3_reset(st);
        return out;
    }

    long long largest_id(const table& t)
    {
        sqlite3_stmt* st = statement(t, "SELECT COALESCE(MAX(rowid), 0) FROM " + t.sql());
        const long long id = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_reset(st);
        return id;
    }

    void remove(const table& t, long long id)
    {
        sqlite3_stmt* st = statement(t, "DELETE FROM " + t.sql() + " WHERE rowid = ?");
        sqlite3_bind_int64(st, 1, id);
        done(st);
    }
    void insert(const table& t, long long id, const row& r)
    {
        QByteArray sql = "INSERT INTO " + t.sql() + " (rowid";
        for (const QByteArray& c : t.columns)
            sql += ", \"" + c + '"';
        sql += ") VALUES (?";
        for (size_t k = 0; k < t.columns.size(); ++k)
            sql += ", ?";
        sqlite3_stmt* st = statement(t, sql + ')');
        sqlite3_bind_int64(st, 1, id);
        for (size_t k = 0; k < r.size(); ++k)
            bind(st, int(k + 2), r[k]);
        done(st);
    }
    // The columns that differ between `from` and `to`, set to `to`.
    void update(const table& t, long long id, const row& from, const row& to)
    {
        QByteArray sql = "UPDATE " + t.sql() + " SET ";
        std::vector<size_t> cols;
        for (size_t k = 0; k < to.size(); ++k)
            if (!(from[k] == to[k])) {
                sql += QByteArray(cols.empty() ? "" : ", ") + '"' + t.columns[k] + "\" = ?";
                cols.push_back(k);
            }
        if (cols.empty())
            return;
        sqlite3_stmt* st = statement(t, sql + " WHERE rowid = ?");
        for (size_t k = 0; k < cols.size(); ++k)
            bind(st, int(k + 1), to[cols[k]]);
        sqlite3_bind_int64(st, int(cols.size() + 1), id);
        done(st);
    }

    raw_files files_;   // a connection per file, as the layer opens them
    std::vector<raw_writer*> dbs_;
    std::vector<bool> open_;
    std::vector<QByteArray> schemas_;
    std::vector<table> tables_;
    std::map<QByteArray, std::map<long long, row>> before_;
    std::set<QByteArray> appended_only_;
    std::map<QByteArray, long long> last_id_;
    std::vector<table_changes> changes_;
};

}  // namespace bench
