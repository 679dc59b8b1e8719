// The raw kit of the benchmarks' floors: what a floor may use to do the code's work the best
// raw way, and nothing of the project (scripts/check-floors holds every *_floor.cpp to it).
//
//   raw_handle   an open connection and its prepared statements, closed with it (the base
//                of the others, and of a floor's own setup of files)
//   raw_db       a database file opened read-only through the sqlite3 C API
//   raw_writer   a database file the floor writes
//   raw_files    one connection per database file of an installation; a read transaction
//                over them, a write transaction on the files written only
//   row_pattern  rows the code stored, learnt and inserted again (the columns a writer
//                draws anew bound afresh)
//   answer       the answer a case gives, compared between the code and its floor before
//                they are timed (expect_same)
// bench_raw_pg.h holds the server's side (libpq prepared statements), bench_raw_paint.h the
// painting (QPainter), bench_row_diff.h the rows a piece of code wrote, written again.
//
// Every connection is set up as the table layer sets up a file it attaches: a 16 MB page
// cache, temporary tables in memory, a rollback journal synced in full and LIKE that tells
// case, so that a ratio measures the layer and not a cheaper or dearer SQLite. The page cache
// is the layer's as well: the table layer installs it for the whole process as the program
// starts (before any connection, the kit's or its own), so every connection of a benchmark
// empties its cache at another desk's commit in the same way.
#pragma once

#include <sqlite3.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace bench {

// The connection settings of the table layer's files, applied to a raw connection.
inline void layer_settings(sqlite3* db, bool writes)
{
    const char* sql = writes ? "PRAGMA cache_size = -16384; PRAGMA temp_store = MEMORY; PRAGMA journal_mode = DELETE; "
                               "PRAGMA synchronous = FULL; PRAGMA case_sensitive_like = ON"
                             : "PRAGMA cache_size = -16384; PRAGMA temp_store = MEMORY; PRAGMA case_sensitive_like = ON";
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK)
        qFatal("floor: %s: %s", sql, err ? err : "?");
}

// A lock of bytes `from` .. `from + len - 1` of the file open on `fd`, held by its open file
// description (F_OFD_SETLK, never waiting): how a floor takes and lets go of the table layer's
// record locks, which are bytes of the database file far beyond SQLite's own. 0 when granted.
inline int byte_lock(int fd, short type, long long from, long long len)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = from;
    fl.l_len = len;
    return ::fcntl(fd, F_OFD_SETLK, &fl);
}

// The byte of the table layer's record lock of record `recno` of `table`: from 2^62 on, 28
// bits of the lower-case table name's FNV-1a hash, then 32 bits of the record number.
inline long long record_lock_byte(const QByteArray& table, long long recno)
{
    uint32_t h = 2166136261u;
    for (char c : table.toLower()) {
        h ^= uint8_t(c);
        h *= 16777619u;
    }
    return (1LL << 62) | (static_cast<long long>(h & 0x0fffffffu) << 32) | static_cast<long long>(uint32_t(recno));
}

// A record's lock taken as the layer takes it: its gate (the byte with bit 61 set), the
// record's byte, the gate let go. False when refused; `byte_lock(fd, F_UNLCK, byte, 1)` lets
// the record go.
inline bool take_record_lock(int fd, long long byte)
{
    constexpr long long gate_bit = 1LL << 61;
    if (byte_lock(fd, F_WRLCK, byte | gate_bit, 1) != 0)
        return false;
    const bool taken = byte_lock(fd, F_WRLCK, byte, 1) == 0;
    byte_lock(fd, F_UNLCK, byte | gate_bit, 1);
    return taken;
}

// A parameter of a prepared statement (binds copy their text: a value may be a temporary).
inline void bind(sqlite3_stmt* st, int i, long long v) { sqlite3_bind_int64(st, i, v); }
inline void bind(sqlite3_stmt* st, int i, int v) { sqlite3_bind_int64(st, i, v); }
inline void bind(sqlite3_stmt* st, int i, double v) { sqlite3_bind_double(st, i, v); }
inline void bind(sqlite3_stmt* st, int i, const char* v) { sqlite3_bind_text(st, i, v, -1, SQLITE_TRANSIENT); }
inline void bind(sqlite3_stmt* st, int i, const QByteArray& v)
{
    sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
}
inline void bind(sqlite3_stmt* st, int i, const QString& v) { bind(st, i, v.toUtf8()); }
inline void bind(sqlite3_stmt* st, int i, std::nullptr_t) { sqlite3_bind_null(st, i); }

