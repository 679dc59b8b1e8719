// bench_reser_propagate: what follows a reservation's save, and its expert copy, against the
// raw SQL of the same work, under the offscreen platform.
//
//   pickup diff 500 lines    the pick-up step after a save that left the 500 invoice lines of
//                            a reservation (250 groups) unchanged: the groups after the save
//                            against those noted when editing began, nothing to log.
//                            Floor (propagate_floor.cpp): one GROUP BY over the same lines,
//                            prepared once, each group's figures compared with those read
//                            when editing began; the groups compared first.
//   expert copy 20x30        the form's expert copy of a reservation with 20 paths of 30
//                            nights in 40 rooms (600 board and 600 day rows) and its write in
//                            one transaction, the room check of every save included. Floor:
//                            the new identity drawn from its counter (c_number "ident") in a
//                            transaction of its own, as the copy draws it when it begins,
//                            long before its save; then the rows the copy stores (head, paths,
//                            room bookings, board rows, day rows: learnt from a copy of the
//                            code's) inserted under that identity and the room check's reads
//                            (every booking of the copy's rooms on the copy's nights, with the
//                            rooms' beds: one statement, every row stepped) in one write
//                            transaction; the rows both copies store compared first.
//
// The floors' statements are prepared once, as the layer keeps its own. The copy is removed
// again after each round, outside the times. Interleaved rounds, the one
// that went first goes second in the next; medians of the times and of the per-round ratios.
// Output: <case>: layer <ms> ms, raw <ms> ms, ratio <r>. HQ_BENCH_ROUNDS=n runs n rounds of each
// (for a profiler).
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>

#include "bench_raw.h"
#include "bench_timing.h"
#include "propagate_floor.h"
#include "engines/reservation/reser_save.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/form/reser_copy.h"
#include "reservation/form/reser_propagate.h"
#include "reservation/form/s_reser.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

const int rounds = qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 15;
const xbase::date arrival = ymd(2030, 6, 10);

QString s(const char* t) { return QString::fromLatin1(t); }

std::string ident_text(const QString& tag) { return house_fixture::ident(tag).toStdString(); }

