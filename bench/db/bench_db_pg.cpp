// The table layer on PostgreSQL against raw libpq doing the same work on the same server in
// the same run (server_floor.cpp, on the raw kit): prepared statements, the same rows, the
// same transactions (a write transaction takes the writer's turn, as the layer's does), so
// that the ratio is the layer's own cost; each case's answer compared before it is timed.
// Cases, over day rows in the shape of the reservation days:
//   a seek and a scan of 100,000 rows in tag order; seeks; a cursor opened, ordered and
//   sought as a form opens it; a grid's reads (pages of 40 rows at 100 places of the order,
//   the count of the visible rows); a change of 10,000 rows saved in one transaction; a
//   query through the translator read in one pass; the fill of a work cursor; and on the
//   project's schema the save of 10,000 new reservation days with the per-night totals (the
//   store's save stands the table's insert trigger aside and writes each night's change once),
//   and the save of a 7-night stay.
// The server: the one whose socket folder the file HQ_PG_SERVER names (as in the test run),
// else one of the run's own, started with scripts/pg-test-server in a temporary folder
// (a Unix socket only) and stopped at the end. No other host is ever contacted.
#include "bench_db_pg.h"

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "bench_timing.h"
#include "bench_reser_days.h"
#include "server_floor.h"
#include "data/schema_loader.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/pg_store.h"
#include "platform/db/internal/table_layout.h"
#include "platform/db/session.h"

