/*
 * Steps four prepared statements as nested lookups: the day rows drive the read, and each path or
 * head is fetched from inside that loop when a new one turns up. The statements are prepared once
 * in the constructor and bound again for every window.
 */
#include "gantt_fill_floor.h"

namespace bench::gantt {

raw_fill::raw_fill(const QString& hqvar, const QByteArray& org, const QByteArray& firm) : db_(hqvar), org_(org), firm_(firm)
{
    rooms_ = db_.prepare("SELECT * FROM s_room WHERE _del = 0 AND org = ?1 AND firm = ?2 ORDER BY org, firm, room");
    // The inner join drops a day row that has no undeleted booking of the same ident and position.
    days_ = db_.prepare("SELECT d.ident, d.position, d.regdate, d.guest_r, d.quota, d.match1, d.reg, b.room, b.beds, b.bfill, "
                        "b.info, b.sex FROM s_reser_d d JOIN s_reser_hq b ON b._del = 0 AND b.org = d.org AND b.firm = d.firm "
                        "AND b.ident = d.ident AND b.position = d.position WHERE d._del = 0 AND d.org = ?1 AND d.firm = ?2 "
                        "AND d.regdate >= ?3 AND d.regdate <= ?4 ORDER BY d._del, d.org, d.firm, d.regdate, d.guest_r, "
                        "d.quota, d.ident, d.position");
    // the fields the plan shows of a path and of a head
    path_ = db_.prepare("SELECT arrival, departure, number, checkio FROM s_reser_p WHERE _del = 0 AND org = ?1 AND firm = ?2 "
                        "AND ident = ?3 AND position = ?4");
    head_ = db_.prepare("SELECT match1, reg, bgcolor, fgcolor, st_hqbed, st_hqrtype, arrival, departure FROM s_reser WHERE _del = 0 "
                        "AND org = ?1 AND firm = ?2 AND ident = ?3");
    // Only the variable's presence counts, so a value of 0 prints the plans too.
    if (qEnvironmentVariableIsSet("HQ_GANTT_PLAN"))
        for (sqlite3_stmt* st : {rooms_, days_, path_, head_})
            db_.print_plan(sqlite3_sql(st));
}

std::set<QByteArray> raw_fill::read(long long first, int days)
{
    rows = 0;
    std::set<QByteArray> met;
    db_.in_read_transaction([&] {
        long long n = 0;
        raw_connection::read_all(bind_all(rooms_, org_, firm_), n);
        // Keyed by ident alone, as paths share a head: 0042/1 and 0042/2 cost two path reads but
        // one head read.
        std::set<QByteArray> heads;
        // Both bounds are inclusive, hence the - 1: first 2460000 with 7 days ends at 2460006.
        each_row(bind_all(days_, org_, firm_, first, first + days - 1), [&](sqlite3_stmt* st) {
            ++n;
            // Starts at 2 because ident and position are read below; asking for the byte length
            // makes SQLite fetch the value, numbers being turned into text.
            for (int c = 2; c < sqlite3_column_count(st); ++c)
                (void)sqlite3_column_bytes(st, c);
            const QByteArray ident = bytes(st, 0);
            const long long position = integer(st, 1);
            // each path and head read once, when the window first meets it
            if (met.insert(ident + '/' + QByteArray::number(position)).second) {
                raw_connection::read_all(bind_all(path_, org_, firm_, ident, position), n);
                // SQLite refuses new bindings on a statement stepped but not reset, and the next
                // path met binds this one again.
                sqlite3_reset(path_);
                if (heads.insert(ident).second) {
                    raw_connection::read_all(bind_all(head_, org_, firm_, ident), n);
                    sqlite3_reset(head_);
                }
            }
        });
        rows = n;
    });
    return met;
}

}  // namespace bench::gantt
