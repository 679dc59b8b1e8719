// The PostgreSQL store against raw libpq doing the same work on the same server with
// prepared statements, over day rows in the shape of the reservation days: 5,000 rows
// written in one transaction (after the previous round's are deleted) by `run`, as a copy
// into the server writes them, read back whole in tag order, and 2,000 seeks of one row by
// key. The floor (pg_store_floor.cpp) runs the same statements on the raw kit's libpq
// connection; each case's answer (the rows written, the rows read and their sum, the rows
// found) is compared first. The server is one of its own, started for the run in a
// temporary folder (Unix socket only) and stopped at the end.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "bench_raw.h"
#include "bench_timing.h"
#include "pg_store_floor.h"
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

        bench::pg_store_floor raw(s.host, s.database, s.user);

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
        make_rows();
        raw.prepare_insert(raw_table, insert_raw);
        const auto write_layer = [&] {
            st.transaction([&] {
                st.exec("DELETE FROM " + layer_table);
                for (auto& p : rows)
                    st.run(insert_layer, p);
            });
        };
        std::vector<std::vector<bench::raw_value>> raw_rows;
        for (const auto& p : rows) {
            std::vector<bench::raw_value> r;
            for (const sql_value& v : p)
                r.push_back({v.is_text, v.t, v.i});
            raw_rows.push_back(std::move(r));
        }
        // one write of each side first: the same rows in both tables
        write_layer();
        raw.write(raw_rows);
        bench::expect_same("write 5000 rows, the rows", raw.rows_of(layer_table, "_recno", {}), raw.rows_of(raw_table, "_recno", {}));
        bench::compare("write 5000 rows in one transaction", write_layer, [&] { raw.write(raw_rows); });

        const int plan = layout.plan_index(QStringLiteral("regdate"));
        const auto& ps = layout.sql(plan);
        const std::string read = "SELECT " + ps.select_list + " FROM %1 WHERE " + ps.where_live + " ORDER BY " + ps.order_asc;
        auto text_for = [&](const std::string& table) {
            std::string q = read;
            q.replace(q.find("%1"), 2, table);
            return q;
        };
        const std::string read_layer = text_for(layer_table), read_raw = text_for(raw_table);
        raw.prepare_read(read_raw);
        long long sink = 0;
        const auto read_layer_all = [&] {
            store::result r = st.rows(read_layer, {});
            long long sum = 0;
            for (size_t i = 0; i < r.rows(); ++i)
                sum += r.at(i, 0).i;
            return std::pair<long long, long long>(static_cast<long long>(r.rows()), sum);
        };
        {
            const auto [n, sum] = read_layer_all();
            const auto [rn, rsum] = raw.read_all();
            bench::expect_same("read all rows, the rows and their sum", bench::answer().row(n, sum), bench::answer().row(rn, rsum));
        }
        bench::compare("read all rows in tag order", [&] { sink += read_layer_all().second; }, [&] { sink += raw.read_all().second; });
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
        raw.prepare_seek(pg_store::numbered_placeholders(seek_for(raw_table)));
        std::vector<std::vector<sql_value>> seek_keys;
        std::vector<std::vector<QByteArray>> seek_texts;
        {
            store::result r = st.rows("SELECT " + parts + " FROM " + layer_table + " ORDER BY _recno", {});
            for (int i = 0; i < 2000; ++i) {
                const size_t at = size_t(i * 7 % int(r.rows()));
                seek_keys.push_back({r.at(at, 0), r.at(at, 1), r.at(at, 2)});
                seek_texts.push_back({r.at(at, 0).t, r.at(at, 1).t, r.at(at, 2).t});
            }
        }
        long long lfound = 0, rfound = 0;
        const auto seek_layer_all = [&] {
            prepared& p = *st.prepare(seek_layer);
            for (const auto& k : seek_keys) {
                p.reset();
                for (int i = 0; i < 3; ++i)
                    p.bind(i + 1, k[size_t(i)], {});
                while (p.step({}))
                    ++lfound;
            }
            p.reset();
        };
        seek_layer_all();
        rfound = raw.seek(seek_texts);
        bench::expect_same("2000 seeks, the rows found", bench::answer().row(lfound), bench::answer().row(rfound));
        bench::compare("2000 seeks of one row", seek_layer_all, [&] { rfound += raw.seek(seek_texts); });
        std::printf("(%lld)\n", sink % 7);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_pg_store: %s\n", e.what());
        rc = 1;
    }
    server(QStringLiteral("stop"), state);
    return rc;
}
