#include "platform/db/internal/connection.h"

#include "platform/db/internal/code_page_map.h"
#include "platform/db/internal/page_cache.h"
#include "platform/xbase/convert.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>

#include "platform/db/error.h"

namespace db {

namespace {
// SQLite's own count of the memory it holds takes a lock of the whole library at every
// allocation, which threads opening files side by side (the start's checks) wait on; nothing
// here asks for that count. The page cache empties itself at the cost of what it holds
// (internal/page_cache.h). Set before the library's first use in the process: at the
// program's start, so that every connection of the process, the layer's or not, has them.
bool configure_library()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        page_cache::install();
        return true;
    }();
    return configured;
}
[[maybe_unused]] const bool configured_at_start = configure_library();
}  // namespace

connection::connection(const QString& file, int busy_timeout_ms)
{
    configure_library();
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw error(errc::io, {}, {}, QStringLiteral("cannot open %1: %2").arg(file, msg), rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    set_busy_wait(busy_timeout_ms);
    // Tells each preparation what its statement changes (see triggers_aside in the header).
    sqlite3_set_authorizer(db_, &connection::on_authorize, this);
}

int connection::on_authorize(void* self, int action, const char* a1, const char*, const char* db, const char* trigger)
{
    auto* c = static_cast<connection*>(self);
    switch (action) {
    case SQLITE_READ:
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_RECURSIVE:
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: {
        if (trigger || !a1)
            break;  // a trigger's own statement: the statement's table brings it
        std::string key = std::string(db ? db : "main") + '.' + a1;
        for (char& ch : key)
            if (ch >= 'A' && ch <= 'Z')
                ch = char(ch - 'A' + 'a');
        if (std::find(c->preparing_writes_.begin(), c->preparing_writes_.end(), key) == c->preparing_writes_.end())
            c->preparing_writes_.push_back(std::move(key));
        break;
    }
    default:
        c->preparing_other_ = true;  // the schema, a setting, an attachment: no telling
    }
    return SQLITE_OK;
}

void connection::hold_triggers()
{
    held_ = true;
    if (off_)
        return;
    if (sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr) != SQLITE_OK)
        throw error(errc::io, {}, {}, QStringLiteral("the triggers could not be switched off"));
    off_ = true;
    trigger_tables_.clear();
}

void connection::triggers_back()
{
    held_ = false;
    if (!off_)
        return;
    if (sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr) != SQLITE_OK)
        throw error(errc::io, {}, {}, QStringLiteral("the triggers could not be switched on"));
    off_ = false;
}

bool connection::has_triggers(const std::string& table)
{
    auto it = trigger_tables_.find(table);
    if (it != trigger_tables_.end())
        return it->second;
    const size_t dot = table.find('.');
    const std::string db = table.substr(0, dot), name = table.substr(dot + 1);
    std::string sql = "SELECT 1 FROM temp.sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE";
    if (db != "temp")
        sql += " UNION ALL SELECT 1 FROM " + quote(QString::fromStdString(db)) +
               ".sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE";
    sqlite3_stmt* s = nullptr;
    bool found = true;  // what cannot be looked up counts as fired
    if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(s);
        found = rc != SQLITE_DONE;
    }
    sqlite3_finalize(s);
    preparing_writes_.clear();
    preparing_other_ = false;
    trigger_tables_.emplace(table, found);
    return found;
}

void connection::before_change(const sqlite_prepared& p)
{
    bool fires = p.changes_other_;
    for (size_t i = 0; !fires && i < p.writes_.size(); ++i)
        fires = has_triggers(p.writes_[i]);
    if (fires)
        triggers_back();
}

void connection::set_busy_wait(int timeout_ms, std::function<bool(int)> between)
{
    busy_ms_ = timeout_ms;
    between_ = std::move(between);
    sqlite3_busy_handler(db_, &connection::on_busy, this);
}

