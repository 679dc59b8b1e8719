/*
 * Reads the rows of one window straight through prepared sqlite3 statements, then either counts
 * the reservations in each room each night (placed) or builds the cells of the grid in sight
 * (shown). A read comes first: placed makes its own, while shown works on what the last one left
 * and needs an object constructed with `cells` true. Reservations, paths and bookings outlive a
 * read and refer to one another by index, so their vectors may grow; their texts are views into
 * one store, and all of it goes together when the file's data version moves. Day rows, room rows
 * and the texts of cells last for a single read.
 */
#include "roomplan_floor.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <array>
#include <tuple>

#include <QFont>

namespace bench::plan {

namespace {

// Every column of the row `st` stands on looked at, as a reader would: a sum of them.
long long looked_at(sqlite3_stmt* st)
{
    // Integers add only their lowest bit and other types their length in bytes, so each column's
    // value or length is asked of SQLite while the sum stays small; a NULL adds 0.
    long long sum = 0;
    const int cols = sqlite3_column_count(st);
    for (int c = 0; c < cols; ++c)
        sum += sqlite3_column_type(st, c) == SQLITE_INTEGER ? sqlite3_column_int64(st, c) & 1 : sqlite3_column_bytes(st, c);
    return sum;
}

// A text column's bytes where they stand.
std::string_view view(sqlite3_stmt* st, int c)
{
    // Both NULL and a zero-length value come back as a null pointer and give an empty view. The
    // bytes belong to SQLite and last only until the statement is stepped or reset, so whatever
    // must outlive the row goes through texts::keep.
    const char* t = static_cast<const char*>(sqlite3_column_blob(st, c));
    return t ? std::string_view(t, size_t(sqlite3_column_bytes(st, c))) : std::string_view();
}

// The same without the blanks at either end.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The same without the blanks at its end.
std::string_view right_trimmed(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// A one-character column as its character (blank when empty).
char flag(sqlite3_stmt* st, int c)
{
    // NULL, an empty text and a blank all read as ' ', so callers need one comparison for "not
    // set".
    const unsigned char* t = sqlite3_column_text(st, c);
    return t && *t ? char(*t) : ' ';
}

}  // namespace

// Copies `s` into storage that does not move, so the view returned stays good until clear(),
// however many texts follow.
std::string_view roomplan_floor::texts::keep(std::string_view s)
{
    if (s.empty())
        return {};
    // A text longer than a block gets an allocation of its own and leaves the current block's free
    // space as it was.
    if (s.size() > block) {
        large_.emplace_back(new char[s.size()]);
        std::memcpy(large_.back().get(), s.data(), s.size());
        return {large_.back().get(), s.size()};
    }
    // A text is not split over blocks: with 10 bytes left and 12 to store, the 10 stay unused and
    // the next block is taken. Blocks from before a clear() are used again before a new one is
    // allocated.
    if (s.size() > left_) {
        if (next_ == blocks_.size())
            blocks_.emplace_back(new char[block]);
        at_ = blocks_[next_++].get();
        left_ = block;
    }
    std::memcpy(at_, s.data(), s.size());
    const std::string_view kept(at_, s.size());
    at_ += s.size();
    left_ -= s.size();
    return kept;
}

// Ends the life of every view keep() has given out. The ordinary blocks stay allocated for the
// next round, only the large ones are freed, and left_ at 0 makes the next keep() start on the
// first block.
void roomplan_floor::texts::clear()
{
    next_ = 0;
    at_ = nullptr;
    left_ = 0;
    large_.clear();
}

roomplan_floor::roomplan_floor(const QString& file, const QByteArray& org, const QByteArray& firm, bool cells)
    : db_(file), org_(org), firm_(firm), cells_(cells)
{
    version_ = db_.prepare("PRAGMA data_version");
    rooms_ = db_.prepare("SELECT room, building, floor, corridor, bed, sparebed, rtype, supply, sanitary, descript, bgcolor, "
                         "dfrom, dto, bednames, articler FROM s_room WHERE _del = 0 AND org = ?1 AND firm = ?2 ORDER BY room");
    // Regdate leads the order that counts, since the three columns before it are fixed by the
    // WHERE. shown() relies on it: it takes neighbouring rows of the same regdate as one night.
    days_ = db_.prepare("SELECT regdate, guest_r, quota, ident, position, qdays, qhours, reduce_q, match1, reg FROM s_reser_d "
                        "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND regdate >= ?3 AND regdate <= ?4 "
                        "ORDER BY _del, org, firm, regdate, guest_r, quota, ident, position");
    const QByteArray heads = "SELECT ident, reg, match1, billed, st_hqbed, st_hqrtype, overbook, bgcolor, fgcolor FROM s_reser ";
    const QByteArray paths = "SELECT ident, position, checkio, number FROM s_reser_p ";
    const QByteArray hq = "SELECT ident, position, room, beds, bfill, fix, info, sex, mix, rtypeused, checkio, match1r FROM s_reser_hq ";
    // Two forms of each query follow: all reservations with a day row in the window at once, or a
    // single reservation by its ident. The columns are the same, so one take_ function serves
    // both.
    const QByteArray idents = "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident IN (SELECT ident FROM s_reser_d WHERE _del = 0 "
                              "AND org = ?1 AND firm = ?2 AND regdate >= ?3 AND regdate <= ?4)";
    const QByteArray one = "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3";
    heads_ = db_.prepare(heads + idents);
    paths_ = db_.prepare(paths + idents);
    hq_ = db_.prepare(hq + idents);
    head_of_ = db_.prepare(heads + one);
    paths_of_ = db_.prepare(paths + one);
    hq_of_ = db_.prepare(hq + one);
}

// The reset comes first because SQLite refuses to bind on a statement still being stepped.
// SQLITE_STATIC means the bytes are not copied, which holds here because org_ and firm_ are
// members.
void roomplan_floor::bind(sqlite3_stmt* st, long long first, int days)
{
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, org_.constData(), int(org_.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, firm_.constData(), int(firm_.size()), SQLITE_STATIC);
    // Only the window queries have four parameters; the rooms query has two, and in the queries by
    // ident ?3 is the ident, which the caller binds afterwards. The last day is inclusive: first
    // 100 with 31 days binds 100 and 130.
    if (sqlite3_bind_parameter_count(st) >= 4) {
        sqlite3_bind_int64(st, 3, first);
        sqlite3_bind_int64(st, 4, first + days - 1);
    }
}

// Everything goes at once, because the records hold indexes into one another and views into
// texts_. The -1 also differs from the -2 read() uses when it gets no version, so the next read
// starts from nothing.
void roomplan_floor::forget()
{
    version_seen_ = -1;
    reservation_no_.clear();
    path_no_.clear();
    reservations_.clear();
    paths_kept_.clear();
    bookings_kept_.clear();
    texts_.clear();
    path_texts_.clear();
}

// The reservation of `ident`; one new to the kept ones is read by this call.
int roomplan_floor::reservation_of(std::string_view ident)
{
    // Returns the index of the reservation, adding it when unknown. A new one has only its ident
    // so far; its number in fresh_ tells read() that its head, paths and bookings are still to be
    // fetched.
    if (const auto it = reservation_no_.find(ident); it != reservation_no_.end())
        return it->second;
    reservation r;
    // The record and the map key both use the kept copy, as the caller's view points into SQLite's
    // current row and is gone at the next step.
    r.ident = texts_.keep(ident);
    r.read_in = call_;
    reservations_.push_back(r);
    const int n = int(reservations_.size() - 1);
    reservation_no_.emplace(r.ident, n);
    fresh_.push_back(n);
    return n;
}

// The path of `ident` and `position`, found by the ident's bytes and the position's.
int roomplan_floor::path_of(std::string_view ident, long long position)
{
    // The key is the ident followed by the raw bytes of the position. As that tail has a fixed
    // width, two different pairs cannot give the same key. An ident of 17 characters with an
    // 8-byte position takes 25 bytes and stays in the small buffer; only longer keys allocate.
    char small[96];
    std::string large;
    const size_t n = ident.size() + sizeof position;
    char* k = small;
    if (n > sizeof small) {
        large.resize(n);
        k = large.data();
    }
    std::memcpy(k, ident.data(), ident.size());
    std::memcpy(k + ident.size(), &position, sizeof position);
    const std::string_view key(k, n);
    if (const auto it = path_no_.find(key); it != path_no_.end())
        return it->second;
    // Adding a path adds its reservation too if that is new, so a day row, a path row or a booking
    // may be the first to mention it.
    paths_kept_.push_back(path{reservation_of(ident)});
    paths_kept_.back().position = position;
    const int p = int(paths_kept_.size() - 1);
    path_no_.emplace(texts_.keep(key), p);
    return p;
}

void roomplan_floor::take_head(sqlite3_stmt* st)
{
    // The reference stays good through the assignments because nothing below adds to
    // reservations_.
    reservation& r = reservations_[size_t(reservation_of(view(st, 0)))];
    r.reg = texts_.keep(view(st, 1));
    r.match1 = texts_.keep(view(st, 2));
    r.billed = flag(st, 3);
    r.st_hqbed = flag(st, 4);
    r.st_hqrtype = flag(st, 5);
    r.overbook = flag(st, 6);
    r.bgcolor = integer(st, 7);
    r.fgcolor = integer(st, 8);
}

void roomplan_floor::take_path(sqlite3_stmt* st)
{
    path& p = paths_kept_[size_t(path_of(view(st, 0), integer(st, 1)))];
    p.checkio = flag(st, 2);
    p.number = integer(st, 3);
}

// Each booking is put at the head of its path's chain, so three rows read as 1, 2, 3 are later
// walked as 3, 2, 1. The room is trimmed because lookups by room use trimmed names.
void roomplan_floor::take_booking(sqlite3_stmt* st)
{
    const int p = path_of(view(st, 0), integer(st, 1));
    bookings_kept_.push_back(booking{texts_.keep(trimmed(view(st, 2))), texts_.keep(view(st, 6)), texts_.keep(view(st, 11)),
                                     integer(st, 3), integer(st, 4), integer(st, 5), integer(st, 8), flag(st, 7), flag(st, 9),
                                     flag(st, 10), paths_kept_[size_t(p)].first_booking});
    paths_kept_[size_t(p)].first_booking = int(bookings_kept_.size() - 1);
}

// Brings the kept records up to date for `days` nights from `first` and fills the day rows. It
// works in three steps: check the data version, read rooms and day rows, then fetch heads, paths
// and bookings for the reservations the day rows named for the first time. `rows` and `statements`
// count this call alone.
long long roomplan_floor::read(long long first, int days)
{
    long long sum = 0;
    rows = 0;
    statements = 0;
    // One transaction around all of it gives the version, the day rows and the reservations the
    // same snapshot; a commit in between could otherwise pair new day rows with old bookings.
    db_.in_read_transaction([&] {
        // the reservations kept stand while no commit moved the file
        ++statements;
        sqlite3_reset(version_);
        const long long version = sqlite3_step(version_) == SQLITE_ROW ? integer(version_, 0) : -2;
        sqlite3_reset(version_);
        if (version != version_seen_) {
            forget();
            version_seen_ = version;
        }
        // The call number marks what belongs to this read: reservations added now carry it in
        // read_in, and path_texts_ entries from earlier reads are told apart by it.
        ++call_;
        first_ = first;
        if (cells_) {
            call_texts_.clear();
            room_rows_.clear();
            cell_rows_.clear();
        }

        ++statements;
        room_names_.clear();
        bind(rooms_, first, days);
        rows += each_row(rooms_, [&](sqlite3_stmt* st) {
            const std::string_view room = trimmed(view(st, 0));
            room_names_.emplace_back(room.data(), qsizetype(room.size()));
            sum += looked_at(st);
            // The bed names lose only their trailing blanks, since a name's place in the text is
            // its bed's number less one; trimming the front would shift them all.
            if (cells_)
                room_rows_.push_back({call_texts_.keep(view(st, 0)), call_texts_.keep(view(st, 1)), call_texts_.keep(view(st, 2)),
                                      call_texts_.keep(view(st, 3)), call_texts_.keep(right_trimmed(view(st, 13))), integer(st, 4),
                                      integer(st, 5), integer(st, 10), integer(st, 11), integer(st, 12)});
        });

        // the window's day rows, each taken to its path; the reservations not kept yet
        // gathered
        ++statements;
        day_rows_.clear();
        fresh_.clear();
        bool any_kept = false;
        bind(days_, first, days);
        rows += each_row(days_, [&](sqlite3_stmt* st) {
            sum += looked_at(st);
            // This also adds the path and its reservation when they are new, which is how fresh_
            // fills up during the loop.
            const int p = path_of(view(st, 3), integer(st, 4));
            // A reservation with an older read_in already has its bookings, and this decides below
            // which form of the queries may run.
            any_kept = any_kept || reservations_[size_t(paths_kept_[size_t(p)].reservation)].read_in != call_;
            day_rows_.push_back({int(integer(st, 0) - first), p});
            if (cells_) {
                // a path's texts are copied where they differ from its night before's (trimmed
                // where a cell shows them)
                const std::string_view m1 = view(st, 8), reg = view(st, 9);
                // path_of may just have added paths, so the vector is brought to the full number
                // of paths rather than by one.
                if (path_texts_.size() <= size_t(p))
                    path_texts_.resize(paths_kept_.size());
                path_text& t = path_texts_[size_t(p)];
                // The call number has to be compared first: an entry of an earlier read holds
                // views into storage cleared at the start of this one, and the short circuit keeps
                // them from being looked at. A stay of five nights with unchanged texts copies
                // them once.
                if (t.call != call_ || t.match1 != m1 || t.reg != reg)
                    t = {call_, call_texts_.keep(m1), call_texts_.keep(reg)};
                cell_rows_.push_back({t.match1, t.reg, flag(st, 7) == 'U'});
            }
        });

        // The joined queries return every reservation of the window, so they run only when none of
        // them was kept; otherwise take_booking would chain the kept ones' bookings a second time.
        // That costs 6 statements in all, counting version, rooms and day rows. With some kept and
        // 40 new it is 3 + 3 * 40 = 123, and with nothing new 3.
        if (!fresh_.empty() && !any_kept) {
            // every reservation of the window new: each table once, joined with its idents
            for (sqlite3_stmt* st : {hq_, heads_, paths_}) {
                ++statements;
                bind(st, first, days);
            }
            rows += each_row(hq_, [&](sqlite3_stmt* st) { take_booking(st); });
            rows += each_row(heads_, [&](sqlite3_stmt* st) { take_head(st); });
            rows += each_row(paths_, [&](sqlite3_stmt* st) { take_path(st); });
        } else {
            // in the order of the tables' keys: each seek near the one before
            std::sort(fresh_.begin(), fresh_.end(),
                      [&](int a, int b) { return reservations_[size_t(a)].ident < reservations_[size_t(b)].ident; });
            // The count is fixed beforehand, as the take_ functions go through reservation_of,
            // which can append to fresh_. The ident is a view into texts_, so it stays valid while
            // reservations_ grows and while the statements run.
            const size_t n = fresh_.size();
            for (size_t i = 0; i < n; ++i) {
                const std::string_view ident = reservations_[size_t(fresh_[i])].ident;
                statements += 3;
                for (sqlite3_stmt* st : {head_of_, paths_of_, hq_of_}) {
                    bind(st, first, days);
                    sqlite3_bind_text(st, 3, ident.data(), int(ident.size()), SQLITE_STATIC);
                }
                rows += each_row(head_of_, [&](sqlite3_stmt* st) { take_head(st); });
                rows += each_row(paths_of_, [&](sqlite3_stmt* st) { take_path(st); });
                rows += each_row(hq_of_, [&](sqlite3_stmt* st) { take_booking(st); });
            }
        }
    });
    return sum;
}

namespace {

// Colours as the plan stores them: red + 256 green + 65536 blue.
constexpr long long white = 16777215, silver = 12632256, grey = 8421504, band = 14286815;
constexpr int max_days = 31;

// Takes the colour apart byte by byte: 14286815 is red 223, green 255 and blue 217.
QColor colour(long long c) { return QColor(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255)); }

QString text_of(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A bed's key as the plan shows it: " 1".."99".
QString bed_key(int bed) { return QStringLiteral("%1").arg(bed, 2, 10, QChar(u' ')); }

// Beds stored in tenths, as whole beds (half up).
long long whole_beds(long long tenths) { return (tenths * 1000 + 5000) / 10000; }

// One cell of the frame's rows: the reservation placed there (its day row, booking and bed
// of the booking), or none; its fill and text colour.
struct fair_cell {
    // A reservation of -1 marks a free cell, and all the placing in shown() tests for that. `bed`
    // counts from 0 within the booking and is not the row's bed number.
    int reservation = -1, day_row = -1, booking = -1, bed = 0;
    bool on_room = false;   // placed on the room's own row: the day row's text whole
    long long bg = white, fg = 0;
    char in = ' ', billed = ' ';
};
struct fair_row {
    int bed = 0;            // 0 the room's own row, else the bed's number
    bool spare = false;
    std::array<fair_cell, max_days> days;
};

}  // namespace

// Lays out the grid from the last read: picks and sorts the rooms, places bookings night by night
// until enough rows exist for the viewport, then turns those rows into cells. The nights are held
// between 7 and 31, so 5 gives 7 and 40 gives 31.
frame roomplan_floor::shown(const grid_layout& l, char split, int nights)
{
    // the nights entered, at least the plan's fewest days shown (7), at most 31
    const int days = std::clamp(std::max(nights, std::min(7, max_days)), 0, max_days);
    const long long last = first_ + std::max(days, 1) - 1;
    frame f;
    f.size = l.size;
    f.base = l.base;
    f.lines = l.lines;
    f.grid = l.grid;
    f.rights = l.rights;

    // the rooms valid in the window, in the order shown
    std::vector<int> order;
    order.reserve(room_rows_.size());
    for (size_t i = 0; i < room_rows_.size(); ++i) {
        const room_row& r = room_rows_[i];
        // A date of 0 means no limit on that side. A room stays in when its validity touches the
        // window on even one day; its other days are greyed further down.
        if ((r.dto != 0 && r.dto < first_) || (r.dfrom != 0 && r.dfrom > last))
            continue;
        order.push_back(int(i));
    }
    const auto key = [&](int i) {
        const room_row& r = room_rows_[size_t(i)];
        return std::make_tuple(right_trimmed(r.building), right_trimmed(r.floor), right_trimmed(r.corridor), right_trimmed(r.room));
    };
    // Trailing blanks are left out of the keys, so padded and unpadded texts compare equal; rooms
    // with equal keys keep the order they were read in.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });

    // the nights that have day rows (a stay goes on from the night before only after one)
    std::array<bool, max_days> night{};
    for (const day_row& d : day_rows_)
        if (d.day >= 0 && d.day < max_days)
            night[size_t(d.day)] = true;

    // The rooms from the top, each with its rows, until the rows fill the viewport.
    const int wanted = l.pitch > 0 ? (l.size.height() - l.top + l.pitch - 1) / l.pitch : 0;
    struct placed_room {
        int room;
        std::vector<fair_row> rows;
    };
    std::vector<placed_room> rooms;
    // -2 cannot equal n - 1 even on night 0, so a path not yet seen in the room never passes for a
    // stay that goes on.
    std::vector<int> last_night(paths_kept_.size(), -2);   // a path's last night placed in the room at hand
    int shown_rows = 0;
    size_t next = 0;
    // `wanted` is rounded up so that a row cut by the lower edge counts: height 705, top 0 and
    // pitch 20 give 724 / 20 = 36. Another batch follows when the rooms taken gave fewer rows than
    // that, as a room without beds does under split "B".
    while (shown_rows < wanted && next < order.size()) {
        // the next rooms (a room has a row at least): their day rows, each with its booking
        // of the room, in the order read
        const size_t from = next;
        next = std::min(order.size(), next + size_t(std::max(1, wanted - shown_rows)));
        std::unordered_map<std::string_view, size_t> slot;
        // emplace does not replace, so if a room name occurs twice within a batch the first room
        // gets the bookings.
        for (size_t k = from; k < next; ++k)
            slot.emplace(trimmed(room_rows_[size_t(order[k])].room), k - from);
        std::vector<std::vector<std::pair<int, int>>> in_room(next - from);   // day row, booking
        // The day rows are walked in the order read, so each room's list comes out grouped by
        // night, which the placing loop needs.
        for (size_t i = 0; i < day_rows_.size(); ++i) {
            const day_row& d = day_rows_[i];
            if (d.day < 0 || d.day >= days)
                continue;
            // A path booked in several rooms goes into the list of each one, and two bookings in
            // the same room give two entries.
            for (int b = paths_kept_[size_t(d.path)].first_booking; b >= 0; b = bookings_kept_[size_t(b)].next)
                if (const auto it = slot.find(bookings_kept_[size_t(b)].room); it != slot.end())
                    in_room[it->second].emplace_back(int(i), b);
        }
        for (size_t k = from; k < next; ++k) {
            const room_row& room = room_rows_[size_t(order[k])];
            std::vector<fair_row> rows;
            // the room's row (split "B": its beds), grey on the days it is not valid
            fair_row base;
            for (int n = 0; n < days; ++n) {
                const long long d = first_ + n;
                if ((room.dfrom != 0 && d < room.dfrom) || (room.dto != 0 && d > room.dto))
                    base.days[size_t(n)].bg = grey;
            }
            const int beds_of_room = int(room.bed);
            if (split == 'B') {
                for (int n = 1; n <= beds_of_room; ++n) {
                    rows.push_back(base);
                    rows.back().bed = n;
                }
            } else {
                rows.push_back(base);
            }
            // A room counts as unsplit only while its single row is its own (bed 0). No rows at
            // all count as split, so rows.front() below is reached only when there is one.
            const auto is_split = [&] { return rows.empty() || rows.front().bed != 0 || rows.size() > 1; };
            // Writes one night of one bed: `i` is the day row, `b` the booking and `k` the bed
            // within the booking, from 0.
            const auto put = [&](fair_row& r, int n, int i, int b, int k, bool on_room) {
                const booking& bk = bookings_kept_[size_t(b)];
                const path& p = paths_kept_[size_t(day_rows_[size_t(i)].path)];
                const reservation& res = reservations_[size_t(p.reservation)];
                fair_cell& c = r.days[size_t(n)];
                c.reservation = p.reservation;
                c.day_row = i;
                c.booking = b;
                c.bed = k;
                c.on_room = on_room;
                // Both colours at 0 mean none were set, giving black on white; that white later
                // takes on the room's band colour.
                const bool none = res.bgcolor == 0 && res.fgcolor == 0;
                c.fg = none ? 0 : res.fgcolor;
                c.bg = none ? white : res.bgcolor;
                // Beds beyond the booking's own are its bfill beds and turn silver: with beds 20
                // and bfill 10 (tenths), k 0 and 1 keep the reservation's colour and k 2 is
                // silver.
                if (!on_room && k >= whole_beds(bk.beds))
                    c.bg = silver;
                c.in = p.checkio;
                c.billed = res.billed;
            };
            // The reference returned is good only until the next row is added, so the caller fills
            // the cell straight away.
            const auto add_spare = [&](int number) -> fair_row& {
                fair_row s;
                s.bed = number;
                s.spare = true;
                for (int n = 0; n < days; ++n)
                    s.days[size_t(n)].bg = silver;
                rows.push_back(s);
                return rows.back();
            };
            // A night's stays from the night before first, on the beds they had, then the
            // night's new ones.
            const std::vector<std::pair<int, int>>& list = in_room[k - from];
            for (size_t a = 0; a < list.size();) {
                const int n = day_rows_[size_t(list[a].first)].day;
                size_t e = a;
                while (e < list.size() && day_rows_[size_t(list[e].first)].day == n)
                    ++e;
                const bool next_night = n > 0 && night[size_t(n - 1)];
                for (int pass = 0; pass < 2; ++pass)
                    for (size_t j = a; j < e; ++j) {
                        const auto [i, b] = list[j];
                        const int pth = day_rows_[size_t(i)].path;
                        // Stays that go on are placed in the first pass and the rest in the
                        // second, whatever their order in the list, so a newcomer cannot take a
                        // bed that a staying guest had.
                        const bool staying = next_night && last_night[size_t(pth)] == n - 1;
                        if (staying != (pass == 0))
                            continue;
                        const path& p = paths_kept_[size_t(pth)];
                        if (cell_rows_[size_t(i)].reduced && p.checkio == ' ')
                            continue;
                        const booking& bk = bookings_kept_[size_t(b)];
                        // Half a bed rounds up: 25 tenths become (25000 + 5000) / 10000 = 3, and
                        // 24 become 2.
                        const long long beds = whole_beds(bk.beds), fill = whole_beds(bk.bfill);
                        long long to_place = beds + fill;
                        // A booking of no beds with `fix` set still shows, on one bed, except
                        // under split "B", where it is left out.
                        if (to_place == 0 && bk.fix) {
                            if (split == 'B')
                                continue;
                            to_place = 1;
                        }
                        const int res = p.reservation;
                        // Names in the booking's text keep it off the room's own row under "A" and
                        // "F", because each name is shown on a bed of its own.
                        const bool names = std::any_of(bk.match1r.begin(), bk.match1r.begin() + std::min<size_t>(57, bk.match1r.size()),
                                                       [](char ch) { return ch != ' '; });
                        if (!is_split()) {
                            // the room's own row while a booking takes it whole ("R": always)
                            fair_row& r = rows.front();
                            const bool free = r.days[size_t(n)].reservation < 0;
                            // "F" compares the booked beds alone with the room's beds, "A" adds
                            // the bfill beds. In a room of 4, a booking of 3 plus 1 therefore
                            // keeps the whole row under "A" and splits the room under "F". Under
                            // "R" the first booking of a night holds the row and later ones are
                            // passed over.
                            if (split == 'R' || (free && !names && ((split == 'F' && beds == beds_of_room) ||
                                                                    (split == 'A' && beds + fill == beds_of_room)))) {
                                if (free)
                                    put(r, n, i, b, 0, true);
                                continue;
                            }
                            // split into the room's beds, each with the room's nights so far
                            const fair_row whole = rows.front();
                            rows.clear();
                            for (int m = 1; m <= beds_of_room; ++m) {
                                rows.push_back(whole);
                                rows.back().bed = m;
                            }
                            if (beds_of_room == 0 && room.sparebed == 0)
                                rows.insert(rows.begin(), whole);
                        }
                        // Spare rows are numbered on from the last row, so the first one in a room
                        // of 4 beds is 5.
                        int number = rows.empty() ? beds_of_room : rows.back().bed;
                        long long chosen = 0;
                        // Fills free beds whose cell of the night before satisfies the test. It
                        // looks at n - 1, so it may only be called for n above 0.
                        const auto take = [&](auto before_fits) {
                            for (fair_row& x : rows) {
                                if (chosen >= to_place)
                                    break;
                                if (x.bed == 0 || x.days[size_t(n)].reservation >= 0 || !before_fits(x.days[size_t(n - 1)]))
                                    continue;
                                put(x, n, i, b, int(chosen), false);
                                ++chosen;
                            }
                        };
                        // Beds are chosen in turn: those this reservation had the night before,
                        // those empty the night before, any that are free, and then spare rows. If
                        // bed 1 was another's, bed 2 its own and bed 3 empty, a booking of two
                        // takes 2 and 3.
                        if (n > 0) {
                            take([&](const fair_cell& before) { return before.reservation == res; });
                            take([](const fair_cell& before) { return before.reservation < 0; });
                        }
                        for (fair_row& x : rows) {
                            if (chosen >= to_place)
                                break;
                            if (x.bed == 0 || x.days[size_t(n)].reservation >= 0)
                                continue;
                            put(x, n, i, b, int(chosen), false);
                            ++chosen;
                        }
                        // Beds still owed get a spare row each, so a booking of 6 in an empty room
                        // of 4 adds rows 5 and 6.
                        while (chosen < to_place) {
                            put(add_spare(++number), n, i, b, int(chosen), false);
                            ++chosen;
                        }
                    }
                // This waits until both passes are done: marked earlier, a stay placed in the
                // first pass would no longer match n - 1 and would be placed again in the second.
                // Paths skipped above are marked as well.
                for (size_t j = a; j < e; ++j)
                    last_night[size_t(day_rows_[size_t(list[j].first)].path)] = n;
                a = e;
            }
            // The same path may be booked in another room, which must start without this room's
            // nights. Undoing only the entries touched avoids refilling the whole vector for each
            // room.
            for (const auto& [i, b] : list)
                last_night[size_t(day_rows_[size_t(i)].path)] = -2;
            // a room's rows in the order of their bed keys (the room's own row, "++", between
            // " 9" and "10")
            const auto before = [](const fair_row& a, const fair_row& b) {
                // Bed 9 ranks 18, the room's own row 19 and bed 10 ranks 20, which gives the text
                // order of the keys with plain numbers.
                const auto rank = [](int bed) { return bed == 0 ? 19 : 2 * bed; };
                return rank(a.bed) < rank(b.bed);
            };
            if (!std::is_sorted(rows.begin(), rows.end(), before))
                std::stable_sort(rows.begin(), rows.end(), before);
            // The rows are counted before they are moved away on the next line.
            shown_rows += int(rows.size());
            rooms.push_back({order[k], std::move(rows)});
            if (shown_rows >= wanted)
                break;
        }
    }

    // The cells in sight: rooms alternate in bands, white and the band's colour.
    QFont fonts[2][2][2];
    for (int b = 0; b < 2; ++b)
        for (int u = 0; u < 2; ++u)
            for (int s = 0; s < 2; ++s) {
                fonts[b][u][s].setBold(b);
                fonts[b][u][s].setUnderline(u);
                fonts[b][u][s].setStrikeOut(s);
            }
    // The flag turns before its first use, so the first room is white and the second has the
    // band's colour. Rooms above the viewport turn it too, which keeps the bands in step.
    int flag = 1, r = 0;
    int bottom = -1;
    for (const placed_room& pr : rooms) {
        flag = -flag;
        const room_row& room = room_rows_[size_t(pr.room)];
        const long long room_fill = flag == 1 ? band : white;
        // A room "101" with 4 beds and 1 spare bed reads "101(4+1)"; without spare beds it is
        // "101(4)".
        QString room_text = text_of(trimmed(room.room.substr(0, std::min<size_t>(6, room.room.size())))) + u'(' + QString::number(room.bed);
        if (room.sparebed != 0)
            room_text += u'+' + QString::number(room.sparebed);
        room_text += u')';
        for (const fair_row& row : pr.rows) {
            // The row number advances even for rows skipped as out of sight, since it sets the
            // position of all that follow.
            const int y = l.top + r++ * l.pitch;
            if (y >= l.size.height())
                break;
            if (y + l.pitch <= 0)
                continue;
            f.bottoms.push_back(y + l.pitch - 1);
            bottom = f.bottoms.back();
            for (const grid_layout::column& c : l.columns) {
                filled_cell cell{QRect(c.x, y, c.width, l.height), colour(room_fill), QColor(), QString(), std::nullopt};
                switch (c.model) {
                case 0: cell.text = text_of(room.building); break;
                case 1: cell.text = text_of(room.floor); break;
                case 2: cell.text = text_of(room.corridor); break;
                case 3:
                    cell.text = room_text;
                    // The room's own colour replaces the band only when it lies strictly between 0
                    // and white, so both of those leave the band.
                    if (room.bgcolor > 0 && room.bgcolor < white)
                        cell.fill = colour(room.bgcolor);
                    break;
                case 4:
                    if (row.bed == 0)
                        cell.text = QStringLiteral("    ");
                    else if (row.spare)
                        cell.text = bed_key(row.bed) + u'*';
                    else if (size_t(row.bed) <= room.bednames.size() && room.bednames[size_t(row.bed - 1)] != ' ')
                        cell.text = bed_key(row.bed) + u' ' + QChar(room.bednames[size_t(row.bed - 1)]);
                    else
                        cell.text = bed_key(row.bed);
                    break;
                default: {
                    // Model columns 0 to 4 describe the room and the bed; the nights start at
                    // column 5.
                    const int n = c.model - 5;
                    const fair_cell& d = row.days[size_t(n)];
                    long long bg = d.bg;
                    // White and the band's colour give way to the colour of this room's band, also
                    // when a reservation has one of them as its own. Grey, silver and other
                    // colours stay.
                    if (n < days && (bg == white || bg == band))
                        bg = room_fill;
                    cell.fill = colour(bg);
                    cell.pen = colour(d.fg);
                    if (d.reservation >= 0) {
                        const cell_row& t = cell_rows_[size_t(d.day_row)];
                        QString text = text_of(right_trimmed(t.match1)) + u'/' + text_of(t.reg).remove(u' ');
                        const booking& bk = bookings_kept_[size_t(d.booking)];
                        // Names go only to the booking's own beds, not to its bfill beds or to a
                        // night placed on the room's row. With the names "one,two" and the text
                        // "Guest5/5", bed 1 (from 0) reads "Gue-two"; a bed past the end of the
                        // list reads "Gue-".
                        if (!d.on_room && d.bed < whole_beds(bk.beds)) {
                            const QString names = text_of(bk.match1r).left(57);
                            if (!names.trimmed().isEmpty()) {
                                const QStringList each = names.split(u',');
                                text = text.left(3) + u'-' + (d.bed < each.size() ? each[d.bed].trimmed() : QString());
                            }
                        }
                        const path& p = paths_kept_[size_t(day_rows_[size_t(d.day_row)].path)];
                        // From position 2 on the number goes in front, as in "2Guest5/5".
                        cell.text = p.position >= 2 ? QString::number(p.position) + text : text;
                        cell.font = fonts[d.billed == 'O'][d.in == '1' || d.in == '0'][d.in == '8'];
                    }
                    break;
                }
                }
                f.cells.push_back(std::move(cell));
            }
        }
    }
    // The lines stop at the last row and column or at the viewport's edge, whichever comes first;
    // with no row in sight the lower end is -1.
    f.end = QPoint(std::min(l.right_end, l.size.width() - 1), std::min(bottom, l.size.height() - 1));
    return f;
}

// Reads the window and gives one line per room with the number of different reservations each day,
// such as "101|0|2". The sets make two bookings of one reservation in the same room count once.
answer roomplan_floor::placed(long long first, int days)
{
    read(first, days);
    std::map<std::string_view, std::vector<std::set<std::string_view>>> in_room;   // room -> day -> idents
    for (const day_row& r : day_rows_) {
        if (r.day < 0 || r.day >= days)
            continue;
        const path& p = paths_kept_[size_t(r.path)];
        for (int b = p.first_booking; b >= 0; b = bookings_kept_[size_t(b)].next) {
            auto& by_day = in_room[bookings_kept_[size_t(b)].room];
            by_day.resize(size_t(days));
            by_day[size_t(r.day)].insert(reservations_[size_t(p.reservation)].ident);
        }
    }
    answer a;
    a.row("rooms", (long long)room_names_.size());
    // The room list drives the output: a room without bookings gets zeros, and bookings naming a
    // room that is not in the list are left out.
    for (const QByteArray& room : room_names_) {
        QByteArray line = room;
        const auto it = in_room.find(std::string_view(room.constData(), size_t(room.size())));
        for (int d = 0; d < days; ++d)
            line += '|' + QByteArray::number(it == in_room.end() ? 0 : (long long)it->second[size_t(d)].size());
        a.line(line);
    }
    return a;
}

}  // namespace bench::plan
