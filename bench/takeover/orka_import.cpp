// (d) orka import: the whole Orka run (rooms, meeting rooms, 50,000 guests and 20,000 contact
// persons, 30,000 reservations with 45,000 stay segments and 300,000 services, 20,000 open
// items posted) on a mid-size hotel's export, once, with the desk's session rules. Goal: under
// 10 minutes.
#include <cstdio>

#include "bench_timing.h"
#include "engines/reservation/session_rules.h"
#include "engines/takeover/orka_run.h"
#include "framework/general_procedures.h"
#include "fixtures/house_fixture.h"
#include "orka_bench_export.h"
#include "bench_cases.h"

namespace {

void run()
{
    // the program's session rules, as the desk runs them (the room bookings' check among them)
    framework::set_session_rules(engines::reservation::session_rules());
    fixtures::house_fixture h;
    h.house();
    h.insert(QStringLiteral("c_number"), {{QStringLiteral("field"), QStringLiteral("guest")}, {QStringLiteral("nnumber"), xbase::decimal(1)}});
    h.insert(QStringLiteral("c_number"), {{QStringLiteral("field"), QStringLiteral("journalno")}, {QStringLiteral("anumber"), QStringLiteral("01")}});
    bench_takeover::write_export(h.root());
    engines::takeover::orka_asker asker{[](const QString&, const QString& text, bool) { std::printf("  told: %s\n", qPrintable(text)); },
                               [](const QString&, const QString&) { return true; }};
    engines::takeover::orka_run::end e{};
    const double ms = bench::ms([&] { e = engines::takeover::orka_run::run(h.session(), h.root(), framework::house_key(h.org(), h.firm()), {}, asker); });
    std::printf("orka import: %.1f s (goal 600 s), %s\n", ms / 1000, e == engines::takeover::orka_run::end::converted ? "converted" : "with errors");
}

const bool registered = bench::add_case("orka import", run);

}  // namespace
