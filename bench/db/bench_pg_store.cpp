// The PostgreSQL store against raw libpq doing the same work on the same server with
// prepared statements, over day rows in the shape of the reservation days: 5,000 rows
// written in one transaction (after the previous round's are deleted) by `run`, as a copy
// into the server writes them, read back whole in tag order, and 2,000 seeks of one row by
// key. The server is one of its own, started for the run in a
// temporary folder (Unix socket only) and stopped at the end.
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "bench_timing.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/pg_store.h"
#include "platform/db/internal/table_layout.h"
#include "platform/db/schema.h"

using namespace db;

namespace {

constexpr int rows_per_round = 5'000;

bool server(const QString& command, const QString& state)
{
    return QProcess::execute(QStringLiteral(HQ_PG_SERVER_SCRIPT), {command, state}) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("server"));
    if (!server(QStringLiteral("start"), state)) {
        std::fprintf(stderr, "bench_pg_store: the server did not start\n");
        return 1;
    }
    int rc = 0;
    try {
        QFile f(state);
        f.open(QIODevice::ReadOnly);
        store_settings s;
        s.server = true;
        s.host = QString::fromUtf8(f.readAll()).trimmed();
        s.user = QStringLiteral("hq");
        s.database = QStringLiteral("postgres");

        const schema sc = schema::load_folder(QStringLiteral(HQ_BENCH_SCHEMA));
        const table_def& def = sc.at(QStringLiteral("t_day"));
        const table_layout layout(def);
        pg_store st(s);
        st.open_database(def.database());
        const std::string layer_table = st.qualified(def.database(), QStringLiteral("t_day"));
        st.create_table(def.database(), layout);
        st.exec("CREATE SCHEMA raw");
        const std::string raw_table = "raw.t_day";
        st.exec(layout.create_table(raw_table, false, store_dialect::postgresql));
        for (int p = 0; p < int(layout.plans().size()); ++p)   // the same indexes, so both write the same
            for (const std::string& ddl : {layout.index_ddl(p, "raw", raw_table, store_dialect::postgresql),
                                           layout.unique_ddl(p, "raw", raw_table, store_dialect::postgresql)})
                if (!ddl.empty())
                    st.exec(ddl);

        PGconn* raw = PQconnectdb(("host=" + s.host.toStdString() + " user=hq dbname=postgres").c_str());
        if (PQstatus(raw) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(raw));

        // The rows of a round, in stored form.
        std::vector<std::vector<sql_value>> rows;
        long long recno = 0;
        auto make_rows = [&] {
            rows.clear();
            for (int i = 0; i < rows_per_round; ++i) {
                std::vector<xbase::value> v;
                for (const field_def& fd : def.fields())
                    v.push_back(fd.blank());
                v[size_t(def.field_index(QStringLiteral("ident")))] = QString::number(++recno);
                v[size_t(def.field_index(QStringLiteral("regdate")))] = xbase::date::from_ymd(2026, 1, 1).add_days(i % 400);
                std::vector<sql_value> p{sql_value::integer(recno), sql_value::integer(0), sql_value::integer(1)};
                for (int k = 0; k < def.field_count(); ++k)
                    p.push_back(field_codec::encode(def.field(k), v[size_t(k)], layout.map()));
                std::vector<sql_value> kept;
                layout.compute_maintained(v, kept);
                p.insert(p.end(), kept.begin(), kept.end());
                rows.push_back(std::move(p));
            }
        };
        const std::string insert_layer = layout.insert_sql(layer_table);
        const std::string insert_raw = pg_store::numbered_placeholders(layout.insert_sql(raw_table));
        auto raw_exec = [&](const char* sql) { PQclear(PQexec(raw, sql)); };
        auto raw_prepare = [&](const char* name, const std::string& sql, const std::vector<Oid>& types) {
            PGresult* r = PQprepare(raw, name, sql.c_str(), int(types.size()), types.data());
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                throw std::runtime_error(PQresultErrorMessage(r));
            PQclear(r);
        };

        make_rows();
        {
            std::vector<Oid> types;
            for (const sql_value& v : rows.front())
                types.push_back(v.is_text ? 25 : 20);
            raw_prepare("insert", insert_raw, types);
        }
        bench::compare(
            "write 5000 rows in one transaction",
            [&] {
                st.transaction([&] {
                    st.exec("DELETE FROM " + layer_table);
                    for (auto& p : rows)
                        st.run(insert_layer, p);
                });
            },
            [&] {
                raw_exec("BEGIN");
                raw_exec(("DELETE FROM " + raw_table).c_str());
                std::vector<std::string> texts;
                std::vector<const char*> values;
                for (auto& p : rows) {
                    texts.clear();
                    values.clear();
                    texts.reserve(p.size());
                    for (const sql_value& v : p) {
                        texts.push_back(v.is_text ? v.t.toStdString() : std::to_string(v.i));
                        values.push_back(texts.back().c_str());
                    }
                    PGresult* r = PQexecPrepared(raw, "insert", int(p.size()), values.data(), nullptr, nullptr, 0);
                    if (PQresultStatus(r) != PGRES_COMMAND_OK)
                        throw std::runtime_error(PQresultErrorMessage(r));
                    PQclear(r);
                }
                raw_exec("COMMIT");
            });

        const int plan = layout.plan_index(QStringLiteral("regdate"));
        const auto& ps = layout.sql(plan);
        const std::string read = "SELECT " + ps.select_list + " FROM %1 WHERE " + ps.where_live + " ORDER BY " + ps.order_asc;
        auto text_for = [&](const std::string& table) {
            std::string q = read;
            q.replace(q.find("%1"), 2, table);
            return q;
        };
        const std::string read_layer = text_for(layer_table), read_raw = text_for(raw_table);
        long long sink = 0;
        bench::compare(
            "read all rows in tag order",
            [&] {
                store::result r = st.rows(read_layer, {});
                for (size_t i = 0; i < r.rows(); ++i)
                    sink += r.at(i, 0).i;
            },
            [&] {
                PGresult* r = PQexec(raw, read_raw.c_str());
                const int n = PQntuples(r), cols = PQnfields(r);
                for (int i = 0; i < n; ++i) {
                    sink += std::atoll(PQgetvalue(r, i, 0));
                    for (int c = 1; c < cols; ++c)
                        sink += PQgetlength(r, i, c);
                }
                PQclear(r);
            });
        // Seeks of one row by the first three key parts of the unique tag, as a cursor's
        // seek asks the store: its statement prepared once, bound and stepped per seek.
        const auto& ks = layout.sql(layout.plan_index(QStringLiteral("lkey")));
        const std::string parts = ks.key_columns[0] + ", " + ks.key_columns[1] + ", " + ks.key_columns[2];
        const std::string seek = "SELECT " + ks.select_list + " FROM %1 WHERE " + ks.where_live + " AND (" + parts +
                                 ") >= (?, ?, ?) ORDER BY " + ks.order_asc + " LIMIT 1";
        auto seek_for = [&](const std::string& table) {
            std::string q = seek;
            q.replace(q.find("%1"), 2, table);
            return q;
        };
        const std::string seek_layer = seek_for(layer_table);
        raw_prepare("seek", pg_store::numbered_placeholders(seek_for(raw_table)), {25, 25, 25});
        std::vector<std::vector<sql_value>> seek_keys;
        std::vector<std::vector<std::string>> seek_texts;
        {
            store::result r = st.rows("SELECT " + parts + " FROM " + layer_table + " ORDER BY _recno", {});
            for (int i = 0; i < 2000; ++i) {
                const size_t at = size_t(i * 7 % int(r.rows()));
                seek_keys.push_back({r.at(at, 0), r.at(at, 1), r.at(at, 2)});
                seek_texts.push_back({r.at(at, 0).t.toStdString(), r.at(at, 1).t.toStdString(), r.at(at, 2).t.toStdString()});
            }
        }
        long long lfound = 0, rfound = 0;
        bench::compare(
            "2000 seeks of one row",
            [&] {
                prepared& p = *st.prepare(seek_layer);
                for (const auto& k : seek_keys) {
                    p.reset();
                    for (int i = 0; i < 3; ++i)
                        p.bind(i + 1, k[size_t(i)], {});
                    while (p.step({}))
                        ++lfound;
                }
                p.reset();
            },
            [&] {
                for (const auto& k : seek_texts) {
                    const char* v[] = {k[0].c_str(), k[1].c_str(), k[2].c_str()};
                    PGresult* r = PQexecPrepared(raw, "seek", 3, v, nullptr, nullptr, 0);
                    rfound += PQntuples(r);
                    PQclear(r);
                }
            });
        if (lfound != rfound)
            std::printf("seeks differ\n");
        std::printf("(%lld)\n", sink % 7);
        PQfinish(raw);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_pg_store: %s\n", e.what());
        rc = 1;
    }
    server(QStringLiteral("stop"), state);
    return rc;
}