// `st` reset and its parameters bound in order: bind_all(st, a, b, c).
template <class... V>
sqlite3_stmt* bind_all(sqlite3_stmt* st, const V&... v)
{
    sqlite3_reset(st);
    int i = 0;
    (bind(st, ++i, v), ...);
    return st;
}

// Typed reads of the row `st` stands on.
inline long long integer(sqlite3_stmt* st, int c) { return sqlite3_column_int64(st, c); }
inline double real(sqlite3_stmt* st, int c) { return sqlite3_column_double(st, c); }
inline QByteArray bytes(sqlite3_stmt* st, int c)
{
    return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
}
inline QString text(sqlite3_stmt* st, int c)
{
    return QString::fromUtf8(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
}

// Steps a statement that returns no rows, then resets it.
inline void run(sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE)
        qFatal("floor: %s: %s", sqlite3_errmsg(sqlite3_db_handle(st)), sqlite3_sql(st));
    sqlite3_reset(st);
}

// Calls `row(st)` on each row (until it returns false, where it returns bool), then resets;
// the rows stepped.
template <class F>
long long each_row(sqlite3_stmt* st, F&& row)
{
    long long n = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++n;
        if constexpr (std::is_same_v<decltype(row(st)), bool>) {
            if (!row(st))
                break;
        } else {
            row(st);
        }
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        qFatal("floor: %s: %s", sqlite3_errmsg(sqlite3_db_handle(st)), sqlite3_sql(st));
    sqlite3_reset(st);
    return n;
}

// An open sqlite3 connection and the statements prepared on it, finalized and closed with
// it: what every connection of the kit shares, and a floor's own setup of files builds on.
class raw_handle {
public:
    raw_handle(const raw_handle&) = delete;
    raw_handle& operator=(const raw_handle&) = delete;
    ~raw_handle()
    {
        for (sqlite3_stmt* st : statements_)
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }

    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            qFatal("floor: %s: %s", sqlite3_errmsg(db_), sql);
        statements_.push_back(st);
        return st;
    }
    sqlite3_stmt* prepare(const QByteArray& sql) { return prepare(sql.constData()); }
    // The statement of `sql`, prepared on its first use and kept by its text, reset and its
    // bindings cleared: for statements built from what a run finds (the tables written).
    sqlite3_stmt* statement(const QByteArray& sql)
    {
        sqlite3_stmt*& st = by_text_[sql];
        if (!st)
            st = prepare(sql);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return st;
    }
    sqlite3* handle() const { return db_; }

    void exec(const char* sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK)
            qFatal("floor: %s: %s", sql, err ? err : "?");
    }
    void exec(const QByteArray& sql) { exec(sql.constData()); }

    // BEGIN, COMMIT, ROLLBACK and the like: one statement prepared on its first use and kept,
    // as a program that opens transactions all day keeps them (sqlite3_exec would prepare
    // the text again at every call).
    void exec_kept(const char* sql)
    {
        auto it = control_.find(std::string_view(sql));
        if (it == control_.end())
            it = control_.emplace(std::string(sql), prepare(sql)).first;
        const int rc = sqlite3_step(it->second);
        sqlite3_reset(it->second);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            qFatal("floor: %s: %s", sql, sqlite3_errmsg(db_));
    }

    void reset_all()
    {
        for (sqlite3_stmt* st : statements_)
            sqlite3_reset(st);
    }

protected:
    // `file` opened with `flags` (SQLITE_OPEN_NOMUTEX added), waiting up to ten seconds for a
    // lock.
    raw_handle(const QString& file, int flags)
    {
        configure_library();
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            qFatal("floor: %s: %s", qPrintable(file), sqlite3_errmsg(db_));
        sqlite3_busy_timeout(db_, 10000);
    }

    // The library set up as the table layer sets it up, before its first use in the process:
    // no count of the memory it holds (a lock of the whole library at every allocation).
    static void configure_library()
    {
        static const bool configured = [] {
            sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
            return true;
        }();
        (void)configured;
    }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    std::map<QByteArray, sqlite3_stmt*> by_text_;
    std::map<std::string, sqlite3_stmt*, std::less<>> control_;
};

// A connection of the kit to one file, set up as the table layer sets up its files.
class raw_connection : public raw_handle {
public:
    // Runs `work` inside one read transaction (one shared lock and one journal check for all
    // its statements, as the code's reads under one transaction have); every statement the
    // work stepped is reset before the transaction ends.
    template <class F>
    void in_read_transaction(F&& work)
    {
        exec_kept("BEGIN");
        work();
        reset_all();
        exec_kept("COMMIT");
    }

