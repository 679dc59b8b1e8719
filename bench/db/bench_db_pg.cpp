// The table layer on PostgreSQL against raw libpq doing the same work on the same server in
// the same run: prepared statements, the same rows, the same transactions (a write
// transaction takes the writer's turn, as the layer's does), so that the ratio is the
// layer's own cost. Cases, over day rows in the shape of the reservation days:
//   a seek and a scan of 100,000 rows in tag order; seeks; a cursor opened, ordered and
//   sought as a form opens it; a grid's reads (pages of 40 rows at 100 places of the order,
//   the count of the visible rows); a change of 10,000 rows saved in one transaction; a
//   query through the translator read in one pass; the fill of a work cursor; and on the
//   project's schema the save of 10,000 new reservation days whose triggers keep the
//   per-night totals, and the save of a 7-night stay.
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
// The writer's turn of a write transaction (pg_store: a transaction-level advisory lock).
const char* writer_turn = "SELECT pg_advisory_xact_lock(4611686018427387902)";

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

// --- raw libpq -------------------------------------------------------------------------------

struct result_free {
    void operator()(PGresult* r) const { PQclear(r); }
};
using result_ptr = std::unique_ptr<PGresult, result_free>;

class raw_pg {
public:
    explicit raw_pg(const store_settings& s)
    {
        const QByteArray host = s.host.toUtf8(), db = s.database.toUtf8(), user = s.user.toUtf8();
        const char* keys[] = {"host", "dbname", "user", "client_encoding", nullptr};
        const char* values[] = {host.constData(), db.constData(), user.constData(), "UTF8", nullptr};
        conn_ = PQconnectdbParams(keys, values, 0);
        if (PQstatus(conn_) != CONNECTION_OK)
            fail(std::string("raw: ") + PQerrorMessage(conn_));
    }
    ~raw_pg() { PQfinish(conn_); }
    raw_pg(const raw_pg&) = delete;
    raw_pg& operator=(const raw_pg&) = delete;

    PGconn* conn() const { return conn_; }
    void exec(const std::string& sql)
    {
        result_ptr r(PQexec(conn_, sql.c_str()));
        check(r.get(), sql);
    }
    // A named statement prepared once; parameters typed as the server infers them.
    void prepare(const std::string& name, const std::string& sql)
    {
        result_ptr r(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr));
        check(r.get(), sql);
    }
    result_ptr run(const std::string& name, const std::vector<const char*>& params)
    {
        result_ptr r(PQexecPrepared(conn_, name.c_str(), int(params.size()), params.data(), nullptr, nullptr, 0));
        check(r.get(), name);
        return r;
    }
    void begin_write() { exec(std::string("BEGIN; ") + writer_turn); }   // one round trip
    long long single(const std::string& sql)
    {
        result_ptr r(PQexec(conn_, sql.c_str()));
        check(r.get(), sql);
        return std::atoll(PQgetvalue(r.get(), 0, 0));
    }