using namespace db;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace bench_db {

namespace {

constexpr int total_rows = 1'000'000;
constexpr int houses = 5;
constexpr int nights = 400;
constexpr int scan_rows = 100'000;
constexpr int seeks = 2'000;
constexpr int opens = 100;
constexpr int grid_places = 100;
constexpr int page_rows = 40;
constexpr int saved_rows = 10'000;
constexpr int work_rows = 300;
constexpr int query_nights = 10;

const date first_night = date::from_ymd(2024, 1, 1);

QString firm_of(int h) { return QStringLiteral("%1").arg(h + 1, 3, 10, QChar(u'0')); }

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// --- the server ----------------------------------------------------------------------------

bool run_script(const QString& command, const QString& state)
{
    return QProcess::execute(QStringLiteral(HQ_PG_SERVER_SCRIPT), {command, state}) == 0;
}

// The socket folder of the server the cases run on, and the server of the run's own.
class bench_server {
public:
    bench_server()
    {
        const QString given = qEnvironmentVariable("HQ_PG_SERVER");
        QString state = given;
        if (given.isEmpty()) {
            state = dir_.filePath(QStringLiteral("server"));
            std::printf("(PostgreSQL: a server of the run's own, scripts/pg-test-server, on a Unix socket in a temporary folder)\n");
            std::fflush(stdout);
            if (!run_script(QStringLiteral("start"), state))
                fail("the benchmark's server did not start");
            state_ = state;
        }
        QFile f(state);
        if (!f.open(QIODevice::ReadOnly))
            fail("HQ_PG_SERVER names no readable file");
        folder_ = QString::fromUtf8(f.readAll()).trimmed();
        // A socket folder on this machine only: never a host name.
        if (!QFileInfo(folder_).isAbsolute() || !QFileInfo(folder_).isDir())
            fail("the server's socket folder is not a folder of this machine: " + folder_.toStdString());
        if (!given.isEmpty())
            std::printf("(PostgreSQL: the server on the Unix socket in %s, from HQ_PG_SERVER)\n", qPrintable(folder_));
    }
    ~bench_server()
    {
        if (!state_.isEmpty())
            run_script(QStringLiteral("stop"), state_);
    }
    store_settings settings(const QString& database) const
    {
        store_settings s;
        s.server = true;
        s.host = folder_;
        s.database = database;
        s.user = QStringLiteral("hq");
        return s;
    }
    const QString& folder() const { return folder_; }

private:
    QTemporaryDir dir_;
    QString state_;   // of a server started here
    QString folder_;
};

// A database of its own on the server for one installation, dropped at the end.
class bench_database {
public:
    bench_database(const bench_server& srv, const QString& name) : srv_(srv), name_(name)
    {
        pg_store admin(srv.settings(QStringLiteral("postgres")));
        admin.exec("DROP DATABASE IF EXISTS " + name.toStdString() + " WITH (FORCE)");
        admin.exec("CREATE DATABASE " + name.toStdString());
    }
    ~bench_database()
    {
        try {
            pg_store(srv_.settings(QStringLiteral("postgres"))).exec("DROP DATABASE IF EXISTS " + name_.toStdString() + " WITH (FORCE)");
        } catch (...) {
        }
    }
    // Writes hqstore.ini naming the database into `root`.
    void place(const QString& root) const
    {
        QDir().mkpath(root);
        QSettings ini(QDir(root).filePath(store_settings::file_name()), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("postgresql"));
        ini.setValue(QStringLiteral("host"), srv_.folder());
        ini.setValue(QStringLiteral("database"), name_);
        ini.setValue(QStringLiteral("user"), QStringLiteral("hq"));
        ini.endGroup();
        ini.sync();
    }
    store_settings settings() const { return srv_.settings(name_); }

private:
    const bench_server& srv_;
    QString name_;
};

// --- the setup's rows ----------------------------------------------------------------------

using bench::raw_pg;

raw_pg raw_on(const store_settings& s) { return raw_pg(s.host, s.database, s.user); }

// The column list of the layer's insert statement: "INSERT INTO t (a, b) VALUES ...".
std::string insert_columns(const table_layout& layout)
{
    const std::string ins = layout.insert_sql("t");
    const size_t from = ins.find('('), to = ins.find(')');
    return ins.substr(from, to - from + 1);
}

// Rows in their stored form sent with COPY, as the layer's insert would store them.
void copy_rows(raw_pg& raw, const std::string& table, const table_layout& layout,
               const std::function<bool(std::vector<value>&)>& next)
{
    raw.exec("COPY " + table + " " + insert_columns(layout) + " FROM STDIN");
    const table_def& def = layout.def();
    std::vector<value> v;
    std::vector<sql_value> kept;
    std::string line;
    long long recno = 0;
    auto put = [&](const sql_value& s) {
        if (s.is_text)
            line.append(s.t.constData(), size_t(s.t.size()));   // plain texts: no tab, newline or backslash
        else
            line += std::to_string(s.i);
    };
    while (true) {
        v.clear();
        for (const field_def& fd : def.fields())
            v.push_back(fd.blank());
        if (!next(v))
            break;
        line = std::to_string(++recno) + "\t0\t1";
        for (int k = 0; k < def.field_count(); ++k) {
            line += '\t';
            put(field_codec::encode(def.field(k), def.field(k).conform(v[size_t(k)]), layout.map()));
        }
        kept.clear();
        layout.compute_maintained(v, kept);
        for (const sql_value& s : kept) {
            line += '\t';
            put(s);
        }
        line += '\n';
        if (PQputCopyData(raw.handle(), line.data(), int(line.size())) != 1)
            fail(std::string("raw: copy: ") + PQerrorMessage(raw.handle()));
    }
    if (PQputCopyEnd(raw.handle(), nullptr) != 1)
        fail(std::string("raw: copy: ") + PQerrorMessage(raw.handle()));
    const bench::pg_rows r(PQgetResult(raw.handle()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        fail(std::string("raw: copy: ") + PQresultErrorMessage(r.get()));
    while (PGresult* more = PQgetResult(raw.handle()))
        PQclear(more);
}

// --- the comparison --------------------------------------------------------------------------

// The layer's side, when the session runs on the server; otherwise the raw side alone is
// timed, so that the harness and its floor are checked meanwhile.
struct layer_side {
    std::unique_ptr<session> s;
    explicit operator bool() const { return bool(s); }
};

void compare_pg(const char* name, const layer_side& layer, const std::function<void()>& on_layer,
                const std::function<void()>& raw, int rounds = 9, const std::function<void()>& between = {})
{
    if (layer) {
        bench::compare(name, on_layer, raw, rounds, {}, between);
        return;
    }
    std::vector<double> r;
    for (int i = 0; i < rounds; ++i)
        r.push_back(bench::ms(raw));
    std::printf("%s: layer -, raw %.2f ms\n", name, bench::median(r));
    std::fflush(stdout);
}

// The code's answer and the floor's compared before a case is timed (when the layer runs).
void expect_same_pg(const char* name, const layer_side& layer, const std::function<bench::answer()>& code,
                    const std::function<bench::answer()>& floor)
{
    if (layer)
        bench::expect_same(name, code(), floor());
}

layer_side open_session(std::shared_ptr<installation> inst)
{
    layer_side l;
    try {
        l.s = std::make_unique<session>(inst);
    } catch (const error& e) {
        std::printf("(the layer's side is left out, the raw side timed alone: %s)\n", qPrintable(e.message()));
        std::fflush(stdout);
    }
    return l;
}

using bench::server::tally;

// --- the day rows' cases -----------------------------------------------------------------------

void day_cases(const bench_server& srv)
{
    bench_database base(srv, QStringLiteral("hq_bench_days"));
    QTemporaryDir root;
    base.place(root.path());
    auto sch = std::make_shared<schema>(schema::load_folder(QStringLiteral(HQ_BENCH_SCHEMA)));
    auto inst = std::make_shared<installation>(root.path(), sch);
    const table_def& def = sch->at(QStringLiteral("s_day"));
    const table_layout layout(def);
    raw_pg raw = raw_on(base.settings());
    const std::string table = "hqvar.s_day";
    {
        pg_store st(base.settings());
        inst->update_store(st);
        // The same rows as on the files, written in their stored form in one COPY.
        auto t0 = std::chrono::steady_clock::now();
        std::mt19937 rnd(7);
        int n = 0;
        raw.exec("BEGIN");
        copy_rows(raw, table, layout, [&](std::vector<value>& v) {
            if (n == total_rows)
                return false;
            v[0] = QStringLiteral("001");
            v[1] = firm_of(n % houses);
            v[2] = first_night.add_days((n / houses) % nights);
            v[3] = QStringLiteral("G%1").arg(rnd() % 40);
            v[4] = (rnd() % 4) ? QStringLiteral("1") : QStringLiteral("0");
            v[5] = QStringLiteral("R%1").arg(n / 3, 9, 10, QChar(u'0'));
            v[6] = value(decimal(1 + n % 3));
            v[7] = value(decimal::from_raw(5 + rnd() % 40, 1));
            ++n;
            return true;
        });
        raw.exec("COMMIT");
        raw.exec("VACUUM ANALYZE " + table);
        // The store reads what the copy wrote.
        if (st.rows("SELECT count(*) FROM " + table + " WHERE _del = 0", {}).at(0, 0).i != total_rows)
            fail("the copied rows are not all there");
        std::printf("(%d day rows copied to the server: %.0f ms)\n", total_rows, bench::ms_since(t0));
    }
    layer_side layer = open_session(inst);
    cursor* cp = nullptr;
    int f_beds = -1, f_regdate = -1, f_guest = -1, f_quota = -1, f_ident = -1, f_position = -1;
    if (layer) {
        cp = &layer.s->open(QStringLiteral("s_day"));
        cp->set_order(QStringLiteral("regdate"));
        f_beds = cp->field_index(QStringLiteral("beds"));
        f_regdate = cp->field_index(QStringLiteral("regdate"));
        f_guest = cp->field_index(QStringLiteral("guest_r"));
        f_quota = cp->field_index(QStringLiteral("quota"));
        f_ident = cp->field_index(QStringLiteral("ident"));
        f_position = cp->field_index(QStringLiteral("position"));
    }
    auto layer_tally = [&](const cursor& c, tally& t) {
        ++t.rows;
        t.beds += static_cast<long long>(c.get_number(f_beds).mantissa());
        if (c.get_text(f_quota).startsWith(u'0'))
            ++t.allot;
        t.days += c.get_date(f_regdate).jdn() & 1;
        t.guests += c.get_text(f_guest)[1].unicode();
        t.segments += c.get_text(f_ident)[9].unicode() + c.get_integer(f_position);
    };

    bench::server::day_rows floor(raw, table);
    const auto beds_of = [&](const cursor& c) { return static_cast<long long>(c.get_number(f_beds).mantissa()); };

    // --- seek and scan ------------------------------------------------------------------------
    const std::string start_jdn = std::to_string(first_night.add_days(40).jdn());
    const QString start_key = QStringLiteral("001002") + xbase::dtos(first_night.add_days(40));
    const auto layer_scan = [&] {
        tally t;
        cp->seek(start_key);
        for (int i = 0; i < scan_rows && !cp->eof(); ++i, cp->skip())
            layer_tally(*cp, t);
        return t;
    };
    const char* scan_case = "server: seek and scan 100000 rows in tag order";
    expect_same_pg(scan_case, layer, [&] { return layer_scan().as_answer(); },
                   [&] { return floor.scan("002", start_jdn, scan_rows).as_answer(); });
    compare_pg(scan_case, layer, [&] { layer_scan(); }, [&] { floor.scan("002", start_jdn, scan_rows); });
    if (floor.scan("002", start_jdn, scan_rows).rows != scan_rows)
        std::printf("the raw scan read fewer than %d rows\n", scan_rows);

    // --- seeks ----------------------------------------------------------------------------------
    std::mt19937 rnd(11);
    struct seek_key {
        QString text;
        std::string firm, jdn;
    };
    std::vector<seek_key> keys;
    for (int i = 0; i < seeks; ++i) {
        const int h = int(rnd() % houses), n = int(rnd() % nights);
        keys.push_back({QStringLiteral("001") + firm_of(h) + xbase::dtos(first_night.add_days(n)), firm_of(h).toStdString(),
                        std::to_string(first_night.add_days(n).jdn())});
    }
    // each seek's beds, -1000000 where it found no row of its night
    const auto layer_seeks = [&](cursor& c, int n, bench::answer* out) {
        for (int i = 0; i < n; ++i) {
            const long long b = c.seek(keys[size_t(i)].text) ? beds_of(c) : -1000000ll;
            if (out)
                out->row(b);
        }
    };
    const auto raw_seeks = [&](int n, bench::answer* out) {
        for (int i = 0; i < n; ++i) {
            const long long b = floor.seek(keys[size_t(i)].firm, keys[size_t(i)].jdn);
            if (out)
                out->row(b);
        }
    };
    expect_same_pg("server: 2000 seeks", layer, [&] {
        bench::answer a;
        layer_seeks(*cp, seeks, &a);
        return a;
    }, [&] {
        bench::answer a;
        raw_seeks(seeks, &a);
        return a;
    });
    compare_pg("server: 2000 seeks", layer, [&] { layer_seeks(*cp, seeks, nullptr); }, [&] { raw_seeks(seeks, nullptr); });

    // --- a cursor opened as a form opens it -------------------------------------------------------
    const auto layer_opens = [&](bench::answer* out) {
        for (int i = 0; i < opens; ++i) {
            cursor& o = layer.s->open(QStringLiteral("s_day"), QStringLiteral("o"));
            o.set_order(QStringLiteral("regdate"));
            const long long b = o.seek(keys[size_t(i)].text) ? beds_of(o) : -1000000ll;
            if (out)
                out->row(b);
            layer.s->close(QStringLiteral("o"));
        }
    };
    expect_same_pg("server: 100 cursors opened, ordered and sought", layer, [&] {
        bench::answer a;
        layer_opens(&a);
        return a;
    }, [&] {
        bench::answer a;
        raw_seeks(opens, &a);
        return a;
    });
    compare_pg("server: 100 cursors opened, ordered and sought", layer, [&] { layer_opens(nullptr); }, [&] { raw_seeks(opens, nullptr); });

    // --- a grid's reads -----------------------------------------------------------------------------
    std::vector<long long> places;
    for (int i = 0; i < grid_places; ++i)
        places.push_back(1 + static_cast<long long>(rnd() % total_rows));
    std::vector<std::vector<std::string>> place_keys;
    for (long long p : places)
        place_keys.push_back(floor.key_at(p));
    std::vector<bookmark> marks;
    if (layer)
        for (long long p : places)
            marks.push_back(cp->mark_of(p));
    const auto layer_pages = [&](bench::answer* rows_read) {
        long long n = 0;
        for (const bookmark& b : marks)
            for (const row_view& v : cp->read_page(b, page_rows)) {
                n += v.values[7].number().mantissa() > 0 ? 1 : 0;
                if (rows_read)
                    rows_read->row(v.mark.recno, static_cast<long long>(v.values[7].number().mantissa()));
            }
        return n;
    };
    const char* page_case = "server: page of 40 rows at 100 places of 1000000";
    // each page's rows (record number and beds), then the rows with beds
    expect_same_pg(page_case, layer, [&] {
        bench::answer a;
        const long long n = layer_pages(&a);
        return a.row("rows with beds", n);
    }, [&] {
        bench::answer a;
        const long long n = floor.pages(place_keys, page_rows, &a);
        return a.row("rows with beds", n);
    });
    compare_pg(page_case, layer, [&] { layer_pages(nullptr); }, [&] { floor.pages(place_keys, page_rows); });
    expect_same_pg("server: count of the visible rows", layer, [&] { return bench::answer().row(cp->visible_count()); },
                   [&] { return bench::answer().row(floor.count()); });
    compare_pg("server: count of the visible rows", layer, [&] { cp->visible_count(); }, [&] { floor.count(); });
    // The layer keeps the count until a commit to the table: cold, another desk's commit of
    // one row written with its own values before every call of either side drops it (the
    // goal holds for cold): before the first round, then after each side.
    const std::string other_desk = "UPDATE " + table + " SET beds = beds WHERE _recno = (SELECT min(_recno) FROM " + table + ")";
    raw.exec(other_desk);
    compare_pg("server: count of the visible rows, cold", layer, [&] { cp->visible_count(); }, [&] { floor.count(); }, 9,
               [&] { raw.exec(other_desk); });

    // --- a query through the translator, read in one pass ----------------------------------------
    const date q_from = first_night.add_days(100), q_to = first_night.add_days(100 + query_nights);
    const QString q_sql = QStringLiteral("SELECT firm, regdate, guest_r, beds FROM s_day WHERE org = ? AND firm = ? AND "
                                         "regdate >= ? AND regdate < ? ORDER BY regdate, guest_r");
    const std::string q_from_jdn = std::to_string(q_from.jdn()), q_to_jdn = std::to_string(q_to.jdn());
    const auto layer_query = [&] {
        long long sum = 0;
        const long long rows = layer.s->read_rows(q_sql, {QStringLiteral("001"), QStringLiteral("003"), q_from, q_to},
                                                  [&](const std::vector<value>& row) {
                                                      sum += static_cast<long long>(row[3].number().mantissa()) + row[2].text()[1].unicode();
                                                      return true;
                                                  });
        return std::pair<long long, long long>{rows, sum};
    };
    const char* query_case = "server: query of 5000 rows through the translator, read in one pass";
    expect_same_pg(query_case, layer, [&] {
        const auto [rows, sum] = layer_query();
        return bench::answer().row(rows, sum);
    }, [&] {
        const auto [rows, sum] = floor.query("003", q_from_jdn, q_to_jdn);
        return bench::answer().row(rows, sum);
    });
    compare_pg(query_case, layer, [&] { layer_query(); }, [&] { floor.query("003", q_from_jdn, q_to_jdn); });

    // --- a work cursor filled -------------------------------------------------------------------
    // 300 rows of the day shape, refilled in place on every round (as the room allocation does);
    // the floor is handed them in their stored form. The rows are the last fill's: the cursor
    // keeps them (its table is the session's own, which no other desk's commit reaches), and
    // so does the floor, both reading the first rows at the top.
    std::vector<std::vector<value>> work;
    for (int i = 0; i < work_rows; ++i)
        work.push_back({QStringLiteral("001"), QStringLiteral("002"), first_night.add_days(i % 14),
                        QStringLiteral("G%1").arg(i % 40), QStringLiteral("1"), QStringLiteral("W%1").arg(i, 9, 10, QChar(u'0')),
                        value(decimal(1 + i % 3)), value(decimal::from_raw(10 + i % 30, 1))});
    std::vector<std::vector<std::string>> stored;
    {
        std::vector<sql_value> kept;
        long long recno = 0;
        for (const std::vector<value>& row : work) {
            std::vector<std::string> texts = {std::to_string(++recno), "0", "1"};
            for (int k = 0; k < def.field_count(); ++k) {
                const sql_value s = field_codec::encode(def.field(k), def.field(k).conform(row[size_t(k)]), layout.map());
                texts.push_back(s.is_text ? s.t.toStdString() : std::to_string(s.i));
            }
            kept.clear();
            layout.compute_maintained(row, kept);
            for (const sql_value& s : kept)
                texts.push_back(s.is_text ? s.t.toStdString() : std::to_string(s.i));
            stored.push_back(std::move(texts));
        }
    }
    cursor* w = layer ? &layer.s->create_work(QStringLiteral("w_days"), QStringLiteral("s_day")) : nullptr;
    floor.make_work(insert_columns(layout), int(stored.front().size()));
    const char* work_case = "server: work cursor of 300 rows filled";
    expect_same_pg(work_case, layer, [&] {
        w->refill(work);
        long long beds = 0;
        for (w->go_top(); !w->eof(); w->skip())
            beds += beds_of(*w);
        return bench::answer().row("rows", w->reccount()).row("beds", beds);
    }, [&] {
        floor.fill_work(stored);
        return floor.work_rows();
    });
    // a tenth of a millisecond a side: more rounds than the others'
    compare_pg(work_case, layer, [&] { w->refill(work); }, [&] { floor.fill_work(stored); }, 41);

    // --- a change of 10,000 rows saved in one transaction -----------------------------------------
    const std::vector<long long> recnos = floor.recnos("003", saved_rows);
    int round = 0;
    const auto layer_change = [&](int r) {
        for (long long rn : recnos) {
            cp->go_record(rn);
            cp->replace(f_beds, value(decimal::from_raw(10 + (rn + r) % 50, 1)));
        }
        cp->save();
    };
    // Each side in turn sets the rows' beds of its round: of each row, whether it holds them
    // and by how much its version rose.
    const auto changed = [&](const bench::answer& before, const bench::answer& after, int r) {
        bench::answer a;
        for (size_t k = 0; k < recnos.size(); ++k) {
            const QList<QByteArray> was = before.lines()[k].split('|'), now = after.lines()[k].split('|');
            const bool set = now[1].toLongLong() == 10 + (recnos[k] + r) % 50;
            a.row(recnos[k], set ? "set" : "not set", now[2].toLongLong() - was[2].toLongLong());
        }
        return a;
    };
    const char* change_case = "server: change of 10000 rows saved in one transaction";
    expect_same_pg(change_case, layer, [&] {
        const bench::answer before = floor.beds_and_versions(recnos);
        layer_change(++round);
        return changed(before, floor.beds_and_versions(recnos), round);
    }, [&] {
        const bench::answer before = floor.beds_and_versions(recnos);
        floor.change(recnos, ++round);
        return changed(before, floor.beds_and_versions(recnos), round);
    });
    compare_pg(change_case, layer, [&] { layer_change(++round); }, [&] { floor.change(recnos, ++round); }, 5);
}

// --- the saves with the per-night totals ------------------------------------------------------------

void totals_cases(const bench_server& srv)
{
    bench_database base(srv, QStringLiteral("hq_bench_totals"));
    QTemporaryDir root;
    base.place(root.path());
    auto inst = std::make_shared<installation>(root.path(), data::schema_loader::load());
    raw_pg raw = raw_on(base.settings());
    {
        pg_store st(base.settings());
        inst->update_store(st);
    }
    const table_def& reser_d = inst->tables().at(QStringLiteral("s_reser_d"));
    const field_def& beds = reser_d.field(reser_d.field_index(QStringLiteral("beds")));
    long long beds_scale = 1;   // a day's beds are tenths
    for (int k = 1; k < beds.decimals; ++k)
        beds_scale *= 10;
    bench::server::totals floor(raw, reser_days::types, reser_d.field(reser_d.field_index(QStringLiteral("ident"))).width, beds_scale);
    const auto raw_save = [&](const std::vector<reser_days::day>& batch, size_t from, size_t n, bool kept = false) {
        floor.save(batch, from, n, kept);
    };
    layer_side layer = open_session(inst);
    cursor* days = layer ? &layer.s->open(QStringLiteral("s_reser_d")) : nullptr;
    std::unique_ptr<reser_days::writer> write = days ? std::make_unique<reser_days::writer>(*days) : nullptr;
    reser_days::maker make(17);
    std::vector<std::vector<reser_days::day>> batches;
    for (int i = 0; i < 7; ++i)
        batches.push_back(make.rows(reser_days::rows));
    // A batch of its own saved by each side first: the rows stored and the nights' totals
    // compared (the rounds then save the same batches on both sides, the totals staying equal).
    const std::vector<reser_days::day> first = make.rows(reser_days::rows);
    expect_same_pg("server: save of 10000 day rows with the per-night totals", layer, [&] {
        write->save(*layer.s, *days, first, 0, reser_days::rows);
        return bench::answer(floor.days(false, "B")).line("nights").append(floor.nights(false));
    }, [&] {
        raw_save(first, 0, reser_days::rows);
        return bench::answer(floor.days(true, "B")).line("nights").append(floor.nights(true));
    });
    size_t layer_round = 0, raw_round = 0;
    compare_pg("server: save of 10000 day rows with the per-night totals", layer, [&] {
        write->save(*layer.s, *days, batches.at(layer_round++), 0, reser_days::rows);
    }, [&] { raw_save(batches.at(raw_round++), 0, reser_days::rows); }, 7);
    expect_same_pg("server: the totals after the saves", layer, [&] { return floor.nights(false); }, [&] { return floor.nights(true); });

    // A reservation: one guest, 7 nights in a row, each save its own stay; the first stay
    // saved by each side before the rounds, the rows stored and the nights compared.
    constexpr int stay_rounds = 41;
    const std::vector<reser_days::day> stay = reser_days::stays(batches.at(1), stay_rounds + 1);
    size_t layer_at = 0, raw_at = 0;
    const char* stay_case = "server: save of a stay of 7 day rows with the per-night totals";
    expect_same_pg(stay_case, layer, [&] {
        write->save(*layer.s, *days, stay, layer_at, 7);
        layer_at += 7;
        return bench::answer(floor.days(false, "S")).line("nights").append(floor.nights(false));
    }, [&] {
        raw_save(stay, raw_at, 7);
        raw_at += 7;
        return bench::answer(floor.days(true, "S")).line("nights").append(floor.nights(true));
    });
    compare_pg(stay_case, layer, [&] {
        write->save(*layer.s, *days, stay, layer_at, 7);
        layer_at += 7;
    }, [&] {
        raw_save(stay, raw_at, 7);
        raw_at += 7;
    }, stay_rounds);
    expect_same_pg("server: the stays and totals after the saves", layer,
                   [&] { return bench::answer(floor.days(false, "S")).line("nights").append(floor.nights(false)); },
                   [&] { return bench::answer(floor.days(true, "S")).line("nights").append(floor.nights(true)); });

    // The nights and the holders' nights of the store as its rows make them (the script's
    // views): a save on the table itself must leave them so, the layer's and the floor's alike.
    const auto totals_follow_rows = [&](const char* after) {
        long long off = 0;
        for (const char* t : {"_hq_nights", "_hq_night_holders"})
            off += raw.exec(std::string("SELECT count(*) FROM ((SELECT * FROM hqvar.") + t + " EXCEPT SELECT * FROM hqvar." + t
                            + "_rows) UNION ALL (SELECT * FROM hqvar." + t + "_rows EXCEPT SELECT * FROM hqvar." + t + ")) x")
                       .integer(0, 0);
        if (off != 0)
            fail(std::string("the totals do not follow the rows after ") + after + " (" + std::to_string(off) + " rows differ)");
    };
    totals_follow_rows("the saves into the twins");

    // The same saves into the table itself on both sides (the store's save stands its insert
    // trigger aside and writes the nights' totals itself; the floor does likewise), against
    // the floor above on the twins.
    std::vector<std::vector<reser_days::day>> more;
    for (int i = 0; i < 10; ++i)
        more.push_back(make.rows(reser_days::rows));
    // One batch saved by each side under idents of its own first, the rows compared.
    const std::vector<reser_days::day> both = make.rows(reser_days::rows);
    const auto renamed = [](std::vector<reser_days::day> batch, const std::string& prefix) {
        for (reser_days::day& d : batch)
            d.ident = prefix + d.ident;
        return batch;
    };
    const char* itself_case = "server: save of 10000 day rows into the table itself";
    expect_same_pg(itself_case, layer, [&] {
        write->save(*layer.s, *days, renamed(both, "P"), 0, reser_days::rows);
        return floor.days(false, "P");
    }, [&] {
        raw_save(renamed(both, "Q"), 0, reser_days::rows, true);
        return floor.days(false, "Q");
    });
    totals_follow_rows("a save of each side into the table itself");
    size_t more_at = 0;
    compare_pg(itself_case, layer, [&] {
        write->save(*layer.s, *days, more.at(more_at++), 0, reser_days::rows);
    }, [&] { raw_save(more.at(more_at++), 0, reser_days::rows, true); }, 5);
    // And the stay, each side's stays under idents of its own.
    const std::vector<reser_days::day> layer_stays = reser_days::stays(batches.at(2), stay_rounds + 1, "T"),
                                       raw_stays = reser_days::stays(batches.at(2), stay_rounds + 1, "U");
    layer_at = raw_at = 0;
    const char* itself_stay_case = "server: save of a stay of 7 day rows into the table itself";
    expect_same_pg(itself_stay_case, layer, [&] {
        write->save(*layer.s, *days, layer_stays, layer_at, 7);
        layer_at += 7;
        return floor.days(false, "T");
    }, [&] {
        raw_save(raw_stays, raw_at, 7, true);
        raw_at += 7;
        return floor.days(false, "U");
    });
    compare_pg(itself_stay_case, layer, [&] {
        write->save(*layer.s, *days, layer_stays, layer_at, 7);
        layer_at += 7;
    }, [&] {
        raw_save(raw_stays, raw_at, 7, true);
        raw_at += 7;
    }, stay_rounds);
    totals_follow_rows("the saves into the table itself");
}

}  // namespace

int server_cases()
{
    try {
        bench_server srv;
        day_cases(srv);
        totals_cases(srv);
    } catch (const error& e) {
        std::fprintf(stderr, "bench_db (server): %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_db (server): %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace bench_db
