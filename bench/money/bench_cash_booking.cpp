// bench_cash_booking: drawer heads ("40", a head and its line each) booked through the desk
// booking step against bare transactions that write the same rows.
//
// The journal is filled first with heads of another desk (four lines each) to the size asked
// for: `bench_cash_booking [lines]`, 2,000,000 lines unless told (`bench_cash_booking 200000` for a quicker
// figure).
// Cases:
//   one process     200 heads booked in turn through engines::money::shift_events. Floor: per head one
//                   raw transaction raising the desk's receipt and the journal's posting number
//                   by UPDATE and appending the head and its line as the code's booking stored
//                   them (desk_journal_floor.h: no locks, no rows read afresh, no shift record).
//                   One booking of each is compared, row for row, before the times.
//   four processes  four processes booking 100 heads each at once, from the moment they are let
//                   go until the last is done. Floor: four processes of the raw transactions.
// Goal: ratio at most 2 in both cases.
//
// Output:  <case> (<lines> journal lines): booking <ms> ms, bare <ms> ms, ratio <r>
#include <cstdio>
#include <memory>

#include "desk_journal_bench.h"
#include "engines/money/desk_booking.h"
#include "engines/money/shift_events.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

struct station {
    std::shared_ptr<db::installation> inst;
    db::session ss;
    nelv n;
    engines::money::desk_booking booking;
    engines::money::shift_events events;
    explicit station(const QString& root)
        : inst(std::make_shared<db::installation>(root, fixtures::house_fixture::schema())), ss(inst),
          n(ss, nelv::owner_info{s("s_eod"), true, s("001"), s("001")}), booking(ss, n, framework::g()), events(ss, n, booking), raw(root)
    {
        ss.open(s("s_jhead"));
        ss.open(s("s_journal"));
        ss.open(s("s_firm")).set_order(s("lkey"));
        ss.at(s("s_firm")).seek(s("001001"));
        booking.ensure_desk_row(s("001"));
    }
    void book(int count)
    {
        for (int k = 0; k < count; ++k) {
            engines::money::shift_events::request r;
            r.desk = s("001");
            r.transact = s("40");
            r.empty_line = true;
            if (!events.book(r))
                std::fprintf(stderr, "a booking failed\n");
        }
    }
    // The floor: the rows of the station's last booking, written raw (desk_journal_floor.h).
    bench::desk_journal::raw_booking raw;
};

}  // namespace

int main(int argc, char** argv) { return bench::desk_journal::run<station>(argc, argv, "heads"); }
