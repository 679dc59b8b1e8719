#include "engines/availability/room_matrix.h"

#include <algorithm>

#include <QHash>

#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::availability {

namespace {

using xbase::date;
using xbase::value;

QString text_of(const value& v) { return v.is_text() ? v.text() : QString(); }
long long int_of(const value& v) { return v.is_numeric() ? v.number().to_int() : 0; }
date date_of(const value& v) { return v.is_date() ? v.as_date() : date(); }

// Booking and holder texts lose their blanks as the reservation list shows them.
QString squeeze(const QString& s) { return QString(s).remove(u' '); }
// Nothing but blanks (no copy made).
bool blank(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isSpace(); });
}

}  // namespace

struct room_matrix::rooms_cache {
    struct room {
        row r;
        date from, to;
    };
    unsigned long long stamp = 0;
    QString org, firm;
    bool described = false;
    std::vector<room> rooms;
};

room_matrix::room_matrix(db::session& s, nelv* nelv1) : s_(s), nelv1_(nelv1) {}

int room_matrix::merge_sex(int before, int sex)
{
    if (sex < 1 || sex > 3)
        return before;
    if (before == 4 || before == sex)
        return sex;
    return 3;
}

// One room-level build: the house's closings and rooms laid out for the period, then the
// occupancy of the period's day rows.
struct room_matrix::room_run {
    room_run(room_matrix& m, const framework::house_key& house_in, const date& arrival, int days);
    void read_closings();
    void read_rooms();
    void lay_out_rooms();
    void read_occupancy();

private:
    bool has_checkio(const QString& ident, long long position);
    row& room_of(const QString& room);
    void take_day_row(const db::session::cells& r);

    room_matrix& m;
    const QString& org;
    const QString& firm;
    const date arrival, last;
    const int days;
    date today;
    int hour = 0;
    const std::vector<value> house;
    std::array<bool, max_days> closed{};
    bool house_closed = false;
    QHash<QString, size_t> by_room;
    // Check-in states of the paths met, read once per build.
    std::map<std::pair<QString, long long>, bool> checked_in;
    // The columns of the occupancy read: without the texts every column read is in the day
    // rows' index and the bookings' key.
    bool texts = false;
    QString definitive;
    int c_match1 = 9, c_reg = 10, c_room = 9, c_sex = 12;
};

room_matrix::room_run::room_run(room_matrix& mm, const framework::house_key& house_in, const date& arrival_in,
                                int days_in)
    : m(mm),
      org(house_in.org()),
      firm(house_in.firm()),
      arrival(arrival_in),
      last(arrival_in.add_days(std::max(days_in, 1) - 1)),
      days(days_in),
      house{house_in.org(), house_in.firm()}
{
    // The clock is read once: every night of the build tests the release against it.
    const os::clock::day_hour now = os::clock::today_and_hour();
    today = now.date;
    hour = now.hour;
}

// Closing periods: an empty dto leaves the period open-ended.
void room_matrix::room_run::read_closings()
{
    m.s_.read_rows(QStringLiteral("SELECT dfrom, dto FROM s_closed WHERE org = ? AND firm = ?"), house,
                   [&](const std::vector<value>& r) {
                       const date from = date_of(r[0]), to = date_of(r[1]);
                       if (from > last || (!to.empty() && to < arrival) || days == 0)
                           return true;
                       house_closed = true;
                       for (int n = 0; n < days; ++n) {
                           const date d = arrival.add_days(n);
                           if (d >= from && (to.empty() || d <= to))
                               closed[size_t(n)] = true;
                       }
                       return true;
                   });
}

