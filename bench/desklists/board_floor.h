// The housekeeping board's reads done raw (the floor of the board's fill): the same rows the
// board reads for a day, sqlite3 on the same file with the layer's page cache, statements
// prepared once, every column looked at.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDate>
#include <QString>

#include "bench_raw.h"
#include "bench_timing.h"

namespace bench {

// The board's eight grouped statements, its rooms and each room's newest problem report, as
// the store runs them: dates as their day numbers, date-times as seconds.
class board_floor {
public:
    board_floor(const QString& file, const QString& org, const QString& firm) : db_(file), org_(org.toUtf8()), firm_(firm.toUtf8())
    {
        const QByteArray joins = " FROM s_reser_p p JOIN s_reser h ON h._del = 0 AND h.org = p.org AND h.firm = p.firm AND h.ident = p.ident"
                                 " JOIN s_reser_hq hq ON hq._del = 0 AND hq.org = p.org AND hq.firm = p.firm AND hq.ident = p.ident"
                                 " AND hq.position = p.position"
                                 " WHERE h._del = 0 AND h.org = ?1 AND h.firm = ?2 AND h.departure >= ?8 AND p._del = 0 AND p.org = ?1 AND p.firm = ?2"
                                 " AND h.regcode LIKE '2%'";
        const auto add = [&](const QByteArray& sql, int kind) { st_.push_back({db_.prepare(sql.constData()), kind}); };
        add("SELECT hq.room, MIN(p.arrival)" + joins + " AND p.arrival >= ?3 AND p.arrival < ?4 GROUP BY hq.room", 10);
        add("SELECT hq.room, SUM(hq.beds), SUM(CASE WHEN p.checkio = '1' THEN hq.beds ELSE 0 END), MAX(SUBSTR(hq.match1r, 58, 3))" +
                joins + " AND p.arrival >= ?3 AND p.arrival < ?4 GROUP BY hq.room", 1);
        add("SELECT hq.room, SUM(hq.beds), SUM(CASE WHEN p.checkio = '8' THEN hq.beds ELSE 0 END)" + joins +
                " AND p.departure >= ?3 AND p.departure < ?4 GROUP BY hq.room", 1);
        add("SELECT hq.room, SUM(hq.beds) FROM s_reser_d rd"
            " JOIN s_reser_p p ON p._del = 0 AND p.org = rd.org AND p.firm = rd.firm AND p.ident = rd.ident AND p.position = rd.position"
            " JOIN s_reser h ON h._del = 0 AND h.org = rd.org AND h.firm = rd.firm AND h.ident = rd.ident"
            " JOIN s_reser_hq hq ON hq._del = 0 AND hq.org = rd.org AND hq.firm = rd.firm AND hq.ident = rd.ident AND hq.position = rd.position"
            " WHERE rd._del = 0 AND rd.org = ?1 AND rd.firm = ?2 AND rd.regdate = ?5 AND NOT (p.arrival >= ?3) AND h.departure >= ?3 AND h.regcode LIKE '2%'"
            " GROUP BY hq.room", 0);
        add("SELECT hq.room, MAX(p.departure)" + joins + " AND p.departure >= ?6 AND p.departure < ?4 GROUP BY hq.room", -7);
        for (const char* kind : {"C", "D", "S"})
            add(QByteArray("SELECT room, MAX(regdate) FROM s_rstatus WHERE _del = 0 AND org = ?1 AND firm = ?2 AND rstype = '") + kind +
                    "' AND regdate >= ?7 AND regdate <= ?5 GROUP BY room", 0);
        // The rest of what the board shows: the rooms, and each room's newest problem report:
        // its day from the key's index alone (room and day in it), then that report's row by
        // its whole key, one statement (the bare columns of MAX read every report's row of the
        // house's history, the note a memo)
        add("SELECT room, building, floor, corridor, bed, descript, dfrom, dto FROM s_room WHERE _del = 0 AND org = ?1 AND firm = ?2"
            " ORDER BY room", rest);
        add("SELECT n.room, n.day, s.rsinfo, s.probtype, s.closedate FROM (SELECT room, MAX(regdate) AS day FROM s_rstatus"
            " WHERE _del = 0 AND org = ?1 AND firm = ?2 AND rstype = 'R' AND regdate <= ?5 GROUP BY room) n"
            " JOIN s_rstatus s ON s._del = 0 AND s.org = ?1 AND s.firm = ?2 AND s.rstype = 'R' AND s.room = n.room AND s.regdate = n.day",
            rest);
    }
    // The time of the last read's eight grouped statements.
    double grouped_ms = 0;
    long long rows = 0;
    long long read(const QDate& d)
    {
        long long sum = 0;
        rows = 0;
        grouped_ms = 0;
        // the ten statements under one read transaction, as the board's reads
        db_.in_read_transaction([&] {
            for (auto& [st, kind] : st_) {
                bind_day(st, kind, d);
                const auto t0 = std::chrono::steady_clock::now();
                sum += bench::raw_db::read_all(st, rows);
                if (kind != rest)
                    grouped_ms += bench::ms_since(t0);
                if (qEnvironmentVariableIsSet("HQ_DESKLISTS_EACH"))
                    std::printf("  statement %s: %.1f ms\n", sqlite3_sql(st), bench::ms_since(t0));
            }
        });
        if (qEnvironmentVariableIsSet("HQ_DESKLISTS_EACH") && !planned_) {
            planned_ = true;
            long long ignored = 0;
            std::printf("  statistics rows: %lld\n", bench::raw_db::read_all(db_.prepare("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"), ignored));
            for (auto& [st, kind] : st_)
                db_.print_plan(sqlite3_sql(st));
        }
        return sum;
    }

