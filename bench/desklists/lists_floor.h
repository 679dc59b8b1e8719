// The raw floor of the stay lists' fills (bench_desklists): the reads of a list done raw (the
// period's paths with their heads, their room bookings with their room's type, the other paths
// of the same reservations, the issued key cards; for the in-house list from the day rows of
// the range) on the kit's connection, statements prepared once, one read transaction, and of
// the rows read the texts the list keeps for each row (its name, path, room column with one
// line per booking or a row per booking, the connecting mark), in the list's order (name, the
// list's date, reservation).
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

enum class list_of { arrivals, departures, in_house };

// A row of the list as the floor makes it: the texts the list holds for its grid.
struct floor_row {
    QString ident;
    int position = 0;
    QString text, reg, path, boardtype, pathinfo, st_hqbed, st_hqrtype, checkio, billed, jauto, match2, guarantee, token;
    QString rooms;
    long long arrival = 0, departure = 0, own = 0;   // seconds; `own` the list's date (arrival or departure)
    int nights = 0, number = 0, head_count = 0;
    long long bgcolor = 0, fgcolor = 0, auth = 0, bal = 0;
    bool connecting = false;
};

inline QString text_of(sqlite3_stmt* st, int c)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
}

inline QString trimmed_right(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

// A room booking's line of the room column: room(beds)/info vip.
inline QString room_line(sqlite3_stmt* st)
{
    const double beds = double(sqlite3_column_int64(st, 3)) / 10;   // N 7 1, stored in tenths
    QString t = text_of(st, 2).left(6).remove(u' ') + u'(' + QString::number(beds, 'f', std::fmod(beds, 1.0) == 0.0 ? 0 : 1) + u')';
    const QString info = trimmed_right(text_of(st, 4));
    if (!info.isEmpty())
        t += u'/' + info;
    const QString vip = trimmed_right(text_of(st, 5).mid(57, 3));
    if (!vip.isEmpty())
        t += u' ' + vip;
    return t;
}

struct key_hash {
    std::size_t operator()(const std::pair<QString, int>& k) const noexcept
    {
        return std::hash<QString>()(k.first) ^ (std::size_t(k.second) * 0x9e3779b97f4a7c15ull);
    }
};

// The floor of a list's fill: its reads done raw, and of the rows read the texts the list
// keeps for each row (its name, path, room column with one line per booking or a row per
// booking, the connecting mark), in the list's order (name, the list's date, reservation).
class lists_floor {
public:
    lists_floor(const QString& file, const QString& org) : db_(file), org_(org.toUtf8())
    {
        // The page cache the layer gives each of its files.
        long long ignored = 0;
        raw_db::read_all(db_.prepare("PRAGMA cache_size = -16384"), ignored);
        const QByteArray cols = "SELECT p.ident, p.position, p.count, p.arrival, p.departure, p.nights, p.number, p.boardtype, "
                                "p.pathinfo, p.st_hqbed, p.st_hqrtype, p.checkio, h.match1, h.reg, h.billed, h.jauto, h.match2, "
                                "h.guarantee, h.pinadi, h.regcode, h.count, h.cancelw, h.bgcolor, h.fgcolor, h.authamount, h.bvalue, h.pinad";
        const QByteArray from = " FROM s_reser_p p JOIN s_reser h ON h._del = 0 AND h.org = p.org AND h.firm = p.firm AND h.ident = p.ident "
                                "WHERE p._del = 0 AND p.org = ?1 AND p.firm = ?2 AND SUBSTR(h.regcode, 1, 1) = '2' AND ";
        // the arrivals and departures read the user field the list shows (ruser04)
        arrivals_ = db_.prepare((cols + ", h.ruser04" + from + "p.arrival >= ?3 AND p.arrival < ?4").constData());
        departures_ = db_.prepare((cols + ", h.ruser04" + from + "p.departure >= ?3 AND p.departure < ?4").constData());
        // The room bookings with their room's type, in key order, the other paths of the
        // same reservations and their issued key cards, as the list reads them.
        struct of_paths {
            sqlite3_stmt *rooms, *others, *cards;
        };
        const auto reads_of = [&](const char* cond) {
            const QByteArray in = QByteArray(" IN (SELECT p.ident FROM s_reser_p p WHERE p._del = 0 AND p.org = ?1 AND p.firm = ?2 AND ") +
                                  cond + ")";
            return of_paths{db_.prepare(("SELECT b.ident, b.position, b.room, b.beds, b.info, b.match1r, b.checkio, b.rtypeused, "
                                         "r.rtype FROM s_reser_hq b LEFT JOIN s_room r ON r._del = 0 AND r.org = b.org AND "
                                         "r.firm = b.firm AND r.room = b.room WHERE b._del = 0 AND b.org = ?1 AND b.firm = ?2 AND "
                                         "b.ident" + in + " ORDER BY b.ident, b.position, b.room").constData()),
                            db_.prepare(("SELECT q.ident, q.position, q.arrival, q.departure FROM s_reser_p q WHERE q._del = 0 "
                                         "AND q.org = ?1 AND q.firm = ?2 AND q.ident" + in).constData()),
                            db_.prepare(("SELECT c.ident, c.room, c.bed, c.issued FROM s_card c WHERE c._del = 0 AND c.org = ?1 "
                                         "AND c.firm = ?2 AND c.ident" + in).constData())};
        };
        const char* inhouse_cond = "p.ident IN (SELECT n.ident FROM s_reser_d n WHERE n._del = 0 AND n.org = ?1 AND n.firm = ?2 "
                                   "AND n.regdate >= ?3 AND n.regdate <= ?4)";
        const of_paths a = reads_of("p.arrival >= ?3 AND p.arrival < ?4"), d = reads_of("p.departure >= ?3 AND p.departure < ?4"),
                       i = reads_of(inhouse_cond);
        arrival_rooms_ = a.rooms, arrival_others_ = a.others, arrival_cards_ = a.cards;
        departure_rooms_ = d.rooms, departure_others_ = d.others;
        inhouse_rooms_ = i.rooms, inhouse_others_ = i.others, inhouse_cards_ = i.cards;
        house_ = db_.prepare("SELECT checkinh, checkinm, checkouth, checkoutm, account_p, account_c FROM s_firm WHERE _del = 0 "
                             "AND org = ?1 AND firm = ?2");
        days_ = db_.prepare("SELECT ident, position FROM s_reser_d WHERE _del = 0 AND org = ?1 AND firm = ?2 AND regdate >= ?3 "
                            "AND regdate <= ?4");
        inhouse_ = db_.prepare((cols + from + inhouse_cond).constData());
    }
    long long rows = 0;
    std::vector<floor_row> out;
    // The list of `kind` of house `firm` from `a` to `b` (seconds from the first day to the day
    // after the last; the in-house list: the day numbers of the day before the first and the
    // last), its rows in `out`, their order in order(); in one read transaction.
    void read(list_of kind, const QString& firm, long long a, long long b, bool per_room)
    {
        db_.in_read_transaction([&] { read_rows(kind, firm, a, b, per_room); });
    }
    // The rows in the list's order as "text|rooms|path|connecting": what the list shows.
    answer shown() const
    {
        answer s;
        for (int k : order_) {
            const floor_row& r = out[size_t(k)];
            s.row(r.text, r.rooms, r.path, r.connecting ? 1 : 0);
        }
        return s;
    }
    const std::vector<int>& order() const { return order_; }

private:
    void read_rows(list_of kind, const QString& firm, long long a, long long b, bool per_room)
    {
        rows = 0;
        out.clear();
        const QByteArray f = firm.toUtf8();
        const auto bind = [&](sqlite3_stmt* st, long long a, long long b) {
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, org_.constData(), int(org_.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 2, f.constData(), int(f.size()), SQLITE_STATIC);
            if (sqlite3_bind_parameter_count(st) >= 4) {
                sqlite3_bind_int64(st, 3, a);
                sqlite3_bind_int64(st, 4, b);
            }
        };
        const bool arrivals = kind == list_of::arrivals, departures = kind == list_of::departures;
        bind(house_, 0, 0);
        while (sqlite3_step(house_) == SQLITE_ROW) {
            ++rows;
            checkin_ = sqlite3_column_int(house_, 0) * 100 + sqlite3_column_int(house_, 1);
            account_ = text_of(house_, 4);
        }
        // the in-house list: the paths with a night of their own in the range
        std::unordered_set<std::pair<QString, int>, key_hash> staying;
        if (!arrivals && !departures) {
            bind(days_, a, b);
            while (sqlite3_step(days_) == SQLITE_ROW) {
                ++rows;
                staying.insert({text_of(days_, 0), sqlite3_column_int(days_, 1)});
            }
        }
        // 1. the paths with their heads
        sqlite3_stmt* paths = arrivals ? arrivals_ : departures ? departures_ : inhouse_;
        bind(paths, a, b);
        std::unordered_map<QString, std::vector<int>> several;   // reservation -> its rows
        while (sqlite3_step(paths) == SQLITE_ROW) {
            ++rows;
            floor_row r;
            r.ident = text_of(paths, 0);
            r.position = sqlite3_column_int(paths, 1);
            if (!staying.empty() && !staying.count({r.ident, r.position}))
                continue;
            // (the in-house list shows the room type's description there, which takes the
            // configuration; without one it stays blank)
            if (arrivals || departures)
                r.path = QString::number(sqlite3_column_int(paths, 2)) + u'/' + QString::number(sqlite3_column_int(paths, 20));
            r.arrival = sqlite3_column_int64(paths, 3);
            r.departure = sqlite3_column_int64(paths, 4);
            r.own = departures ? r.departure : r.arrival;
            r.nights = sqlite3_column_int(paths, 5);
            r.number = sqlite3_column_int(paths, 6);
            r.boardtype = text_of(paths, 7);
            r.pathinfo = text_of(paths, 8);
            r.st_hqbed = text_of(paths, 9);
            r.st_hqrtype = text_of(paths, 10);
            r.checkio = text_of(paths, 11);
            r.reg = text_of(paths, 13);
            r.text = trimmed_right(text_of(paths, 12)) + u'/' + QString(r.reg).remove(u' ');
            r.billed = text_of(paths, 14);
            r.jauto = text_of(paths, 15);
            r.match2 = text_of(paths, 16);
            r.guarantee = trimmed_right(text_of(paths, 17)) + u' ';
            r.token = trimmed_right(text_of(paths, 18)).isEmpty() ? QString() : QStringLiteral("X");
            r.head_count = sqlite3_column_int(paths, 20);
            r.bgcolor = sqlite3_column_int64(paths, 22);
            r.fgcolor = sqlite3_column_int64(paths, 23);
            r.auth = std::llround(double(sqlite3_column_int64(paths, 24)) / 100);   // N 12 2, in hundredths
            r.bal = std::llround(double(sqlite3_column_int64(paths, 25)) / 100);
            if (r.head_count > 1)
                several[r.ident].push_back(int(out.size()));
            out.push_back(std::move(r));
        }
        // 2. their room bookings, a line each in the room column or a row each
        sqlite3_stmt* rooms = arrivals ? arrival_rooms_ : departures ? departure_rooms_ : inhouse_rooms_;
        bind(rooms, a, b);
        std::unordered_map<std::pair<QString, int>, int, key_hash> row_of;
        row_of.reserve(out.size());
        for (size_t k = 0; k < out.size(); ++k)
            row_of.emplace(std::pair{out[k].ident, out[k].position}, int(k));
        std::vector<std::vector<QString>> lines(out.size());
        while (sqlite3_step(rooms) == SQLITE_ROW) {
            ++rows;
            const auto it = row_of.find({text_of(rooms, 0), sqlite3_column_int(rooms, 1)});
            if (it != row_of.end())
                lines[size_t(it->second)].push_back(room_line(rooms));
        }
        // 3. the other paths of reservations with several: the connecting mark
        if (!several.empty()) {
            sqlite3_stmt* others = arrivals ? arrival_others_ : departures ? departure_others_ : inhouse_others_;
            bind(others, a, b);
            while (sqlite3_step(others) == SQLITE_ROW) {
                ++rows;
                const auto it = several.find(text_of(others, 0));
                if (it == several.end())
                    continue;
                const int position = sqlite3_column_int(others, 1);
                const long long day_a = sqlite3_column_int64(others, 2) / 86400, day_d = sqlite3_column_int64(others, 3) / 86400;
                for (int k : it->second) {
                    floor_row& r = out[size_t(k)];
                    if (r.position != position && (departures ? day_a == r.departure / 86400 : day_d == r.arrival / 86400))
                        r.connecting = true;
                }
            }
        }
        // a row per booking: with several rooms (check-in per room) the path's row and a
        // copy for each
        std::vector<floor_row> copies;
        for (size_t k = 0; k < out.size(); ++k) {
            floor_row& r = out[k];
            if (!per_room) {
                for (const QString& l : lines[k])
                    r.rooms += l + QStringLiteral("\r\n");
            } else if (lines[k].size() == 1) {
                r.rooms = lines[k][0];
            } else {
                for (const QString& l : lines[k]) {
                    floor_row copy = r;
                    copy.rooms = l;
                    copies.push_back(std::move(copy));
                }
            }
        }
        // 4. issued key cards (arrivals and in house)
        if (sqlite3_stmt* cards = arrivals ? arrival_cards_ : departures ? nullptr : inhouse_cards_) {
            bind(cards, a, b);
            long long ignored = 0;
            raw_db::read_all(cards, ignored);
        }
        for (floor_row& c : copies)
            out.push_back(std::move(c));
        // the list's order
        std::vector<int> order(out.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = int(k);
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            const floor_row &l = out[size_t(x)], &r = out[size_t(y)];
            if (const int c = QString::compare(l.text, r.text))
                return c < 0;
            if (l.own != r.own)
                return l.own < r.own;
            return QString::compare(l.ident, r.ident) < 0;
        });
        order_ = std::move(order);
    }
    raw_db db_;
    QByteArray org_;
    int checkin_ = 0;
    QString account_;
    std::vector<int> order_;
    sqlite3_stmt *arrivals_ = nullptr, *departures_ = nullptr, *arrival_rooms_ = nullptr, *departure_rooms_ = nullptr,
                 *arrival_others_ = nullptr, *departure_others_ = nullptr, *inhouse_rooms_ = nullptr, *inhouse_others_ = nullptr,
                 *arrival_cards_ = nullptr, *inhouse_cards_ = nullptr, *house_ = nullptr, *days_ = nullptr, *inhouse_ = nullptr;
};

}  // namespace bench
