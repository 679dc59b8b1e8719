/*
 * Writes, reads and seeks rows of a PostgreSQL table through three named prepared statements whose
 * texts the caller hands in. Each prepare method has to run before the method that uses its
 * statement, and prepare_insert also keeps the table's name for the delete in write. rows_of needs
 * none of them: it builds its query from its arguments and returns the rows as text lines to
 * compare.
 */
#include "pg_store_floor.h"

#include <algorithm>
#include <cstdlib>

#include "bench_raw_pg.h"

namespace bench {

namespace {

// The writer's turn of a write transaction (the store's transaction-level advisory lock).
const char* writer_turn = "SELECT pg_advisory_xact_lock(4611686018427387902)";

}  // namespace

struct pg_store_floor::impl {
    raw_pg pg;
    std::string table;
    long long looked = 0;   // the values' lengths, as a reader looks at them
    impl(const QString& host, const QString& database, const QString& user) : pg(host, database, user)
    {
        // the session as the store sets its own: its lock wait, each prepared statement planned once
        pg.exec("SET lock_timeout = 10000; SET plan_cache_mode = force_generic_plan");
    }
};

pg_store_floor::pg_store_floor(const QString& host, const QString& database, const QString& user)
    : d_(std::make_unique<impl>(host, database, user))
{
}
// Defined here because unique_ptr needs the whole of impl to delete it, and the header only
// declares it.
pg_store_floor::~pg_store_floor() = default;

void pg_store_floor::prepare_insert(const std::string& table, const std::string& insert)
{
    d_->table = table;
    d_->pg.prepare("insert", insert);
}

void pg_store_floor::write(const std::vector<std::vector<raw_value>>& rows)
{
    std::vector<QByteArray> texts;
    d_->pg.exec(std::string("BEGIN; ") + writer_turn);   // one round trip
    // In the same transaction as the inserts, so other sessions see the old rows until the commit.
    d_->pg.exec("DELETE FROM " + d_->table);
    for (const std::vector<raw_value>& r : rows) {
        texts.clear();
        for (const raw_value& v : r)
            texts.push_back(v.is_text ? v.t : QByteArray::number(v.i));
        d_->pg.run("insert", texts);
    }
    d_->pg.exec("COMMIT");
}

void pg_store_floor::prepare_read(const std::string& read) { d_->pg.prepare("read", read); }

std::pair<long long, long long> pg_store_floor::read_all()
{
    const pg_rows r = d_->pg.run("read");
    long long sum = 0;
    for (int i = 0; i < r.rows(); ++i) {
        sum += r.integer(i, 0);
        // Column 0 is summed as a number; of the others only the length is taken, and it adds up
        // in looked across calls.
        for (int c = 1; c < r.columns(); ++c)
            d_->looked += PQgetlength(r.get(), i, c);
    }
    return {r.rows(), sum};
}

void pg_store_floor::prepare_seek(const std::string& seek) { d_->pg.prepare("seek", seek); }

long long pg_store_floor::seek(const std::vector<std::vector<QByteArray>>& keys)
{
    long long found = 0;
    for (const std::vector<QByteArray>& k : keys)
        found += d_->pg.run("seek", k).rows();
    return found;
}

answer pg_store_floor::rows_of(const std::string& table, const std::string& order, const std::vector<std::string>& skip)
{
    const pg_rows r = d_->pg.exec("SELECT * FROM " + table + " ORDER BY " + order);
    answer a;
    for (int i = 0; i < r.rows(); ++i) {
        QByteArray line;
        for (int c = 0; c < r.columns(); ++c) {
            const std::string name = PQfname(r.get(), c);
            if (std::find(skip.begin(), skip.end(), name) != skip.end())
                continue;
            // A row with ident B1 and null beds gives ident=B1|beds=NULL, so a null differs from
            // an empty text.
            line += (line.isEmpty() ? "" : "|") + QByteArray(name.c_str()) + '=' + (r.null(i, c) ? QByteArray("NULL") : r.bytes(i, c));
        }
        a.line(line);
    }
    return a;
}

}  // namespace bench
