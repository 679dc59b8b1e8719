#include "platform/db/internal/pg_store.h"

#include <dlfcn.h>
#include <libpq-fe.h>

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <iterator>
#include <memory>
#include <thread>

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/record_locks.h"

namespace db {

namespace {

// The server's client library, loaded the first time a server store opens: a program on the
// files never needs it, and linking it would make every start load and relocate it with the
// libraries it links itself (Kerberos, LDAP, SASL, TLS).
#define HQ_LIBPQ_FUNCTIONS(X) \
    X(PQclear) \
    X(PQcmdTuples) \
    X(PQconnectdbParams) \
    X(PQerrorMessage) \
    X(PQexec) \
    X(PQexecParams) \
    X(PQexecPrepared) \
    X(PQfinish) \
    X(PQftype) \
    X(PQgetisnull) \
    X(PQgetlength) \
    X(PQgetvalue) \
    X(PQnfields) \
    X(PQntuples) \
    X(PQprepare) \
    X(PQresultErrorField) \
    X(PQresultErrorMessage) \
    X(PQresultStatus) \
    X(PQsetNoticeProcessor) \
    X(PQstatus) \
    X(PQtransactionStatus)

struct libpq_functions {
#define X(f) decltype(&::f) f = nullptr;
    HQ_LIBPQ_FUNCTIONS(X)
#undef X
};

libpq_functions load_libpq()
{
    void* lib = nullptr;
    for (const char* name : {"libpq.so.5", "libpq.so"})
        if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL)))
            break;
    if (!lib)
        throw error(errc::io, {}, {},
                    QStringLiteral("the PostgreSQL client library (libpq.so.5) cannot be loaded: %1").arg(QString::fromLocal8Bit(dlerror())));
    libpq_functions f;
