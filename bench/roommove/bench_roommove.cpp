// bench_roommove: a room move end to end, as the room plan and the move tool run it: a hidden
// reservation form positioned on the reservation and path, page 7 refreshed, the grid's
// move_room (fill, edit, release group by group, 12 guest beds and 4 fill-up beds booked in
// the new room, writetable after each, bed numbers, save). The floor is what a move cannot do
// without: one fill of the grid and one save of the same rows (the booking's room changed in
// the buffer and saved through the form's bar, with its derivation). Rounds interleave the
// two, each moving the booking to the other room; the median of the per-round ratios.
//
// The house: 60 rooms of 16 beds, 232 other reservations of 7 nights holding 4 beds each.
//
// The optimiser: a room plan on a house of 250 rooms of 8 beds (2,000 beds) over a 31-day
// window from a Monday, with 200 group reservations of 4 to 16 persons, each staying 1 to 4
// nights inside one calendar week and split over two rooms. The tool is the dialog's run in
// calendar weeks (mode 2), rule "nights": candidates, locks, take apart, rebuild, the score
// before and after with its plan refills. The floor replays the engine's calls the run
// made, as the dialog records them (keep and take apart, rebuild, room status, on the same
// paths in the same order), and refills the plan as many times as the run did. Each round's
// changes are reverted outside the timing.
//
// The score: m_optimize::score over 2,000 bed rows of 31 days against a plain loop over
// the same cells.
//
// Output:  <case>: tool <ms> ms, floor <ms> ms, ratio <r>
#include <cstdio>
#include <map>
#include <vector>

#include <QApplication>

#include "bench_timing.h"
#include "engines/room_booking_check.h"
#include "engines/session_rules.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/form/s_reser.h"
#include "reservation/reservation_forms.h"
#include "reservation/rooms/s_reser7.h"
#include "reservation/rooms/s_reser_room.h"
#include "engines/f_hq.h"
#include "engines/f_roomres.h"
#include "engines/reservation_context.h"
#include "framework/forms/nelvcombobox.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "plan/m_optimize.h"
#include "plan/plan_forms.h"

using fixtures::house_fixture;
using xbase::decimal;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

QString room_name(int i) { return QString::number(100 + i); }

void build(house_fixture& h, xbase::date arrival)
{
    h.house({{s("showf_r"), decimal(30)}});
    for (int i = 1; i <= 60; ++i)
        h.room(room_name(i), 16, 1);
    QString type01(60, u' ');
    type01[1] = u'Y';
    h.code(s("regcode"), s("01"), type01);
    h.guest(house_fixture::guest_no(1), s("ST"), {{s("name1"), s("Guest")}});
    auto stay = [&](const QString& id, int number, int fill, const QString& room, const QString& info) {
        h.reservation(id, id.mid(1), house_fixture::guest_no(1),
                      {{s("match1"), id}, {s("number"), decimal(number)}, {s("regcode"), s("01")}, {s("store"), s("Y")},
                       {s("quota"), s("1")}, {s("reduce_q"), s("Y")}});
        h.path(id, 1, arrival, 7, number,
               {{s("beds"), decimal(number + fill)}, {s("b1"), decimal(0)}, {s("n1"), decimal(0)},
                {s("bedsbooked"), decimal(number + fill)}, {s("bfill"), decimal(fill)}, {s("st_hqbed"), s("2")}});
        house_fixture::stay st;
        st.ident = id;
        st.beds = decimal(number + fill);
        st.number = number;
        h.days(st, arrival, 7);
        h.booking(id, 1, room, {{s("beds"), decimal(number)}, {s("bfill"), decimal(fill)}, {s("info"), info}});
    };
    // The moved booking fills rooms 101 and 102 in turn; the others hold 4 beds in rooms 103..160.
    stay(s("M1"), 12, 4, room_name(1), s("123456789/10/11/12/13/14/15/16"));
    for (int i = 0; i < 232; ++i)
        stay(QStringLiteral("O%1").arg(i), 4, 0, room_name(3 + i % 58), QString());
}

const xbase::date opt_first = xbase::date::from_ymd(2030, 6, 3);  // a Monday

struct opt_group {
    QString ident;
    int week = 0, day = 0, nights = 0, persons = 0;
};

