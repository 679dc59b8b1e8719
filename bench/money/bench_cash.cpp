// bench_cash: the cash desk's sale form over a filled journal.
//
// The journal is filled first with issued sales of another desk (four lines each, the desk
// journals' common fill of desk_journal_bench.h: shift days and line accounts with them) to
// the size asked for: `bench_cash [lines]`, 2,000,000 lines unless told (`bench_cash 20000`
// for a quicker figure).
// Cases:
//   sale issue   a sale of 10 article lines paid by the pay button: the issue through the
//                billing page and the desk booking step, from the click to the booking's
//                commit (the whole click, with the drawer and the next bill, is shown beside).
//                Floor: one raw transaction raising the desk's receipt and the journal's
//                posting number by UPDATE and appending the head, its 10 lines and its payment
//                line as the code's sale stored them (desk_journal_floor.h). The lines are
//                entered before each round, untimed. Warm, and cold: another desk's commit to
//                the journal's and the configuration's files before each side of a round
//                (bench_other_desk.h; the session's kept lookups and reads dropped). Goal: ratio
//                at most 2 (the goal holds for cold).
//   painted      the form made, shown and painted once (its page with the billing page and
//                the buttons), a quick start included. Goal: under 300 ms.
//
// Output:  <case> (<lines> journal lines): sale <ms> ms, bare <ms> ms, ratio <r>   /   painted: <ms> ms
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QStringList>

#include "bench_other_desk.h"
#include "bench_timing.h"
#include "desk_journal_bench.h"
#include "engines/common/code_slots.h"
#include "engines/money/desk_booking.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/globals.h"
#include "money/money_forms.h"
#include "money/s_cash.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::house_fixture;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

void make_desk(house_fixture& h)
{
    h.house();
    h.code(s("vat"), s("1"), s("1900"), s("Full rate"));
    h.code(s("pos"), s("WS1"), s("001     Front desk"));
    h.article(s("COLA"), {{s("artd1"), s("Cola")}, {s("vat"), s("1")}, {s("account_j"), s("8400")}});
    h.article(s("CASH"), {{s("artd1"), s("Cash")}, {s("ptype"), s("0")}, {s("st_payment"), s("Y")}, {s("account_j"), s("1000")}});
    h.insert(s("s_pricelist"), {{s("article"), s("COLA")}, {s("pricedate"), fixtures::ymd(2020, 1, 1)}, {s("pricea"), dec("2.5")}, {s("pricec"), s("EUR ")}});
    engines::common::cmdcash_control pay;
    pay.set(engines::common::cmdcash_control::article, s("$CASH"));
    h.code(s("cmdcash"), s("02"), pay.str(), s("Cash"));
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const long long lines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2000000;
    framework::g() = {};
    framework::g().user.g_user = s("ANNA      ");
    framework::g().user.g_userorg = s("001");
    framework::g().user.g_userfirm = s("001");
    framework::g().inst.g_currency = s("EUR ");
    framework::g().inst.g_language = s("E ");
    framework::g().run.g_pos = s("WS1");
    reservation::register_forms();
    money::register_forms();
    forms::messages::set_responder([](const forms::question&) { return 1; });

    house_fixture h;
    make_desk(h);
    const double filled = bench::ms([&] { bench::desk_journal::fill_journal(h, lines); });
    std::printf("journal of %lld lines filled in %.0f ms\n", lines, filled);
    std::fflush(stdout);
    nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));

    // painted: made, started with a sale, shown and painted
    std::vector<double> painted;
    for (int round = 0; round < 5; ++round) {
        const double t = bench::ms([&] {
            const xbase::value args[] = {xbase::value(true)};
            std::unique_ptr<nelvform> f(forms::form_registry::make(s("s_cash"), args));
            f->resize(1100, 640);
            f->show();
            QApplication::processEvents();
            (void)f->grab();
            auto* cash = static_cast<money::s_cash*>(f.get());
            cash->undo_sale();
        });
        painted.push_back(t);
    }
    std::printf("painted (%lld journal lines): %.1f ms (goal under 300 ms)\n", lines, bench::median(painted));

    const xbase::value args[] = {xbase::value(true)};
    std::unique_ptr<money::s_cash> f(static_cast<money::s_cash*>(forms::form_registry::make(s("s_cash"), args)));
    // the floor writes the rows of the code's last sale (desk_journal_floor.h): one sale of
    // each first, their rows compared
    bench::desk_journal::raw_booking bare(h.root());
    for (int l = 0; l < 10; ++l)
        f->bill->add_article(s("COLA"), dec("1"));
    f->click_button(2);
    bare.learn();
    const bench::answer by_code = bare.last_booking();
    bare.book(1);
    bench::expect_same("sale issue", by_code, bare.last_booking());
    // the issue ends with the booking's commit; the click goes on to the drawer, the print
    // and the next bill
    std::chrono::steady_clock::time_point committed;
    engines::money::desk_booking::set_step_hook([&](std::string_view step) {
        if (step == "committed")
            committed = std::chrono::steady_clock::now();
    });
    // The sale reads the configuration through lookups the session keeps while its file
    // stands, and rows of the journal's file its own commit does not drop: cold, another
    // desk's commit to both files before each side of a round (after the lines are entered),
    // the goal's figure.
    bench::other_desk desk(QStringList{QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")),
                                       QDir(h.root()).filePath(QStringLiteral("DATA_FIX/hqfix.db"))});
    const auto issues = [&](bool cold) {
        // the rounds' order as bench::interleave takes it; a side's own figure is its step to
        // the commit (the code's) or its booking (the floor's), the lines entered untimed
        std::vector<double> sale, click, floor;
        const auto code = [&] {
            for (int l = 0; l < 10; ++l)
                f->bill->add_article(s("COLA"), dec("1"));
            if (cold)
                desk.commit();
            const auto t0 = std::chrono::steady_clock::now();
            f->click_button(2);
            click.push_back(bench::ms_since(t0));
            sale.push_back(std::chrono::duration<double, std::milli>(committed - t0).count());
        };
        const auto raw = [&] {
            if (cold)
                desk.commit();
            floor.push_back(bench::ms([&] { bare.book(1); }));
        };
        bench::interleave(9, code, raw);
        std::vector<double> ratio;
        for (size_t k = 0; k < sale.size(); ++k)
            ratio.push_back(floor[k] > 0 ? sale[k] / floor[k] : 0);
        std::printf("sale issue, 10 lines%s (%lld journal lines): sale %.1f ms, raw %.1f ms, ratio %.2f (goal at most 2); the whole "
                    "click with the next bill %.1f ms\n",
                    cold ? ", cold" : "", lines, bench::median(sale), bench::median(floor), bench::median(ratio), bench::median(click));
        std::fflush(stdout);
    };
    issues(false);
    issues(true);
    f->undo_sale();
    return 0;
}
