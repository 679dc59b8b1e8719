/*
 * Builds the conference rooms' grid for a period: a row for each room valid in it, with a mark,
 * text and block per slot. fill reads rooms, links, seats and closings first, makes the rows, lays
 * the bookings over them, sorts, and last counts how this reservation blocks related rooms. Its
 * steps find rows through the index at, which holds positions and so is rebuilt when rows change
 * order. Days are Julian day numbers, and both ends of a period belong to it. The caller's two
 * slot functions turn times into slots.
 */
#include "croom_floor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <vector>

#include <QDate>

namespace bench {

namespace {

// Width of the slot arrays and number of own columns, own01 to own24; the cols given to fill must
// not exceed it.
constexpr int slot_count = 24;
constexpr long long period_days = 30;   // the longest booking the period index reaches back for

QByteArray rtrimmed(QByteArray t)
{
    while (t.endsWith(' '))
        t.chop(1);
    return t;
}

// A blank time and 00:00 both count as not given.
bool whole_day(const QByteArray& t) { return t.trimmed().isEmpty() || t.trimmed() == "00:00"; }
// Space and NUL both mean an empty slot.
bool set(char c) { return c != ' ' && c != 0; }

// A day number as the grid writes dates in a booking's text (the installation's MM/DD/YYYY).
QByteArray day_text(long long jdn)
{
    // Day 2451545 gives 01/01/2000.
    const QDate d = QDate::fromJulianDay(jdn);
    char b[32];
    std::snprintf(b, sizeof b, "%02d/%02d/%04d", d.month(), d.day(), d.year());
    return b;
}

struct room {
    QByteArray croom, croomorder, hierarchy;
    long long from = 0, to = 0;
};

struct grid_row {
    QByteArray croom, croomorder, hierarchy, attcroom, attorder;
    long long seatn = 0;
    // own has this reservation's marks for exactly the period asked for, other the marks of the
    // remaining bookings.
    std::array<char, slot_count> own{}, other{};
    std::array<QByteArray, slot_count> match;
    // Counts the related rooms this reservation holds in a slot: two sub-rooms held in slot 3 give
    // their master 2 at index 2. subo only tells that another booking holds one.
    std::array<int, slot_count> sub{};
    std::array<bool, slot_count> subo{};
    QByteArray order_key() const
    {
        // Padding lines the parts up: order '5' and code 'R05' compare as '5' with 2 spaces and
        // 'R05' with 17, so a short part cannot run into the next.
        return attorder.leftJustified(3, ' ') + attcroom.leftJustified(20, ' ') + croomorder.leftJustified(3, ' ') + croom.leftJustified(20, ' ');
    }
};

struct booking {
    QByteArray ident, croom, match1, reg, start, end;
    long long p1, p2;
    std::array<char, slot_count> flags;
};

}  // namespace

struct croom_floor::impl {
    raw_db db;
    QByteArray org, firm, ident, seatplan;
    slot_of start, end;
    sqlite3_stmt *rooms, *links, *seats, *closed, *mine, *others;
    std::vector<grid_row> rows;

