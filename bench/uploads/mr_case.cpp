// (d) mr: the meeting-room list of 40 rooms (ten masters with two sub-rooms each) over 900
// days with 10,000 bookings, the code's build against the grouped read of the same rows
// through the sqlite3 C API filling the same letters. Both sides must give the same text.
#include <cstdio>

#include "mr_floor.h"
#include "../bench_timing.h"
#include "fixtures/house_fixture.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "engines/sync/mr_upload.h"
#include "bench_cases.h"

namespace {

using fixtures::house_fixture;
using fixtures::ymd;

QString s(const char* t) { return QString::fromUtf8(t); }

constexpr int rooms = 40, days = 900, bookings = 10000;

QString room_code(int r) { return s("CR%1").arg(r, 2, 10, QLatin1Char('0')); }

void fill(house_fixture& h, const xbase::date& first)
{
    h.house();
    h.hold_rows();
    for (int r = 0; r < rooms; ++r)
        h.insert(s("s_croom"), {{s("croom"), room_code(r)}, {s("hierarchy"), r < 10 ? s("1") : r < 30 ? s("2") : s(" ")},
                                {s("dfrom"), r == 39 ? first.add_days(400) : xbase::date()}});
    // Master m gets rooms 10 + 2m and 11 + 2m, so the ten masters use up rooms 10 to 29 exactly,
    // with no sub-room shared.
    for (int m = 0; m < 10; ++m)
        for (int k = 0; k < 2; ++k)
            h.insert(s("s_croom_s"), {{s("croom"), room_code(m)}, {s("croomsub"), room_code(10 + 2 * m + k)}});
    // With `opencroom` set the floor starts the closing a day after `dfrom`, so offsets 101 to 110
    // are closed and offset 100 stays open.
    h.insert(s("s_closed"), {{s("dfrom"), first.add_days(100)}, {s("dto"), first.add_days(110)}, {s("opencroom"), xbase::value(true)}});
    for (int b = 0; b < bookings; ++b) {
        // The factor 7 shares no divisor with 40, so the bookings reach every room. Starts run
        // from -40 to 899, and each fiftieth booking is 45 days long, so some cross the window's
        // edges: booking 0 runs from -40 to 5 and shows on the first six days only.
        const int room = (b * 7) % rooms, start = (b * 13) % (days + 40) - 40, length = b % 50 == 0 ? 45 : b % 3;
        fixtures::row r{{s("ident"), house_fixture::ident(s("C%1").arg(b))}, {s("croom"), room_code(room)},
                        {s("period1"), first.add_days(start)}, {s("period2"), first.add_days(start + length)}};
        // Since b % 12 is either b % 6 or 6 more, a booking holds 3 or 9 hours: b = 5 fills 13 to
        // 15 and b = 11 fills 13 to 21.
        for (int k = 8 + b % 6; k <= 10 + b % 12; ++k)
            r.emplace_back(QStringLiteral("own%1").arg(k, 2, 10, QLatin1Char('0')), s("B"));
        h.insert(s("s_reser_cr"), r);
    }
    h.release_rows();
}

void run()
{
    // Both builds take this window as arguments, the floor as day numbers, with the last day
    // included.
    const xbase::date first = ymd(2027, 1, 1), last = first.add_days(days - 1);
    house_fixture h;
    const double filled = bench::ms([&] { fill(h, first); });
    std::printf("house of %d meeting rooms, %d bookings filled in %.0f ms\n", rooms, bookings, filled);
    db::session ss(h.installation());
    bench::uploads::mr_floor floor(h.installation()->database_file(s("hqvar")));
    QString code_text;
    const auto code = [&] { code_text = engines::sync::meeting_room_list(ss, framework::house_key(h.org(), h.firm()), first, last); };
    code();
    // The first build fills `code_text`, and the timing starts only once it is known to be
    // non-empty and equal to the floor's.
    if (code_text != floor.run(first.jdn(), last.jdn()) || code_text.isEmpty()) {
        std::fprintf(stderr, "mr: the floor's text differs from the code's (%lld characters)\n", (long long)code_text.size());
        std::exit(1);
    }
    const double once = bench::ms(code);
    std::printf("mr: one build %.0f ms, %lld characters\n", once, (long long)code_text.size());
    bench::compare("mr: meeting rooms of 40 rooms x 900 days, 10,000 bookings", code, [&] { floor.run(first.jdn(), last.jdn()); }, 7,
                   {"build", "grouped read"});
}

// Initialising this constant is what registers the case; main() does not name it.
const bool registered = bench::add_case("mr", run);

}  // namespace
