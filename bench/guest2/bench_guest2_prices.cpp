// The special-prices page's grid against the raw SQL of the same reads over the same file
// (grid_floor.cpp on the raw kit), both sides in turn in every round, the grid's cells
// compared with the floor's rows first:
//   grid 500 / 10,000   one fill of the grid of a price date: 500 articles open to guest
//                       prices, each with 20 dated list prices (10,000 rows), and the
//                       guest's stored row of every article (SQL under one read
//                       transaction: the entry's stored rows of the date in one range read,
//                       the articles in code order, then per article the newest list price
//                       not after the date, each article's row of the grid kept:
//                       its code, name, list price and stored values)
// Goal: ratio at most 2, the grid under 100 ms.
// HQ_BENCH_ROUNDS=n runs n rounds in place of 9 (for a profiler).
#include <cstdio>

#include <QApplication>

#include "bench_timing.h"
#include "fixtures/house_fixture.h"
#include "grid_floor.h"
#include "framework/forms/form_page.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "guests/s_guest.h"
#include "guests/s_guest7.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

using fixtures::house_fixture;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 9;
    framework::g().user.g_user = s("BENCH     ");
    house_fixture h;
    h.house();
    const QString guest = house_fixture::guest_no(1);
    const xbase::date day = fixtures::ymd(2030, 6, 10);
    h.guest(guest, s("ABC"));
    h.hold_rows();
    for (int a = 0; a < 500; ++a) {
        const QString art = QStringLiteral("A%1").arg(a, 5, 10, QChar(u'0'));
        h.article(art, {{s("guestp"), s("Y")}, {s("artd1"), QStringLiteral("Article %1").arg(a)}, {s("vat"), s("19")}});
        for (int p = 0; p < 20; ++p)
            h.insert(s("s_pricelist"), {{s("article"), art}, {s("pricedate"), fixtures::ymd(2020 + p / 2, 1 + (p % 2) * 6, 1)},
                                        {s("pricea"), xbase::decimal(10 + a % 50 + p)}});
        h.insert(s("s_guest_p"), {{s("guest"), guest}, {s("orgc"), h.org()}, {s("firmc"), h.firm()}, {s("article"), art},
                                  {s("pricedate"), day}, {s("guestpr"), s("P ")}, {s("jdiscount"), xbase::decimal(a % 7)}});
    }
    h.release_rows();

    nelvform::set_installation(h.installation());
    guests::s_guest f(guests::s_guest::options{h.org(), h.firm(), nullptr});
    f.start();
    if (!f.session().at(s("s_guest")).seek(h.org() + h.firm() + guest, db::seek_mode::exact))
        qFatal("no guest");
    f.bar->navrefresh();
    f.show_page(7);
    auto* page = forms::find_page<guests::s_guest7>(f);
    if (!page || page->entries() != 1 || page->i_grid1->rows() != 500)
        qFatal("the grid shows %d rows", page ? page->i_grid1->rows() : -1);

    bench::guest2::grid_floor raw(h.root() + s("/DATA_VAR/hqvar.db"), h.org().toLatin1(), h.firm().toLatin1(), guest.toLatin1());
    const long long jdn = day.jdn();
    const auto floor = [&] { raw.fill(jdn); };
    // the grid's cells against the floor's rows, before the rounds
    page->i_grid1->fillgrid();
    floor();
    bench::answer shown;
    for (int r = 0; r < page->i_grid1->rows(); ++r) {
        QByteArray l;
        for (const char* f : {"article", "artd1", "pricea", "jdiscount", "jdis1", "jdis2", "jdis3", "jdis4", "jdis5", "jdis6", "jdis7",
                              "jdisa", "jdisb", "jdisc", "jdisd", "jdise", "jdisf", "guestpr"})
            l += (l.isEmpty() ? "" : "|") + page->i_grid1->cell(r, s(f)).toUtf8();
        shown.line(l);
    }
    bench::expect_same("grid 500 / 10,000", shown, raw.last());
    const bench::comparison r = bench::compare("grid 500 / 10,000", [&] { page->i_grid1->fillgrid(); }, floor, rounds);
    std::printf("goal: ratio at most 2 (%s), grid under 100 ms (%s)\n", r.ratio <= 2 ? "met" : "missed",
                r.code < 100 ? "met" : "missed");
    return 0;
}