    impl(const QString& hqvar, const QByteArray& o, const QByteArray& f, const QByteArray& i, const QByteArray& sp, slot_of s, slot_of e)
        : db(hqvar), org(o), firm(f), ident(i), seatplan(sp), start(std::move(s)), end(std::move(e))
    {
        // Starts with a comma, as it is appended to a column list: ', own01, own02' and so on.
        QByteArray own_columns;
        for (int k = 1; k <= slot_count; ++k)
            own_columns += ", own" + QByteArray::number(k).rightJustified(2, '0');
        rooms = db.prepare("SELECT croom, croomorder, hierarchy, dfrom, dto FROM s_croom WHERE _del = 0 AND org = ?1 AND firm = ?2");
        links = db.prepare("SELECT croom, croomsub FROM s_croom_s WHERE _del = 0 AND org = ?1 AND firm = ?2");
        seats = db.prepare("SELECT croom, seatplan, seatn FROM s_croom_p WHERE _del = 0 AND org = ?1 AND firm = ?2 ORDER BY croom, seatplan");
        closed = db.prepare("SELECT dfrom, dto, opencroom FROM s_closed WHERE _del = 0 AND org = ?1 AND firm = ?2");
        mine = db.prepare("SELECT ident, croom, period1, period2, slotstart, slotend, cancelcr" + own_columns
                          + " FROM s_reser_cr WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3");
        // replace changes own_columns itself, so mine has to be prepared before this line. The
        // LEFT JOIN keeps a booking whose reservation has no row. For a period of 1000 to 1002,
        // fill binds the limits so that starts from 970 to 1002 with an end from 1000 on qualify.
        others = db.prepare("SELECT c.ident, c.croom, c.period1, c.period2, c.slotstart, c.slotend, r.match1, r.reg"
                            + own_columns.replace(", own", ", c.own")
                            + " FROM s_reser_cr c LEFT JOIN s_reser r ON r._del = 0 AND r.org = c.org AND r.firm = c.firm AND r.ident = c.ident "
                              "WHERE c._del = 0 AND c.org = ?1 AND c.firm = ?2 AND c.period1 >= ?3 AND c.period1 <= ?4 AND c.period2 >= ?5 "
                              "AND c.ident <> ?6 AND c.cancelcr <> 'Y' ORDER BY c.period1, c.ident, c.croom");
    }

    void fill(long long p1, long long p2, int cols);
};

croom_floor::croom_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& ident,
                         const QByteArray& seatplan, slot_of start, slot_of end)
    : d_(std::make_unique<impl>(hqvar, org, firm, ident, seatplan, std::move(start), std::move(end)))
{
}
croom_floor::~croom_floor() = default;

void croom_floor::fill(long long first, long long last, int cols)
{
    d_->db.in_read_transaction([&] { d_->fill(first, last, cols); });
}

