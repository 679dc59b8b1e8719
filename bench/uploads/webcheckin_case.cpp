// (e) webcheckin: the web check-in document of 1,000 reservations (a path of three nights, two
// room bookings, a bill of four lines each, 500 customers), the code's document against a raw
// read of the same rows through the sqlite3 C API written with a plain QXmlStreamWriter
// (webcheckin_floor.cpp). Both documents are compared, element by element, before the rounds.
#include <cstdio>

#include "webcheckin_floor.h"
#include "../bench_timing.h"
#include "fixtures/house_fixture.h"
#include "fixtures/recording_run.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "framework/globals.h"
#include "engines/sync/webcheckin_upload.h"
#include "bench_cases.h"

namespace {

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

QString s(const char* t) { return QString::fromUtf8(t); }

constexpr int reservations = 1000, customers = 500;

void fill(house_fixture& h)
{
    h.house();
    h.hold_rows();
    for (int r = 0; r < 100; ++r)
        h.room(s("R%1").arg(r, 3, 10, QLatin1Char('0')), 4, 1);
    for (int g = 1; g <= customers; ++g)
        h.guest(house_fixture::guest_no(g), s("IND"), {{s("lastname"), s("Guest %1").arg(g)}, {s("firstname"), s("First")},
                                                       {s("email"), s("g%1@guest.test").arg(g)}, {s("city"), s("Wien")}});
    for (int r = 0; r < reservations + 200; ++r) {
        const QString id = s("W%1").arg(r);
        h.reservation(id, QString::number(1000 + r), house_fixture::guest_no(1 + r % customers),
                      {{s("ruser01"), r < reservations ? s("WEB") : s("NO")}, {s("arrival"), xbase::datetime::from_parts(ymd(2027, 3, 1), 14)},
                       {s("departure"), xbase::datetime::from_parts(ymd(2027, 3, 4), 10)}});
        h.path(id, 1, ymd(2027, 3, 1), 3, 2);
        house_fixture::stay st;
        st.ident = id;
        h.days(st, ymd(2027, 3, 1), 3);
        h.booking(id, 1, s("R%1").arg(r % 100, 3, 10, QLatin1Char('0')));
        h.booking(id, 1, s("R%1").arg((r + 50) % 100, 3, 10, QLatin1Char('0')));
        h.journal_head(id, 1, {{s("amount"), dec("300")}, {s("currency"), s("EUR")}});
        for (const char* article : {"ROOM", "BREAKF", "CITY", "CASH"})
            h.journal_line(id, 1, s(article), ymd(2027, 3, 1), 1, dec("75"), s("1"), dec("10"),
                           {{s("jtype"), article[1] == 'A' ? s("P") : s(" ")}, {s("amount"), dec("75")}, {s("eamount"), dec("75")}});
    }
    h.release_rows();
}

// A document as an answer: a line an element, so that a difference shows where it is.
bench::answer lines_of(const QByteArray& xml)
{
    bench::answer a;
    for (const QByteArray& piece : xml.split('<'))
        a.line(piece);
    return a;
}

void run()
{
    house_fixture h;
    const double filled = bench::ms([&] { fill(h); });
    std::printf("house of %d reservations filled in %.0f ms\n", reservations + 200, filled);
    fixtures::recording_run r(h, s("nelv"));
    r.connect(s("WEB1"), {{s("in_server"), xbase::value(s("booking.test"))}, {s("in_stype"), xbase::value(s("A"))}});
    engines::sync::webcheckin_settings set = engines::sync::webcheckin_settings::read(r.config(), s("A"));
    set.tabs = s("keys");  // the document alone: no room booking marked
    const QString condition = s("s_reser.ruser01 = \"WEB\"");
    bench::uploads::webcheckin_floor floor(h.installation()->database_file(s("hqvar")), h.installation()->database_file(s("hqshared")),
                                           framework::g().inst.g_currency);
    QByteArray xml;
    const auto code = [&] { xml = engines::sync::webcheckin_reservations(r, condition, set).xml; };
    code();
    if (xml.count("<s_reser>") != reservations) {
        std::fprintf(stderr, "webcheckin: the code's document holds %d reservations\n", int(xml.count("<s_reser>")));
        std::exit(1);
    }
    bench::expect_same("webcheckin", lines_of(xml), lines_of(floor.run()));
    std::printf("webcheckin: one build %.0f ms, %lld bytes\n", bench::ms(code), (long long)xml.size());
    bench::compare("webcheckin: document of 1,000 reservations", code, [&] { floor.run(); }, 7, {"build", "raw read"});
}

const bool registered = bench::add_case("webcheckin", run);

}  // namespace
