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
// Output:  <case>: tool <ms> ms, floor <ms> ms, ratio <r>
#include <cstdio>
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
    shell::reser_operations* ops = f.get();

    // Where the booking is now.
    QString at = room_name(1);
    auto other = [&] { return at == room_name(1) ? room_name(2) : room_name(1); };
    auto tool = [&] {
        shell::move_request r;
        r.record = record;
        r.position = 1;
        r.oldroom = at;
        r.newroom = other();
        const shell::move_outcome o = ops->move_room(r);
        if (!o.saved()) {
            std::fprintf(stderr, "move not saved: %s\n", qPrintable(o.reason));
            std::exit(1);
        }
        at = r.newroom;
    };
    auto floor = [&] {
        f->recno(record);
        f->path(1);
        reservation::s_reser7* page = reservation::rooms_page(*f);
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
    return 0;
}