namespace {
struct thread_hold {
    const connection* holder;
    std::function<void()> let_go;
};
thread_local std::vector<thread_hold> thread_holds;
}  // namespace

void connection::hold_taken(const connection* holder, std::function<void()> let_go)
{
    hold_ended(holder);
    thread_holds.push_back({holder, std::move(let_go)});
}

void connection::hold_ended(const connection* holder)
{
    std::erase_if(thread_holds, [holder](const thread_hold& h) { return h.holder == holder; });
}

int connection::on_busy(void* self, int tries)
{
    auto* c = static_cast<connection*>(self);
    const long long now = QDateTime::currentMSecsSinceEpoch();
    if (tries == 0) {
        c->busy_start_ = now;
        // the other connections' holds of this thread first (never this one's: a busy
        // handler leaves its own connection alone); each let_go takes itself off the list
        std::vector<std::function<void()>> others;
        for (const thread_hold& h : thread_holds)
            if (h.holder != c)
                others.push_back(h.let_go);
        for (const std::function<void()>& let_go : others)
            let_go();
    }
    const int waited = int(now - c->busy_start_);
    c->waited_ms_ = waited;
    if (waited >= c->busy_ms_)
        return 0;
    if (c->between_ && !c->between_(waited))
        return 0;
    // Short pauses first (a commit takes milliseconds), then 50 ms steps.
    static constexpr int pauses[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50};
    const int pause = tries < int(std::size(pauses)) ? pauses[tries] : 50;
    sqlite3_sleep(std::min(pause, c->busy_ms_ - waited));
    return 1;
}

connection::~connection()
{
    clear_cache();
    if (db_)
        sqlite3_close_v2(db_);
}

sqlite_prepared::sqlite_prepared(connection& c, sqlite3_stmt* s)
    : c_(&c), s_(s), readonly_(sqlite3_stmt_readonly(s) != 0), changes_other_(c.preparing_other_), writes_(c.preparing_writes_)
{
}

sqlite_prepared::~sqlite_prepared()
{
    sqlite3_finalize(s_);
}

void sqlite_prepared::bind(int i, long long v, const QString& table)
{
    c_->check(sqlite3_bind_int64(s_, i, v), table);
}

void sqlite_prepared::bind(int i, const char* text, int len, const QString& table)
{
    c_->check(sqlite3_bind_text(s_, i, text, len, SQLITE_TRANSIENT), table);
}

void sqlite_prepared::bind_static(int i, const char* text, int len, const QString& table)
{
    c_->check(sqlite3_bind_text(s_, i, text, len, SQLITE_STATIC), table);
}

void sqlite_prepared::bind_null(int i, bool, const QString& table)
{
    c_->check(sqlite3_bind_null(s_, i), table);
}

bool sqlite_prepared::step(const QString& table)
{
    if (c_->off_ && !c_->held_ && !readonly_)
        c_->before_change(*this);
    if (!begun_) {
        begun_ = true;
        ++c_->statements_run_;
    }
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) {
        ++c_->rows_read_;
        return true;
    }
    if (rc == SQLITE_DONE)
        return false;
    c_->fail(rc, table, {});
}

void connection::clear_cache()
{
    cache_.clear();
    for (auto& [text, st] : savepoints_)
        sqlite3_finalize(st);
    savepoints_.clear();
    for (sqlite3_stmt*& st : read_begin_commit_)
        st = (sqlite3_finalize(st), nullptr);
}

void connection::forget(const std::string& sql)
{
    cache_.forget(sql);
}

void connection::forget_naming(const std::string& fragment)
{
    cache_.forget_naming(fragment);
}

