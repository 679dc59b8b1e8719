/*
 * Reads a house's closings, rooms and day rows, then paints a room-by-day grid of characters for
 * one chunk of days after another. build and reply are thin calls into the same walk, which hands
 * a finished grid to the answer, to the text counter, or to neither. The constructor prepares the
 * statements once, and walk binds them afresh for its house and period. The painting relies on the
 * day rows arriving in day order, so that a single index can move through them across the chunks.
 */
#include "matrix_floor.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QDate>

#include <sqlite3.h>

namespace bench {

namespace {

constexpr int chunk_days = 31;

// `n` in at most `width` places, stars where it does not fit.
void put_fit(QByteArray& out, long long n, int width)
{
    // Nothing is padded: at width 3, 12 stays "12" and 1000 becomes "***". A minus sign would take
    // up a place too.
    const QByteArray digits = QByteArray::number(n);
    out += digits.size() > width ? QByteArray(width, '*') : digits;
}

// The house server's ROOM records of a chunk: per day its date, then per group of rooms (type
// and beds, in their order) with free rooms "T<type>B<beds>F<free rooms>", and ';'. A room is
// free on a day its cell is neither booked, a definitive allotment's, nor shut: an allotment
// that is not definitive leaves it free.
template <class Rooms>
void free_rooms(long long at, int n, const Rooms& rooms, const std::map<QByteArray, QByteArray>& grid, QByteArray& out)
{
    std::map<std::pair<QByteArray, long long>, std::vector<int>> groups;   // type, beds -> free rooms a day
    for (const auto& r : rooms) {
        const auto it = grid.find(r.name);
        // A room whose validity misses the chunk has no grid row, unless a day row made one.
        if (it == grid.end())
            continue;
        std::vector<int>& free = groups[{r.type, r.beds}];
        // The first room of a group brings the vector to n zeros; for later rooms the resize
        // changes nothing and their counts add up.
        free.resize(size_t(n));
        for (int k = 0; k < n; ++k)
            free[size_t(k)] += it->second[k] == '.' || it->second[k] == 'a';
    }
    for (int k = 0; k < n; ++k) {
        out += QDate::fromJulianDay(at + k).toString(QStringLiteral("yyyyMMdd")).toLatin1();
        for (const auto& [group, free] : groups)
            if (free[size_t(k)] > 0) {
                // A group without a free room that day is left out, so a full day is only its date
                // and ';'. Type "D" with 2 beds and 5 free rooms gives "TDB2F5".
                out += 'T' + group.first + 'B';
                put_fit(out, group.second, 3);
                out += 'F';
                put_fit(out, free[size_t(k)], 3);
            }
        out += ';';
    }
}

}  // namespace

struct matrix_floor::impl {
    explicit impl(const QString& file) : db(file) {}
    raw_db db;
    QByteArray org, firm, definitive;
    sqlite3_stmt *closed = nullptr, *rooms = nullptr, *days = nullptr;
    long long rows = 0;
};

matrix_floor::matrix_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& definitive)
    : d_(std::make_unique<impl>(hqvar))
{
    impl& d = *d_;
    d.org = org, d.firm = firm, d.definitive = definitive;
    d.closed = d.db.prepare("SELECT dfrom, dto FROM s_closed WHERE _del = 0 AND org = ?1 AND firm = ?2");
    d.rooms = d.db.prepare("SELECT room, dfrom, dto, rtype, bed FROM s_room WHERE _del = 0 AND org = ?1 AND firm = ?2 ORDER BY room");
    d.days = d.db.prepare(
        "SELECT d.regdate, d.quota, d.qdays, d.qhours, d.reduce_q, h.room, d.regcode FROM s_reser_d d JOIN s_reser_hq h ON h._del = 0 "
        "AND h.org = d.org AND h.firm = d.firm AND h.ident = d.ident AND h.position = d.position WHERE d._del = 0 AND "
        "d.org = ?1 AND d.firm = ?2 AND d.regdate >= ?3 AND d.regdate <= ?4 "
        "ORDER BY d._del, d.org, d.firm, d.regdate, d.guest_r, d.quota, d.ident, d.position");
}

// Defaulted here because unique_ptr needs the complete impl to delete it, and the header only
// declares it.
matrix_floor::~matrix_floor() = default;

long long matrix_floor::rows() const { return d_->rows; }

