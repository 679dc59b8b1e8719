// (a) allotment: the allotment list of 1,500 nights x 18 slots, every night changed, the
// code's list (one range of the allotment's day rows, compressed) against a covering-index
// range read of the same rows through the sqlite3 C API compressed alike. Both sides must
// give the same list.
#include <cstdio>

#include "allotment_floor.h"
#include "../bench_timing.h"
#include "fixtures/house_fixture.h"
#include "fixtures/recording_run.h"
#include "framework/globals.h"
#include "platform/db/installation.h"
#include "engines/sync/allotment_upload.h"
#include "bench_cases.h"

namespace {

using fixtures::house_fixture;
using fixtures::ymd;

QString s(const char* t) { return QString::fromUtf8(t); }

constexpr int nights = 1500, slots_per_day = 18;

int count_of(int night, int slot) { return ((night / 3) * 7 + slot * 5) % 11 - 2; }

void fill(house_fixture& h)
{
    h.house();
    h.allotment(s("Q1"), s("A1"), xbase::padl(s("1"), 10));
    h.hold_rows();
    for (int n = 0; n < nights; ++n) {
        std::vector<int> counts;
        for (int k = 0; k < slots_per_day; ++k)
            counts.push_back(count_of(n, k));
        h.allotment_day(s("Q1"), ymd(2027, 1, 1).add_days(n + (n >= 700 ? 3 : 0)), counts);  // a gap of three nights
    }
    h.release_rows();
}

void run()
{
    framework::g().inst.g_rtexweb = true;
    house_fixture h;
    const double filled = bench::ms([&] { fill(h); });
    std::printf("allotment of %d nights x %d slots filled in %.0f ms\n", nights, slots_per_day, filled);
    fixtures::recording_run r(h, s("nelv"));
    r.connect(s("WEB1"), {{s("in_server"), xbase::value(s("booking.test"))}, {s("reg"), xbase::value(s("A1"))}});
    bench::uploads::allotment_floor floor(h.installation()->database_file(s("hqvar")), slots_per_day);
    const QByteArray ident = house_fixture::ident(s("Q1")).toUtf8();
    QString list;
    const auto code = [&] { list = engines::sync::allotment_upload_list(r); };
    code();
    if (list.isEmpty() || list != floor.run(ident)) {
        std::fprintf(stderr, "allotment: the floor's list differs from the code's (%lld characters)\n", (long long)list.size());
        std::exit(1);
    }
    std::printf("allotment: one build %.1f ms, %lld characters\n", bench::ms(code), (long long)list.size());
    bench::compare("allotment: list of 1,500 nights x 18 slots, all changed", code, [&] { floor.run(ident); }, 9,
                   {"build", "range read"});
}

const bool registered = bench::add_case("allotment", run);

}  // namespace