// Rooms valid on at least one day of the period, in room order, with their descriptions:
// read once while nothing was written (a long period is built in chunks of 31 days, each
// of which would read them again).
void room_matrix::room_run::read_rooms()
{
    const unsigned long long stamp = m.s_.data_stamp();
    if (m.rooms_ && m.rooms_->stamp == stamp && m.rooms_->org == org && m.rooms_->firm == firm
        && m.rooms_->described == bool(m.nelv1_))
        return;
    auto k = std::make_shared<rooms_cache>();
    k->stamp = stamp;
    k->org = org;
    k->firm = firm;
    k->described = m.nelv1_ != nullptr;
    // Each description looked up once (a house has a few types and supplies for its
    // hundreds of rooms).
    std::map<std::pair<QString, QString>, QString> descriptions;
    const auto descript = [&](const QString& pool, const QString& code) -> const QString& {
        auto [it, fresh] = descriptions.try_emplace({pool, code});
        if (fresh)
            it->second = m.nelv1_->code_descript(pool, code);
        return it->second;
    };
    m.s_.read_rows(QStringLiteral("SELECT room, building, floor, corridor, bed, sparebed, rtype, supply, sanitary, "
                                  "descript, bgcolor, dfrom, dto FROM s_room WHERE org = ? AND firm = ? ORDER BY room"),
                   house, [&](const std::vector<value>& r) {
                       rooms_cache::room x;
                       row& w = x.r;
                       w.room = text_of(r[0]);
                       w.building = text_of(r[1]);
                       w.floor = text_of(r[2]);
                       w.corridor = text_of(r[3]);
                       w.bed = int(int_of(r[4]));
                       w.sparebed = int(int_of(r[5]));
                       w.rtype = text_of(r[6]);
                       w.supply = text_of(r[7]);
                       w.sanitary = text_of(r[8]);
                       w.descript = text_of(r[9]);
                       w.bgcolorr = int_of(r[10]);
                       if (m.nelv1_) {
                           if (!xbase::alltrim(w.rtype).isEmpty())
                               w.des_rtype = descript(QStringLiteral("rtype"), w.rtype);
                           w.des_supply = descript(QStringLiteral("supply"), w.supply);
                       }
                       x.from = date_of(r[11]);
                       x.to = date_of(r[12]);
                       k->rooms.push_back(std::move(x));
                       return true;
                   });
    m.rooms_ = std::move(k);
}

// A row for each room valid in the period; its days outside the room's validity or in a
// closing are shut.
void room_matrix::room_run::lay_out_rooms()
{
    by_room.reserve(qsizetype(m.rooms_->rooms.size()));
    m.rows_.reserve(m.rooms_->rooms.size());
    for (const rooms_cache::room& x : m.rooms_->rooms) {
        const date &from = x.from, &to = x.to;
        if (from > last || (!to.empty() && to < arrival))
            continue;
        row w = x.r;
        for (int n = 0; n < days; ++n) {
            const date d = arrival.add_days(n);
            const bool outside = (!from.empty() && d < from) || (!to.empty() && d > to);
            if (closed[size_t(n)] || outside) {
                w.free = QStringLiteral("X");
                w.days[size_t(n)].bgcolor = grey;
            }
        }
        if (house_closed)
            w.free = QStringLiteral("X");
        by_room.insert(w.room, m.rows_.size());
        m.rows_.push_back(std::move(w));
    }
}

bool room_matrix::room_run::has_checkio(const QString& ident, long long position)
{
    auto [it, fresh] = checked_in.try_emplace({ident, position}, false);
    if (fresh)
        m.s_.read_rows(QStringLiteral("SELECT checkio FROM s_reser_p WHERE org = ? AND firm = ? AND ident = ? AND position = ?"),
                       {org, firm, ident, value(position)}, [&kept = it->second](const std::vector<value>& r) {
                           kept = !xbase::alltrim(text_of(r[0])).isEmpty();
                           return false;
                       });
    return it->second;
}

// The room's row; a room booked without a room row gets a bare one.
room_matrix::row& room_matrix::room_run::room_of(const QString& room)
{
    const auto it = by_room.constFind(room);
    if (it != by_room.cend())
        return m.rows_[*it];
    row r;
    r.room = room;
    r.bare = true;
    by_room.insert(room, m.rows_.size());
    m.rows_.push_back(std::move(r));
    return m.rows_.back();
}