void matrix_floor::build(long long first, int days, answer* cells) { walk(first, days, cells, nullptr); }

QByteArray matrix_floor::reply(long long first, int days)
{
    QByteArray out = "SEND";
    walk(first, days, nullptr, &out);
    return out;
}

void matrix_floor::walk(long long first, int days, answer* cells, QByteArray* reply)
{
    impl& d = *d_;
    struct room {
        QByteArray name;
        // A 0 on either side means no bound there.
        long long from, to;
        QByteArray type;
        long long beds;
    };
    std::vector<room> rooms;
    std::vector<std::pair<long long, long long>> closings;
    struct day_row {
        long long day;
        char kind;   // 'b' a booking, 'a' an allotment, 'd' a definitive one
        QByteArray room;
    };
    std::vector<day_row> booked;
    d.rows = 0;
    // One transaction gives the three reads the same snapshot. The grids are made after it from
    // the copied rows, so the database is not held meanwhile.
    d.db.in_read_transaction([&] {
        each_row(bind_all(d.closed, d.org, d.firm), [&](sqlite3_stmt* st) { closings.emplace_back(integer(st, 0), integer(st, 1)); });
        each_row(bind_all(d.rooms, d.org, d.firm), [&](sqlite3_stmt* st) { rooms.push_back({bytes(st, 0), integer(st, 1), integer(st, 2), bytes(st, 3), integer(st, 4)});
        });
        d.rows = each_row(bind_all(d.days, d.org, d.firm, first, first + days - 1), [&](sqlite3_stmt* st) {
            // The length is tested before the text is touched: a NULL quota has zero bytes and a
            // null text pointer, so it is not dereferenced and counts as a booking.
            const bool allotment = sqlite3_column_bytes(st, 1) == 1 && *sqlite3_column_text(st, 1) == '0';
            if ((allotment && (integer(st, 2) != 0 || integer(st, 3) != 0)) || (sqlite3_column_bytes(st, 4) == 1 && *sqlite3_column_text(st, 4) == 'U'))
                qFatal("matrix floor: a release day or a reduced night");
            const char kind = !allotment ? 'b' : bytes(st, 6) == d.definitive ? 'd' : 'a';
            booked.push_back({integer(st, 0), kind, bytes(st, 5)});
        });
    });
    // Kept outside the chunk loop: each chunk takes up where the last one stopped, so a day row is
    // painted once.
    size_t next = 0;
    for (long long at = first; at < first + days; at += chunk_days) {
        // With 40 days the chunks are 31 and 9 long, and the last day of each is included.
        const int n = int(std::min<long long>(chunk_days, first + days - at));
        const long long last = at + n - 1;
        std::vector<bool> shut(size_t(n), false);
        for (const auto& [from, to] : closings)
            for (int k = 0; k < n; ++k)
                if (from <= at + k && (to == 0 || at + k <= to))
                    shut[size_t(k)] = true;
        std::map<QByteArray, QByteArray> grid;   // room -> its cells
        for (const room& r : rooms) {
            if ((r.from != 0 && r.from > last) || (r.to != 0 && r.to < at))
                continue;
            QByteArray& c = grid[r.name];
            c.fill('.', n);
            // Shut days go in before the day rows, which may then paint over them.
            for (int k = 0; k < n; ++k)
                if (shut[size_t(k)] || (r.from != 0 && at + k < r.from) || (r.to != 0 && at + k > r.to))
                    c[k] = 'x';
        }
        for (; next < booked.size() && booked[next].day <= last; ++next) {
            const day_row& b = booked[next];
            QByteArray& c = grid[b.room];
            if (c.isEmpty())
                c.fill('.', n);   // a room booked without its row
            // a booking over anything; an allotment where no booking is, definitive once any
            // definitive one took the day
            char& cell = c[int(b.day - at)];
            // The order of rows within a day does not matter: 'a', 'd', 'a' ends as 'd', and a 'b'
            // anywhere among them ends as 'b'.
            if (b.kind == 'b')
                cell = 'b';
            else if (cell != 'b')
                cell = cell == 'd' ? 'd' : b.kind;
        }
        if (cells)
            for (const auto& [name, c] : grid)
                cells->row(at, name, c);
        // Counted once the chunk's day rows are in; successive chunks append to the same text, so
        // their seams do not show.
        if (reply)
            free_rooms(at, n, rooms, grid, *reply);
    }
}

}  // namespace bench
