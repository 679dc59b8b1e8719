// idle run: one synchronisation run over 20 connections (10 houses, two connections each, 50
// allotment heads per house) whose stand-in downloads and uploads answer empty, against its
// floor: the same record locks (every allotment head of each house, each connection row)
// taken and let go, and the enabled connections read once. The house walks are stand-ins on
// both sides (nothing to recalculate in an idle run), so the ratio is the run's own cost:
// its cursors, configuration lookups, status lines and block bookkeeping.
#include <QString>

#include "bench_timing.h"
#include "fixtures/house_fixture.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "engines/sync/channel_table.h"
#include "engines/sync/sync_run.h"
#include "bench_cases.h"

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

// The locks of the run and the one read of the connections, through the table layer alone.
void floor(db::session& ses)
{
    std::vector<std::pair<QString, QString>> rows;
    ses.read_rows(s("SELECT id, org, firm FROM s_internet WHERE is_enabled = ? ORDER BY in_server, in_house, id"),
                  {xbase::value(true)}, [&](const std::vector<xbase::value>& r) {
                      rows.emplace_back(r[0].text(), r[1].text() + r[2].text());
                      return true;
                  });
    db::cursor& q = ses.is_open(s("fq")) ? ses.at(s("fq")) : ses.open(s("s_quota"), s("fq"));
    db::cursor& c = ses.is_open(s("fc")) ? ses.at(s("fc")) : ses.open(s("s_internet"), s("fc"));
    q.set_order(s("lkey"));
    c.set_order(s("lkey"));
    // both passes visit every row
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [id, house] : rows) {
            for (const long long recno : q.records_under({xbase::value(house.left(3)), xbase::value(house.mid(3))}))
                q.lock(recno);
            if (c.seek_fields({xbase::value(id)}, db::seek_mode::exact))
                c.lock();
        }
    ses.unlock_all();
}

void run()
{
    fixtures::house_fixture f;
    fill(f);
    for (const char* name : {"internet_one_download_nelv", "internet_one_upload", "internet_one_upload_tripadv"})
        engines::sync::channel_table::add(s(name), [](engines::sync::run_context&) { return 0; });
    nelv& config = f.config(s("m_internet"));
    engines::sync::sync_run::options o;
    o.root = f.root();
    o.walk = [](const QString&, const QString&) {};
    db::session other(f.installation());
    int result = 0;
    bench::compare(
        "idle run",
        [&] {
            engines::sync::sync_run r(f.session(), config, o);
            result = r.internet_do_all();
        },
        [&] { floor(other); }, 15, {"run", "locks and reads"});
    if (result != 1)
        std::printf("idle run: the run failed\n");
}

const bool registered = bench::add_case("idle run", run);

}  // namespace