#define X(name)                                                                                   \
    if (!(f.name = reinterpret_cast<decltype(f.name)>(dlsym(lib, #name))))                       \
        throw error(errc::io, {}, {}, QStringLiteral("the PostgreSQL client library has no %1").arg(QLatin1String(#name)));
    HQ_LIBPQ_FUNCTIONS(X)
#undef X
    return f;  // the library stays loaded for the process
}

const libpq_functions& libpq()
{
    static const libpq_functions f = load_libpq();  // a failed load is tried again at the next open
    return f;
}

constexpr Oid int8_oid = 20;
constexpr Oid text_oid = 25;

struct result_free {
    void operator()(PGresult* r) const { libpq().PQclear(r); }
};
using result_ptr = std::unique_ptr<PGresult, result_free>;

// The layer's error code for a server's SQLSTATE.
errc code_of(const char* state)
{
    const std::string s = state ? state : "";
    if (s == "23505")
        return errc::unique;
    if (s == "40001" || s == "40P01" || s == "55P03")
        return errc::busy;
    if (s.rfind("08", 0) == 0 || s.rfind("57P", 0) == 0 || s.empty())
        return errc::io;   // the connection failed or dropped, the server shut down
    if (s.rfind("42", 0) == 0 || s.rfind("22", 0) == 0)
        return errc::sql;
    return errc::engine;
}

bool integer_column(Oid type)
{
    return type == 20 || type == 21 || type == 23 || type == 16;  // int8, int2, int4, bool
}

// How a result column's text reads as the layer's cell.
enum class cell_form : char { text, integer, boolean, number, real };

cell_form form_of(Oid type)
{
    switch (type) {
    case 20:
    case 21:
    case 23:
    case 26: return cell_form::integer;    // int8, int2, int4, oid
    case 16: return cell_form::boolean;
    case 1700: return cell_form::number;   // numeric: a sum of integers
    case 700:
    case 701: return cell_form::real;
    default: return cell_form::text;
    }
}

Oid type_of(const sql_value& v) { return v.is_text ? text_oid : int8_oid; }

}  // namespace

pg_store::pg_store(const store_settings& s, int busy_timeout_ms) : settings_(s)
{
    const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port), dbname = s.database.toUtf8(),
                     user = s.user.toUtf8(), passfile = s.passfile.toUtf8();
    std::vector<const char*> keys{"dbname", "user", "port", "client_encoding", "application_name", "connect_timeout"};
    std::vector<const char*> values{dbname.constData(), user.constData(), port.constData(), "UTF8", "hq", "10"};
    if (!host.isEmpty()) {
        keys.push_back("host");
        values.push_back(host.constData());
    }
    if (!passfile.isEmpty()) {
        keys.push_back("passfile");
        values.push_back(passfile.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    conn_ = libpq().PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn_ || libpq().PQstatus(conn_) != CONNECTION_OK) {
        // libpq breaks its message into indented lines; a message box shows one paragraph,
        // its lines ending as sentences
        QString why = QStringLiteral("out of memory");
        if (conn_) {
            QStringList lines;
            for (const QString& line : QString::fromUtf8(libpq().PQerrorMessage(conn_)).split(u'\n', Qt::SkipEmptyParts)) {
                QString l = line.simplified();
                if (l.isEmpty())
                    continue;
                if (!l.endsWith(u'.') && !l.endsWith(u'?') && !l.endsWith(u'!') && !l.endsWith(u':'))
                    l += u'.';
                lines << l;
            }
            why = lines.join(u' ');
        }
        libpq().PQfinish(conn_);
        conn_ = nullptr;
        const QString server = s.server_name();
        throw error(errc::io, {}, {},
                    QStringLiteral("cannot connect to the database %1 on the server %2 as %3: %4").arg(s.database, server, s.user, why));
    }
    // Notices (an object that exists already) are no news to the user.
    libpq().PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    database_ = s.database;
    busy_ms_ = busy_timeout_ms;
    // A statement prepared once is planned once, as on the files: the layer's statements are
    // key ranges whose plan does not depend on the values, and the planner would otherwise
    // plan each run afresh (a range with LIMIT ? is never cheaper generic in its estimate),
    // which costs about as much as the run itself.
    exec(lock_timeout_sql() + "; SET plan_cache_mode = force_generic_plan");
}

pg_store::~pg_store()
{
    closing_ = true;
    cache_.clear();
    libpq().PQfinish(conn_);
}

std::string pg_store::numbered_placeholders(const std::string& sql)
{
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            out += c;
            if (c == quote)
                quote = 0;   // a doubled quote closes and opens again: the same text
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const size_t end = sql.find('\n', i);
            out += sql.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? sql.size() : end - 1;
        } else if (c == '?' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
            out += '$';   // numbered already (?1, ?2 ...)
        } else if (c == '?') {
            out += "$" + std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

PGresult* pg_store::send(const std::string& sql, const std::vector<sql_value>& params, const QString& table)
{
    const std::string text = params.empty() ? sql : numbered_placeholders(sql);
    std::vector<Oid> types;
    std::vector<std::string> numbers;   // integer parameters as text, kept alive for the call
    std::vector<const char*> values;
    std::vector<int> lengths;
    numbers.reserve(params.size());
    for (const sql_value& p : params) {
        if (p.is_null) {
            types.push_back(type_of(p));
            values.push_back(nullptr);
            lengths.push_back(0);
        } else if (p.is_text) {
            types.push_back(text_oid);
            values.push_back(p.t.constData());
            lengths.push_back(int(p.t.size()));
        } else {
            types.push_back(int8_oid);
            numbers.push_back(std::to_string(p.i));
            values.push_back(numbers.back().c_str());
            lengths.push_back(int(numbers.back().size()));
        }
    }
    PGresult* r = params.empty() ? libpq().PQexec(conn_, text.c_str())
                                 : libpq().PQexecParams(conn_, text.c_str(), int(params.size()), types.data(), values.data(),
                                                lengths.data(), nullptr, 0);
    const ExecStatusType st = r ? libpq().PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
        counted(r);
        return r;
    }
    fail(r, table);
}

void pg_store::counted(PGresult* r)
{
    if (libpq().PQresultStatus(r) != PGRES_COMMAND_OK)
        return;
    const char* n = libpq().PQcmdTuples(r);
    if (n && *n) {
        changes_ = std::atoll(n);
        total_changes_ += changes_;
    }
}

void pg_store::fail(PGresult* r, const QString& table)
{
    const char* state = r ? libpq().PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const errc code = libpq().PQstatus(conn_) == CONNECTION_BAD ? errc::io : code_of(state);
    QString why = QString::fromUtf8(r ? libpq().PQresultErrorMessage(r) : libpq().PQerrorMessage(conn_)).trimmed();
    if (why.isEmpty())
        why = QString::fromUtf8(libpq().PQerrorMessage(conn_)).trimmed();
    libpq().PQclear(r);
    throw error(code, table, {}, why);
}

void pg_store::exec(const std::string& sql, const QString& table)
{
    libpq().PQclear(send(sql, {}, table));
}

// --- prepared statements -----------------------------------------------------------------

class pg_store::statement_impl final : public prepared {
public:
    // `once`: run without a server statement of its own (one round trip, nothing kept).
    statement_impl(pg_store& st, const std::string& sql, bool once)
        : st_(st), text_(numbered_placeholders(sql)), once_(once) {}
    ~statement_impl() override
    {
        clear();
        // Statements of a connection that dropped or is closing go with it.
        if (!st_.closing_ && libpq().PQstatus(st_.conn_) == CONNECTION_OK && libpq().PQtransactionStatus(st_.conn_) != PQTRANS_INERROR)
            for (auto& [sig, name] : names_)
                libpq().PQclear(libpq().PQexec(st_.conn_, ("DEALLOCATE " + name).c_str()));
    }

    void bind(int i, long long v, const QString&) override
    {
        param& p = at(i);
        p.type = int8_oid;
        p.null = false;
        p.value = std::to_string(v);
    }
    void bind(int i, const char* text, int len, const QString&) override
    {
        param& p = at(i);
        p.type = text_oid;
        p.null = false;
        p.value.assign(text, size_t(len));
    }
    void bind_null(int i, bool text, const QString&) override
    {
        param& p = at(i);
        p.type = text ? text_oid : int8_oid;
        p.null = true;
        p.value.clear();
    }
    using prepared::bind;

    void execute(const QString& table) override
    {
        if (!res_)
            run(table);
    }
    bool step(const QString& table) override
    {
        if (!res_)
            run(table);
        return ++row_ < rows_;
    }
    void reset() override
    {
        clear();
        params_.clear();
    }
    int column_count() override { return res_ ? libpq().PQnfields(res_) : 0; }
    column_kind column_type(int c) override
    {
        if (libpq().PQgetisnull(res_, row_, c))
            return column_kind::null;
        switch (forms_[size_t(c)]) {
        case cell_form::text: return column_kind::text;
        case cell_form::real: return column_kind::real;
        default: return column_kind::integer;
        }
    }
    long long column_int(int c) override
    {
        const char* v = libpq().PQgetvalue(res_, row_, c);
        switch (forms_[size_t(c)]) {
        case cell_form::boolean: return *v == 't';
        case cell_form::real: return static_cast<long long>(std::atof(v));
        default: return std::atoll(v);
        }
    }
    const char* column_text(int c) override { return libpq().PQgetvalue(res_, row_, c); }
    int column_bytes(int c) override { return libpq().PQgetlength(res_, row_, c); }

    const std::string& text() const { return text_; }
    // The rows the statement run changed.
    long long affected() const
    {
        const char* n = res_ ? libpq().PQcmdTuples(res_) : nullptr;
        return n && *n ? std::atoll(n) : 0;
    }

private:
    struct param {
        Oid type = int8_oid;
        bool null = true;
        std::string value;
    };
    param& at(int i)
    {
        if (int(params_.size()) < i)
            params_.resize(size_t(i));
        return params_[size_t(i) - 1];
    }
    void clear()
    {
        libpq().PQclear(res_);
        res_ = nullptr;
        row_ = -1;
        rows_ = 0;
    }
    void run(const QString& table)
    {
        // One server statement per kinds of the parameters (a NULL takes its column's kind).
        std::string sig;
        std::vector<Oid> types;
        std::vector<const char*> values;
        std::vector<int> lengths;
        for (const param& p : params_) {
            sig += p.type == text_oid ? 't' : 'i';
            types.push_back(p.type);
            values.push_back(p.null ? nullptr : p.value.c_str());
            lengths.push_back(int(p.value.size()));
        }
        if (once_) {
            finish(libpq().PQexecParams(st_.conn_, text_.c_str(), int(values.size()), types.data(), values.data(), lengths.data(),
                                nullptr, 0),
                   table);
            return;
        }
        auto it = names_.find(sig);
        if (it == names_.end()) {
            const std::string name = "hq_" + std::to_string(++st_.names_);
            PGresult* r = libpq().PQprepare(st_.conn_, name.c_str(), text_.c_str(), int(types.size()), types.data());
            if (!r || libpq().PQresultStatus(r) != PGRES_COMMAND_OK)
                st_.fail(r, table);
            libpq().PQclear(r);
            it = names_.emplace(sig, name).first;
        }
        finish(libpq().PQexecPrepared(st_.conn_, it->second.c_str(), int(values.size()), values.data(), lengths.data(), nullptr, 0),
               table);
    }
    void finish(PGresult* r, const QString& table)
    {
        const ExecStatusType status = r ? libpq().PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            st_.fail(r, table);
        st_.counted(r);
        res_ = r;
        row_ = -1;
        rows_ = libpq().PQntuples(r);
        forms_.resize(size_t(libpq().PQnfields(r)));
        for (int c = 0; c < libpq().PQnfields(r); ++c)
            forms_[size_t(c)] = form_of(libpq().PQftype(r, c));
    }

    pg_store& st_;
    std::string text_;
    std::vector<param> params_;
    std::unordered_map<std::string, std::string> names_;   // server statements by kinds of parameters
    PGresult* res_ = nullptr;
    int row_ = -1;
    int rows_ = 0;
    std::vector<cell_form> forms_;
    bool once_ = false;
};

prepared* pg_store::prepare(const std::string& sql, const QString&)
{
    return cache_.get(sql, [&] { return std::make_unique<statement_impl>(*this, sql, false); });
}

pg_store::statement_impl& pg_store::bound(const std::string& sql, const std::vector<sql_value>& params, const QString& table)
{
    statement_impl& st = *cache_.get(sql, [&] { return std::make_unique<statement_impl>(*this, sql, false); });
    st.reset();
    for (size_t i = 0; i < params.size(); ++i)
        st.bind(int(i) + 1, params[i], table);
    return st;
}

std::unique_ptr<prepared> pg_store::prepare_once(const std::string& sql, const QString&)
{
    return std::make_unique<statement_impl>(*this, sql, true);
}

long long pg_store::run(const std::string& sql, const std::vector<sql_value>& params, const QString& table)
{
    if (params.empty()) {
        result_ptr r(send(sql, params, table));
        const char* n = libpq().PQcmdTuples(r.get());
        return n && *n ? std::atoll(n) : 0;
    }
    // A statement with values runs once per row (a copy's inserts): parsed and planned once
    // per connection, as prepare's.
    statement_impl& st = bound(sql, params, table);
    st.execute(table);
    const long long n = st.affected();
    st.reset();
    return n;
}

void pg_store::forget_naming(const std::string& fragment)
{
    cache_.forget_naming(fragment);
}

bool pg_store::in_transaction()
{
    return libpq().PQtransactionStatus(conn_) != PQTRANS_IDLE;
}

void pg_store::set_busy_wait(int timeout_ms, std::function<bool(int)> between)
{
    between_ = std::move(between);
    if (timeout_ms != busy_ms_) {
        busy_ms_ = timeout_ms;
        // A SET inside a transaction is undone by its rollback: then it waits for the next
        // transaction's start.
        if (in_transaction())
            timeout_pending_ = true;
        else
            exec(lock_timeout_sql());
    }
}

std::string pg_store::lock_timeout_sql() const
{
    return "SET lock_timeout = " + std::to_string(std::max(busy_ms_, 1));
}

// The SET goes in the same message as the BEGIN, so it belongs to the transaction and a
// rollback undoes it: it stays pending until a transaction that carried it commits.
std::string pg_store::start(const char* begin)
{
    if (!timeout_pending_)
        return begin;
    return lock_timeout_sql() + "; " + begin;
}

store::result pg_store::rows(const std::string& sql, const std::vector<sql_value>& params, const QString& table)
{
    result_ptr r(send(sql, params, table));
    result out;
    out.columns = libpq().PQnfields(r.get());
    const int n = libpq().PQntuples(r.get());
    std::vector<char> integer(size_t(out.columns));
    for (int c = 0; c < out.columns; ++c)
        integer[size_t(c)] = integer_column(libpq().PQftype(r.get(), c));
    out.cells.reserve(size_t(n) * size_t(out.columns));
    out.nulls.reserve(out.cells.capacity());
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < out.columns; ++c) {
            const bool null = libpq().PQgetisnull(r.get(), i, c);
            out.nulls.push_back(null);
            const char* v = libpq().PQgetvalue(r.get(), i, c);
            if (!integer[size_t(c)])
                out.cells.push_back(sql_value::text(QByteArray(v, libpq().PQgetlength(r.get(), i, c))));
            else if (null)
                out.cells.push_back(sql_value::integer(0));
            else if (*v == 't' || *v == 'f')
                out.cells.push_back(sql_value::integer(*v == 't'));
            else
                out.cells.push_back(sql_value::integer(std::atoll(v)));
        }
    }
    return out;
}

void pg_store::open_database(const QString& database)
{
    if (database != work_database())
        exec("CREATE SCHEMA IF NOT EXISTS " + connection::quote(database));
}

// Work tables are temporary tables: the server keeps them in a schema of the connection's
// own, which pg_temp names, and drops them with the connection.
std::string pg_store::qualified(const QString& database, const QString& table) const
{
    if (database == work_database())
        return "pg_temp." + connection::quote(table);
    return store::qualified(database, table);
}

bool pg_store::has_table(const QString& database, const QString& table)
{
    if (database == work_database())
        return rows("SELECT count(*) FROM pg_catalog.pg_class WHERE relname = ? AND relkind = 'r' "
                    "AND relnamespace = pg_my_temp_schema()",
                    {sql_value::text(table.toUtf8())}, table)
                   .at(0, 0)
                   .i
               > 0;
    // Asked again at every save (a tag's catalogue made since): parsed and planned once.
    statement_impl& st = bound("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = ? AND tablename = ?",
                               {sql_value::text(database.toUtf8()), sql_value::text(table.toUtf8())}, table);
    const bool there = st.step(table) && st.column_int(0) > 0;
    st.reset();
    return there;
}

// The server's snapshot: the next transaction number and those still running, so it
// moves when a writer starts and again when it ends (committed or not).
unsigned long long pg_store::data_stamp()
{
    const QByteArray s = rows("SELECT CAST(pg_current_snapshot() AS text)", {}).at(0, 0).t;
    return stamp_hash(s.constData(), size_t(s.size()));
}

// A record's lock is a session advisory lock of this connection, keyed as the SQLite
// store keys its lock bytes (with the database in the name: the three schemas share one
// server database), the gate key beside it; the server drops both with the connection.
bool pg_store::try_advisory(long long key)
{
    return rows("SELECT pg_try_advisory_lock(?)", {sql_value::integer(key)}).at(0, 0).i != 0;
}

void pg_store::release_advisory(long long key)
{
    rows("SELECT pg_advisory_unlock(?)", {sql_value::integer(key)});
}

bool pg_store::lock_record(const QString& database, const QString& table, long long recno, int timeout_ms,
                           const std::function<bool(int)>& between)
{
    const long long key = record_locks::offset(database + u'.' + table, recno);
    if (held_.count(key))
        return true;
    QElapsedTimer t;
    t.start();
    // First the gate: whoever holds it is next. Then the record, keeping the gate, so that
    // a holder who lets go and takes the record again has to wait behind us.
    if (!record_locks::retry(t, timeout_ms, between, [&] { return try_advisory(record_locks::gate(key)); }))
        return false;
    bool granted = false;
    // The record with a share of its table's lock, in one round trip: a whole-table lock
    // (lock_table) keeps new record locks out and waits for none.
    const long long table_key = record_locks::table_lock_key(database + u'.' + table);
    const auto attempt = [&] {
        const long long r = rows("SELECT CASE WHEN pg_try_advisory_lock_shared(?) THEN CASE WHEN pg_try_advisory_lock(?) "
                                 "THEN 1 ELSE 2 END ELSE 0 END",
                                 {sql_value::integer(table_key), sql_value::integer(key)})
                                .at(0, 0)
                                .i;
        if (r == 2)
            rows("SELECT pg_advisory_unlock_shared(?)", {sql_value::integer(table_key)});
        return r == 1;
    };
    try {
        granted = record_locks::retry(t, timeout_ms, between, attempt);
    } catch (...) {
        release_advisory(record_locks::gate(key));
        throw;
    }
    release_advisory(record_locks::gate(key));
    if (granted)
        held_.insert(key);
    return granted;
}

bool pg_store::holds_record(const QString& database, const QString& table, long long recno) const
{
    return held_.count(record_locks::offset(database + u'.' + table, recno)) != 0;
}

void pg_store::unlock_record(const QString& database, const QString& table, long long recno)
{
    const long long key = record_locks::offset(database + u'.' + table, recno);
    if (held_.erase(key))
        rows("SELECT pg_advisory_unlock(?), pg_advisory_unlock_shared(?)",
             {sql_value::integer(key), sql_value::integer(record_locks::table_lock_key(database + u'.' + table))});
}

// Uses of whole tables: counted per holder in the process, as the files count them, and held
// on the server by one connection of the process (its advisory locks under the keys of
// record_locks, shared while a holder uses the table, exclusive while a holder has it
// exclusively or the process has it alone), so that the server tells programs apart.
namespace {

struct server_use {
    std::map<const void*, int> sharers;
    const void* exclusive = nullptr;
    int exclusive_count = 0, alone_count = 0;
    bool shared_held = false, exclusive_held = false;
};

struct server_space {
    std::unique_ptr<pg_store> conn;
    std::map<long long, server_use> uses;
};

std::mutex& server_spaces_guard()
{
    static auto* m = new std::mutex;
    return *m;
}

std::map<QString, std::unique_ptr<server_space>>& server_spaces()
{
    static auto* spaces = new std::map<QString, std::unique_ptr<server_space>>;
    return *spaces;
}

QString space_id(const store_settings& s) { return s.host + u'|' + QString::number(s.port) + u'|' + s.database + u'|' + s.user; }

server_space& server_space_of(const store_settings& s)
{
    auto& slot = server_spaces()[space_id(s)];
    if (!slot) {
        auto sp = std::make_unique<server_space>();
        sp->conn = std::make_unique<pg_store>(s);
        slot = std::move(sp);
    }
    return *slot;
}

bool advisory(pg_store& c, const char* fn, long long key)
{
    return c.rows(std::string("SELECT ") + fn + "(?)", {sql_value::integer(key)}).at(0, 0).i != 0;
}

// The process's connection for the uses of a database goes when no table of it is used any
// more: a program that opens many databases one after the other (a test run, a copy) keeps no
// connection to those it is done with, and such a database can be dropped.
void drop_if_idle(const store_settings& s, long long key)
{
    auto it = server_spaces().find(space_id(s));
    if (it == server_spaces().end())
        return;
    server_space& sp = *it->second;
    if (auto u = sp.uses.find(key); u != sp.uses.end() && !u->second.shared_held && !u->second.exclusive_held &&
                                    u->second.sharers.empty() && !u->second.exclusive && !u->second.alone_count)
        sp.uses.erase(u);
    if (sp.uses.empty())
        server_spaces().erase(it);
}

}  // namespace

bool pg_store::use_table(const QString& database, const QString& table, use_kind k)
{
    const long long key = record_locks::use_key(database + u'.' + table);
    std::lock_guard<std::mutex> g(server_spaces_guard());
    server_space& sp = server_space_of(settings_);
    server_use& u = sp.uses[key];
    if (u.exclusive && u.exclusive != this)
        return false;
    if (k == use_kind::shared) {
        if (!u.shared_held && !u.exclusive_held && !advisory(*sp.conn, "pg_try_advisory_lock_shared", key)) {
            drop_if_idle(settings_, key);
            return false;  // another program has it alone
        }
        if (!u.shared_held && u.exclusive_held)
            advisory(*sp.conn, "pg_try_advisory_lock_shared", key);  // the process's own exclusive lock allows it
        u.shared_held = true;
        ++u.sharers[this];
        return true;
    }
    if (k == use_kind::exclusive)
        for (const auto& [who, n] : u.sharers)
            if (who != this && n > 0)
                return false;
    if (!u.exclusive_held) {
        if (!advisory(*sp.conn, "pg_try_advisory_lock", key)) {
            drop_if_idle(settings_, key);
            return false;  // another program uses the table
        }
        u.exclusive_held = true;
    }
    if (k == use_kind::exclusive) {
        u.exclusive = this;
        ++u.exclusive_count;
    } else {
        ++u.alone_count;
    }
    return true;
}

void pg_store::end_use(const QString& database, const QString& table, use_kind k)
{
    const long long key = record_locks::use_key(database + u'.' + table);
    std::lock_guard<std::mutex> g(server_spaces_guard());
    server_space& sp = server_space_of(settings_);
    auto it = sp.uses.find(key);
    if (it == sp.uses.end())
        return;
    server_use& u = it->second;
    if (k == use_kind::exclusive) {
        if (u.exclusive == this && --u.exclusive_count == 0)
            u.exclusive = nullptr;
    } else if (k == use_kind::alone) {
        if (u.alone_count > 0)
            --u.alone_count;
    } else if (auto sh = u.sharers.find(this); sh != u.sharers.end() && --sh->second == 0) {
        u.sharers.erase(sh);
    }
    if (u.exclusive_held && !u.exclusive && !u.alone_count) {
        advisory(*sp.conn, "pg_advisory_unlock", key);
        u.exclusive_held = false;
    }
    if (u.shared_held && u.sharers.empty()) {
        advisory(*sp.conn, "pg_advisory_unlock_shared", key);
        u.shared_held = false;
    }
    drop_if_idle(settings_, key);
}

bool pg_store::lock_table(const QString& database, const QString& table)
{
    return try_advisory(record_locks::table_lock_key(database + u'.' + table));
}

void pg_store::unlock_table(const QString& database, const QString& table)
{
    release_advisory(record_locks::table_lock_key(database + u'.' + table));
}

// The writer's key lies below the record keys (record_locks::offset, from 2^62 on), as the
// files' shared byte lies below their lock bytes.
constexpr long long writer_key = (1ll << 62) - 2;

void pg_store::begin()
{
    try {
        // The turn is tried, and tried again with the pauses of the files' busy wait, so
        // that the wait hook is told between tries and may give up. The first try goes
        // with the BEGIN, in one round trip.
        QElapsedTimer t;
        t.start();
        static constexpr int pauses[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50};
        const std::string try_turn = "SELECT pg_try_advisory_xact_lock(" + std::to_string(writer_key) + ")";
        const std::string first = start("BEGIN") + "; " + try_turn;
        for (int tries = 0;; ++tries) {
            if (rows(tries ? try_turn : first, {}).at(0, 0).i)
                break;
            const int waited = int(t.elapsed());
            if (waited >= busy_ms_ || (between_ && !between_(waited)))
                throw error(errc::busy, {}, {},
                            QStringLiteral("the database %1 on the server stayed locked by another workstation for %2 s")
                                .arg(database_)
                                .arg(qRound(waited / 100.0) / 10.0));
            const int pause = tries < int(std::size(pauses)) ? pauses[tries] : 50;
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(pause, std::max(busy_ms_ - waited, 1))));
        }
    } catch (...) {
        try {
            exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

void pg_store::begin_read()
{
    exec(start("BEGIN ISOLATION LEVEL REPEATABLE READ"));
}

void pg_store::commit()
{
    // The server ends a transaction that failed with a rollback, even when told to commit:
    // a save must not seem written.
    if (libpq().PQtransactionStatus(conn_) == PQTRANS_INERROR)
        throw error(errc::engine, {}, {}, QStringLiteral("a statement of the transaction failed; nothing was written"));
    exec("COMMIT");
    timeout_pending_ = false;
}

void pg_store::rollback()
{
    exec("ROLLBACK");
}

}  // namespace db
