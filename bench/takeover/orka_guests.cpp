// (b) orka guests: the guest step over 50,000 rows of 0001 (the guests from 3000 on deleted,
// every row written with its rules, the counter set) against the same delete, raw prepared
// inserts of the same stored cells and the counter set under its record lock, in one
// transaction over the guest and house files (orka_guests_floor.cpp), the cells and the
// counter taken from the step's own first run. The guest rows (every column) and the counter
// row are compared before timing.
// Goal: ratio 3.
#include <cstdio>

#include <sqlite3.h>

#include "bench_raw.h"
#include "bench_row_diff.h"
#include "bench_timing.h"
#include "engines/takeover/orka_guests.h"
#include "engines/takeover/orka_run.h"
#include "engines/takeover/orka_text.h"
#include "fixtures/house_fixture.h"
#include "orka_bench_export.h"
#include "orka_guests_floor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "bench_cases.h"

namespace {

using xbase::value;

void run()
{
    fixtures::house_fixture h;
    h.house();
    h.insert(QStringLiteral("c_number"), {{QStringLiteral("field"), QStringLiteral("guest")}, {QStringLiteral("nnumber"), xbase::decimal(1)}});
    bench_takeover::orka_sizes n;
    bench_takeover::write_export(h.root(), n);
    const QString file = h.installation()->database_file(QStringLiteral("hqshared"));
    const auto code = [&] {
        engines::takeover::orka_context c(h.session(), h.root(), {}, {});
        c.org = c.orgc = h.org();
        c.firm = c.firmc = h.firm();
        c.errors.open(nullptr);
        engines::takeover::orka_guests::guests(c);
    };
    // the floor (orka_guests_floor.cpp) learns the step's rows from its first run, and its
    // counter from what that run wrote to the house file
    const QString var = h.installation()->database_file(QStringLiteral("hqvar"));
    bench::written_rows house({{"hqvar", var}});
    bench::takeover::orka_guests_floor raw_floor(file, var);
    house.snapshot();
    code();
    house.diff();
    std::printf("orka guests: the step writes to the house file: %s\n", house.summary().constData());
    raw_floor.learn(engines::takeover::orka::guest_number(engines::takeover::orka_guests::first_guest).toUtf8(), house.changes());
    const bench::answer by_code = raw_floor.tables();
    // the counter put back, so that the floor's write of it is compared too
    house.undo();
    const auto raw = [&] { raw_floor.run(); };
    raw();
    bench::expect_same("orka guests", by_code, raw_floor.tables());
    std::printf("orka guests: %lld rows and the counter compared equal\n", raw_floor.rows());
    bench::compare(QStringLiteral("orka guests (%1 rows)").arg(n.guests).toUtf8().constData(), code, raw, 5, {"guest step", "raw inserts"});
}

const bool registered = bench::add_case("orka guests", run);

}  // namespace
