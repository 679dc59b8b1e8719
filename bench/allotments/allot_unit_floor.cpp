/*
 * Works out for each day of a period whether a unit of rooms can be booked, in an array indexed by
 * the day's distance from first_. run() does it in one read transaction: it refreshes the period,
 * reads the unit's room list, lets rooms, closings and bookings mark days as blocked, then adds
 * the lock and notes of the unit's own day rows. A mark is never taken back within a run, so a day
 * stays blocked whichever source marked it first. days() formats the array without touching the
 * database.
 */
#include "allot_unit_floor.h"

#include <algorithm>

namespace bench {

namespace {

// The width of a room number as the rooms and room bookings store it.
constexpr int room_width = 9;

// The result is exactly `width` bytes: longer text is cut, shorter text filled with blanks, so it
// can be compared with values stored at that width.
QByteArray padded(QByteArray t, int width)
{
    t.truncate(width);
    return t.leftJustified(width, ' ');
}

QByteArray without_trailing_blanks(QByteArray t)
{
    while (!t.isEmpty() && t.back() == ' ')
        t.chop(1);
    return t;
}

// The rooms of a unit's list: one "#room#" line each, up to the first empty line.
std::vector<QByteArray> rooms_of(const QByteArray& memo)
{
    std::vector<QByteArray> out;
    for (QByteArray l : memo.split('\n')) {
        if (l.endsWith('\r'))
            l.chop(1);
        if (l.isEmpty())
            break;
        // Takes the nine bytes after the leading "#", which relies on the number being padded in
        // the list: "#101      #" gives "101      ", without the closing "#".
        out.push_back(padded(l.mid(1, room_width), room_width));
    }
    return out;
}

}  // namespace

allot_unit_floor::allot_unit_floor(const QString& hqvar, const QString& hqfix, const QByteArray& org, const QByteArray& firm,
                                   const QByteArray& unitid)
    : db_(hqvar), org_(org), firm_(firm), unitid_(unitid)
{
    db_.attach("hqfix", hqfix);
    // SQLite changes this value when another connection commits to the file; values compare only
    // within one connection, so the rules are read on this one too.
    version_ = db_.prepare("PRAGMA hqfix.data_version");
    // the rule of every form (the blank pool and form)
    rule_ = db_.prepare("SELECT ddefault FROM hqfix.c_check WHERE _del = 0 AND pool = '      ' AND form = '          ' AND field = ?1");
    unit_ = db_.prepare("SELECT rooms FROM s_unit WHERE _del = 0 AND org = ?1 AND firm = ?2 AND unitid = ?3");
    room_ = db_.prepare("SELECT dfrom, dto FROM s_room WHERE _del = 0 AND org = ?1 AND firm = ?2 AND room = ?3");
    closed_ = db_.prepare("SELECT dfrom, dto FROM s_closed WHERE _del = 0 AND org = ?1 AND firm = ?2");
    unit_days_ = db_.prepare("SELECT date, lock, info1, info2 FROM s_unit_quota WHERE _del = 0 AND org = ?1 AND firm = ?2 "
                             "AND unitid = ?3 AND date BETWEEN ?4 AND ?5");
}

void allot_unit_floor::period()
{
    long long version = -1;
    each_row(version_, [&](sqlite3_stmt* st) { version = integer(st, 0); });
    // On an unchanged version first_ and last_ stand and no rule is read. The initial -1 makes the
    // first run read them.
    if (version == version_seen_)
        return;
    version_seen_ = version;
    const auto day_of = [&](const char* field) {
        // The division drops the time of day: 212457603600 seconds, one hour into day 2459000,
        // gives 2459000. Without a rule row the 0 stays, and run() then builds no days.
        long long d = 0;   // a time stored in seconds from the julian day 0
        each_row(bind_all(rule_, padded(field, 10)), [&](sqlite3_stmt* st) { d = integer(st, 0) / 86400; });
        ++rows_;
        return d;
    };
    first_ = day_of("uadate1");
    last_ = day_of("uadate2");
}

// Parameters 1 to 4 are org, firm and the period, so the rooms start at 5: three rooms give "?5,
// ?6, ?7". SQLite does not reorder a CROSS JOIN, which keeps the room bookings as the outer loop.
sqlite3_stmt* allot_unit_floor::booked(int rooms)
{
    QByteArray marks;
    for (int k = 0; k < rooms; ++k)
        marks += (k ? ", ?" : "?") + QByteArray::number(k + 5);
    // the paths booking the rooms, then their own day rows over the period by the day rows' key
    return db_.statement("SELECT d.regdate FROM s_reser_hq q CROSS JOIN s_reser_d d ON d._del = 0 AND d.org = q.org AND "
                         "d.firm = q.firm AND d.ident = q.ident AND d.position = q.position AND d.regdate BETWEEN ?3 AND ?4 "
                         "WHERE q._del = 0 AND q.org = ?1 AND q.firm = ?2 AND q.room IN (" + marks + ")");
}

void allot_unit_floor::run()
{
    rows_ = 0;
    // Cleared first, so that each early return below leaves an empty result and not the days of
    // the run before.
    days_.clear();
    db_.in_read_transaction([&] {
        period();
        QByteArray memo;
        bool found = false;
        rows_ += each_row(bind_all(unit_, org_, firm_, unitid_), [&](sqlite3_stmt* st) {
            memo = bytes(st, 0);
            found = true;
        });
        if (!found || first_ == 0 || last_ == 0 || last_ < first_)
            return;
        const std::vector<QByteArray> rooms = rooms_of(memo);
        if (rooms.empty())
            return;
        const long long first = first_, last = last_;
        // Both ends belong to the period, hence the + 1.
        days_.assign(size_t(last - first + 1), day());
        // Clips the range to the period, which keeps the index in bounds: for days 100 to 110, (0,
        // 103) marks 100 to 103, (108, 0) marks 108 to 110 and (90, 95) nothing.
        const auto block = [&](long long from, long long to) {   // 0: open on that side
            for (long long d = std::max(first, from == 0 ? first : from); d <= (to == 0 ? last : std::min(last, to)); ++d)
                days_[size_t(d - first)].blocked = true;
        };
        // the rooms: a missing one blocks every day, one not valid its days outside its validity
        bool missing = false;
        for (const QByteArray& r : rooms) {
            bool there = false;
            rows_ += each_row(bind_all(room_, org_, firm_, r), [&](sqlite3_stmt* st) {
                there = true;
                const long long from = integer(st, 0), to = integer(st, 1);
                // A zero date sets no limit. With a period from day 100, a room valid from 105
                // blocks 100 to 104.
                if (from != 0 && from > first)
                    block(first, from - 1);
                if (to != 0 && to < last)
                    block(to + 1, last);
            });
            if (!there) {
                missing = true;
                break;
            }
        }
        if (missing) {
            block(first, last);
        } else {
            rows_ += each_row(bind_all(closed_, org_, firm_), [&](sqlite3_stmt* st) { block(integer(st, 0), integer(st, 1)); });
        }
        // With every day already blocked the bookings could change nothing, so the join is
        // skipped.
        if (std::any_of(days_.begin(), days_.end(), [](const day& d) { return !d.blocked; })) {
            sqlite3_stmt* st = booked(int(rooms.size()));
            bind(st, 1, org_);
            bind(st, 2, firm_);
            bind(st, 3, first);
            bind(st, 4, last);
            for (size_t k = 0; k < rooms.size(); ++k)
                bind(st, int(k) + 5, rooms[k]);
            // The query's BETWEEN keeps the index within the array; several bookings on one day
            // just set the same mark again.
            rows_ += each_row(st, [&](sqlite3_stmt* s) { days_[size_t(integer(s, 0) - first)].blocked = true; });
        }
        rows_ += each_row(bind_all(unit_days_, org_, firm_, unitid_, first, last), [&](sqlite3_stmt* st) {
            // Blocked days get their lock and notes too; a day without a row keeps lock 0 and
            // empty notes.
            day& d = days_[size_t(integer(st, 0) - first)];
            d.lock = integer(st, 1);
            d.info1 = bytes(st, 2);
            d.info2 = bytes(st, 3);
        });
    });
}

answer allot_unit_floor::days() const
{
    answer a;
    for (size_t k = 0; k < days_.size(); ++k) {
        const day& d = days_[k];
        a.row(first_ + (long long)k, QByteArray(d.blocked ? "X" : " "), d.lock, without_trailing_blanks(d.info1),
              without_trailing_blanks(d.info2));
    }
    return a;
}

}  // namespace bench
