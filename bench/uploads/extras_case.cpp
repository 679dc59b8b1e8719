// (c) extras: the free units of 60 limited activities over 900 days with 50,000 activity
// bookings, the code's list against one grouped query of the bookings per article and day
// (and the activities read once) through the sqlite3 C API. Both sides must give the same list.
#include <cstdio>

#include "extras_floor.h"
#include "../bench_timing.h"
#include "fixtures/house_fixture.h"
#include "fixtures/recording_run.h"
#include "platform/db/installation.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "engines/sync/extras_upload.h"
#include "bench_cases.h"

namespace {

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

QString s(const char* t) { return QString::fromUtf8(t); }

constexpr int activities = 60, days = 900, bookings = 50000;

// Two padded digits make text order equal number order (ACT00 to ACT59), which matters because the
// floor sorts by article.
QString article(int a) { return s("ACT%1").arg(a, 2, 10, QLatin1Char('0')); }

void fill(house_fixture& h, const xbase::date& first)
{
    h.house();
    // The same day as `last` in run(), which the floor gets as its end; the two must change
    // together.
    h.date_default(s("actdays"), first.add_days(days - 1));
    h.hold_rows();
    // The limits run from 20 to 79, so none meets the 0 or 999 that the floor's query leaves out.
    for (int a = 0; a < activities; ++a)
        h.article(article(a), {{s("activity"), s("Y")}, {s("actmax"), xbase::decimal(20 + a)}});
    // The day offsets run from -10 to 919, so some bookings fall just outside the 900 days on
    // either side. Article and day repeat together every 1,860 bookings: numbers 10 and 1870 both
    // land on ACT10, offset 160. That pair gets 27 bookings of 2 units, 54 against a limit of 30,
    // so negative free counts occur too.
    for (int b = 0; b < bookings; ++b)
        h.insert(s("s_reser_a"), {{s("ident"), house_fixture::ident(s("E%1").arg(b / 5))}, {s("article"), article(b % activities)},
                                  {s("regdate"), first.add_days((b * 17) % (days + 30) - 10)}, {s("number"), xbase::decimal(1 + b % 3)},
                                  {s("packnum"), xbase::decimal(b % 2)}});
    h.release_rows();
}

void run()
{
    // The code's list is built without being given any dates, so the time is pinned before the
    // house is filled; the floor's window starts the day before it.
    os::clock::set(QDateTime(QDate(2027, 1, 2), QTime(12, 0)));
    const xbase::date first = ymd(2027, 1, 1), last = first.add_days(days - 1);
    house_fixture h;
    const double filled = bench::ms([&] { fill(h, first); });
    std::printf("house of %d activities, %d bookings filled in %.0f ms\n", activities, bookings, filled);
    fixtures::recording_run r(h, s("nelv"));
    r.connect(s("WEB1"), {{s("in_server"), xbase::value(s("booking.test"))}});
    bench::uploads::extras_floor floor(h.installation()->database_file(s("hqvar")));
    QString list;
    const auto code = [&] { list = engines::sync::extras_upload_list(r); };
    code();
    // Two empty lists would agree without proving anything, so an empty one fails as well.
    if (list.isEmpty() || list != floor.run(first.jdn(), last.jdn())) {
        std::fprintf(stderr, "extras: the floor's list differs from the code's (%lld characters)\n", (long long)list.size());
        std::exit(1);
    }
    std::printf("extras: one build %.0f ms, %lld characters\n", bench::ms(code), (long long)list.size());
    bench::compare("extras: 60 activities x 900 days, 50,000 bookings", code, [&] { floor.run(first.jdn(), last.jdn()); }, 7,
                   {"build", "grouped query"});
    // Cases share one process, so the pinned time must not reach the next one.
    os::clock::reset();
}

const bool registered = bench::add_case("extras", run);

}  // namespace