void report(const char* name, const std::vector<double>& layer, const std::vector<double>& floor)
{
    std::vector<double> ratio;
    for (size_t i = 0; i < layer.size(); ++i)
        ratio.push_back(layer[i] / floor[i]);
    std::printf("%s: layer %.2f ms, raw %.2f ms, ratio %.2f\n", name, bench::median(layer), bench::median(floor), bench::median(ratio));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    framework::g() = {};
    framework::g().run.g_autostart = true;
    framework::g().inst.g_org = s("001");
    framework::g().inst.g_firm = s("001");
    framework::g().inst.g_currency = s("EUR ");
    framework::g().user.g_user = s("BENCH     ");
    os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
    framework::set_session_rules(engines::reservation::session_rules());
    reservation::register_forms();
    forms::messages::set_responder([](const forms::question&) { return 2; });

    house_fixture h;
    h.house();
    QString type(60, u' ');
    type[1] = u'Y', type[5] = u'Y';
    h.code(s("regcode"), s("01"), type);
    h.guest(house_fixture::guest_no(1), s("ST"), {{s("name1"), s("Bench")}});
    for (int r = 1; r <= 40; ++r)
        h.room(QStringLiteral("R%1").arg(r, 3, 10, QChar(u'0')), 4, 1);
    const auto at = [](xbase::date d, int hour) { return value(xbase::datetime::from_parts(d, hour)); };

    // --- pick-up: 500 lines in 250 groups ------------------------------------------------
    h.reservation(s("LINES"), s("1"), house_fixture::guest_no(1), {{s("regcode"), s("01")}});
    h.session().begin();
    for (int i = 0; i < 500; ++i)
        h.journal_line(s("LINES"), 1 + i / 100, QStringLiteral("A%1").arg(i % 125, 3, 10, QChar(u'0')), arrival.add_days(i % 2), 1,
                       dec("40"), s("1"), dec("10"),
                       {{s("eamount"), dec("40")}, {s("etaxa"), dec("4")}, {s("epricea"), dec("40")}, {s("artd1"), s("Night")}});
    h.session().commit();

    // --- copy: 20 paths of 30 nights, two rooms each -----------------------------------------
    h.reservation(s("COPY"), s("2"), house_fixture::guest_no(1),
                  {{s("regcode"), s("01")}, {s("store"), s("Y")}, {s("arrival"), at(arrival, 14)},
                   {s("departure"), at(arrival.add_days(30), 10)}, {s("count"), dec("20")}, {s("number"), dec("40")}});
    const QString copy_ident = house_fixture::ident(s("COPY"));
    h.session().begin();
    for (int p = 1; p <= 20; ++p) {
        h.path(s("COPY"), p, arrival, 30, 2, {{s("count"), dec(QByteArray::number(p).constData())}, {s("boardtype"), s("HP")}});
        for (int k = 0; k < 2; ++k)
            h.booking(s("COPY"), p, QStringLiteral("R%1").arg(2 * p - 1 + k, 3, 10, QChar(u'0')), {{s("beds"), dec("1")}});
        house_fixture::stay st;
        st.ident = s("COPY");
        st.position = p;
        st.beds = dec("2");
        st.number = 2;
        h.days(st, arrival, 30);
        for (int n = 0; n < 30; ++n)
            h.insert(s("s_reser_bo"), {{s("ident"), copy_ident}, {s("pos"), dec(QByteArray::number(p).constData())},
                                       {s("regdate"), arrival.add_days(n)}, {s("position"), s("0001")}, {s("boardtype"), s("HP")},
                                       {s("quantity"), dec("2")}});
    }
    h.session().commit();

    nelvform::set_installation(h.installation());
    const xbase::value args[] = {value(s("001")), value(s("001"))};
    auto* f = dynamic_cast<reservation::s_reser*>(forms::form_registry::make(s("s_reser"), args));
    const QString hqvar = h.installation()->database_file(s("hqvar"));

    // the snapshot when editing began, as the edit button takes it
    f->ident(house_fixture::ident(s("LINES")));
    f->btns->navrefresh();
    f->save().snapshot();
    const QByteArray lines_ident = QByteArray::fromStdString(ident_text(s("LINES")));
    bench::pickup_floor pickup(hqvar, "001", "001", lines_ident);
    {
        bench::answer code;
        for (const auto& g : f->propagation().pickup().groups(framework::house_key(s("001"), s("001")), house_fixture::ident(s("LINES")), false))
            code.row(g.jtype, static_cast<long long>(g.day.jdn()), g.article);
        bench::expect_same("pickup diff 500 lines", code.sorted(), pickup.groups());
    }
    std::vector<double> layer, floor;
    int moved = -1;
    for (int i = 0; i < rounds; ++i) {
        const auto one = [&] { layer.push_back(bench::ms([&] { f->propagation().afterupdaterows(s("U")); })); };
        const auto two = [&] { floor.push_back(bench::ms([&] { moved = pickup.changes(); })); };
        if (i % 2) {
            two();
            one();
        } else {
            one();
            two();
        }
    }
    if (moved != 0 || f->propagation().pickup().pending() != 0)
        qFatal("pick-up: %d groups moved", moved);
    report("pickup diff 500 lines", layer, floor);

    // --- the copy -------------------------------------------------------------------------
    f->ident(copy_ident);
    f->btns->navrefresh();
    const QByteArray target = QByteArray::fromStdString(ident_text(s("RAWCOPY")));
    bench::copy_floor copy(hqvar);
    const auto code_copy = [&] {
        f->copies().cmdexpert_click();
        const QString made = f->session().at(s("s_reser")).text(s("ident"));
        f->save().write();
        return made;
    };
    const auto back_to_the_original = [&](const QString& made) {
        if (!f->btns->addmode())
            qFatal("copy: not in add mode");
        f->btns->cmdedit_click(true);
        copy.remove(made.toUtf8());
        for (db::cursor* c : f->save().tables().in_order())
            c->refresh();
        f->ident(copy_ident);
        f->btns->navrefresh();
    };
    int checked = 0;
    {
        // the rows the copy stores, learnt from one of the code's and compared with the floor's
        const QString made = code_copy();
        copy.learn(made.toUtf8(), target);
        const bench::answer code = copy.rows(made.toUtf8());
        back_to_the_original(made);
        checked = copy.run();
        bench::expect_same("expert copy 20x30", code, copy.rows(target));
        copy.remove(target);
    }
    if (checked != 40 * 30 * 2)
        qFatal("copy: the room check read %d rows", checked);
    layer.clear();
    floor.clear();
    for (int i = 0; i < rounds; ++i) {
        const auto one = [&] {
            QString made;
            layer.push_back(bench::ms([&] { made = code_copy(); }));
            back_to_the_original(made);
        };
        const auto two = [&] {
            floor.push_back(bench::ms([&] { checked = copy.run(); }));
            copy.remove(target);
        };
        if (i % 2) {
            two();
            one();
        } else {
            one();
            two();
        }
    }
    if (copy.draws() != rounds + 1)
        qFatal("copy: the identity's counter raised %lld times", copy.draws());
    report("expert copy 20x30", layer, floor);
    delete f;
    return 0;
}
