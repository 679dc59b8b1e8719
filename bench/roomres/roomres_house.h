// The house of the room allocation benchmarks: 300 rooms and 2,000 beds with 300,000 day
// rows over two years (paths of 7 nights, each with one room booking in one of the first
// 200 rooms) and the reservations B1 (60 guests) and B2 (120) over 14 nights. The floor of
// the window's reads is window_floor.cpp, whose rooms' free beds are compared with the work
// rows' (free_beds).
#pragma once

#include <chrono>
#include <random>

#include "bench_raw.h"
#include "bench_timing.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace roomres_bench {

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;
using xbase::value;

inline const date first_night = ymd(2030, 1, 1);
inline const date stay_arrival = ymd(2030, 12, 1);
constexpr int rooms = 300, stay_nights = 14, path_nights = 7, total_days = 730;
constexpr long long day_rows = 300000;

using bench::median;
using bench::ms_since;

inline void build(house_fixture& h)
{
    h.house({{QStringLiteral("showf_r"), decimal(30)}});
    db::session& s = h.session();
    db::cursor& room = s.open(QStringLiteral("s_room"), QStringLiteral("gen_room"));
    for (int i = 0; i < rooms; ++i) {
        room.append();
        room.replace(QStringLiteral("org"), h.org());
        room.replace(QStringLiteral("firm"), h.firm());
        room.replace(QStringLiteral("room"), QString::number(1000 + i));
        room.replace(QStringLiteral("bed"), decimal(i < 200 ? 7 : 6));  // 1,400 + 600 = 2,000 beds
        room.replace(QStringLiteral("rtype"), QString::number(i % 8 + 1));
        room.replace(QStringLiteral("building"), i < 150 ? QStringLiteral("A") : QStringLiteral("B"));
        // three floors of two corridors of 25 rooms in each building
        room.replace(QStringLiteral("floor"), QString::number(i % 150 / 50 + 1));
        room.replace(QStringLiteral("corridor"), i % 50 < 25 ? QStringLiteral("N") : QStringLiteral("S"));
    }
    s.save({&room});
    db::cursor& days = s.open(QStringLiteral("s_reser_d"), QStringLiteral("gen_days"));
    db::cursor& hq = s.open(QStringLiteral("s_reser_hq"), QStringLiteral("gen_hq"));
    std::mt19937 rng(7);
    const long long paths = day_rows / path_nights;
    for (long long p = 0; p < paths; ++p) {
        const QString ident = xbase::padr(QStringLiteral("G%1").arg(p), 17);
        const date arrival = first_night.add_days(long(p % (total_days - path_nights)));
        // The other guests in the first 200 rooms: the last 100 (building B, floors 2 and 3)
        // stay free for the allocation cases.
        const QString r = QString::number(1000 + int(rng() % 200));
        for (int n = 0; n < path_nights; ++n) {
            days.append();
            days.replace(QStringLiteral("org"), h.org());
            days.replace(QStringLiteral("firm"), h.firm());
            days.replace(QStringLiteral("ident"), ident);
            days.replace(QStringLiteral("position"), decimal(1));
            days.replace(QStringLiteral("regdate"), arrival.add_days(n));
            days.replace(QStringLiteral("quota"), QStringLiteral("1"));
            days.replace(QStringLiteral("reduce_q"), QStringLiteral("Y"));
            days.replace(QStringLiteral("beds"), decimal(1));
            days.replace(QStringLiteral("match1"), QStringLiteral("GUEST %1").arg(p));
            days.replace(QStringLiteral("reg"), QString::number(p));
        }
        hq.append();
        hq.replace(QStringLiteral("org"), h.org());
        hq.replace(QStringLiteral("firm"), h.firm());
        hq.replace(QStringLiteral("ident"), ident);
        hq.replace(QStringLiteral("position"), decimal(1));
        hq.replace(QStringLiteral("room"), r);
        hq.replace(QStringLiteral("beds"), decimal(1));
        hq.replace(QStringLiteral("sex"), QString::number(int(rng() % 3) + 1));
        if (p % 3000 == 2999)
            s.save({&days, &hq});
    }
    s.save({&days, &hq});
    h.reservation(QStringLiteral("B1"), QStringLiteral("1"), house_fixture::guest_no(1));
    h.path(QStringLiteral("B1"), 1, stay_arrival, stay_nights, 60);
    h.reservation(QStringLiteral("B2"), QStringLiteral("1"), house_fixture::guest_no(2));
    h.path(QStringLiteral("B2"), 1, stay_arrival, stay_nights, 120);
    h.insert(QStringLiteral("s_roompa"), {{QStringLiteral("descript"), QStringLiteral("GROUP")},
                                          {QStringLiteral("do1"), true}, {QStringLiteral("do2"), true}});
}

// The stored units of one bed of a room booking (its beds and bfill keep their decimals).
inline long long bed_unit(db::session& s)
{
    const db::cursor& hq = s.at(QStringLiteral("s_reser_hq"));
    long long unit = 1;
    for (int k = 0; k < hq.def().field(hq.field_index(QStringLiteral("beds"))).decimals; ++k)
        unit *= 10;
    return unit;
}

// The work rows' free beds, "room|free" in the rooms' order: what window_floor answers.
inline bench::answer free_beds(db::cursor& w)
{
    bench::answer a;
    for (bool on = w.go_top(); on && !w.eof(); on = w.skip(1))
        a.row(w.text(QStringLiteral("room")).trimmed(), w.number(QStringLiteral("free")).to_int());
    return a.sorted();
}

}  // namespace roomres_bench
