// The raw kit's server side: a libpq connection of the floor, its statements prepared once by
// name, typed reads of their results, a transaction around a floor's work (bench_raw.h holds
// the files' side and the answer a case compares).
#pragma once

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace bench {

struct pg_result_free {
    void operator()(PGresult* r) const { PQclear(r); }
};

// A result of the server, typed reads of its cells.
class pg_rows {
public:
    explicit pg_rows(PGresult* r) : r_(r) {}
    int rows() const { return PQntuples(r_.get()); }
    int columns() const { return PQnfields(r_.get()); }
    bool null(int row, int c) const { return PQgetisnull(r_.get(), row, c); }
    long long integer(int row, int c) const { return std::atoll(PQgetvalue(r_.get(), row, c)); }
    double real(int row, int c) const { return std::atof(PQgetvalue(r_.get(), row, c)); }
    QByteArray bytes(int row, int c) const { return QByteArray(PQgetvalue(r_.get(), row, c), PQgetlength(r_.get(), row, c)); }
    QString text(int row, int c) const { return QString::fromUtf8(PQgetvalue(r_.get(), row, c), PQgetlength(r_.get(), row, c)); }
    long long affected() const { return std::atoll(PQcmdTuples(r_.get())); }
    PGresult* get() const { return r_.get(); }

private:
    std::unique_ptr<PGresult, pg_result_free> r_;
};

class raw_pg {
public:
    // `host` a socket folder or a host name, as the store's settings give them.
    raw_pg(const QString& host, const QString& database, const QString& user)
    {
        const QByteArray h = host.toUtf8(), d = database.toUtf8(), u = user.toUtf8();
        const char* keys[] = {"host", "dbname", "user", "client_encoding", nullptr};
        const char* values[] = {h.constData(), d.constData(), u.constData(), "UTF8", nullptr};
        conn_ = PQconnectdbParams(keys, values, 0);
        if (PQstatus(conn_) != CONNECTION_OK)
            qFatal("floor: %s", PQerrorMessage(conn_));
    }
    ~raw_pg() { PQfinish(conn_); }
    raw_pg(const raw_pg&) = delete;
    raw_pg& operator=(const raw_pg&) = delete;

    PGconn* handle() const { return conn_; }

    pg_rows exec(const std::string& sql) { return check(PQexec(conn_, sql.c_str()), sql); }

    // A statement prepared once under `name`; its parameters typed as the server infers them.
    void prepare(const std::string& name, const std::string& sql) { check(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr), sql); }

    // The prepared statement `name` run with its parameters as text (nullptr: NULL).
    pg_rows run(const std::string& name, const std::vector<const char*>& params = {})
    {
        return check(PQexecPrepared(conn_, name.c_str(), int(params.size()), params.data(), nullptr, nullptr, 0), name);
    }
    pg_rows run(const std::string& name, const std::vector<QByteArray>& params)
    {
        std::vector<const char*> p;
        p.reserve(params.size());
        for (const QByteArray& v : params)
            p.push_back(v.isNull() ? nullptr : v.constData());
        return run(name, p);
    }

    // `work` in one transaction (REPEATABLE READ READ ONLY for reads, as one snapshot).
    template <class F>
    void in_transaction(F&& work, bool read_only = false)
    {
        exec(read_only ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY" : "BEGIN");
        work();
        exec("COMMIT");
    }

private:
    pg_rows check(PGresult* r, const std::string& what)
    {
        const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_COPY_IN)
            qFatal("floor: %s: %s", what.c_str(), r ? PQresultErrorMessage(r) : PQerrorMessage(conn_));
        return pg_rows(r);
    }

    PGconn* conn_ = nullptr;
};

}  // namespace bench
