#include "window_floor.h"

namespace bench {

window_floor::window_floor(const QString& file, long long first, long long last) : db_(file), first_(first), last_(last)
{
    rooms_ = db_.prepare("SELECT building, floor, corridor, room, bed, sparebed, rtype, supply, sanitary, descript, bgcolor, "
                         "dfrom, dto FROM s_room WHERE _del = 0 AND org = ?1 AND firm = ?2 ORDER BY room");
    days_ = db_.prepare("SELECT d.regdate, d.guest_r, d.quota, d.qdays, d.qhours, d.reduce_q, d.ident, d.position, d.match1, "
                        "d.reg, h.room, h.beds, h.bfill, h.info, h.sex, h.mix FROM s_reser_d d JOIN s_reser_hq h "
                        "ON h._del = 0 AND h.org = d.org AND h.firm = d.firm AND h.ident = d.ident AND h.position = d.position "
                        "WHERE d._del = 0 AND d.org = ?1 AND d.firm = ?2 AND d.regdate >= ?3 AND d.regdate <= ?4 "
                        "ORDER BY d.regdate, d.guest_r, d.quota, d.ident, d.position");
}

long long window_floor::run(const QByteArray& org, const QByteArray& firm)
{
    long long sum = 0;
    db_.in_read_transaction([&] {
        each_row(bind_all(rooms_, org, firm), [&](sqlite3_stmt* st) {
            for (int c = 0; c < 13; ++c)
                sum += sqlite3_column_bytes(st, c);
        });
        each_row(bind_all(days_, org, firm, first_, last_), [&](sqlite3_stmt* st) {
            for (int c = 0; c < 16; ++c)
                sum += sqlite3_column_bytes(st, c);
        });
    });
    return sum;
}

}  // namespace bench
