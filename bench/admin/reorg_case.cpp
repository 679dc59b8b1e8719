// (a) The reorganisation's reservation step over 100,000 departed reservations: 10 % still
// without their stay history, 5 % settled and old enough to go with their children, the rest
// handled by an earlier batch. The floor (reorg_floor.cpp) reads the same departed heads
// through the sqlite3 C API and writes the rows the code wrote, in as many commits as the code
// made (one per reservation it changed). HQ_ADMIN_SCALE sets the number of reservations. The
// case runs warm and cold (another desk's commit to the configuration's file before each
// round, bench_other_desk.h): the batch keeps its look-ups of the types' rules between runs.
#include <cstdio>

#include <QByteArray>

#include "engines/admin/reorganisation.h"
#include "admin_cases.h"
#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_row_diff.h"
#include "bench_syncs.h"
#include "bench_writer.h"
#include "reorg_floor.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

long long scale()
{
    const QByteArray v = qgetenv("HQ_ADMIN_SCALE");
    return v.isEmpty() ? 100000 : v.toLongLong();
}

// Every tenth reservation without history, every twentieth to go, the others done before.
void build(fixtures::house_fixture& h, long long n)
{
    h.house();
    h.room(s("101"), 4);
    h.code(s("regcode"), s("HY"), QString(40, u' ') + u'Y', s("history"));
    h.code(s("regcode"), s("D1"), QString(39, u' ') + s("1N"), s("deleted when old"));
    h.guest(fixtures::house_fixture::guest_no(1), s("ST"));
    bench::batch_writer heads(h, s("s_reser"), {"ident", "reg", "regcode", "st_reorg", "arrival", "departure", "guest_r", "guest_g", "guest_i"});
    bench::batch_writer paths(h, s("s_reser_p"), {"ident", "position", "count", "arrival", "departure", "nights", "number", "beds"});
    bench::batch_writer rooms(h, s("s_reser_hq"), {"ident", "position", "room", "beds"});
    const QString g = fixtures::house_fixture::guest_no(1);
    for (long long i = 0; i < n; ++i) {
        const QString ident = s("B") + QString::number(i).rightJustified(9, u'0');
        const bool old = i % 20 == 7, fresh = i % 10 == 3;
        const xbase::date arrival = xbase::date::from_ymd(old ? 2027 : 2030, 3, 1).add_days(i % 60);
        const auto a = xbase::datetime::from_parts(arrival, 14), d = xbase::datetime::from_parts(arrival.add_days(2), 10);
        heads.add({ident, QString::number(i), s(old ? "D1" : "HY"), s(old || fresh ? " " : "1"), a, d, g, g, g});
        paths.add({ident, 1, 1, a, d, 2, 2, 2});
        rooms.add({ident, 1, s("101"), 2});
    }
    heads.flush(), paths.flush(), rooms.flush();
}

void run()
{
    const long long n = scale();
    os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
    framework::g().user.g_user = s("ANNA      ");
    fixtures::house_fixture h;
    const double built_ms = bench::ms([&] { build(h, n); });
    const engines::admin::reorg_dates dates{xbase::date::from_ymd(2028, 1, 1), {}, {}, {}};
    engines::admin::reorg_result last;
    const auto code = [&] {
        engines::admin::reorganisation batch(h.session(), framework::g());
        last = {};
        batch.reservations(dates, last);
    };
    const QString hqvar = h.installation()->database_file(s("hqvar"));
    bench::written_rows files({{"hqvar", hqvar}, {"hqshared", h.installation()->database_file(s("hqshared"))}});
    bench::admin::reorg_floor raw(hqvar);
    const long long now = xbase::datetime::from_parts(xbase::date::from_ymd(2030, 6, 10), 9).seconds();
    std::printf("reorg: %lld reservations built in %.1f s\n", n, built_ms / 1000);
    std::fflush(stdout);
    // One run of each side from the same files first: the heads the code saw departed and the
    // rows it wrote against the heads the floor reads and the rows it writes. The floor's rows
    // are learnt from the code's run; the files are put back after every side.
    files.snapshot();
    code();
    files.diff();
    const long long commits = last.historised + last.deleted;
    std::printf("reorg: %lld departed, %lld with history now, %lld deleted, %lld rows written (%s)\n", last.departed, last.historised,
                last.deleted, files.rows(), files.summary().constData());
    std::fflush(stdout);
    bench::answer by_code, by_floor;
    by_code.row("departed", last.departed).row("written", files.summary());
    files.undo();
    long long seen = 0;
    const QByteArray floor_wrote = files.written_by([&] { seen = raw.run(now, files, commits); });
    by_floor.row("departed", seen).row("written", floor_wrote);
    files.undo();
    bench::expect_same("reorg", by_code, by_floor);
    const auto floor = [&] { raw.run(now, files, commits); };
    const auto put_back = [&] { files.undo(); };
    const int rounds = qEnvironmentVariableIsSet("HQ_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 3;
    const QByteArray name = "(a) reorganisation of " + QByteArray::number(n) + " departed";
    bench::compare_measured(name.constData(), code, floor, rounds, {}, put_back);
    // The batch keeps its look-ups of the reservation types' rules while nobody commits to
    // the configuration's file, which neither side writes: cold, another desk's commit there
    // before each round drops them, as the next night's batch meets the file.
    bench::other_desk desk(h.installation()->database_file(s("hqfix")));
    desk.commit();
    bench::compare_measured((name + ", cold").constData(), code, floor, rounds, {}, [&] {
        put_back();
        desk.commit();
    });
    os::clock::reset();
}

const bool registered = bench::add_case("reorg", run);

}  // namespace
