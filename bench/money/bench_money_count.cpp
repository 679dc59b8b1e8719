// bench_money_count: money counts ("20", a head and one line per counted position: five
// here) booked through engines::money::money_count and the desk booking step, against bare
// transactions that write the same rows.
//
// The journal is filled first with heads of another desk (four lines each) to the size asked
// for: `bench_money_count [lines]`, 2,000,000 lines unless told (`bench_money_count 200000` for a quicker
// figure).
// Cases:
//   one process     200 counts booked in turn, each with another count of one position so
//                   that every click books. Floor: per count one raw transaction raising the
//                   desk's receipt and the journal's posting number by UPDATE and appending the
//                   head and its five lines as the code's count stored them
//                   (desk_journal_floor.h: no locks, no rows read afresh). One count of each is
//                   compared, row for row, before the times.
//   four processes  four processes booking 100 counts each at once, from the moment they are
//                   let go until the last is done. Floor: four processes of the raw transactions.
// Goal: ratio at most 2 in both cases.
//
// Output:  <case> (<lines> journal lines): booking <ms> ms, bare <ms> ms, ratio <r>
#include <cstdio>
#include <memory>

#include "desk_journal_bench.h"
#include "engines/money/desk_booking.h"
#include "engines/money/money_count.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using fixtures::dec;
using xbase::decimal;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

struct station {
    std::shared_ptr<db::installation> inst;
    db::session ss;
    nelv n;
    engines::money::desk_booking booking;
    engines::money::money_count count;
    explicit station(const QString& root)
        : inst(std::make_shared<db::installation>(root, fixtures::house_fixture::schema())), ss(inst),
          n(ss, nelv::owner_info{s("s_count"), true, s("001"), s("001")}), booking(ss, n, framework::g()), count(ss, n, framework::g()), raw(root)
    {
        ss.open(s("s_jhead"));
        ss.open(s("s_journal"));
        ss.open(s("s_firm")).set_order(s("lkey"));
        ss.at(s("s_firm")).seek(s("001001"));
        booking.ensure_desk_row(s("001"));
        count.build(s("001"), os::clock::today());
        // Five positions counted.
        count.sheet().scan({}, [&](db::cursor&) {
            count.enter(s("jquantity"), 2);
            return true;
        });
    }
    void book(int counts)
    {
        for (int k = 0; k < counts; ++k) {
            count.sheet().go_top();
            count.enter(s("jquantity"), 1 + k % 7);
            if (!count.book(booking, s("001")))
                std::fprintf(stderr, "a booking failed\n");
        }
    }
    // The floor: the rows of the station's last booking, written raw (desk_journal_floor.h).
    bench::desk_journal::raw_booking raw;
};

}  // namespace

int main(int argc, char** argv)
{
    return bench::desk_journal::run<station>(argc, argv, "counts", [](fixtures::house_fixture& h) {
        for (int k = 1; k <= 5; ++k)
            h.insert(s("s_countca"), {{s("article"), QString::number(k)}, {s("artd1"), QString::number(k)},
                                      {s("pricea"), decimal(10 * k)}, {s("currency"), s("EUR")}, {s("inp_qu"), s("Y")}});
    });
}
