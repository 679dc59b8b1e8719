#include "roomplan_floor.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace bench::plan {

roomplan_floor::roomplan_floor(const QString& file, const QByteArray& org, const QByteArray& firm) : db_(file), org_(org), firm_(firm)
{
    rooms_ = db_.prepare("SELECT room, building, floor, corridor, bed, sparebed, rtype, supply, sanitary, descript, bgcolor, "
                         "dfrom, dto, bednames, articler FROM s_room WHERE _del = 0 AND org = ?1 AND firm = ?2 ORDER BY room");
    days_ = db_.prepare("SELECT regdate, guest_r, quota, ident, position, qdays, qhours, reduce_q, match1, reg FROM s_reser_d "
                        "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND regdate >= ?3 AND regdate <= ?4 "
                        "ORDER BY _del, org, firm, regdate, guest_r, quota, ident, position");
    const QByteArray idents = " IN (SELECT ident FROM s_reser_d WHERE _del = 0 AND org = ?1 AND firm = ?2 AND regdate >= ?3 "
                              "AND regdate <= ?4)";
    hq_ = db_.prepare("SELECT ident, position, room, beds, bfill, fix, info, sex, mix, rtypeused, checkio, match1r "
                      "FROM s_reser_hq WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident" + idents);
    heads_ = db_.prepare("SELECT ident, reg, match1, billed, st_hqbed, st_hqrtype, overbook, bgcolor, fgcolor "
                         "FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident" + idents);
    paths_ = db_.prepare("SELECT ident, position, checkio, number FROM s_reser_p WHERE _del = 0 AND org = ?1 "
                         "AND firm = ?2 AND ident" + idents);
}

void roomplan_floor::bind(sqlite3_stmt* st, long long first, int days)
{
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, org_.constData(), int(org_.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, firm_.constData(), int(firm_.size()), SQLITE_STATIC);
    if (sqlite3_bind_parameter_count(st) >= 4) {
        sqlite3_bind_int64(st, 3, first);
        sqlite3_bind_int64(st, 4, first + days - 1);
    }
}

long long roomplan_floor::read(long long first, int days)
{
    long long sum = 0;
    rows = 0;
    for (sqlite3_stmt* st : {rooms_, days_, hq_, heads_, paths_}) {
        bind(st, first, days);
        sum += raw_db::read_all(st, rows);
    }
    return sum;
}

answer roomplan_floor::placed(long long first, int days)
{
    std::vector<QByteArray> rooms;
    std::map<std::pair<QByteArray, long long>, QByteArray> room_of;   // (ident, position) -> room
    std::map<QByteArray, std::vector<std::set<QByteArray>>> in_room;   // room -> day -> idents
    bind(rooms_, first, days);
    each_row(rooms_, [&](sqlite3_stmt* st) { rooms.push_back(bytes(st, 0).trimmed()); });
    bind(hq_, first, days);
    each_row(hq_, [&](sqlite3_stmt* st) { room_of[{bytes(st, 0), integer(st, 1)}] = bytes(st, 2).trimmed(); });
    bind(days_, first, days);
    each_row(days_, [&](sqlite3_stmt* st) {
        // a day row's booking by its reservation and position, as stored in both tables
        const auto it = room_of.find({bytes(st, 3), integer(st, 4)});
        if (it == room_of.end())
            return;
        auto& by_day = in_room[it->second];
        by_day.resize(size_t(days));
        by_day[size_t(integer(st, 0) - first)].insert(bytes(st, 3));
    });
    answer a;
    a.row("rooms", (long long)rooms.size());
    for (const QByteArray& room : rooms) {
        QByteArray line = room;
        const auto it = in_room.find(room);
        for (int d = 0; d < days; ++d)
            line += '|' + QByteArray::number(it == in_room.end() ? 0 : (long long)it->second[size_t(d)].size());
        a.line(line);
    }
    return a;
}

}  // namespace bench::plan