// Occupancy: the period's day rows in day order, each with the rooms its path books, in
// one read: a read of the bookings per path met cost more than the rows. (The rooms of one
// row are cells of their own, so their order does not matter.) A row's columns are read as
// its cell asks for them: an allotment's release only of allotments, its identity only
// where it takes the cell; made into values, every column of every row had been a fifth of
// a long period's build.
void room_matrix::room_run::read_occupancy()
{
    texts = m.cell_texts;
    definitive = QStringLiteral("#*") + m.defquota;
    c_room = texts ? 11 : 9;
    m.s_.read_cells(
        texts ? QStringLiteral("SELECT d.regdate, d.guest_r, d.quota, d.ident, d.position, d.qdays, d.qhours, d.reduce_q, "
                               "d.regcode, d.match1, d.reg, h.room, h.sex "
                               "FROM s_reser_d d JOIN s_reser_hq h "
                               "ON h.org = d.org AND h.firm = d.firm AND h.ident = d.ident AND h.position = d.position "
                               "WHERE d.org = ? AND d.firm = ? AND d.regdate BETWEEN ? AND ? "
                               "ORDER BY d.regdate, d.guest_r, d.quota, d.ident, d.position")
              : QStringLiteral("SELECT d.regdate, d.guest_r, d.quota, d.ident, d.position, d.qdays, d.qhours, d.reduce_q, "
                               "d.regcode, h.room "
                               "FROM s_reser_d d JOIN s_reser_hq h "
                               "ON h.org = d.org AND h.firm = d.firm AND h.ident = d.ident AND h.position = d.position "
                               "WHERE d.org = ? AND d.firm = ? AND d.regdate BETWEEN ? AND ? "
                               "ORDER BY d.regdate, d.guest_r, d.quota, d.ident, d.position"),
        {org, firm, arrival, last}, [&](const db::session::cells& r) {
            take_day_row(r);
            return true;
        });
}

// A day row in its room's cell: an allotment where no booking is, a booking over an
// allotment; released allotments and unchecked reduced nights are passed over.
void room_matrix::room_run::take_day_row(const db::session::cells& r)
{
    const date d = r.date(0);
    const int n = int(d - arrival);
    if (n < 0 || n >= days)
        return;
    const bool allotment = r.text_is(2, u"0");
    if (allotment) {
        const long long qdays = r.number(5).to_int(), qhours = r.number(6).to_int();
        const date release = d.add_days(-qdays);
        if ((qdays != 0 || qhours != 0) && (release < today || (release == today && qhours <= hour)))
            return;
    }
    if (r.text_is(7, u"U") && !has_checkio(r.text(3), r.number(4).to_int()))
        return;
    row& w = room_of(r.text(c_room));
    cell& c = w.days[size_t(n)];
    if (allotment) {
        if (!blank(c.ident))
            return;
        if (r.text_is(8, m.defquota))
            c.day = definitive;
        else if (texts)
            c.day = squeeze(r.text(1)) + u'/' + xbase::rtrim(r.text(c_match1));
        c.bgcolor = navy;
        c.fgcolor = yellow;
        return;
    }
    if (blank(c.ident)) {
        if (texts)
            c.day = xbase::rtrim(r.text(c_match1)) + u'/' + squeeze(r.text(c_reg));
        c.ident = r.text(3);
        c.position = int(r.number(4).to_int());
        c.status = QStringLiteral("1X");
        c.bgcolor = red;
        c.fgcolor = green;
        w.free = QStringLiteral("X");
    }
    if (texts)
        c.sex = merge_sex(c.sex, r.text(c_sex).trimmed().toInt());
}

void room_matrix::build(const framework::house_key& house, const date& arrival, int days)
{
    days = std::clamp(days, 0, max_days);
    arrival_ = arrival;
    days_ = days;
    rows_.clear();
    by_room_.clear();
    room_run run(*this, house, arrival, days);
    run.read_closings();
    run.read_rooms();
    run.lay_out_rooms();
    if (days > 0)
        run.read_occupancy();
    index_rows_by_room(days > 0);
}

// Rows in room order: the rooms came in it; rooms booked without a room row went last.
void room_matrix::index_rows_by_room(bool sort)
{
    const auto by_name = [](const row& a, const row& b) { return a.room < b.room; };
    if (sort && !std::is_sorted(rows_.begin(), rows_.end(), by_name))
        std::sort(rows_.begin(), rows_.end(), by_name);
    for (size_t i = 0; i < rows_.size(); ++i)
        by_room_[rows_[i].room] = i;
}