    // Steps `st` (bound and reset by the caller) to its end, looking at every column of
    // every row as a reader would; returns a sum of them and counts the rows in `rows`.
    static long long read_all(sqlite3_stmt* st, long long& rows)
    {
        long long sum = 0;
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < cols; ++c)
                sum += sqlite3_column_type(st, c) == SQLITE_INTEGER ? sqlite3_column_int64(st, c) & 1
                                                                     : sqlite3_column_bytes(st, c);
        }
        return sum;
    }

    // `file` attached under `name` ("hqshared.s_guest"), set up as this connection's own file.
    void attach(const QByteArray& name, const QString& file)
    {
        sqlite3_stmt* st = prepare("ATTACH DATABASE ? AS " + name);
        bind(st, 1, file);
        run(st);
        exec("PRAGMA " + name + ".cache_size = -16384"
             + (writes_ ? "; PRAGMA " + name + ".journal_mode = DELETE; PRAGMA " + name + ".synchronous = FULL" : QByteArray()));
    }

    // The planner's plan of `sql`, one line a step, to standard output.
    void print_plan(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(handle(), (QByteArray("EXPLAIN QUERY PLAN ") + sql).constData(), -1, &st, nullptr) != SQLITE_OK)
            return;
        std::printf("  plan of %s\n", sql);
        while (sqlite3_step(st) == SQLITE_ROW)
            std::printf("    %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
    }

protected:
    raw_connection(const QString& file, bool writes)
        : raw_handle(file, writes ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY), writes_(writes)
    {
        layer_settings(handle(), writes);
    }

private:
    bool writes_;
};

// A database file the floor reads.
class raw_db : public raw_connection {
public:
    explicit raw_db(const QString& file) : raw_connection(file, false) {}
};

// A database file the floor writes, waiting up to ten seconds for a lock.
class raw_writer : public raw_connection {
public:
    explicit raw_writer(const QString& file) : raw_connection(file, true) {}

    // `work` in one write transaction, its lock taken at the start as the layer's writers
    // take theirs; rolled back when `work` returns false.
    template <class F>
    void in_write_transaction(F&& work)
    {
        exec_kept("BEGIN IMMEDIATE");
        bool keep = true;
        if constexpr (std::is_same_v<decltype(work()), bool>)
            keep = work();
        else
            work();
        reset_all();
        exec_kept(keep ? "COMMIT" : "ROLLBACK");
    }
};

// The files of an installation, each on a connection of its own ("hqvar" -> its file): a
// transaction that writes one file syncs that file and its journal alone, where one over a
// connection with several files attached writes a super-journal too. A transaction that
// writes several files runs on the joint connection (the first file with the others attached
// under their names), whose commit is atomic across them as the layer's is.
class raw_files {
public:
    explicit raw_files(const std::vector<std::pair<QByteArray, QString>>& files) : named_(files)
    {
        for (const auto& [name, file] : files) {
            order_.push_back(name);
            files_.emplace(name, std::make_unique<raw_writer>(file));
        }
    }

    raw_writer& operator[](const QByteArray& name)
    {
        const auto it = files_.find(name);
        if (it == files_.end())
            qFatal("floor: no file %s", name.constData());
        return *it->second;
    }

    // The joint connection: tables of the first file as they are named, the others' as
    // "hqshared.s_guest".
    raw_writer& joint()
    {
        if (!joint_) {
            joint_ = std::make_unique<raw_writer>(named_.front().second);
            for (size_t k = 1; k < named_.size(); ++k)
                joint_->attach(named_[k].first, named_[k].second);
        }
        return *joint_;
    }

    // `work` under one read transaction on each file.
    template <class F>
    void read(F&& work)
    {
        for (const QByteArray& n : order_)
            (*this)[n].exec_kept("BEGIN");
        work();
        for (const QByteArray& n : order_) {
            (*this)[n].reset_all();
            (*this)[n].exec_kept("COMMIT");
        }
    }

    // `work` in a write transaction on the files `written` only: of one file, on its own
    // connection (its lock taken at the start); of several, on the joint connection, each
    // file locked by its first write.
    template <class F>
    void write(const std::vector<QByteArray>& written, F&& work)
    {
        if (written.size() == 1) {
            (*this)[written.front()].in_write_transaction(std::forward<F>(work));
            return;
        }
        raw_writer& j = joint();
        j.exec_kept("BEGIN");
        work();
        j.reset_all();
        j.exec_kept("COMMIT");
    }

private:
    std::vector<std::pair<QByteArray, QString>> named_;
    std::vector<QByteArray> order_;
    std::map<QByteArray, std::unique_ptr<raw_writer>> files_;
    std::unique_ptr<raw_writer> joint_;
};

