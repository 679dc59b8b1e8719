// idle run: one synchronisation run over 20 connections (10 houses, two connections each, 50
// allotment heads per house) whose stand-in downloads and uploads answer empty, against its raw
// floor (idle_run_floor.cpp): the enabled connections read in the run's order (again only once
// s_internet's change count moved, as the run keeps its copy), the same
// record locks (every allotment head of each house, its number read again only once s_quota's
// change count moved, each connection row) taken on the file's
// bytes through their gates, and let go. The house walks are stand-ins on both sides (nothing to
// recalculate in an idle run), so the ratio is the run's own cost: its cursors, configuration
// lookups, status lines and block bookkeeping, over the table layer's reads and locks.
// A second row times the run against the same locks and read through the table layer
// (kept_rows, records_under, lock, seek_fields, unlock_all), each house's heads and each
// connection's row locked once, as the raw floor does, the heads' numbers kept while s_quota's
// stamp stands and the connections' while s_internet's does, as the run keeps them: the run's
// share over the layer's.
// Before the rounds each side's locks are read from the kernel (a description of the file of
// its own) after each connection, before they are let go and after the run, with the
// connection read at each: the same answer.
// The form keeps one run object for its life and repeats the run on its timer: so does the
// case. The run keeps the connections' copy while s_internet's file stands and the
// configuration's answers while it stands, so both rows run cold (another desk's commit to
// hqvar and hqfix before every call, bench_other_desk.h) and warm; the goal holds for cold.
#include <functional>
#include <map>
#include <vector>

#include <QString>

#include "bench_other_desk.h"
#include "bench_statements.h"
#include "bench_timing.h"
#include "fixtures/house_fixture.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/data_stamp.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "engines/sync/channel_table.h"
#include "engines/sync/sync_run.h"
#include "bench_cases.h"
#include "idle_run_floor.h"

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

constexpr int houses = 10;
constexpr int heads = 50;

QString firm_of(int h) { return QStringLiteral("%1").arg(h + 1, 3, 10, QLatin1Char('0')); }

void fill(fixtures::house_fixture& f)
{
    for (int h = 0; h < houses; ++h) {
        const QString firm = firm_of(h);
        f.house_of(s("001"), firm);
        for (int q = 0; q < heads; ++q)
            f.insert(s("s_quota"), {{s("org"), s("001")},
                                    {s("firm"), firm},
                                    {s("ident"), QStringLiteral("Q%1-%2").arg(h).arg(q)},
                                    {s("reg"), QString::number(h * 100 + q)}});
        for (int c = 0; c < 2; ++c)
            f.insert(s("s_internet"), {{s("id"), QStringLiteral("C%1%2").arg(h, 2, 10, QLatin1Char('0')).arg(c)},
                                       {s("is_enabled"), true},
                                       {s("in_server"), QStringLiteral("srv%1.example").arg(h)},
                                       {s("in_house"), QStringLiteral("h%1").arg(h)},
                                       {s("in_stype"), s("A")},
                                       {s("in_path"), s("/bookings")},
                                       {s("in_path_ex"), s("/allotments")},
                                       {s("org"), s("001")},
                                       {s("firm"), firm}});
    }
}

// The locks of the run and the one read of the connections, through the table layer: each
// house's heads when it first comes, each connection's row; `visited(id, house)` after each
// connection's locks, `before_release()` while they are held (the answer's probes).
void layer_floor(db::session& ses, const std::function<void(const QString&, const QString&)>& visited = {},
                 const std::function<void()>& before_release = {})
{
    // kept by the session while s_internet's change count stands, as the run keeps its copy
    std::vector<std::pair<QString, QString>> rows;
    for (const std::vector<xbase::value>& r :
         ses.kept_rows(s("SELECT id, org, firm FROM s_internet WHERE is_enabled = ? ORDER BY in_server, in_house, id"), {xbase::value(true)}))
        rows.emplace_back(r[0].text(), r[1].text() + r[2].text());
    db::cursor& q = ses.is_open(s("fq")) ? ses.at(s("fq")) : ses.open(s("s_quota"), s("fq"));
    db::cursor& c = ses.is_open(s("fc")) ? ses.at(s("fc")) : ses.open(s("s_internet"), s("fc"));
    q.set_order(s("lkey"));
    c.set_order(s("lkey"));
    // each house's heads by number, kept while s_quota's stamp stands, as the run keeps them
    static std::map<QString, std::vector<long long>> heads;
    static unsigned long long heads_stamp = 0;
    if (const unsigned long long stamp = db::table_stamp(ses, q); stamp != heads_stamp) {
        heads.clear();
        heads_stamp = stamp;
    }
    // each connection's record number, kept while s_internet's stamp stands, as the run keeps it
    static std::map<QString, long long> stored;
    static unsigned long long stored_stamp = 0;
    if (const unsigned long long stamp = db::table_stamp(ses, c); stamp != stored_stamp) {
        stored.clear();
        stored_stamp = stamp;
    }
    QString last_house;
    for (const auto& [id, house] : rows) {
        if (house != last_house) {
            auto kept = heads.find(house);
            if (kept == heads.end())
                kept = heads.emplace(house, q.records_under({xbase::value(house.left(3)), xbase::value(house.mid(3))})).first;
            for (const long long recno : kept->second)
                q.lock(recno);
        }
        last_house = house;
        auto at = stored.find(id);
        if (at == stored.end())
            at = stored.emplace(id, c.seek_fields({xbase::value(id)}, db::seek_mode::exact) ? c.recno() : 0).first;
        if (at->second > 0)
            c.lock(at->second);
        if (visited)
            visited(id, house);
    }
    if (before_release)
        before_release();
    ses.unlock_all();
}

