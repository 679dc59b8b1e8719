#include "roomplan_floor.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace bench::plan {

namespace {

// Every column of the row `st` stands on looked at, as a reader would: a sum of them.
long long looked_at(sqlite3_stmt* st)
{
    long long sum = 0;
    const int cols = sqlite3_column_count(st);
    for (int c = 0; c < cols; ++c)
        sum += sqlite3_column_type(st, c) == SQLITE_INTEGER ? sqlite3_column_int64(st, c) & 1 : sqlite3_column_bytes(st, c);
    return sum;
}

// A text column's bytes where they stand.
std::string_view view(sqlite3_stmt* st, int c)
{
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

// A one-character column as its character (blank when empty).
char flag(sqlite3_stmt* st, int c)
{
    const unsigned char* t = sqlite3_column_text(st, c);
    return t && *t ? char(*t) : ' ';
}

}  // namespace

std::string_view roomplan_floor::texts::keep(std::string_view s)
{
    if (s.empty())
        return {};
    if (s.size() > block) {
        large_.emplace_back(new char[s.size()]);
        std::memcpy(large_.back().get(), s.data(), s.size());
        return {large_.back().get(), s.size()};
    }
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

void roomplan_floor::texts::clear()
{
    next_ = 0;
    at_ = nullptr;
    left_ = 0;
    large_.clear();
}

roomplan_floor::roomplan_floor(const QString& file, const QByteArray& org, const QByteArray& firm) : db_(file), org_(org), firm_(firm)
{
    version_ = db_.prepare("PRAGMA data_version");
    rooms_ = db_.prepare("SELECT room, building, floor, corridor, bed, sparebed, rtype, supply, sanitary, descript, bgcolor, "
                         "dfrom, dto, bednames, articler FROM s_room WHERE _del = 0 AND org = ?1 AND firm = ?2 ORDER BY room");
    days_ = db_.prepare("SELECT regdate, guest_r, quota, ident, position, qdays, qhours, reduce_q, match1, reg FROM s_reser_d "
                        "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND regdate >= ?3 AND regdate <= ?4 "
                        "ORDER BY _del, org, firm, regdate, guest_r, quota, ident, position");
    const QByteArray heads = "SELECT ident, reg, match1, billed, st_hqbed, st_hqrtype, overbook, bgcolor, fgcolor FROM s_reser ";
    const QByteArray paths = "SELECT ident, position, checkio, number FROM s_reser_p ";
    const QByteArray hq = "SELECT ident, position, room, beds, bfill, fix, info, sex, mix, rtypeused, checkio, match1r FROM s_reser_hq ";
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

void roomplan_floor::forget()
{
    version_seen_ = -1;
    reservation_no_.clear();
    path_no_.clear();
    reservations_.clear();
    paths_kept_.clear();
    bookings_kept_.clear();
    texts_.clear();
}

// The reservation of `ident`; one new to the kept ones is read by this call.
int roomplan_floor::reservation_of(std::string_view ident)
{
    if (const auto it = reservation_no_.find(ident); it != reservation_no_.end())
        return it->second;
    reservation r;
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
    paths_kept_.push_back(path{reservation_of(ident)});
    const int p = int(paths_kept_.size() - 1);
    path_no_.emplace(texts_.keep(key), p);
    return p;
}

void roomplan_floor::take_head(sqlite3_stmt* st)
{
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

void roomplan_floor::take_booking(sqlite3_stmt* st)
{
    const int p = path_of(view(st, 0), integer(st, 1));
    bookings_kept_.push_back(booking{texts_.keep(trimmed(view(st, 2))), texts_.keep(view(st, 6)), texts_.keep(view(st, 11)),
                                     integer(st, 3), integer(st, 4), integer(st, 5), integer(st, 8), flag(st, 7), flag(st, 9),
                                     flag(st, 10), paths_kept_[size_t(p)].first_booking});
    paths_kept_[size_t(p)].first_booking = int(bookings_kept_.size() - 1);
}

long long roomplan_floor::read(long long first, int days)
{
    long long sum = 0;
    rows = 0;
    statements = 0;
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
        ++call_;

        ++statements;
        room_names_.clear();
        bind(rooms_, first, days);
        rows += each_row(rooms_, [&](sqlite3_stmt* st) {
            const std::string_view room = trimmed(view(st, 0));
            room_names_.emplace_back(room.data(), qsizetype(room.size()));
            sum += looked_at(st);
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
            const int p = path_of(view(st, 3), integer(st, 4));
            any_kept = any_kept || reservations_[size_t(paths_kept_[size_t(p)].reservation)].read_in != call_;
            day_rows_.push_back({int(integer(st, 0) - first), p});
        });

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
