// croom_plan: the rows of the meeting-room time-slot plan: one row per meeting room of a
// house and shown day with up to 24 time sections, the sections booked by the reservations'
// room bookings (s_reser_cr), blocks "S" where a related master or sub-room is booked, grey
// days where the house is closed for meeting rooms or the room is not valid, and an
// overbooking row "*" for each section booked twice. The page only reads.
#pragma once

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::availability {

inline constexpr long long white = 16777215, grey = 8421504, silver = 12632256;

struct croom_row {
    QString croom, croomorder, hierarchy, descript;
    xbase::date regdate;
    long long seatn = 0;
    QString overbooked = QStringLiteral(" ");
    std::array<QString, 24> section, ident;
    std::array<long long, 24> bgcolor{}, fgcolor{};
    croom_row() { bgcolor.fill(white); }
};

struct croom_request {
    framework::house_key house;
    xbase::date first;
    int nights = 0;          // 0 .. 31: the days first .. first + nights
    QString seatplan;
    int cols = 24;           // sections shown
    // the section of a booking's first and last day (f_hq::getslotstart / getslotend)
    std::function<int(const QString&)> slotstart, slotend;
};

// The time sections: the control text of the blank code of "getslot" as ",HH:MM,HH:MM,"
// (commas added at both ends); the section of a booking's start (0 for none or "00:00") and of
// its end (25 for none or "00:00").
QString slot_list(const QString& control);
int slot_start(const QString& sections, const QString& time);
int slot_end(const QString& sections, const QString& time);

class croom_plan {
public:
    // The rows in display order: croomorder + croom + day, each overbooking row after the
    // main row of its room and day.
    static std::vector<croom_row> fill(db::session& s, const croom_request& r);
    // The seat plans of conference room `croom` of `house` in code order: the code
    // (trimmed) and the seats (empty when none are stored).
    static std::vector<std::pair<QString, QString>> seat_plans(db::session& s, const framework::house_key& house,
                                                               const QString& croom);
};

}  // namespace engines::availability