    // The board's rows as the same statements give them, a line a room in room order:
    // room|beds|arrivals|checked in|departures|checked out|beds staying.
    answer rooms(const QDate& d)
    {
        struct figures {
            long long arrivals = 0, arrivalsci = 0, departs = 0, departsco = 0, stays = 0;
        };
        std::map<QByteArray, figures> fig;
        std::vector<std::pair<QByteArray, long long>> rooms;
        db_.in_read_transaction([&] {
            // the statements in the order the constructor prepared them
            for (size_t which = 0; which < st_.size(); ++which) {
                bind_day(st_[which].first, st_[which].second, d);
                each_row(st_[which].first, [&](sqlite3_stmt* row) {
                    const QByteArray room = bytes(row, 0).trimmed();
                    // a booking's beds (N 7 1) are stored in tenths
                    const auto beds = [&](int c) { return integer(row, c) / 10; };
                    if (which == 1) {
                        fig[room].arrivals = beds(1);
                        fig[room].arrivalsci = beds(2);
                    } else if (which == 2) {
                        fig[room].departs = beds(1);
                        fig[room].departsco = beds(2);
                    } else if (which == 3) {
                        fig[room].stays = beds(1);
                    } else if (which == 8) {
                        rooms.emplace_back(room, integer(row, 4));
                    }
                });
            }
        });
        answer a;
        for (const auto& [room, beds] : rooms) {
            const figures f = fig[room];
            a.row(room, beds, f.arrivals, f.arrivalsci, f.departs, f.departsco, f.stays);
        }
        return a;
    }

    // The rooms' open and solved problems as the board shows them, a line a room in room
    // order: room|solved|type|description (a report closed after the day is solved, an open
    // one a problem when it has a text or a type below 99).
    answer problems(const QDate& d)
    {
        std::map<QByteArray, QByteArray> shown;
        db_.in_read_transaction([&] {
            sqlite3_stmt* const st = st_.back().first;  // the newest reports
            bind_day(st, st_.back().second, d);
            each_row(st, [&](sqlite3_stmt* row) {
                const QByteArray info = bytes(row, 2), type = bytes(row, 3);
                const bool closed = sqlite3_column_type(row, 4) != SQLITE_NULL && integer(row, 4) != 0;
                if (closed ? integer(row, 4) >= d.toJulianDay() : (!info.trimmed().isEmpty() || (!type.trimmed().isEmpty() && type < "99")))
                    shown[bytes(row, 0).trimmed()] = QByteArray(closed ? "1" : "0") + '|' + type + '|' + info;
            });
        });
        answer a;
        for (const auto& [room, line] : shown)
            a.row(room, line);
        return a;
    }

private:
    static constexpr int rest = 100;

    // `st` reset and bound for day `d`: dates as day numbers, times as seconds from day 0.
    void bind_day(sqlite3_stmt* st, int kind, const QDate& d)
    {
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, org_.constData(), int(org_.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, firm_.constData(), int(firm_.size()), SQLITE_STATIC);
        const int n = sqlite3_bind_parameter_count(st);
        const auto bind = [&](int i, long long v) {
            if (n >= i)
                sqlite3_bind_int64(st, i, v);
        };
        const auto at = [](const QDate& day) { return day.toJulianDay() * 86400; };
        bind(3, at(d));
        bind(4, at(d.addDays(kind == 10 ? 10 : 1)));
        bind(5, d.toJulianDay());
        bind(6, at(d.addDays(-7)));
        bind(7, d.addDays(-7).toJulianDay());
        bind(8, at(d.addDays(kind == -7 ? -7 : 0)));
    }
    bench::raw_db db_;
    QByteArray org_, firm_;
    std::vector<std::pair<sqlite3_stmt*, int>> st_;
    bool planned_ = false;
};

}  // namespace bench