// Column `c` of the row `st` stands on as text ("'text'", a number, NULL), for an answer.
inline QByteArray cell_text(sqlite3_stmt* st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER:
        return QByteArray::number(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT:
        return QByteArray::number(sqlite3_column_double(st, c), 'g', 17);
    case SQLITE_NULL:
        return "NULL";
    default:
        return '\'' + bytes(st, c) + '\'';
    }
}

// The row `st` stands on as "name=value|..." with the columns `skip` left out (the record
// number and the like, that differ between two writers of the same row).
inline QByteArray row_text(sqlite3_stmt* st, const std::vector<QByteArray>& skip = {})
{
    QByteArray out;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const QByteArray name = sqlite3_column_name(st, c);
        if (std::find(skip.begin(), skip.end(), name) != skip.end())
            continue;
        out += (out.isEmpty() ? "" : "|") + name + '=' + cell_text(st, c);
    }
    return out;
}

// row_text of a new row whose record number and record key its writer drew: both left out (and
// `skip`), the key given as its distance from the record number, which the store keeps.
inline QByteArray drawn_row_text(sqlite3_stmt* st, std::vector<QByteArray> skip = {})
{
    long long recno = 0, pkey = 0;
    bool keyed = false;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const QByteArray name = sqlite3_column_name(st, c);
        if (name == "_recno")
            recno = sqlite3_column_int64(st, c);
        else if (name == "pkey")
            pkey = sqlite3_column_int64(st, c), keyed = true;
    }
    skip.insert(skip.end(), {"_recno", "pkey"});
    return row_text(st, skip) + (keyed ? "|pkey-_recno=" + QByteArray::number(pkey - recno) : QByteArray());
}

// Rows as stored, learnt from what the code wrote, and inserted again as they stand but for
// the columns a writer draws anew (an ident, a posting number): the floor of code whose rows
// are known once it has written them. The record number is left to the file.
class row_pattern {
public:
    // The rows of `table` that `select` ("SELECT * FROM t WHERE ...", bound by the caller
    // and reset here) gives, in its order. `keys_anew`: each row inserted again gets the record
    // key the store gives a new row (pkey = its record number), where rows copied into
    // another installation keep theirs.
    void learn(raw_connection& db, const char* table, sqlite3_stmt* select, bool keys_anew = false)
    {
        names_.clear();
        rows_.clear();
        each_row(select, [&](sqlite3_stmt* st) {
            if (names_.empty())
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    names_.emplace_back(sqlite3_column_name(st, c));
            std::vector<cell> r;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                r.push_back({sqlite3_column_type(st, c), bytes(st, c)});
            rows_.push_back(std::move(r));
        });
        if (rows_.empty())
            qFatal("floor: nothing of %s to learn from", table);
        QByteArray cols, params;
        keys_anew_ = keys_anew;
        for (const QByteArray& n : names_)
            if (n != "_recno") {
                cols += (cols.isEmpty() ? "" : ", ") + ('"' + n + '"');
                const QByteArray p = keys_anew && n == "pkey" ? "(SELECT coalesce(max(_recno), 0) + 1 FROM " + QByteArray(table) + ")" : "?";
                params += (params.isEmpty() ? "" : ", ") + p;
            }
        insert_ = db.prepare("INSERT INTO " + QByteArray(table) + " (" + cols + ") VALUES (" + params + ")");
    }

    size_t rows() const { return rows_.size(); }
    // Column `name` of learnt row `r` as stored (integers as their digits).
    QByteArray value(size_t r, const QByteArray& name) const
    {
        for (size_t c = 0; c < names_.size(); ++c)
            if (names_[c] == name)
                return rows_[r][c].bytes;
        return {};
    }