private:
    void check(PGresult* r, const std::string& what)
    {
        const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_COPY_IN)
            fail("raw: " + what + ": " + (r ? PQresultErrorMessage(r) : PQerrorMessage(conn_)));
    }
    PGconn* conn_ = nullptr;
};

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
        if (PQputCopyData(raw.conn(), line.data(), int(line.size())) != 1)
            fail(std::string("raw: copy: ") + PQerrorMessage(raw.conn()));
    }
    if (PQputCopyEnd(raw.conn(), nullptr) != 1)
        fail(std::string("raw: copy: ") + PQerrorMessage(raw.conn()));
    result_ptr r(PQgetResult(raw.conn()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        fail(std::string("raw: copy: ") + PQresultErrorMessage(r.get()));
    while (PGresult* more = PQgetResult(raw.conn()))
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
                const std::function<void()>& raw, int rounds = 9)
{
    if (layer) {
        bench::compare(name, on_layer, raw, rounds);
        return;
    }
    std::vector<double> r;
    for (int i = 0; i < rounds; ++i)
        r.push_back(bench::ms(raw));
    std::printf("%s: layer -, raw %.2f ms\n", name, bench::median(r));
    std::fflush(stdout);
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

// What both sides add up per row of a scan: the night, the guest, allotment or booking, the
// segment and its beds (as the count of free beds reads them).
struct tally {
    long long rows = 0, beds = 0, allot = 0, days = 0, guests = 0, segments = 0;
    bool operator==(const tally&) const = default;
};

const char* day_cells = "_recno, org, firm, regdate, guest_r, quota, ident, position, beds";
const char* day_order = "org, firm, regdate, guest_r, quota, ident, position, _recno";

void raw_tally(PGresult* r, int i, tally& t)
{
    ++t.rows;
    t.beds += std::atoll(PQgetvalue(r, i, 8));
    if (PQgetvalue(r, i, 5)[0] == '0')
        ++t.allot;
    t.days += std::atoll(PQgetvalue(r, i, 3)) & 1;
    t.guests += PQgetvalue(r, i, 4)[1];
    t.segments += PQgetvalue(r, i, 6)[9] + std::atoll(PQgetvalue(r, i, 7));
}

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
    raw_pg raw(base.settings());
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

    // --- seek and scan ------------------------------------------------------------------------
    raw.prepare("range", "SELECT " + std::string(day_cells) + " FROM " + table +
                             " WHERE _del = 0 AND (org, firm, regdate) >= ($1, $2, $3) ORDER BY " + day_order + " LIMIT $4");
    const std::string start_jdn = std::to_string(first_night.add_days(40).jdn());
    const QString start_key = QStringLiteral("001002") + xbase::dtos(first_night.add_days(40));
    tally lt, rt;
    auto raw_scan = [&] {
        rt = {};
        const std::string limit = std::to_string(scan_rows);
        result_ptr r = raw.run("range", {"001", "002", start_jdn.c_str(), limit.c_str()});
        for (int i = 0, n = PQntuples(r.get()); i < n; ++i)
            raw_tally(r.get(), i, rt);
    };
    compare_pg("server: seek and scan 100000 rows in tag order", layer, [&] {
        lt = {};
        cp->seek(start_key);
        for (int i = 0; i < scan_rows && !cp->eof(); ++i, cp->skip())
            layer_tally(*cp, lt);
    }, raw_scan);
    if (layer && !(lt == rt))
        std::printf("scan results differ\n");
    if (rt.rows != scan_rows)
        std::printf("the raw scan read %lld rows\n", rt.rows);

    // --- seeks ----------------------------------------------------------------------------------
    raw.prepare("seek", "SELECT " + std::string(day_cells) + " FROM " + table +
                            " WHERE _del = 0 AND (org, firm, regdate) >= ($1, $2, $3) ORDER BY " + day_order + " LIMIT 1");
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
    long long lsum = 0, rsum = 0;
    auto raw_seek = [&](const seek_key& k) {
        result_ptr r = raw.run("seek", {"001", k.firm.c_str(), k.jdn.c_str()});
        if (PQntuples(r.get()) == 1 && k.jdn == PQgetvalue(r.get(), 0, 3))
            return std::atoll(PQgetvalue(r.get(), 0, 8));
        return -1000000ll;
    };
    compare_pg("server: 2000 seeks", layer, [&] {
        lsum = 0;
        for (const seek_key& k : keys)
            lsum += cp->seek(k.text) ? static_cast<long long>(cp->get_number(f_beds).mantissa()) : -1000000ll;
    }, [&] {
        rsum = 0;
        for (const seek_key& k : keys)
            rsum += raw_seek(k);
    });
    if (layer && lsum != rsum)
        std::printf("seek results differ\n");
    if (rsum < 0)
        std::printf("a raw seek found nothing\n");

    // --- a cursor opened as a form opens it -------------------------------------------------------
    compare_pg("server: 100 cursors opened, ordered and sought", layer, [&] {
        lsum = 0;
        for (int i = 0; i < opens; ++i) {
            cursor& o = layer.s->open(QStringLiteral("s_day"), QStringLiteral("o"));
            o.set_order(QStringLiteral("regdate"));
            lsum += o.seek(keys[size_t(i)].text) ? static_cast<long long>(o.get_number(f_beds).mantissa()) : -1000000ll;
            layer.s->close(QStringLiteral("o"));
        }
    }, [&] {
        rsum = 0;
        for (int i = 0; i < opens; ++i)
            rsum += raw_seek(keys[size_t(i)]);
    });
    if (layer && lsum != rsum)
        std::printf("open and seek results differ\n");

    // --- a grid's reads -----------------------------------------------------------------------------
    raw.prepare("key", "SELECT org, firm, regdate, guest_r, quota, ident, position FROM " + table + " WHERE _recno = $1");
    raw.prepare("page", "SELECT " + std::string(day_cells) + " FROM " + table + " WHERE _del = 0 AND (" + day_order +
                            ") >= ($1, $2, $3, $4, $5, $6, $7, $8) ORDER BY " + day_order + " LIMIT $9");
    raw.prepare("count", "SELECT count(*) FROM " + table + " WHERE _del = 0");
    std::vector<long long> places;
    for (int i = 0; i < grid_places; ++i)
        places.push_back(1 + static_cast<long long>(rnd() % total_rows));
    std::vector<std::vector<std::string>> place_keys;
    for (long long p : places) {
        const std::string rn = std::to_string(p);
        result_ptr r = raw.run("key", {rn.c_str()});
        std::vector<std::string> k;
        for (int c = 0; c < 7; ++c)
            k.emplace_back(PQgetvalue(r.get(), 0, c));
        k.push_back(rn);
        place_keys.push_back(std::move(k));
    }
    std::vector<bookmark> marks;
    if (layer)
        for (long long p : places)
            marks.push_back(cp->mark_of(p));
    long long lcells = 0, rcells = 0;
    std::vector<QString> cells(6);
    compare_pg("server: page of 40 rows at 100 places of 1000000", layer, [&] {
        lcells = 0;
        for (const bookmark& b : marks)
            for (const row_view& v : cp->read_page(b, page_rows))
                lcells += v.values[7].number().mantissa() > 0 ? 1 : 0;
    }, [&] {
        rcells = 0;
        const std::string limit = std::to_string(page_rows);
        for (const auto& k : place_keys) {
            std::vector<const char*> p;
            for (const std::string& s : k)
                p.push_back(s.c_str());
            p.push_back(limit.c_str());
            result_ptr r = raw.run("page", p);
            for (int i = 0, n = PQntuples(r.get()); i < n; ++i) {
                for (int c = 0; c < 6; ++c)   // the cells as a grid shows them
                    cells[size_t(c)] = QString::fromUtf8(PQgetvalue(r.get(), i, c + 1), PQgetlength(r.get(), i, c + 1));
                rcells += std::atoll(PQgetvalue(r.get(), i, 8)) > 0;
            }
        }
    });
    if (layer && lcells != rcells)
        std::printf("page results differ: %lld %lld\n", lcells, rcells);
    if (rcells != grid_places * page_rows)
        std::printf("the raw pages hold %lld rows with beds\n", rcells);
    long long lcount = 0, rcount = 0;
    compare_pg("server: count of the visible rows", layer, [&] { lcount = cp->visible_count(); },
               [&] { rcount = std::atoll(PQgetvalue(raw.run("count", {}).get(), 0, 0)); });
    if ((layer && lcount != rcount) || rcount != total_rows)
        std::printf("counts differ: %lld %lld\n", lcount, rcount);

    // --- a query through the translator, read in one pass ----------------------------------------
    const date q_from = first_night.add_days(100), q_to = first_night.add_days(100 + query_nights);
    const QString q_sql = QStringLiteral("SELECT firm, regdate, guest_r, beds FROM s_day WHERE org = ? AND firm = ? AND "
                                         "regdate >= ? AND regdate < ? ORDER BY regdate, guest_r");
    raw.prepare("query", "SELECT firm, regdate, guest_r, beds FROM " + table +
                             " WHERE _del = 0 AND org = $1 AND firm = $2 AND regdate >= $3 AND regdate < $4 ORDER BY regdate, guest_r");
    const std::string q_from_jdn = std::to_string(q_from.jdn()), q_to_jdn = std::to_string(q_to.jdn());
    long long lrows = 0, rrows = 0;
    lsum = rsum = 0;
    compare_pg("server: query of 5000 rows through the translator, read in one pass", layer, [&] {
        lsum = 0;
        lrows = layer.s->read_rows(q_sql, {QStringLiteral("001"), QStringLiteral("003"), q_from, q_to},
                                   [&](const std::vector<value>& row) {
                                       lsum += static_cast<long long>(row[3].number().mantissa()) + row[2].text()[1].unicode();
                                       return true;
                                   });
    }, [&] {
        rsum = 0;
        result_ptr r = raw.run("query", {"001", "003", q_from_jdn.c_str(), q_to_jdn.c_str()});
        rrows = PQntuples(r.get());
        for (int i = 0; i < rrows; ++i)
            rsum += std::atoll(PQgetvalue(r.get(), i, 3)) + PQgetvalue(r.get(), i, 2)[1];
    });
    if ((layer && (lrows != rrows || lsum != rsum)) || rrows != query_nights * total_rows / houses / nights)
        std::printf("query results differ: %lld %lld rows\n", lrows, rrows);

    // --- a work cursor filled -------------------------------------------------------------------
    // 300 rows of the day shape, refilled in place on every round (as the room allocation does).
    std::vector<std::vector<value>> work;
    for (int i = 0; i < work_rows; ++i)
        work.push_back({QStringLiteral("001"), QStringLiteral("002"), first_night.add_days(i % 14),
                        QStringLiteral("G%1").arg(i % 40), QStringLiteral("1"), QStringLiteral("W%1").arg(i, 9, 10, QChar(u'0')),
                        value(decimal(1 + i % 3)), value(decimal::from_raw(10 + i % 30, 1))});
    cursor* w = layer ? &layer.s->create_work(QStringLiteral("w_days"), QStringLiteral("s_day")) : nullptr;
    raw.exec("CREATE TEMP TABLE w_days (LIKE " + table + " INCLUDING ALL)");
    {
        std::string marks_sql;
        const std::string cols = insert_columns(layout);
        for (int i = 1, n = int(std::count(cols.begin(), cols.end(), ',')) + 1; i <= n; ++i)
            marks_sql += (i > 1 ? ", $" : "$") + std::to_string(i);
        raw.prepare("work", "INSERT INTO pg_temp.w_days " + cols + " VALUES (" + marks_sql + ")");
    }
    compare_pg("server: work cursor of 300 rows filled", layer, [&] { w->refill(work); }, [&] {
        raw.exec("BEGIN");
        raw.exec("DELETE FROM pg_temp.w_days");
        std::vector<sql_value> kept;
        std::vector<std::string> texts;
        std::vector<const char*> p;
        long long recno = 0;
        for (const std::vector<value>& row : work) {
            texts.clear();
            texts.push_back(std::to_string(++recno));
            texts.emplace_back("0");
            texts.emplace_back("1");
            for (int k = 0; k < def.field_count(); ++k) {
                const sql_value s = field_codec::encode(def.field(k), def.field(k).conform(row[size_t(k)]), layout.map());
                texts.push_back(s.is_text ? s.t.toStdString() : std::to_string(s.i));
            }
            kept.clear();
            layout.compute_maintained(row, kept);
            for (const sql_value& s : kept)
                texts.push_back(s.is_text ? s.t.toStdString() : std::to_string(s.i));
            p.clear();
            for (const std::string& t : texts)
                p.push_back(t.c_str());
            raw.run("work", p);
        }
        raw.exec("COMMIT");
    });
    if (layer && w->reccount() != work_rows)
        std::printf("the work cursor holds %lld rows\n", w->reccount());

    // --- a change of 10,000 rows saved in one transaction -----------------------------------------
    std::vector<long long> recnos;
    {
        result_ptr r = raw.run("range", {"001", "003", "0", std::to_string(saved_rows).c_str()});
        for (int i = 0; i < PQntuples(r.get()); ++i)
            recnos.push_back(std::atoll(PQgetvalue(r.get(), i, 0)));
    }
    raw.prepare("version", "SELECT _ver FROM " + table + " WHERE _recno = $1");
    raw.prepare("update", "UPDATE " + table + " SET beds = $1, _ver = _ver + 1 WHERE _recno = $2 AND _ver = $3");
    int round = 0;
    compare_pg("server: change of 10000 rows saved in one transaction", layer, [&] {
        ++round;
        for (long long r : recnos) {
            cp->go_record(r);
            cp->replace(f_beds, value(decimal::from_raw(10 + (r + round) % 50, 1)));
        }
        cp->save();
    }, [&] {
        ++round;
        // Each row's version as read when the cursor moves to it, then the checked updates,
        // as an optimistic save does (the same work as on the files).
        std::map<long long, std::string> vers;
        for (long long rn : recnos) {
            const std::string id = std::to_string(rn);
            result_ptr r = raw.run("version", {id.c_str()});
            vers[rn] = PQgetvalue(r.get(), 0, 0);
        }
        raw.begin_write();
        for (long long rn : recnos) {
            const std::string beds = std::to_string(10 + (rn + round) % 50), id = std::to_string(rn);
            result_ptr r = raw.run("update", {beds.c_str(), id.c_str(), vers[rn].c_str()});
            if (std::string(PQcmdTuples(r.get())) != "1")
                fail("raw update failed");
        }
        raw.exec("COMMIT");
    }, 5);
}

// --- the saves with the per-night totals ------------------------------------------------------------

void totals_cases(const bench_server& srv)
{
    bench_database base(srv, QStringLiteral("hq_bench_totals"));
    QTemporaryDir root;
    base.place(root.path());
    auto inst = std::make_shared<installation>(root.path(), data::schema_loader::load());
    raw_pg raw(base.settings());
    {
        pg_store st(base.settings());
        inst->update_store(st);
    }
    // The twins: the same columns, defaults and indexes, no triggers.
    raw.exec("CREATE SCHEMA raw");
    raw.exec("CREATE TABLE raw.twin_days (LIKE hqvar.s_reser_d INCLUDING ALL)");
    raw.exec("CREATE TABLE raw.twin_nights (LIKE hqvar._hq_nights INCLUDING ALL)");
    // (the record numbers given, as the layer gives them)
    std::string cols = "org, firm, ident, position, regdate, guest_r, quota, reduce_q, beds, number";
    std::string marks = "'001', '002', $1, 1, $2, $3, '1', $4, $5, $6";
    for (int t = 1; t <= reser_days::types; ++t) {
        cols += ", rt" + std::to_string(t);
        marks += ", $" + std::to_string(6 + t);
    }
    cols += ", _recno";
    marks += ", $" + std::to_string(7 + reser_days::types);
    long long raw_recno = 0;
    raw.prepare("day", "INSERT INTO raw.twin_days (" + cols + ") VALUES (" + marks + ")");
    std::string sums = "org, firm, regdate, bg, be, pg, pe", vals = "'001', '002', $1, $2, $3, $4, $5", upd;
    for (const char* k : {"bg", "be", "pg", "pe"})
        upd += std::string(upd.empty() ? "" : ", ") + k + " = raw.twin_nights." + k + " + excluded." + k;
    for (int t = 1; t <= reser_days::types; ++t)
        for (const char* k : {"g", "e"}) {
            const std::string c = k + std::to_string(t);
            sums += ", " + c;
            vals += ", $" + std::to_string(4 + (k[0] == 'g' ? t + 1 : reser_days::types + t + 1));
            upd += ", " + c + " = raw.twin_nights." + c + " + excluded." + c;
        }
    raw.prepare("night", "INSERT INTO raw.twin_nights (" + sums + ") VALUES (" + vals + ") ON CONFLICT (org, firm, regdate)"
                         " DO UPDATE SET " + upd);
    // The raw save: the rows, their sums added up per night, one upsert per night, in one
    // write transaction.
    // `kept`: into the table itself, whose triggers keep the totals (no sums of its own).
    raw.prepare("day_kept", "INSERT INTO hqvar.s_reser_d (" + cols + ") VALUES (" + marks + ")");
    auto raw_save = [&](const std::vector<reser_days::day>& batch, size_t from, size_t n, bool kept = false) {
        std::map<long long, std::vector<long long>> per_night;
        raw.begin_write();
        long long recno = kept ? raw.single("SELECT coalesce(max(_recno), 0) FROM hqvar.s_reser_d") : 0;
        std::vector<std::string> t(7 + reser_days::types);
        std::vector<const char*> p(t.size());
        for (size_t i = from; i < from + n && i < batch.size(); ++i) {
            const reser_days::day& d = batch[i];
            t[0] = d.ident;
            t[1] = std::to_string(d.night);
            t[2] = d.guest;
            t[3] = d.extra ? "N" : "Y";
            t[4] = std::to_string(d.beds);
            t[5] = std::to_string(d.number);
            for (int k = 1; k <= reser_days::types; ++k)
                t[size_t(5 + k)] = k == d.type ? std::to_string(d.units) : "0";
            t.back() = std::to_string(kept ? ++recno : ++raw_recno);
            for (size_t k = 0; k < t.size(); ++k)
                p[k] = t[k].c_str();
            raw.run(kept ? "day_kept" : "day", p);
            if (kept)
                continue;
            std::vector<long long>& s = per_night[d.night];
            s.resize(4 + 2 * reser_days::types);
            s[d.extra ? 1 : 0] += d.beds;
            s[d.extra ? 3 : 2] += d.number;
            s[size_t(3 + (d.extra ? reser_days::types : 0) + d.type)] += d.units;
        }
        std::vector<std::string> nt;
        for (const auto& [jdn, s] : per_night) {
            nt.assign(1, std::to_string(jdn));
            for (long long x : s)
                nt.push_back(std::to_string(x));
            std::vector<const char*> np;
            for (const std::string& x : nt)
                np.push_back(x.c_str());
            raw.run("night", np);
        }
        raw.exec("COMMIT");
    };

    layer_side layer = open_session(inst);
    cursor* days = layer ? &layer.s->open(QStringLiteral("s_reser_d")) : nullptr;
    std::unique_ptr<reser_days::writer> write = days ? std::make_unique<reser_days::writer>(*days) : nullptr;
    reser_days::maker make(17);
    std::vector<std::vector<reser_days::day>> batches;
    for (int i = 0; i < 7; ++i)
        batches.push_back(make.rows(reser_days::rows));
    size_t layer_round = 0, raw_round = 0;
    compare_pg("server: save of 10000 day rows with the per-night totals", layer, [&] {
        write->save(*layer.s, *days, batches.at(layer_round++), 0, reser_days::rows);
    }, [&] { raw_save(batches.at(raw_round++), 0, reser_days::rows); }, 7);
    if (layer && raw.single("SELECT (SELECT count(*) FROM (SELECT * FROM hqvar._hq_nights EXCEPT SELECT * FROM raw.twin_nights) a)"
                            " + (SELECT count(*) FROM (SELECT * FROM raw.twin_nights EXCEPT SELECT * FROM hqvar._hq_nights) b)") != 0)
        std::printf("the totals of the two saves differ\n");
    if (raw.single("SELECT count(*) FROM raw.twin_days") != 7 * reser_days::rows)
        std::printf("the raw saves wrote the wrong number of rows\n");

    // A reservation: one guest, 7 nights in a row, each save its own stay.
    const std::vector<reser_days::day> stay = reser_days::stays(batches.at(1), 41);
    size_t layer_at = 0, raw_at = 0;
    compare_pg("server: save of a stay of 7 day rows with the per-night totals", layer, [&] {
        write->save(*layer.s, *days, stay, layer_at, 7);
        layer_at += 7;
    }, [&] {
        raw_save(stay, raw_at, 7);
        raw_at += 7;
    }, 41);

    // The layer's own part of the bulk save: the same saves against raw inserts into the
    // table itself, the server's triggers keeping the totals on both sides.
    std::vector<std::vector<reser_days::day>> more;
    for (int i = 0; i < 10; ++i)
        more.push_back(make.rows(reser_days::rows));
    size_t more_at = 0;
    compare_pg("server: save of 10000 day rows, the table's triggers on both sides", layer, [&] {
        write->save(*layer.s, *days, more.at(more_at++), 0, reser_days::rows);
    }, [&] { raw_save(more.at(more_at++), 0, reser_days::rows, true); }, 5);
    // And the stay: its floor above writes twins without triggers.
    const std::vector<reser_days::day> layer_stays = reser_days::stays(batches.at(2), 41, "T"),
                                       raw_stays = reser_days::stays(batches.at(2), 41, "U");
    layer_at = raw_at = 0;
    compare_pg("server: save of a stay of 7 day rows, the table's triggers on both sides", layer, [&] {
        write->save(*layer.s, *days, layer_stays, layer_at, 7);
        layer_at += 7;
    }, [&] {
        raw_save(raw_stays, raw_at, 7, true);
        raw_at += 7;
    }, 41);
    if (raw.single("SELECT count(*) FROM (SELECT org, firm, regdate, bg, be, pg, pe FROM hqvar._hq_nights EXCEPT "
                   "SELECT org, firm, regdate, sum(CASE WHEN reduce_q = 'N' THEN 0 ELSE beds END), "
                   "sum(CASE WHEN reduce_q = 'N' THEN beds ELSE 0 END), sum(CASE WHEN reduce_q = 'N' THEN 0 ELSE number END), "
                   "sum(CASE WHEN reduce_q = 'N' THEN number ELSE 0 END) FROM hqvar.s_reser_d WHERE _del = 0 "
                   "GROUP BY org, firm, regdate) x") != 0)
        std::printf("the totals do not follow the rows\n");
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