std::vector<opt_group> build_groups(house_fixture& h)
{
    h.house({{s("showf_r"), decimal(30)}});
    for (int i = 0; i < 250; ++i)
        h.room(QString::number(1000 + i), 8, 1);
    h.guest(house_fixture::guest_no(1), s("ST"), {{s("name1"), s("Guest")}});
    std::vector<opt_group> groups;
    for (int i = 0; i < 200; ++i) {
        opt_group g;
        g.ident = QStringLiteral("G%1").arg(i);
        g.week = i % 4;
        const int j = i / 4;  // 50 groups a week, two rooms each
        g.day = j % 3;        // Monday to Wednesday
        g.nights = 1 + (j * 7) % 4;
        g.persons = 4 + (j * 5) % 13;
        const xbase::date from = opt_first.add_days(7 * g.week + g.day);
        h.reservation(g.ident, g.ident.mid(1), house_fixture::guest_no(1),
                      {{s("regcode"), s("21")}, {s("store"), s("Y")}, {s("quota"), s("1")}, {s("reduce_q"), s("Y")},
                       {s("nights"), decimal(g.nights)}, {s("number"), decimal(g.persons)}, {s("st_hqbed"), s("2")},
                       {s("st_hqrtype"), s("2")}});
        h.path(g.ident, 1, from, g.nights, g.persons,
               {{s("bedsbooked"), decimal(g.persons)}, {s("r1"), decimal(g.persons)}, {s("st_hqbed"), s("2")},
                {s("rtb1"), decimal(2)}});
        house_fixture::stay st;
        st.ident = g.ident;
        st.beds = decimal(g.persons);
        st.number = g.persons;
        st.regcode = s("21");
        h.days(st, from, g.nights);
        const int a = g.persons / 2;
        h.booking(g.ident, 1, QString::number(1000 + 2 * j), {{s("beds"), decimal(a)}, {s("b1"), decimal(a)}});
        h.booking(g.ident, 1, QString::number(1001 + 2 * j),
                  {{s("beds"), decimal(g.persons - a)}, {s("b1"), decimal(g.persons - a)}});
        groups.push_back(g);
    }
    return groups;
}