    // Row `r` inserted again, the columns `drawn` names set by it: `drawn(name, st, i)` binds
    // parameter i and returns true for a column it draws.
    template <class F>
    void insert(size_t r, F&& drawn)
    {
        sqlite3_reset(insert_);
        int i = 0;
        for (size_t c = 0; c < names_.size(); ++c) {
            if (names_[c] == "_recno" || (keys_anew_ && names_[c] == "pkey"))
                continue;
            ++i;
            if (drawn(names_[c], insert_, i))
                continue;
            const cell& v = rows_[r][c];
            if (v.type == SQLITE_INTEGER)
                bind(insert_, i, v.bytes.toLongLong());
            else if (v.type == SQLITE_FLOAT)
                bind(insert_, i, v.bytes.toDouble());
            else if (v.type == SQLITE_NULL)
                bind(insert_, i, nullptr);
            else
                bind(insert_, i, v.bytes);
        }
        run(insert_);
    }
    // Every learnt row inserted again.
    template <class F>
    void insert_all(F&& drawn)
    {
        for (size_t r = 0; r < rows_.size(); ++r)
            insert(r, drawn);
    }

private:
    struct cell {
        int type;
        QByteArray bytes;
    };
    std::vector<QByteArray> names_;
    std::vector<std::vector<cell>> rows_;
    sqlite3_stmt* insert_ = nullptr;
    bool keys_anew_ = false;
};

// The answer of a case as lines of text (a row, a sum, a written row read back), compared
// between the code and its floor before they are timed.
class answer {
public:
    answer& line(const QByteArray& l)
    {
        lines_.push_back(l);
        return *this;
    }
    // One line of values joined by '|'.
    template <class... V>
    answer& row(const V&... v)
    {
        QByteArray l;
        ((l += (l.isEmpty() ? "" : "|") + to_text(v)), ...);
        return line(l);
    }
    // The lines of another answer after these.
    answer& append(const answer& more)
    {
        lines_.insert(lines_.end(), more.lines_.begin(), more.lines_.end());
        return *this;
    }
    // The lines in order (for answers whose order is not part of them).
    answer& sorted()
    {
        std::sort(lines_.begin(), lines_.end());
        return *this;
    }
    const std::vector<QByteArray>& lines() const { return lines_; }
    bool empty() const { return lines_.empty(); }

private:
    static QByteArray to_text(const QByteArray& v) { return v; }
    static QByteArray to_text(const QString& v) { return v.toUtf8(); }
    static QByteArray to_text(const char* v) { return QByteArray(v); }
    static QByteArray to_text(long long v) { return QByteArray::number(v); }
    static QByteArray to_text(int v) { return QByteArray::number(v); }
    static QByteArray to_text(double v) { return QByteArray::number(v, 'f', 6); }

    std::vector<QByteArray> lines_;
};

// Every row of `table` that is not deleted, as row_text gives it (`skip` left out), in order:
// what two writers of the same rows must both leave.
inline answer table_rows(raw_connection& db, const QByteArray& table, const std::vector<QByteArray>& skip = {"_recno"})
{
    answer a;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), ("SELECT * FROM " + table + " WHERE _del = 0").constData(), -1, &st, nullptr) != SQLITE_OK)
        qFatal("floor: %s", sqlite3_errmsg(db.handle()));
    while (sqlite3_step(st) == SQLITE_ROW)
        a.line(table + '|' + row_text(st, skip));
    sqlite3_finalize(st);
    return a.sorted();
}

// What changed from `before` to `after` (answers of the same rows, as row_text gives them):
// for each row, its changed columns as "name=value|...", the columns that stayed left out.
inline answer changed_columns(const answer& before, const answer& after)
{
    answer out;
    const auto& b = before.lines();
    const auto& a = after.lines();
    for (size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
        if (k >= a.size() || k >= b.size()) {
            out.line("rows differ in number");
            break;
        }
        const QList<QByteArray> was = b[k].split('|'), now = a[k].split('|');
        QByteArray line = now.value(0);   // the table
        for (qsizetype c = 1; c < now.size(); ++c)
            if (c >= was.size() || was[c] != now[c])
                line += '|' + now[c];
        out.line(line);
    }
    return out;
}

// Ends the program (exit status 1) when the floor's answer is not the code's: a ratio
// against a floor that does other work says nothing. An empty answer is a fault too.
inline void expect_same(const char* name, const answer& code, const answer& floor)
{
    const auto& a = code.lines();
    const auto& b = floor.lines();
    if (a == b && !a.empty())
        return;
    std::fprintf(stderr, "%s: the floor's answer is not the code's (%zu lines against %zu)\n", name, b.size(), a.size());
    for (size_t k = 0; k < std::max(a.size(), b.size()); ++k)
        if (k >= a.size() || k >= b.size() || a[k] != b[k]) {
            std::fprintf(stderr, "  first difference at line %zu:\n    code:  %s\n    floor: %s\n", k + 1,
                         k < a.size() ? a[k].constData() : "(none)", k < b.size() ? b[k].constData() : "(none)");
            break;
        }
    std::exit(1);
}

}  // namespace bench