// The probes of an answer: the connection and the locks held in the file after each
// connection's locks, those held before they are let go, and those left after the run.
struct lock_probe {
    QString file;
    bench::answer out;
    QByteArray before_release;

    QByteArray held() const
    {
        return bench::sync::held_locks(file, "s_quota") + '|' + bench::sync::held_locks(file, "s_internet");
    }
    void visited(const QString& id, const QString& house) { out.row(id, house, held()); }
    bench::answer finished()
    {
        bench::answer a = out;
        a.row("held before release", before_release).row("held after the run", held());
        out = {};
        return a;
    }
};

void run()
{
    fixtures::house_fixture f;
    fill(f);
    const auto idle = [](engines::sync::run_context&) { return 0; };
    const char* const stand_ins[] = {"internet_one_download_nelv", "internet_one_upload", "internet_one_upload_tripadv"};
    nelv& config = f.config(s("m_internet"));
    engines::sync::sync_run::options o;
    o.root = f.root();
    o.walk = [](const QString&, const QString&) {};
    lock_probe probe{f.installation()->database_file(s("hqvar")), {}, {}};
    bench::sync::idle_floor raw(probe.file);
    db::session other(f.installation());
    int result = 0;
    engines::sync::sync_run run_object(f.session(), config, o);
    const auto code = [&] { result = run_object.internet_do_all(); };

    // the run's answer: each download of the first pass follows its connection's locks, the
    // last upload of the second comes while all are held
    engines::sync::channel_table::add(s(stand_ins[0]), [&](engines::sync::run_context& ctx) {
        probe.visited(ctx.connection().text(s("id")), ctx.house());
        return 0;
    });
    engines::sync::channel_table::add(s(stand_ins[1]), [&](engines::sync::run_context&) {
        probe.before_release = probe.held();
        return 0;
    });
    engines::sync::channel_table::add(s(stand_ins[2]), idle);
    code();
    if (result != 1)
        std::printf("idle run: the run failed\n");
    const bench::answer by_code = probe.finished();
    raw.run([&](const bench::sync::connection_row& c) { probe.visited(QString::fromUtf8(c.id), QString::fromUtf8(c.house)); },
            [&] { probe.before_release = probe.held(); });
    bench::expect_same("idle run, the connections and locks", by_code, probe.finished());
    layer_floor(other, [&](const QString& id, const QString& house) { probe.visited(id, house); },
                [&] { probe.before_release = probe.held(); });
    bench::expect_same("idle run, the connections and locks through the layer", by_code, probe.finished());

    for (const char* name : stand_ins)
        engines::sync::channel_table::add(s(name), idle);
    // HQ_BENCH_ROUNDS=n: as many rounds (a profile of the run)
    const int rounds = qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 15;
    bench::other_desk desks({f.installation()->database_file(s("hqvar")), f.installation()->database_file(s("hqfix"))});
    const auto commit = [&] { desks.commit(); };
    const auto timed = [&](const char* name, const std::function<void()>& floor, const char* floor_label) {
        bench::interleave_cold_warm(rounds, code, floor, commit, [&](bool cold, const bench::comparison& r) {
            std::printf("%s, %s: run %.2f ms, %s %.2f ms, ratio %.2f\n", name, cold ? "cold" : "warm", r.code, floor_label, r.floor,
                        r.ratio);
            std::fflush(stdout);
        });
    };
    timed("idle run", [&] { raw.run(); }, "raw locks and read");
    timed("idle run, layer floor", [&] { layer_floor(other); }, "layer locks and reads");
    bench::print_cold_warm("idle run", f.session(), commit, code);
    if (result != 1)
        std::printf("idle run: the run failed\n");
}

const bool registered = bench::add_case("idle run", run);

}  // namespace
