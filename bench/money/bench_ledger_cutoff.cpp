// bench_ledger_cutoff: the guest-ledger cut-off's selection of the period's reservations
// (engines::money::ledger_cutoff::period, through the table layer) against the same grouped query
// read straight from the database file (cutoff_floor.cpp); the identities compared first.
//
// The house: 2,000 reservations with three nights each inside the period and 6,000 with
// their nights before or after it (a year of day rows); HQ_CUTOFF_SCALE scales both counts
// (default 1; the ratio is the figure, not the time).
//
// Case:
//   selection   the identities of the reservations with nights in the period, one per
//               reservation in identity order. Goal: ratio at most 1.5 against the floor.
//
// Output:  selection 2000: layer <ms> ms, raw <ms> ms, ratio R   (interleaved, median of 9 rounds)
#include <cstdio>

#include <QCoreApplication>
#include <QDir>

#include "bench_timing.h"
#include "cutoff_floor.h"
#include "engines/money/ledger_cutoff.h"
#include "fixtures/house_fixture.h"
#include "platform/db/session.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double scale = qEnvironmentVariableIsSet("HQ_CUTOFF_SCALE") ? qEnvironmentVariable("HQ_CUTOFF_SCALE").toDouble() : 1.0;
    const int inside = std::max(10, int(2000 * scale));
    const int outside = std::max(30, int(6000 * scale));
    const xbase::date after = ymd(2030, 6, 9), upto = ymd(2030, 6, 30);
    house_fixture h;
    h.house();
    h.hold_rows();
    for (int r = 0; r < inside + outside; ++r) {
        house_fixture::stay st;
        st.ident = house_fixture::ident(QStringLiteral("R%1").arg(r, 6, 10, QLatin1Char('0')));
        st.beds = dec("1");
        st.number = 1;
        // inside: three nights from 10 June on; outside: three nights in the rest of the year
        const xbase::date first = r < inside ? after.add_days(1 + r % 19) : (r % 2 ? ymd(2030, 1, 1).add_days(r % 150)
                                                                                    : ymd(2030, 7, 1).add_days(r % 150));
        h.days(st, first, 3);
    }
    h.release_rows();
    std::printf("house: %d reservations in the period, %d outside, %d day rows\n", inside, outside, (inside + outside) * 3);

    bench::money::cutoff_floor raw(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")), h.org().toUtf8(), h.firm().toUtf8());
    std::vector<QString> selected;
    const auto layer = [&] { selected = engines::money::ledger_cutoff::period(h.session(), framework::house_key(h.org(), h.firm()), after, upto); };
    const auto direct = [&] { raw.period(after.jdn(), upto.jdn()); };
    layer();
    direct();
    bench::answer by_code;
    for (const QString& i : selected)
        by_code.line(i.toUtf8());
    bench::expect_same("selection", by_code, raw.last());
    if (selected.size() != size_t(inside)) {
        std::printf("selection: %zu reservations, expected %d\n", selected.size(), inside);
        return 1;
    }
    const QByteArray name = QByteArrayLiteral("selection ") + QByteArray::number(inside);
    bench::compare(name.constData(), layer, direct);
    return 0;
}

