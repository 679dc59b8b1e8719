#include "platform/db/internal/pg_store.h"

#include <libpq-fe.h>

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/record_locks.h"

namespace db {

namespace {

constexpr Oid int8_oid = 20;
constexpr Oid text_oid = 25;

struct result_free {
    void operator()(PGresult* r) const { PQclear(r); }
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

}  // namespace

pg_store::pg_store(const store_settings& s, int busy_timeout_ms)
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
    conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const QString why = conn_ ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed() : QStringLiteral("out of memory");
        PQfinish(conn_);
        conn_ = nullptr;
        throw error(errc::io, {}, {}, QStringLiteral("cannot connect to the database %1 as %2: %3").arg(s.database, s.user, why));
    }
    // Notices (an object that exists already) are no news to the user.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    exec("SET lock_timeout = " + std::to_string(std::max(busy_timeout_ms, 1)));
    // A statement prepared once is planned once, as on the files: the layer's statements are
    // key ranges whose plan does not depend on the values, and the planner would otherwise
    // plan each run afresh (a range with LIMIT ? is never cheaper generic in its estimate),
    // which costs about as much as the run itself.
    exec("SET plan_cache_mode = force_generic_plan");
}

pg_store::~pg_store()
{
    PQfinish(conn_);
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
        if (p.is_text) {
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
    PGresult* r = params.empty() ? PQexec(conn_, text.c_str())
                                 : PQexecParams(conn_, text.c_str(), int(params.size()), types.data(), values.data(),
                                                lengths.data(), nullptr, 0);
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
        return r;
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const errc code = PQstatus(conn_) == CONNECTION_BAD ? errc::io : code_of(state);
    QString why = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn_)).trimmed();
    if (why.isEmpty())
        why = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
    PQclear(r);
    throw error(code, table, {}, why);
}

void pg_store::exec(const std::string& sql, const QString& table)
{
    PQclear(send(sql, {}, table));
}

long long pg_store::run(const std::string& sql, const std::vector<sql_value>& params, const QString& table)
{
    result_ptr r(send(sql, params, table));
    const char* n = PQcmdTuples(r.get());
    return n && *n ? std::atoll(n) : 0;
}

store::result pg_store::rows(const std::string& sql, const std::vector<sql_value>& params, const QString& table)
{
    result_ptr r(send(sql, params, table));
    result out;
    out.columns = PQnfields(r.get());
    const int n = PQntuples(r.get());
    std::vector<char> integer(size_t(out.columns));
    for (int c = 0; c < out.columns; ++c)
        integer[size_t(c)] = integer_column(PQftype(r.get(), c));
    out.cells.reserve(size_t(n) * size_t(out.columns));
    out.nulls.reserve(out.cells.capacity());
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < out.columns; ++c) {
            const bool null = PQgetisnull(r.get(), i, c);
            out.nulls.push_back(null);
            const char* v = PQgetvalue(r.get(), i, c);
            if (!integer[size_t(c)])
                out.cells.push_back(sql_value::text(QByteArray(v, PQgetlength(r.get(), i, c))));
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
    return rows("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = ? AND tablename = ?",
                {sql_value::text(database.toUtf8()), sql_value::text(table.toUtf8())}, table)
               .at(0, 0)
               .i
           > 0;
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
    if (!record_locks::retry(t, timeout_ms, between, [&] { return try_advisory(key + 1); }))
        return false;
    bool granted = false;
    try {
        granted = record_locks::retry(t, timeout_ms, between, [&] { return try_advisory(key); });
    } catch (...) {
        release_advisory(key + 1);
        throw;
    }
    release_advisory(key + 1);
    if (granted)
        held_.insert(key);
    return granted;
}

void pg_store::unlock_record(const QString& database, const QString& table, long long recno)
{
    const long long key = record_locks::offset(database + u'.' + table, recno);
    if (held_.erase(key))
        release_advisory(key);
}

// The writer's key lies below the record keys (record_locks::offset, from 2^62 on), as the
// files' shared byte lies below their lock bytes.
constexpr long long writer_key = (1ll << 62) - 2;

void pg_store::begin()
{
    exec("BEGIN");
    try {
        rows("SELECT pg_advisory_xact_lock(?)", {sql_value::integer(writer_key)});
    } catch (...) {
        try {
            exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

void pg_store::commit()
{
    exec("COMMIT");
}

void pg_store::rollback()
{
    exec("ROLLBACK");
}

}  // namespace db
