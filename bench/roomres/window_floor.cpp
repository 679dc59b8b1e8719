/*
 * Computes each room's free beds over a fixed span of nights straight from SQLite. The constructor
 * prepares two statements, which each run binds anew to one org and firm. A run takes the room
 * list, from memory if no change was noticed, adds the day rows into a flat room-by-night table,
 * and subtracts each room's fullest night from its beds.
 */
#include "window_floor.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace bench {

window_floor::window_floor(const QString& file, long long first, long long last, long long bed_unit)
    : db_(file), change_(db_.handle()), first_(first), last_(last), bed_unit_(double(bed_unit))
{
    rooms_ = db_.prepare("SELECT building, floor, corridor, room, bed, sparebed, rtype, supply, sanitary, descript, bgcolor, "
                         "dfrom, dto FROM s_room WHERE _del = 0 AND org = ?1 AND firm = ?2 ORDER BY room");
    // The callback in run reads these columns by position (0, 2, 5, 10, 11, 12), so reordering
    // them changes the counts. The inner join drops day rows without a live booking.
    days_ = db_.prepare("SELECT d.regdate, d.guest_r, d.quota, d.qdays, d.qhours, d.reduce_q, d.ident, d.position, d.match1, "
                        "d.reg, h.room, h.beds, h.bfill, h.info, h.sex, h.mix FROM s_reser_d d JOIN s_reser_hq h "
                        "ON h._del = 0 AND h.org = d.org AND h.firm = d.firm AND h.ident = d.ident AND h.position = d.position "
                        "WHERE d._del = 0 AND d.org = ?1 AND d.firm = ?2 AND d.regdate >= ?3 AND d.regdate <= ?4 "
                        "ORDER BY d.regdate, d.guest_r, d.quota, d.ident, d.position");
}

const window_floor::house_rooms& window_floor::rooms_of(const QByteArray& org, const QByteArray& firm)
{
    // Must precede the lookup; a change drops the lists of all houses, not just this one.
    if (change_.moved())
        kept_.clear();
    // The separator keeps "1" + "23" apart from "12" + "3".
    const QByteArray key = org + '|' + firm;
    if (const auto it = kept_.find(key); it != kept_.end())
        return it->second;
    house_rooms& h = kept_[key];
    each_row(bind_all(rooms_, org, firm), [&](sqlite3_stmt* st) {
        const QByteArray name = bytes(st, 3).trimmed();
        if (h.at.emplace(name, h.rooms.size()).second)   // a room listed twice: its first row counts
            h.rooms.push_back({name, integer(st, 4)});
    });
    return h;
}

answer window_floor::run(const QByteArray& org, const QByteArray& firm)
{
    const house_rooms* house = nullptr;
    // Counts both ends, so last_ must not lie before first_.
    const size_t nights = size_t(last_ - first_ + 1);
    std::vector<long long> used;   // beds taken, night by night of each room
    // Rooms and day rows come from one snapshot; the house pointer stays valid afterwards, as
    // kept_ is cleared only by a later rooms_of.
    db_.in_read_transaction([&] {
        house = &rooms_of(org, firm);
        const std::vector<room>& rooms = house->rooms;
        const std::unordered_map<QByteArray, size_t>& at = house->at;
        used.assign(rooms.size() * nights, 0);
        each_row(bind_all(days_, org, firm, first_, last_), [&](sqlite3_stmt* st) {
            // an allotment holds no bed of a room, nor does a reduced row
            if (bytes(st, 2) == "0" || bytes(st, 5) == "U")
                return;
            // Trimmed as in rooms_of, or padded names would not match.
            const auto it = at.find(bytes(st, 10).trimmed());
            if (it == at.end())
                return;
            // The query's date bounds keep the index inside the room's slice: with 7 nights, room
            // 2 on the fourth night is 2 * 7 + 3 = 17. Each row rounds up alone, so two half beds
            // take two.
            used[it->second * nights + size_t(integer(st, 0) - first_)] += (long long)std::ceil((real(st, 11) + real(st, 12)) / bed_unit_);
        });
    });
    const std::vector<room>& rooms = house->rooms;
    answer a;
    for (size_t i = 0; i < rooms.size(); ++i) {
        const auto night = used.begin() + std::ptrdiff_t(i * nights);
        // Not clamped: 3 beds with nights of 1, 4 and 2 give -1.
        a.row(rooms[i].name, rooms[i].beds - *std::max_element(night, night + std::ptrdiff_t(nights)));
    }
    return a.sorted();
}

}  // namespace bench