db::cursor& room_matrix::plan_cursor(db::session& s, bool& made)
{
    made = false;
    if (db::cursor* w = s.find(QStringLiteral("w_roombedres")))
        return *w;
    const auto tag = [](const char* name, const char* key) {
        db::tag_def t;
        t.name = QString::fromLatin1(name);
        t.key = QString::fromLatin1(key);
        return t;
    };
    made = true;
    return s.create_work(QStringLiteral("w_roombedres"), QStringLiteral("w_roombed"), {},
                         {tag("room", "room+bedkey"), tag("building", "building+floor+corridor+room+bedkey"),
                          tag("bed", "STR(bed,2,0)+rtype+room+bedkey"), tag("free", "free+room+bedkey"),
                          tag("day1", "day1+room+bedkey"), tag("croom", "croom")});
}

void room_matrix::write(db::cursor& w) const
{
    // One statement for the whole matrix: the rows before go, the tags are built once.
    std::vector<value> blank;
    for (const auto& f : w.def().fields())
        blank.push_back(f.blank());
    const auto f = [&](const QString& name) { return w.field_index(name); };
    const int f_building = f(QStringLiteral("building")), f_floor = f(QStringLiteral("floor")),
              f_corridor = f(QStringLiteral("corridor")), f_room = f(QStringLiteral("room")),
              f_bedkey = f(QStringLiteral("bedkey")), f_bed = f(QStringLiteral("bed")),
              f_sparebed = f(QStringLiteral("sparebed")), f_rtype = f(QStringLiteral("rtype")),
              f_supply = f(QStringLiteral("supply")), f_sanitary = f(QStringLiteral("sanitary")),
              f_descript = f(QStringLiteral("descript")), f_des_rtype = f(QStringLiteral("des_rtype")),
              f_des_supply = f(QStringLiteral("des_supply")), f_bgcolorr = f(QStringLiteral("bgcolorr")),
              f_free = f(QStringLiteral("free")), f_des_bed = f(QStringLiteral("des_bed")),
              f_bednames = f(QStringLiteral("bednames")), f_articler = f(QStringLiteral("articler")),
              f_band = f(QStringLiteral("bgcolor")), f_housekeep = f(QStringLiteral("housekeep")),
              f_croom = f(QStringLiteral("croom"));
    std::array<std::array<int, 7>, max_days> fc{};
    for (int n = 1; n <= max_days; ++n) {
        const QString k = QString::number(n);
        fc[size_t(n - 1)] = {f(QStringLiteral("day") + k), f(QStringLiteral("ident") + k),
                             f(QStringLiteral("position") + k), f(QStringLiteral("status") + k),
                             f(QStringLiteral("sex") + k), f(QStringLiteral("bgcolor") + k),
                             f(QStringLiteral("fgcolor") + k)};
    }
    std::vector<std::vector<value>> out;
    out.reserve(rows_.size());
    for (const row& m : rows_) {
        std::vector<value> v = blank;
        const auto put = [&](int i, const value& x) {
            if (i >= 0)
                v[size_t(i)] = x;
        };
        put(f_room, m.room);
        put(f_bedkey, m.bedkey);
        put(f_des_bed, m.des_bed);
        if (!m.bare) {
            put(f_building, m.building);
            put(f_floor, m.floor);
            put(f_corridor, m.corridor);
            put(f_bed, value(m.bed));
            put(f_sparebed, value(m.sparebed));
            put(f_rtype, m.rtype);
            put(f_supply, m.supply);
            put(f_sanitary, m.sanitary);
            put(f_descript, m.descript);
            put(f_des_rtype, m.des_rtype);
            put(f_des_supply, m.des_supply);
            put(f_bgcolorr, value(m.bgcolorr));
            put(f_bednames, m.bednames);
            put(f_articler, m.articler);
        }
        put(f_free, m.free);
        put(f_band, value(m.band));
        put(f_housekeep, value(m.housekeep));
        put(f_croom, m.croom);
        for (size_t n = 0; n < size_t(max_days); ++n) {
            const cell& c = m.days[n];
            const auto& k = fc[n];
            if (!c.day.isEmpty())
                put(k[0], c.day);
            if (!c.ident.isEmpty()) {
                put(k[1], c.ident);
                put(k[2], value(c.position));
                put(k[3], c.status);
            }
            put(k[4], value(c.sex));
            put(k[5], value(c.bgcolor));
            put(k[6], value(c.fgcolor));
        }
        out.push_back(std::move(v));
    }
    w.refill(std::move(out));
}

}  // namespace engines::availability