namespace {

// BEGIN, COMMIT, END, ROLLBACK, SAVEPOINT, RELEASE: statements that fire no trigger.
bool transaction_control(const std::string& sql)
{
    size_t i = 0;
    while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\n' || sql[i] == '\t'))
        ++i;
    std::string word;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
        word += char(std::toupper(static_cast<unsigned char>(sql[i++])));
    if (word != "BEGIN" && word != "COMMIT" && word != "END" && word != "ROLLBACK" && word != "SAVEPOINT" && word != "RELEASE")
        return false;
    return sql.find(';', i) == std::string::npos || sql.find_first_not_of(" ;\n\t", sql.find(';', i)) == std::string::npos;
}

// SAVEPOINT txN or RELEASE txN alone, the nested levels' texts, and a plain BEGIN or
// COMMIT, a read transaction's: texts run again and again.
bool kept_text(const std::string& sql)
{
    return ((sql.starts_with("SAVEPOINT ") || sql.starts_with("RELEASE ")) && sql.find(';') == std::string::npos)
           || sql == "BEGIN" || sql == "COMMIT";
}

}  // namespace

void connection::exec(const std::string& sql, const QString& table)
{
    if (kept_text(sql)) {
        // A save in a transaction takes a level of its own and lets it go, row after row, and
        // a count holds a read transaction a call: those few texts are prepared once rather
        // than parsed at every run. The read transaction's two, asked most, need no lookup.
        sqlite3_stmt*& st = sql == "BEGIN" ? read_begin_commit_[0] : sql == "COMMIT" ? read_begin_commit_[1] : savepoints_[sql];
        if (!st)
            st = prepare_uncached(sql, table);
        const int rc = sqlite3_step(st);
        const int reset = sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            throw_rc(reset != SQLITE_OK ? reset : rc, table, {}, QString::fromUtf8(sqlite3_errmsg(db_)));
        return;
    }
    if (off_ && !held_ && !transaction_control(sql))
        triggers_back();
    char* msg = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        QString text = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(msg);
        throw_rc(rc, table, {}, text);
    }
}

sqlite_prepared* connection::prepare(const std::string& sql, const QString& table)
{
    return cache_.get(sql, [&] { return std::make_unique<sqlite_prepared>(*this, prepare_uncached(sql, table)); });
}

sqlite3_stmt* connection::prepare_uncached(const std::string& sql, const QString& table)
{
    sqlite3_stmt* s = nullptr;
    preparing_writes_.clear();
    preparing_other_ = false;
    int rc = sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB)
        fail(rc, table, {});
    if (rc != SQLITE_OK)
        throw error(errc::engine, table, {},
                    QString::fromUtf8(sqlite3_errmsg(db_)) + QStringLiteral(" (") + QString::fromStdString(sql) + u')', rc);
    return s;
}

void connection::check(int rc, const QString& table, const QString& key) const
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    fail(rc, table, key);
}

errc connection::code_of(int rc)
{
    const int primary = rc & 0xff;
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return errc::unique;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return errc::busy;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        return errc::damaged;
    return errc::engine;
}

void connection::fail(int rc, const QString& table, const QString& key) const
{
    throw_rc(rc, table, key, QString::fromUtf8(sqlite3_errmsg(db_)));
}

void connection::throw_rc(int rc, const QString& table, const QString& key, const QString& text) const
{
    // Damage met while running is damage: the hook finds and marks the file, so that it is
    // written no more, as after the check at start.
    if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB) {
        QString found;
        if (damage_hook_ && !in_damage_hook_) {
            in_damage_hook_ = true;
            try {
                found = damage_hook_();
            } catch (...) {
            }
            in_damage_hook_ = false;
        }
        throw error(errc::damaged, table, key, found.isEmpty() ? text : found, rc);
    }
    // A lock that outlasted the wait says whose files and how long.
    if ((rc & 0xff) == SQLITE_BUSY)
        throw error(code_of(rc), table, key, locked_files_text() + QStringLiteral(" (") + text + u')', rc);
    throw error(code_of(rc), table, key, text, rc);
}