void bench_optimiser()
{
    house_fixture h;
    build_groups(h);
    framework::g().user.g_aoptim = true;
    nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
    plan::register_forms();
    plan::a_calendar host;
    host.start();
    host.set_first_day(opt_first);
    host.set_nights(31);
    auto* grid = dynamic_cast<plan::a_calendar06*>(host.active_grid());
    if (!grid) {
        std::fprintf(stderr, "no bed plan\n");
        std::exit(1);
    }
    plan::m_optimize dlg(host.first_day(), host.last_day(), host);
    dlg.findChild<nelvcombobox*>(s("i_weekly"))->setCurrentText(s("2"));
    dlg.findChild<nelvcombobox*>(s("i_rule"))->setCurrentText(s("1"));
    db::session& ses = host.session();

    // The floor replays the engine's calls the run made (recorded by the dialog), on the
    // same engine and cursors: the run without its search for candidates, its locks and
    // its progress.
    f_roomres& rr = dlg.engine();
    db::cursor& heads = ses.at(s("s_reser"));
    db::cursor& paths = ses.at(s("s_reser_p"));
    std::vector<plan::m_optimize::engine_call> calls;
    const auto revert = [&] {
        for (const char* a : {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_d", "s_reser_bo"})
            if (db::cursor* c = ses.find(s(a)))
                c->revert_all();
        ses.unlock_all();
        host.recordstoupdate.clear();
    };
    int refills = 0;
    auto tool = [&] {
        const int before = grid->fills();
        dlg.cmdstart_click();
        refills = grid->fills() - before;
        if (!dlg.failed_heads.empty()) {
            std::fprintf(stderr, "optimiser: %zu rebuilds failed\n", dlg.failed_heads.size());
            std::exit(1);
        }
    };
    auto floor = [&] {
        using call = plan::m_optimize::engine_call;
        std::map<std::pair<long long, long long>, f_roomres::auto_kept> kept;
        for (const call& c : calls) {
            heads.go_record(c.head);
            if (c.what == call::status) {
                rr.roomstatus();
                continue;
            }
            paths.go_record(c.path);
            if (c.what == call::take_apart) {
                kept[{c.head, c.path}] = rr.auto_keep();
                rr.cmd_del(c.flag);
            } else {
                rr.auto_rebuild(kept[{c.head, c.path}], c.flag);
            }
        }
        for (int i = 0; i < refills; ++i)
            host.refreshdata();
    };
    tool();
    calls = dlg.last_calls;
    revert();
    floor();
    revert();
    std::vector<double> t, fl, ratio;
    for (int round = 0; round < 7; ++round) {
        const double a = bench::ms(tool);
        revert();
        const double b = bench::ms(floor);
        revert();
        t.push_back(a);
        fl.push_back(b);
        ratio.push_back(b > 0 ? a / b : 0);
    }
    std::printf("optimiser mode 2, 200 groups, 2,000 beds, 31 days (%d plan refills): tool %.2f ms, floor %.2f ms, ratio %.2f\n",
                refills, bench::median(t), bench::median(fl), bench::median(ratio));

    // The score alone: 2,000 bed rows of 31 days.
    std::vector<engines::room_matrix::row> rows(2000);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t d = 0; d < 31; ++d)
            if ((r * 7 + d * 3) % 5 == 0 || (r + d) % 11 == 0) {
                rows[r].days[d].day = s("G");
                rows[r].days[d].bgcolor = (r + d) % 13 == 0 ? plan::m_optimize::fill_colour : 1000;
            }
    std::vector<const engines::room_matrix::row*> view;
    for (const auto& r : rows)
        view.push_back(&r);
    volatile long long sink = 0;
    auto est = [&] {
        for (int k = 0; k < 20; ++k)
            sink = sink + plan::m_optimize::score(view, 31).occupied;
    };
    auto plain = [&] {
        for (int k = 0; k < 20; ++k) {
            long long runs[32] = {}, occupied = 0, fill = 0;
            for (const auto* r : view) {
                long long run = 0;
                for (size_t d = 0; d < 31; ++d) {
                    if (!r->days[d].day.isEmpty()) {
                        (r->days[d].bgcolor == plan::m_optimize::fill_colour ? fill : occupied) += 1;
                        if (run)
                            ++runs[run];
                        run = 0;
                    } else {
                        ++run;
                    }
                }
                if (run)
                    ++runs[run];
            }
            long long sum = 0;
            for (long long i = 1; i <= 31; ++i)
                sum += i * i * i * runs[i];
            sink = sink + occupied + fill + (decimal(sum) / decimal(1000)).to_int();
        }
    };
    est();
    plain();
    std::vector<double> e, p, er;
    for (int round = 0; round < 31; ++round) {
        const double a = bench::ms(est) / 20;
        const double b = bench::ms(plain) / 20;
        e.push_back(a);
        p.push_back(b);
        er.push_back(b > 0 ? a / b : 0);
    }
    std::printf("estimate 2,000 x 31 cells: tool %.3f ms, floor %.3f ms, ratio %.2f\n", bench::median(e), bench::median(p),
                bench::median(er));
    framework::g().user.g_aoptim = false;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const xbase::date arrival = xbase::date::from_ymd(2030, 6, 10);
    os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
    framework::g().user.g_user = s("ANNA      ");
    framework::g().inst.g_org = s("001");
    framework::g().inst.g_firm = s("001");
    framework::set_session_rules(engines::session_rules());
    forms::messages::set_responder([](const forms::question&) { return 1; });
    house_fixture h;
    build(h, arrival);
    nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
    reservation::register_forms();

    const xbase::value args[] = {xbase::value(s("001")), xbase::value(s("001"))};
    std::unique_ptr<reservation::s_reser> f(
        dynamic_cast<reservation::s_reser*>(forms::form_registry::make(s("s_reser"), args)));
    db::cursor& k = f->session().at(s("s_reser1"));
    k.seek(s("001001") + house_fixture::ident(s("M1")), db::seek_mode::exact);
    const int record = int(k.recno());
    desk_api::reser_operations* ops = f.get();

    // Where the booking is now.
    QString at = room_name(1);
    auto other = [&] { return at == room_name(1) ? room_name(2) : room_name(1); };
    auto tool = [&] {
        desk_api::move_request r;
        r.record = record;
        r.position = 1;
        r.oldroom = at;
        r.newroom = other();
        const desk_api::move_outcome o = ops->move_room(r);
        if (!o.saved()) {
            std::fprintf(stderr, "move not saved: %s\n", qPrintable(o.reason));
            std::exit(1);
        }
        at = r.newroom;
    };
    auto floor = [&] {
        f->recno(record);
        f->path(1);
        reservation::rooms_page* page = forms::find_page<reservation::rooms_page>(*f);
        page->i_roomgrid->fillgrid();
        f->btns->cmdedit_click();
        db::cursor& hq = f->session().at(s("s_reser_hq"));
        hq.set_order(s("lkey"));
        hq.seek(s("001001") + house_fixture::ident(s("M1")) + s("  1") + xbase::padr(at, 9), db::seek_mode::exact);
        hq.replace(s("room"), xbase::padr(other(), 9));
        f->session().select(s("s_reser"));
        {
            engines::room_booking_check::capacity_override waive(f->session());
            f->set_noroomcheck(true);
            f->btns->cmdadd_click();
            f->set_noroomcheck(false);
        }
        if (f->btns->editmode()) {
            std::fprintf(stderr, "floor save refused: %s\n", qPrintable(f->btns->last_findings()));
            std::exit(1);
        }
        at = other();
    };
    // warm-up: page 7 made, both paths once
    tool();
    floor();
    std::vector<double> t, fl, ratio;
    for (int round = 0; round < 15; ++round) {
        const double a = bench::ms(tool);
        const double b = bench::ms(floor);
        t.push_back(a);
        fl.push_back(b);
        ratio.push_back(b > 0 ? a / b : 0);
    }
    std::printf("move_room 12 beds + 4 fill-up beds, saved: tool %.2f ms, floor %.2f ms, ratio %.2f\n", bench::median(t),
                bench::median(fl), bench::median(ratio));
    f.reset();
    nelvform::set_installation({});
    bench_optimiser();
    nelvform::set_installation({});
    return 0;
}
