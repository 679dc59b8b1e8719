// The bookings of the import benchmark as the own booking server's answer hands them to the
// import: booking n (from 0) of the series, three nights from 1 July 2030 + n % 40 days for
// two persons, one article (the room), one allotment line a night taking a double room of
// slot 0, and its booker (a guest of the guest file by e-mail when `guest` is above 0, else a
// new one).
#pragma once

#include <QString>

#include "engines/sync/booking_record.h"
#include "platform/xbase/convert.h"
#include "import_house.h"

namespace bench_import {

inline xbase::date arrival_of(int n) { return july(n % 40); }

inline QString iso(const xbase::date& d) { return xbase::dtos(d).insert(6, u'-').insert(4, u'-'); }

inline void fill_booking(engines::sync::booking_record& r, int n, int guest = 0)
{
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    r.clear();
    const xbase::date from = arrival_of(n);
    const QString last = guest > 0 ? s("Guest%1").arg(guest) : s("Booker%1").arg(n);
    const QString mail = guest > 0 ? s("guest%1@example.org").arg(guest) : s("booker%1@example.net").arg(n);
    const std::pair<const char*, QString> entries[] = {
        {"booking", s("START")},   {"regnr", QString::number(10 + n)}, {"f_regnr", s("BK-%1").arg(n)}, {"type", s("B")},
        {"lastname", last},        {"firstname", s("Ann")},            {"mail", mail},                   {"zip", s("1010")},
        {"city", s("Vienna")},     {"arrival", iso(from)},             {"depart", iso(from.add_days(3))},
        {"arrivaltime", s("143000")}, {"per", s("2")},                 {"board_type", s("HP")},          {"currency", s("EUR")},
        {"total", s("240.00")},    {"paid", s("N")}};
    for (const auto& [k, v] : entries)
        r.add(s(k), v);
    r.add(s("article"), s("START"));
    r.add(s("arnr"), s("ROOM"));
    r.add(s("summe"), s("240.00"));
    r.add(s("preis"), s("80.00"));
    r.add(s("name"), s("Double room"));
    r.add(s("uarr"), iso(from));
    r.add(s("article"), s("STOP"));
    for (int night = 0; night < 3; ++night)
        r.add(s("quota"), iso(from.add_days(night)) + s(" -1 0"));
}

}  // namespace bench_import