namespace {
// Whether another connection holds `file` locked now: a read is refused while a commit is
// being written, a write transaction while another writer has one.
bool held_by_other(const QByteArray& file)
{
    sqlite3* probe = nullptr;
    bool held = false;
    if (sqlite3_open_v2(file.constData(), &probe, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        int rc = sqlite3_exec(probe, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if ((rc & 0xff) != SQLITE_BUSY)
            rc = sqlite3_exec(probe, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr);
        held = (rc & 0xff) == SQLITE_BUSY;
    }
    sqlite3_close_v2(probe);
    return held;
}
}  // namespace

void connection::attach(const std::string& schema, const QByteArray& name, const QString& file)
{
    attaching_ = file;
    try {
        statement st(*this, "ATTACH DATABASE ? AS " + schema);
        st.bind(1, name);
        st.run();
    } catch (...) {
        attaching_.clear();
        throw;
    }
    attaching_.clear();
}

bool connection::read_header(const std::string& schema, file_header& out) const
{
    const std::string name = unquote(schema);
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(db_, name.c_str(), SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
        return false;
    if (f->pMethods->xRead(f, out.data(), int(out.size()), 18) != SQLITE_OK)
        return false;  // shorter than a header: a file never written
    return out[0] == 1 && out[1] == 1;  // write and read format 1: rollback journal
}

QString connection::locked_files_text() const
{
    QStringList all, held;
    const auto probe = [&](const QString& file) {
        // The session's own scratch file is nobody else's.
        if (QFileInfo(file).dir().dirName() == u"work")
            return;
        const QString shown = QFileInfo(file).fileName() + QStringLiteral(" (") + QFileInfo(file).absolutePath() + u')';
        if (all.contains(shown))
            return;
        all << shown;
        if (held_by_other(QFile::encodeName(file)))
            held << shown;
    };
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA database_list", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const char* f = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            if (f && *f)
                probe(QFile::decodeName(f));
        }
    }
    // A file being attached is not in the list until its ATTACH got through the lock.
    if (!attaching_.isEmpty())
        probe(attaching_);
    sqlite3_finalize(st);
    // Seconds with one decimal: what the wait took (a cancelled one ends early).
    const QString wait = QString::number(qRound(std::exchange(waited_ms_, 0) / 100.0) / 10.0);
    if (!held.isEmpty())
        return QStringLiteral("the database %1 stayed locked by another program for %2 s").arg(held.join(QStringLiteral(", ")), wait);
    return QStringLiteral("one of the databases %1 stayed locked by another program for %2 s")
        .arg(all.join(QStringLiteral(", ")), wait);
}

std::string connection::unquote(const std::string& name)
{
    if (name.size() < 2 || name.front() != '"' || name.back() != '"')
        return name;
    std::string out = name.substr(1, name.size() - 2);
    for (size_t i = out.find("\"\""); i != std::string::npos; i = out.find("\"\"", i + 1))
        out.erase(i, 1);
    return out;
}

std::string connection::quote(const QString& identifier)
{
    std::string s = identifier.toStdString();
    std::string out = "\"";
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

namespace {

// UPPER and LOWER of the queries on texts in their stored form.
void case_function(sqlite3_context* ctx, int, sqlite3_value** argv, bool upper)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* map = static_cast<const code_page_map*>(sqlite3_user_data(ctx));
    const char* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    int n = sqlite3_value_bytes(argv[0]);
    QString s = map->from_store(t ? t : "", n);
    xbase::settings set;
    set.code_page = map->code_page();
    QByteArray out = map->to_store_utf8(upper ? xbase::upper(s, set) : xbase::lower(s, set));
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

void connection::add_case_functions(const code_page_map& map)
{
    void* m = const_cast<code_page_map*>(&map);
    sqlite3_create_function_v2(db_, "hq_upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, m,
                               [](sqlite3_context* x, int n, sqlite3_value** v) { case_function(x, n, v, true); }, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db_, "hq_lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, m,
                               [](sqlite3_context* x, int n, sqlite3_value** v) { case_function(x, n, v, false); }, nullptr,
                               nullptr, nullptr);
}

}  // namespace db