void croom_floor::impl::fill(long long p1, long long p2, int cols)
{
    rows.clear();
    std::map<QByteArray, room> master;
    // subs leads from a master room to its sub-rooms, masters the other way; a room may have
    // several of either.
    std::multimap<QByteArray, QByteArray> subs, masters;
    std::map<QByteArray, long long> seat_of;
    each_row(bind_all(rooms, org, firm), [&](sqlite3_stmt* st) {
        room m{bytes(st, 0), bytes(st, 1), bytes(st, 2), integer(st, 3), integer(st, 4)};
        master[rtrimmed(m.croom)] = m;
    });
    each_row(bind_all(links, org, firm), [&](sqlite3_stmt* st) {
        const QByteArray m = rtrimmed(bytes(st, 0)), s = rtrimmed(bytes(st, 1));
        if (!m.isEmpty() && !s.isEmpty()) {
            subs.emplace(m, s);
            masters.emplace(s, m);
        }
    });
    each_row(bind_all(seats, org, firm), [&](sqlite3_stmt* st) {
        // emplace keeps the first entry, so of two plans of a room that share their first two
        // characters, the one sorted first gives the seats.
        seat_of.emplace(rtrimmed(bytes(st, 0)) + '|' + bytes(st, 1).left(2).trimmed(), integer(st, 2));
    });
    bool is_closed = false;
    each_row(bind_all(closed, org, firm), [&](sqlite3_stmt* st) {
        const long long from = integer(st, 0), to = integer(st, 1);
        const QByteArray open = bytes(st, 2).trimmed();
        // A closing from 1000 to 1005 with opencroom Y takes effect from 1001: for the single day
        // 1000, 1000 + 1 <= 1000 is false. An end of 0 leaves the closing open.
        if ((to == 0 || to >= p1) && from + (open == "Y" || open == "1" ? 1 : 0) <= p2)
            is_closed = true;
        return !is_closed;
    });
    const auto row_of = [](const room& m) {
        grid_row w;
        w.croom = m.croom, w.croomorder = m.croomorder, w.hierarchy = m.hierarchy, w.attcroom = m.croom, w.attorder = m.croomorder;
        w.own.fill(' ');
        w.other.fill(' ');
        return w;
    };
    // A closed period gets no rows, and the bookings below then find no room. Otherwise a room
    // must be valid for the whole period: one valid from 1000 to 1010 is left out of 1005 to 1012,
    // and a 0 leaves that end open.
    if (!is_closed)
        for (const auto& [code, m] : master)
            if (m.hierarchy != "9" && (m.from == 0 || m.from <= p1) && (m.to == 0 || m.to >= p2)) {
                grid_row w = row_of(m);
                const auto it = seat_of.find(code + '|' + seatplan.left(2).trimmed());
                w.seatn = it == seat_of.end() ? 0 : it->second;
                rows.push_back(std::move(w));
            }
    std::map<QByteArray, int> at;
    const auto reindex = [&] {
        at.clear();
        for (size_t i = 0; i < rows.size(); ++i)
            at.emplace(rtrimmed(rows[i].croom), int(i));
    };
    reindex();
    const auto flags_of = [](sqlite3_stmt* st, int from) {
        std::array<char, slot_count> f{};
        for (int k = 0; k < slot_count; ++k) {
            const QByteArray t = bytes(st, from + k);
            f[size_t(k)] = t.isEmpty() ? ' ' : t.at(0);
        }
        return f;
    };
    // this reservation's bookings of the period fill their rooms; those of other periods
    // count as other bookings (none of either in the benchmark's reservation, read all the same)
    std::vector<booking> other;
    each_row(bind_all(mine, org, firm, ident), [&](sqlite3_stmt* st) {
        const long long b1 = integer(st, 2), b2 = integer(st, 3);
        // Same reach as the query for the others: a start more than 30 days before p1 is passed
        // over.
        if (b1 > p2 || b2 < p1 || b1 < p1 - period_days)
            return;
        // Only a booking with exactly the period's two dates counts as own; one that merely
        // overlaps joins the other bookings with empty match1 and reg, unless it is cancelled.
        if (b1 != p1 || b2 != p2) {
            if (bytes(st, 6) != "Y")
                other.push_back({bytes(st, 0), bytes(st, 1), {}, {}, bytes(st, 4), bytes(st, 5), b1, b2, flags_of(st, 7)});
            return;
        }
        if (const auto it = at.find(rtrimmed(bytes(st, 1))); it != at.end())
            rows[size_t(it->second)].own = flags_of(st, 7);
    });
    each_row(bind_all(others, org, firm, p1 - period_days, p2, p1, ident), [&](sqlite3_stmt* st) {
        other.push_back({bytes(st, 0), bytes(st, 1), bytes(st, 6), bytes(st, 7), bytes(st, 4), bytes(st, 5), integer(st, 2), integer(st, 3),
                         flags_of(st, 8)});
    });
    const auto related = [&](int i) {
        std::vector<int> out;
        const grid_row& row = rows[size_t(i)];
        // Hierarchy 1 leads to sub-rooms, 2 to masters, and other codes have no relations. Related
        // rooms without a row in the grid are left out.
        const auto* links = row.hierarchy == "1" ? &subs : row.hierarchy == "2" ? &masters : nullptr;
        if (!links)
            return out;
        auto [lo, hi] = links->equal_range(rtrimmed(row.croom));
        for (auto it = lo; it != hi; ++it)
            if (const auto k = at.find(it->second); k != at.end() && k->second != i)
                out.push_back(k->second);
        return out;
    };
    // Remember the slot of each time text, so the caller's function runs once per distinct time in
    // a fill.
    std::map<QByteArray, int> starts, ends;
    for (const booking& o : other) {
        const auto found = at.find(rtrimmed(o.croom));
        if (found == at.end())
            continue;
        const int i = found->second;
        QByteArray number = o.reg;
        number.replace(" ", "");
        // match1 'ABC' and reg '12 3' for days 2451545 to 2451546 give 'ABC/123
        // 01/01/2000-01/02/2000'.
        const QByteArray text = o.match1.trimmed() + '/' + number + ' ' + day_text(o.p1) + '-' + day_text(o.p2);
        const bool sgiven = !whole_day(o.start), egiven = !whole_day(o.end);
        const auto bound = [](std::map<QByteArray, int>& known, const slot_of& f, const QByteArray& time, int none) {
            if (!f)
                return none;
            auto it = known.find(time);
            if (it == known.end())
                it = known.emplace(time, f(QString::fromLatin1(time))).first;
            return it->second;
        };
        const int S = bound(starts, start, sgiven ? o.start : QByteArray(), 0), E = bound(ends, end, egiven ? o.end : QByteArray(), 25);
        // A period that touches an inner day of a booking takes all its marked slots, whatever the
        // times. For 1000 to 1003 the inner days are 1001 and 1002, so a period of 1003 alone is
        // not middle and the end time counts.
        const bool middle = o.p2 - o.p1 >= 2 && o.p2 - 1 >= p1 && o.p1 + 1 <= p2;
        const bool first_in = o.p1 >= p1 && o.p1 <= p2, last_in = o.p2 >= p1 && o.p2 <= p2;
        // Found once per booking; these row numbers stay valid until the sort below.
        const std::vector<int> rel = related(i);
        grid_row& w = rows[size_t(i)];
        for (int k = 1; k <= cols; ++k) {
            const char flag = o.flags[size_t(k - 1)];
            // A slot marked B is final. Another mark, A and D included, gives way to a later
            // booking in the list.
            if (!set(flag) || w.other[size_t(k - 1)] == 'B')
                continue;
            if (!middle) {
                bool skip = false;
                // A period that reaches the booking's first day but not its last frees the slots
                // before the start: with S 3, slots 1 and 2 are skipped. One that reaches the last
                // day but not the first frees those after E.
                if (first_in && !last_in)
                    skip = sgiven && k < S;
                else if (last_in && !first_in)
                    skip = egiven && k > E;
                else if (o.p1 == o.p2 && first_in)
                    skip = (sgiven || egiven) && (k < S || k > E);
                else if (o.p2 == o.p1 + 1 && first_in && last_in)
                    skip = (sgiven || egiven) && k < S && k > E;
                if (skip)
                    continue;
            }
            // A B that starts on the period's last day shows as A, one that ends on its first day
            // as D. Where both hold, as for a one-day booking in a one-day period, A is taken.
            w.other[size_t(k - 1)] = flag == 'B' && o.p1 == p2 ? 'A' : flag == 'B' && o.p2 == p1 ? 'D' : flag;
            w.match[size_t(k - 1)] = text;
            for (int j : rel)
                rows[size_t(j)].subo[size_t(k - 1)] = true;
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const grid_row& a, const grid_row& b) { return a.order_key() < b.order_key(); });
    // The sort moved the rows, so without this related would return the numbers of other rooms.
    reindex();
    // this reservation's slot_count block the related rooms
    for (int i = 0; i < int(rows.size()); ++i)
        for (int j : related(i))
            for (int k = 0; k < cols; ++k)
                if (set(rows[size_t(i)].own[size_t(k)]))
                    ++rows[size_t(j)].sub[size_t(k)];
}

answer croom_floor::rows() const
{
    answer a;
    for (const grid_row& r : d_->rows) {
        // The length is given because the array has no terminating zero.
        QByteArray other(r.other.data(), slot_count), subo, sub, texts;
        for (int k = 0; k < slot_count; ++k) {
            subo += r.subo[size_t(k)] ? '1' : '0';
            sub += QByteArray::number(r.sub[size_t(k)]);
            texts += r.match[size_t(k)] + ';';
        }
        a.row(rtrimmed(r.croom), other, subo, sub, r.seatn, texts);
    }
    return a;
}

}  // namespace bench
