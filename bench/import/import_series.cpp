// The booking import's cases, each 200 bookings of the own booking server imported one by one
// (bookings.h) against the floor of import_floor.h:
//   new bookings        without allocation, a new guest each: goals ratio 3, 30 ms a booking
//   with allocation     the same with the room allocation over 400 rooms (the floor adds the
//                       room free test): goal 1.5
//   matching            the bookers sought in a guest file of 300,000 guests by e-mail, every
//                       other one found, the others new guests going into the file's
//                       e-mail and sound indexes: goal 2
// Before the rounds the code imports the series once, booking by booking, each booking's
// rows taken (bench::written_rows); the floor then writes them again and both sides' rows
// are compared by count and sum per table, and the floor's look-ups must find what the code
// found (the room booked, the guest matched). Every round starts from the same files. Each
// side's syncs and processor time are printed beside the wall times: the code's booking
// transaction carries the guest and reservation counters it draws, as the floor's does.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include <QStringList>

#include "engines/sync/booking_import.h"
#include "platform/db/installation.h"
#include "bench_syncs.h"
#include "bench_timing.h"
#include "bookings.h"
#include "bench_cases.h"
#include "import_floor.h"
#include "import_house.h"
#include "import_run.h"

namespace bench_import {

namespace {

using bench::written_rows;

int env(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

struct series {
    const char* name;
    int rooms;
    bool allocation;
    int guests;            // of the guest file before the series
    bool every_other;      // every other booker is a guest of the file
    double goal;
};

// The booker of booking n: a guest of the file (its number) or 0 for a new one.
int guest_of(const series& s, int n) { return s.every_other && n % 2 == 0 ? 1 + (n * 1499) % s.guests : 0; }

// The run of the connection WEB1; its session is opened before the code's side, as the
// synchronisation form holds it for the whole run.
std::unique_ptr<import_run> new_run(import_house& h)
{
    return std::make_unique<import_run>(h.installation(), h.root(), QStringLiteral("WEB1"), QStringLiteral("001001"));
}

// The code's side: the run imports the bookings one by one; `before` and `after` go round
// every booking (untimed use only).
void import_series(import_run& run, const series& s, int bookings, const std::function<void(int)>& before,
                   const std::function<void(int)>& after)
{
    engines::sync::booking_import imp(run);
    for (int n = 0; n < bookings; ++n) {
        fill_booking(run.booking(), n, guest_of(s, n));
        if (before)
            before(n);
        if (!imp.create_main() || !run.problems.isEmpty()) {
            std::fprintf(stderr, "%s: booking %d not imported: %s %s\n", s.name, n, qPrintable(run.problems.join(u'|')),
                         qPrintable(run.save_failure));
            std::exit(1);
        }
        if (after)
            after(n);
    }
}

booking_lookups lookups_of(const series& s, int n)
{
    const xbase::date from = arrival_of(n);
    booking_lookups l;
    const int g = guest_of(s, n);
    l.mail = (g > 0 ? QStringLiteral("guest%1@example.org").arg(g) : QStringLiteral("booker%1@example.net").arg(n)).toUtf8();
    l.first_night = from.jdn();
    l.allocation = s.allocation;
    return l;
}

void run_series(const series& s)
{
    const int bookings = env("HQ_IMPORT_BOOKINGS", 200);
    import_house h;
    h.rooms(s.rooms, s.allocation);
    if (s.guests > 0) {
        const double filled = bench::ms([&] { h.guests(s.guests); });
        std::printf("guest file of %d guests filled in %.0f ms\n", s.guests, filled);
    }
    const std::vector<std::pair<QByteArray, QString>> files{{"hqvar", h.file("hqvar")}, {"hqshared", h.file("hqshared")}};
    written_rows total(files), each(files);
    if (s.guests > 0) {
        total.appended_only("s_guest");
        each.appended_only("s_guest");
    }
    // the code once, booking by booking, each booking's rows taken
    std::vector<booking_writes> writes(static_cast<size_t>(bookings));
    total.snapshot();
    import_series(*new_run(h), s, bookings, [&](int) { each.snapshot(); }, [&](int n) {
        each.diff();
        writes[size_t(n)] = each.changes();
    });
    total.diff();
    const auto code_rows = tally(total.changes());
    std::printf("%s: the code wrote %s (%lld rows, %.1f a booking)\n", s.name, total.summary().constData(), total.rows(),
                double(total.rows()) / bookings);
    long long per_booking = 0;
    for (const booking_writes& w : writes)
        for (const written_rows::table_changes& c : w)
            per_booking += c.t->by_trigger ? 0 : (long long)(c.added.size() + c.changed.size() + c.removed.size());
    std::printf("%s: %.1f rows written a booking\n", s.name, double(per_booking) / bookings);
    total.undo();

    QStringList rooms;
    for (int r = 1; r <= s.rooms; ++r)
        rooms << QStringLiteral("R%1").arg(r, 3, 10, QLatin1Char('0'));
    import_floor floor(h.file("hqvar"), h.file("hqshared"), rooms);
    // the floor once: the same rows, the same rooms and guests found
    for (int n = 0; n < bookings; ++n) {
        const import_floor::answer got = floor.write(lookups_of(s, n), writes[size_t(n)]);
        const import_floor::answer code = import_floor::answer_of(writes[size_t(n)]);
        if (got.room != code.room || got.guest_found != code.guest_found) {
            std::fprintf(stderr, "%s: booking %d: the floor found room '%s' and %s, the code '%s' and %s\n", s.name, n,
                         got.room.constData(), got.guest_found ? "the guest" : "no guest", code.room.constData(),
                         code.guest_found ? "the guest" : "no guest");
            std::exit(1);
        }
    }
    total.diff();
    if (tally(total.changes()) != code_rows) {
        std::fprintf(stderr, "%s: the floor's rows differ from the code's: %s\n", s.name, total.summary().constData());
        std::exit(1);
    }
    total.undo();

    // each side starts from the same files, the code with a run opened beforehand
    std::unique_ptr<import_run> run = new_run(h);
    bool run_used = false;
    const auto back = [&] {
        total.diff();
        total.undo();
        if (run_used) {
            run.reset();
            run = new_run(h);
            run_used = false;
        }
    };
    const bench::measured_comparison r = bench::compare_measured(
        s.name,
        [&] {
            import_series(*run, s, bookings, {}, {});
            run_used = true;
        },
        [&] {
            for (int n = 0; n < bookings; ++n)
                floor.write(lookups_of(s, n), writes[size_t(n)]);
        },
        env("HQ_BENCH_ROUNDS", 7), {"import", "raw rows", 0}, back);
    std::printf("%s: %d bookings, %.2f ms a booking (goal: ratio %.1f%s)\n", s.name, bookings, r.code.wall / bookings, s.goal,
                s.allocation || s.guests ? "" : ", 30 ms a booking");
    std::fflush(stdout);
}

const bool registered = bench::add_case("new bookings", [] { run_series({"new bookings", 10, false, 0, false, 3}); }) &&
                        bench::add_case("with allocation", [] { run_series({"with allocation", 400, true, 0, false, 1.5}); }) &&
                        bench::add_case("matching", [] {
                            run_series({"matching", 10, false, env("HQ_IMPORT_GUESTS", 300000), true, 2});
                        });

}  // namespace

}  // namespace bench_import
