// The bed plan's build of the room matrix: rooms split into beds where a booking needs it,
// spare beds, rooms booked but not shown, allotments held as reservations and the internet
// allotments spread over their room lists, day by day in the order of the day rows.
#include "engines/availability/plan_colours.h"
#include "engines/availability/room_matrix.h"
#include "engines/common/keyed_reads.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <set>

#include <QHash>
#include <QSet>

#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/data_stamp.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::availability {

namespace {

using xbase::date;
using xbase::value;

const QString& text_of(const value& v)
{
    static const QString none;
    return v.is_text() ? v.text() : none;
}
long long int_of(const value& v) { return v.is_numeric() ? v.number().to_int() : 0; }
date date_of(const value& v)
{
    if (v.is_date())
        return v.as_date();
    return {};
}
bool logical_of(const value& v) { return v.is_logical() ? v.logical() : false; }
// A one-character field as its character (blank when empty): kept without a text of its own.
QChar flag_of(const value& v) { return v.is_text() && !v.text().isEmpty() ? v.text().at(0) : QChar(u' '); }
// Only blanks (or nothing): looked at in place, no trimmed copy made.
bool blank(const QString& s) { return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c == u' '; }); }
QString squeeze(const QString& s) { return QString(s).remove(u' '); }
// Quantities with up to four decimals as whole units of 1/10000.
constexpr long long unit = 10000;
long long units_of(const xbase::decimal& n) { return (n * xbase::decimal(unit)).round(0).to_int(); }
long long units_of(const value& v) { return v.is_numeric() ? units_of(v.number()) : 0; }
// The same of a stored row's cells, looked at in place.
QChar flag_of(const db::session::cells& r, int i)
{
    const QString t = r.text(i);
    return t.isEmpty() ? QChar(u' ') : t.at(0);
}
long long int_of(const db::session::cells& r, int i) { return r.number(i).to_int(); }

constexpr long long silver = 12632256, dark_red = 128;

// The reservations' fields the plan draws from; the one-character fields as characters.
struct head_t {
    QString reg, match1;
    QChar billed = u' ', st_hqbed = u' ', st_hqrtype = u' ', overbook = u' ';
    long long bgcolor = 0, fgcolor = 0;
};
struct path_t {
    QChar checkio = u' ';
    long long number = 0;
};
struct booking_t {
    QString room, info;
    QChar rtypeused = u' ', checkio = u' ';
    long long beds = 0, bfill = 0;  // whole beds
    bool fix = false, mix = false;
    // Taken from sex and match1r once, for every night the booking is drawn on.
    int sex_number = 4;             // 4 when none
    QStringList names;              // the names list
};
struct quota_t {
    QString guest_r, match1, qrooms;
    long long bgcolor = 0, fgcolor = 0;
};
struct allot_t {
    std::array<long long, 15> q{};
    long long t = 0;
    const quota_t* quota = nullptr;
};

// The same characters: what QString's == says, without its general comparison (the keys
// below are looked up once per day row and per row read).
bool same_text(const QString& a, const QString& b)
{
    return a.size() == b.size() &&
           (a.constData() == b.constData() || std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
}

// A path: its reservation and position.
struct path_key {
    QString first;
    long long second = 0;
    friend bool operator==(const path_key& a, const path_key& b) { return a.second == b.second && same_text(a.first, b.first); }
};
size_t qHash(const path_key& k, size_t seed = 0) { return qHashMulti(seed, k.first, k.second); }

}  // namespace

struct room_matrix::plan_cache {
    unsigned long long stamp = 0;
    size_t day_rows = 0;        // of the last build's period
    QString org, firm;
    QSet<QString> known;        // reservations read
    QHash<QString, head_t> heads;
    QHash<path_key, path_t> paths;
    QHash<path_key, std::map<QString, booking_t>> bookings;
};

QString room_matrix::plan_warnings::joined() const
{
    QStringList out;
    for (const QString& l : lists)
        if (!l.isEmpty())
            out << l;
    return out.join(QStringLiteral("\r\n"));
}

// One build: the rooms as groups of rows (the room row, or its bed rows and spare beds),
// kept in room order.
struct room_matrix::plan_run {
    room_matrix& m;
    const plan_options& o;
    int days = 0, nights = 0;
    date first;
    QString defquota;
    bool hqinfo = false;
    enum class kind { hotel, bedcat, hostel } house = kind::hostel;

    struct group {
        std::vector<row> rows;
        row base;                   // the room as the frame made it (spare beds copy it)
        int bed = 0, sparebed = 0;
    };
    std::vector<group> groups;
    QHash<QString, size_t> by_room;
    QHash<QString, row> all_rooms;    // the rooms of the house not shown, for those booked all the same
    std::array<std::set<QString>, 4> keys;
    std::array<QString, 4> heading;
    std::array<bool, 4> wanted{true, true, true, true};
    std::array<bool, max_days> closed_croom{};

    // The split mode, asked for every booking placed.
    const bool split_r, split_f, split_a, split_b;

    plan_run(room_matrix& mm, const plan_options& oo)
        : m(mm), o(oo), split_r(oo.split == u"R"), split_f(oo.split == u"F"), split_a(oo.split == u"A"), split_b(oo.split == u"B")
    {
    }

    void warn(int list, const QString& key, const QString& entry)
    {
        if (!wanted[size_t(list)] || !keys[size_t(list)].insert(key).second)
            return;
        QString& l = m.warnings_.lists[size_t(list)];
        l = l.isEmpty() ? heading[size_t(list)] + u' ' + entry : l + QStringLiteral(", ") + entry;
    }

    static QString bedkey_of(int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u' ')); }
    QString label_of(const row& r, int n) const
    {
        const QChar name = o.bed_details && n >= 1 && n <= r.bednames.size() ? r.bednames[n - 1] : QChar(u' ');
        if (o.hidebed)
            return name == u' ' ? QStringLiteral("  ") : QStringLiteral(" ") + name + QStringLiteral("  ");
        return name == u' ' ? bedkey_of(n) : bedkey_of(n) + u' ' + name;
    }
    static int bed_number(const row& r) { return xbase::alltrim(r.bedkey).toInt(); }

    group* find(const QString& room)
    {
        const auto it = by_room.constFind(room);
        return it == by_room.cend() ? nullptr : &groups[*it];
    }

    // A room's rows split into one row per bed; the room row goes unless the room has
    // neither beds nor spare beds.
    void split(group& g)
    {
        const row base = std::move(g.rows.front());  // the rows are made anew
        std::vector<row> beds;
        beds.reserve(size_t(g.bed) + 1);
        for (int n = 1; n <= g.bed; ++n) {
            row b = base;
            b.bedkey = bedkey_of(n);
            b.des_bed = label_of(base, n);
            beds.push_back(std::move(b));
        }
        if (g.bed == 0 && g.sparebed == 0)
            beds.insert(beds.begin(), base);
        g.rows = std::move(beds);
    }
    bool is_split(const group& g) const { return g.rows.empty() || !g.rows.front().room_row() || g.rows.size() > 1; }

    row& add_spare(group& g, int number, bool booking, int n)
    {
        const row& like = g.base;
        // A room missing from the room master has no beds to run short of: the rooms not
        // shown name it already.
        if (number > g.bed + g.sparebed && !like.bare)
            warn(1, like.room, xbase::alltrim(like.room));
        // The room's bed and master values; its own bed key and days.
        row s;
        s.identity() = like.identity();
        s.building = like.building;
        s.floor = like.floor;
        s.corridor = like.corridor;
        s.supply = like.supply;
        s.sanitary = like.sanitary;
        s.descript = like.descript;
        s.des_rtype = like.des_rtype;
        s.des_supply = like.des_supply;
        s.bgcolorr = like.bgcolorr;
        s.bare = like.bare;
        s.bedkey = bedkey_of(number);
        s.des_bed = bedkey_of(number) + u'*';
        for (int d = 0; d < max_days; ++d) {
            s.days[size_t(d)].bgcolor = d < days ? silver : white;
            s.days[size_t(d)].sex = 0;
        }
        if (booking)
            s.free = n < nights ? QStringLiteral("X") : QStringLiteral(" ");
        g.rows.push_back(std::move(s));
        return g.rows.back();
    }

    // Bed positions a room booking names (house with bed positioning).
    struct bed_list {
        bool any = true;
        QString one, two;
        bool allows(const row& r) const
        {
            if (any || r.spare())
                return true;
            const int n = bed_number(r);
            if (n >= 1 && n <= 9)
                return one.contains(QChar(u'0' + n));
            if (n >= 10 && n <= 99) {
                const QString digits = QString::number(n);
                for (int i = 0; i + 1 < two.size(); ++i)
                    if (two.mid(i, 2) == digits)
                        return true;
            }
            return false;
        }
    };
    bed_list list_of(const booking_t& b) const
    {
        bed_list l;
        if (!hqinfo)
            return l;
        const QString info = xbase::ltrim(b.info);
        if (info.isEmpty() || info[0] < u'/' || info[0] > u'9')
            return l;
        l.any = false;
        const int s = int(b.info.indexOf(u'/')) + 1;
        l.one = s == 0 ? b.info.left(9) : b.info.left(s - 1);
        l.two = s == 0 ? QString() : b.info.mid(s - 1);
        return l;
    }

    // Code descriptions, looked up once per code of a build.
    QHash<QString, QString> descripts;
    QString descript(const QString& list, const QString& code)
    {
        if (!m.nelv1_)
            return {};
        const QString k = list + u'|' + code;
        auto it = descripts.constFind(k);
        if (it == descripts.cend())
            it = descripts.insert(k, m.nelv1_->code_descript(list, code));
        return *it;
    }

    // --- frame ----------------------------------------------------------------------
    void frame(const framework::house_key& house_in)
    {
        const std::vector<value> house{house_in.org(), house_in.firm()};
        const date last = first.add_days(std::max(days, 1) - 1);
        const date departure = first.add_days(nights);
        bool closed_window = false, closed_stay = false;
        m.closed_.fill(false);
        ++m.statements_;
        m.s_.read_rows(QStringLiteral("SELECT dfrom, dto, opencroom FROM s_closed WHERE org = ? AND firm = ?"), house,
                       [&](const std::vector<value>& r) {
                           const date from = date_of(r[0]), to = date_of(r[1]);
                           if ((!to.empty() && to < first) || (!from.empty() && from > last) || days == 0)
                               return true;
                           closed_window = true;
                           if (from.empty() || from < departure)
                               closed_stay = true;
                           for (int n = 0; n < days; ++n) {
                               const date d = first.add_days(n);
                               if ((to.empty() || to >= d) && (from.empty() || from <= d)) {
                                   m.closed_[size_t(n)] = true;
                                   if (!(logical_of(r[2]) && d == from))
                                       closed_croom[size_t(n)] = true;
                               }
                           }
                           return true;
                       });
        ++m.statements_;
        m.s_.read_rows(
            QStringLiteral("SELECT room, building, floor, corridor, bed, sparebed, rtype, supply, sanitary, descript, "
                           "bgcolor, dfrom, dto, bednames, articler FROM s_room WHERE org = ? AND firm = ? ORDER BY room"),
            house, [&](const std::vector<value>& r) {
                row x;
                x.room = text_of(r[0]);
                x.building = text_of(r[1]);
                x.floor = text_of(r[2]);
                x.corridor = text_of(r[3]);
                x.bed = int(int_of(r[4]));
                x.sparebed = int(int_of(r[5]));
                x.rtype = text_of(r[6]);
                x.supply = text_of(r[7]);
                x.sanitary = text_of(r[8]);
                x.descript = text_of(r[9]);
                x.bgcolorr = int_of(r[10]);
                x.bednames = xbase::rtrim(text_of(r[13]));
                x.articler = text_of(r[14]);
                if (!blank(x.rtype))
                    x.des_rtype = descript(QStringLiteral("rtype"), x.rtype);
                x.des_supply = descript(QStringLiteral("supply"), x.supply);
                const date from = date_of(r[11]), to = date_of(r[12]);
                if ((!to.empty() && to < first) || (!from.empty() && from > last)) {
                    all_rooms[x.room] = x;
                    return true;
                }
                if (closed_stay)
                    x.free = QStringLiteral("X");
                for (int n = 0; n < days; ++n) {
                    const date d = first.add_days(n);
                    if ((closed_window && m.closed_[size_t(n)]) || (!from.empty() && d < from) || (!to.empty() && d > to))
                        x.days[size_t(n)].bgcolor = grey;
                }
                if ((!from.empty() && from > first) || (!to.empty() && to < departure.add_days(-1)))
                    x.free = QStringLiteral("X");
                group g;
                g.bed = x.bed;
                g.sparebed = x.sparebed;
                g.base = x;
                if (split_b) {
                    for (int n = 1; n <= x.bed; ++n) {
                        row b = x;
                        b.bedkey = bedkey_of(n);
                        b.des_bed = label_of(x, n);
                        g.rows.push_back(std::move(b));
                    }
                } else {
                    g.rows.push_back(std::move(x));
                }
                by_room[g.base.room] = groups.size();
                groups.push_back(std::move(g));
                return true;
            });
    }

    // Meeting rooms: a row each after the rooms, its day cells the hour slots booked ("X").
    void meeting_rooms(const framework::house_key& house_in, const std::array<bool, max_days>& closed_croom)
    {
        const std::vector<value> house{house_in.org(), house_in.firm()};
        std::map<QString, size_t> rows;
        int number = 0;
        ++m.statements_;
        m.s_.read_rows(QStringLiteral("SELECT croom FROM s_croom WHERE org = ? AND firm = ? ORDER BY croom"), house,
                       [&](const std::vector<value>& r) {
                           row x;
                           x.building = QStringLiteral("|");
                           x.room = QStringLiteral("|M%1").arg(++number, 3, 10, QChar(u' '));
                           x.croom = text_of(r[0]);
                           x.bedkey = QStringLiteral("  ");
                           x.des_bed = QString();
                           x.bgcolorr = white;
                           for (int n = 0; n < days; ++n)
                               if (closed_croom[size_t(n)])
                                   x.days[size_t(n)].bgcolor = grey;
                           group g;
                           g.base = x;
                           g.rows.push_back(std::move(x));
                           rows[xbase::rtrim(text_of(r[0]))] = groups.size();
                           groups.push_back(std::move(g));
                           return true;
                       });
        if (rows.empty())
            return;
        const int cols = std::clamp(o.cols, 1, 24);
        QString own_fields;
        for (int i = 1; i <= 24; ++i)
            own_fields += QStringLiteral(", own%1").arg(i, 2, 10, QChar(u'0'));
        ++m.statements_;
        m.s_.read_rows(QStringLiteral("SELECT period1, period2, croom, cancelcr, slotstart, slotend") + own_fields +
                           QStringLiteral(" FROM s_reser_cr WHERE org = ? AND firm = ? AND period1 BETWEEN ? AND ? "
                                          "ORDER BY period1"),
                       {house_in.org(), house_in.firm(), first.add_days(-30), first.add_days(days)}, [&](const std::vector<value>& r) {
                           const date p1 = date_of(r[0]), p2 = date_of(r[1]);
                           if (p2 < first || text_of(r[3]) == u"Y")
                               return true;
                           const auto it = rows.find(xbase::rtrim(text_of(r[2])));
                           if (it == rows.end())
                               return true;
                           row& x = groups[it->second].rows.front();
                           const int from = o.slot_start ? o.slot_start(text_of(r[4])) : 0;
                           const int to = o.slot_end ? o.slot_end(text_of(r[5])) : 25;
                           for (int j = 0; j <= int(p2 - p1); ++j) {
                               const date d = p1.add_days(j);
                               if (d >= first.add_days(days))
                                   break;
                               if (d < first)
                                   continue;
                               cell& c = x.days[size_t(d - first)];
                               QString marks = c.day.left(cols).leftJustified(cols, u' ').replace(u' ', u'_');
                               for (int i = 1; i <= cols; ++i) {
                                   if ((j == 0 && i < from) || (d == p2 && i > to))
                                       continue;
                                   if (!blank(text_of(r[size_t(5 + i)])))
                                       marks[i - 1] = u'X';
                               }
                               c.day = marks;
                           }
                           return true;
                       });
    }

    // A booked room that is not among the shown rooms: a grey room row of its own.
    group& unlisted(const QString& room)
    {
        warn(0, room, xbase::alltrim(room));
        row x;
        const auto it = all_rooms.constFind(room);
        if (it != all_rooms.cend() && o.unlisted_grey) {
            x = *it;
            x.bgcolorr = 0;
            x.free = QStringLiteral(" ");
        }
        x.room = room;
        x.bare = it == all_rooms.cend() || !o.unlisted_grey;
        for (cell& c : x.days) {
            c = cell();
            c.bgcolor = o.unlisted_grey ? grey : white;
        }
        group g;
        g.bed = x.bed;
        g.sparebed = x.sparebed;
        g.base = x;
        g.rows.push_back(std::move(x));
        by_room[room] = groups.size();
        groups.push_back(std::move(g));
        return groups.back();
    }

    // --- cells ----------------------------------------------------------------------
    struct draw {
        bool allotment = false;     // drawn as an allotment cell
        QString text;               // allotment or booking text
        QString ident, status;
        int position = 0;
        long long bg = 0, fg = 0;   // booking / allotment colours
        const booking_t* b = nullptr;
        QStringList names;          // the booking's names list
        int sex = 4;
    };
    void put_allotment(cell& c, const draw& d) const
    {
        c.day = d.text;
        c.bgcolor = d.bg;
        c.fgcolor = d.fg;
    }
    void put_booking(row& r, int n, const draw& d, int k, bool on_room_row) const
    {
        cell& c = r.days[size_t(n)];
        c.ident = d.ident;
        c.position = d.position;
        c.status = d.status;
        c.fgcolor = d.fg;
        if (on_room_row) {
            c.day = d.text;
            c.bgcolor = d.bg;
        } else {
            const bool named = k < d.b->beds && !d.names.isEmpty();
            c.day = named ? d.text.left(3) + u'-' + (k < d.names.size() ? d.names[k].trimmed() : QString()) : d.text;
            c.bgcolor = k < d.b->beds ? d.bg : silver;
            c.sex = d.sex + (o.bed_details && d.b->mix ? 4 : 0);
        }
        if (n < nights || r.free == u"X")
            r.free = QStringLiteral("X");
        else
            r.free = QStringLiteral(" ");
    }

    void place(group& g, int n, const draw& d, long long beds_to_place)
    {
        const booking_t& b = *d.b;
        const bed_list list = list_of(b);
        if (!is_split(g)) {
            row& r = g.rows.front();
            cell& c = r.days[size_t(n)];
            const bool ident_blank = blank(c.ident);
            bool fits = split_r;
            if (d.allotment) {
                fits = fits || (split_f && b.beds == r.bed) || (split_a && b.beds + b.bfill == r.bed);
            } else {
                fits = fits || (ident_blank && d.names.isEmpty() &&
                                ((split_f && b.beds == r.bed) || (split_a && b.beds + b.bfill == r.bed)));
            }
            if (fits) {
                if (d.allotment) {
                    if (ident_blank)
                        put_allotment(c, d);
                } else {
                    if (ident_blank)
                        put_booking(r, n, d, 0, true);
                    c.sex = merge_sex(c.sex, d.sex);
                }
                return;
            }
            split(g);
            place_in_beds(g, n, d, list, beds_to_place, g.bed);
            return;
        }
        place_in_beds(g, n, d, list, beds_to_place, g.rows.empty() ? g.bed : bed_number(g.rows.back()));
    }

    // The booking or allotment in the free beds of the room's rows that the list allows, and
    // in spare beds numbered on from `number` for what they do not hold.
    void place_in_beds(group& g, int n, const draw& d, const bed_list& list, long long beds_to_place, int number)
    {
        const bool booking = !d.allotment;
        long long chosen = 0;
        // A booking keeps the bed rows its reservation had the night before while they are
        // free, and one new that night takes beds free the night before first: the nights are placed one
        // by one, and the first free beds of each night would move a booking from row to row
        // as other bookings come and go.
        if (booking && n > 0 && o.stay_on_beds) {
            const auto take = [&](const std::function<bool(const cell&)>& before_fits) {
                for (row& x : g.rows) {
                    if (chosen >= beds_to_place)
                        break;
                    if (x.room_row() || !list.allows(x) || !blank(x.days[size_t(n)].ident) ||
                        !before_fits(x.days[size_t(n - 1)]))
                        continue;
                    put_booking(x, n, d, int(chosen), false);
                    ++chosen;
                }
            };
            // the reservation's own beds, also those its path before this one held
            take([&](const cell& before) { return before.ident == d.ident; });
            take([](const cell& before) { return blank(before.ident); });
        }
        for (row& x : g.rows) {
            if (chosen >= beds_to_place)
                break;
            if (x.room_row() || !list.allows(x))
                continue;
            cell& xc = x.days[size_t(n)];
            if (booking) {
                if (!blank(xc.ident))
                    continue;
                put_booking(x, n, d, int(chosen), false);
            } else if (blank(xc.ident)) {
                put_allotment(xc, d);
            }
            ++chosen;
        }
        while (chosen < beds_to_place) {
            row& s = add_spare(g, ++number, booking, n);
            if (booking)
                put_booking(s, n, d, int(chosen), false);
            else
                put_allotment(s.days[size_t(n)], d);
            ++chosen;
        }
    }

    // --- internet allotments of one day --------------------------------------------
    bool free_cell(const row& r, int n) const
    {
        const cell& c = r.days[size_t(n)];
        return blank(c.ident) && blank(c.day) && c.bgcolor != grey && (r.room_row() || !r.spare());
    }
    // A hotel room of several rows takes an allotment whole or not at all: when no row of it
    // is taken on the night, each free row gets the allotment's cell.
    bool take_whole_room(group& g, int n, const draw& dr)
    {
        if (!std::all_of(g.rows.begin(), g.rows.end(), [&](const row& r) {
                const cell& c = r.days[size_t(n)];
                return blank(c.ident) && blank(c.day) && c.bgcolor != grey;
            }))
            return false;
        for (row& r : g.rows)
            if (free_cell(r, n))
                put_allotment(r.days[size_t(n)], dr);
        return true;
    }
    int counter_of(const QString& rtype) const
    {
        if (rtype.size() != 1)
            return -1;
        const QChar c = rtype[0];
        if (c >= u'1' && c <= u'8')
            return c.unicode() - '1';
        if (o.rtex && c == u'9')
            return 8;
        if (o.rtex && c >= u'A' && c <= u'F')
            return 9 + (c.unicode() - 'A');
        return -1;
    }
    // Q - 1/bed - 0.00005, rounded to four decimals (half away from zero), in units.
    static long long less_one_bed(long long q, int bed)
    {
        const long long v = q * 2 * bed - 2 * unit - bed;
        const long long a = (std::llabs(v) + bed) / (2LL * bed);
        return v < 0 ? -a : a;
    }

    void spread(int n, std::vector<allot_t>& work)
    {
        const date d = first.add_days(n);
        for (allot_t& a : work) {
            const quota_t& q = *a.quota;
            draw dr;
            dr.allotment = true;
            dr.text = squeeze(q.guest_r) + u'/' + xbase::rtrim(q.match1);
            const plan_colours shown = shown_colours(q.bgcolor, q.fgcolor);
            dr.bg = shown.back;
            dr.fg = shown.fore;
            const QStringList lines = q.qrooms.split(QStringLiteral("\r\n"));
            const auto any_q = [&] { return std::any_of(a.q.begin(), a.q.end(), [](long long v) { return v > 0; }); };
            // Room types first.
            for (const QString& line : lines) {
                if (line.isEmpty() || !any_q())
                    break;
                group* g = find(line.mid(1, 9));
                if (!g || g->rows.empty())
                    continue;
                const int k = counter_of(g->rows.front().rtype);
                if (k < 0 || a.q[size_t(k)] <= 0)
                    continue;
                long long& qk = a.q[size_t(k)];
                const int bed = g->bed;
                if (!is_split(*g)) {
                    row& r = g->rows.front();
                    if (!free_cell(r, n))
                        continue;
                    if (split_r || house == kind::hotel || (house == kind::hostel && qk >= unit) ||
                        (house == kind::bedcat && qk >= bed * unit)) {
                        put_allotment(r.days[size_t(n)], dr);
                        if (house == kind::hotel) {
                            qk -= unit;
                            a.t -= unit;
                        } else if (house == kind::hostel) {
                            qk -= unit;
                            a.t -= bed * unit;
                        } else {
                            qk -= bed * unit;
                            a.t -= bed * unit;
                        }
                        continue;
                    }
                    if (bed == 0)
                        continue;
                    split(*g);
                }
                if (house == kind::hotel) {
                    if (take_whole_room(*g, n, dr)) {
                        qk -= unit;
                        a.t -= unit;
                    }
                    continue;
                }
                for (row& r : g->rows) {
                    if (qk <= 0)
                        break;
                    if (!free_cell(r, n))
                        continue;
                    put_allotment(r.days[size_t(n)], dr);
                    a.t -= unit;
                    qk = house == kind::bedcat ? qk - unit : less_one_bed(qk, std::max(bed, 1));
                }
            }
            // What the total still asks, in any room of the list.
            for (const QString& line : lines) {
                if (line.isEmpty() || a.t <= 0)
                    break;
                group* g = find(line.mid(1, 9));
                if (!g || g->rows.empty())
                    continue;
                const int bed = g->bed;
                if (!is_split(*g)) {
                    row& r = g->rows.front();
                    if (!free_cell(r, n))
                        continue;
                    if (house == kind::hotel || a.t >= bed * unit) {
                        put_allotment(r.days[size_t(n)], dr);
                        a.t -= house == kind::hotel ? unit : bed * unit;
                        continue;
                    }
                    if (split_r || bed == 0)
                        continue;
                    split(*g);
                }
                if (house == kind::hotel) {
                    if (take_whole_room(*g, n, dr))
                        a.t -= unit;
                    continue;
                }
                for (row& r : g->rows) {
                    if (a.t <= 0)
                        break;
                    if (!free_cell(r, n))
                        continue;
                    put_allotment(r.days[size_t(n)], dr);
                    a.t -= unit;
                }
            }
            if (a.t > 0 || any_q())
                warn(3, dr.text, dr.text + u'-' + xbase::dtoc(d));
        }
        work.clear();
    }
};

namespace {

// A day row of the period as the build keeps it: its night, its path's number, its cell text.
struct day_t {
    int n = 0, path = 0, text = 0;
    long long qdays = 0, qhours = 0;
    bool allotment = false, reduce_u = false, own = false;
};
// A path's last cell texts and the text they made.
struct text_memo {
    QString a, b;
    int text = -1;
};
// A path met, resolved once: its pending rows first, then the kept ones.
struct resolved_t {
    path_t path;
    const head_t* head = nullptr;
    const std::map<QString, booking_t>* bookings = nullptr;
};

// A room booking's fields in the order a read of them names them (beds, bfill, fix, info,
// sex, mix, rtypeused, checkio, match1r), from the store's cells or a pending row's values.
struct booking_cells {
    const db::session::cells& r;
    int at;  // the column of beds
    long long units(int k) const { return units_of(r.number(at + k)); }
    bool logical(int k) const { return r.logical(at + k); }
    QString text(int k) const { return r.text(at + k); }
    QChar flag(int k) const { return flag_of(r, at + k); }
};
struct booking_values {
    const std::vector<value>& v;
    const std::array<size_t, 9>& at;
    long long units(int k) const { return units_of(v[at[size_t(k)]]); }
    bool logical(int k) const { return logical_of(v[at[size_t(k)]]); }
    const QString& text(int k) const { return text_of(v[at[size_t(k)]]); }
    QChar flag(int k) const { return flag_of(v[at[size_t(k)]]); }
};

template <typename Fields>
booking_t booking_of(const QString& room, const Fields& f)
{
    booking_t b;
    b.room = room;
    b.beds = (f.units(0) + unit / 2) / unit;
    b.bfill = (f.units(1) + unit / 2) / unit;
    b.fix = f.logical(2);
    b.info = f.text(3);
    b.mix = f.logical(5);
    b.rtypeused = f.flag(6);
    b.checkio = f.flag(7);
    b.sex_number = xbase::alltrim(f.text(4)).toInt();
    if (b.sex_number <= 0)
        b.sex_number = 4;
    const QString names = f.text(8).left(57);
    if (!blank(names))
        b.names = names.split(u',');
    return b;
}

}  // namespace

// The reservations of a period drawn into the plan. The period's day rows once, in day
// order; then the heads, paths and room bookings they name, a few hundred reservations to
// a statement. Each row is taken apart as it is read: its path gets a number (the head, the
// path and the room bookings are then looked up once per path, not once per night), and
// its cell text is made then, again only where a path's night has other texts than the
// night before; the row keeps no texts, so the reader reuses its buffers.
struct room_matrix::plan_period {
    plan_period(plan_run& run, const framework::house_key& house_in, const date& arrival, const date& today, int hour);
    void read_day_rows();
    void read_reservations();
    void lay_over_pending();
    void resolve_paths();
    void read_quotas();
    void draw_rows();

    // The build's own read transaction: every statement sees the state the day rows were
    // read in (inside a transaction of the caller's a commit may come in between on the server).
    bool one_state = false;

private:
    void take_day_row(const db::session::cells& r);
    void keep_in_cache();
    void by_ident(const QString& select, const std::function<void(const db::session::cells&)>& take);
    std::map<QString, booking_t>& bookings_for(const path_key& k);
    void overlay(const char* alias, const std::function<void(const std::vector<value>&, int)>& take);
    void lay_over_bookings();
    void lay_over_paths();
    void lay_over_heads();
    void finish_days(int upto);
    void draw_row(const day_t& r);
    void hold_quota_placeholder(const QString& ident, long long position, int n);

    room_matrix& m;
    plan_run& run;
    const plan_options& o;
    const QString& org;
    const QString& firm;
    const date arrival, last, today;
    const int hour;
    std::vector<day_t> day_rows;
    std::vector<path_key> path_keys;
    std::vector<text_memo> memos;
    std::vector<QString> cell_texts;
    QHash<path_key, int> path_no;
    std::vector<QString> idents;
    QSet<QString> seen;
    std::vector<QString> fresh;
    bool whole = false;
    // What this session holds and has not written yet counts as written: laid over the
    // kept rows, which stay as stored; only the keys the pending rows touch are copied,
    // and only those of the paths the period's day rows name (no other is drawn).
    QHash<QString, std::optional<head_t>> heads_over;
    QHash<path_key, std::optional<path_t>> paths_over;
    QHash<path_key, std::map<QString, booking_t>> bookings_over;
    std::vector<resolved_t> resolved;
    QHash<QString, quota_t> quotas;
    // The quantities of the internet allotments' placeholder rows (idents "Q..."), read
    // apart: no other day row needs them.
    QHash<QString, std::array<long long, 16>> placed;
    std::vector<allot_t> work;
    int day_done = -1;
    QString status;  // a handful of states, shared between the cells
};

room_matrix::plan_period::plan_period(plan_run& r, const framework::house_key& house_in, const date& arrival_in,
                                      const date& today_in, int hour_in)
    : m(r.m),
      run(r),
      o(r.o),
      org(house_in.org()),
      firm(house_in.firm()),
      arrival(arrival_in),
      last(arrival_in.add_days(r.days - 1)),
      today(today_in),
      hour(hour_in)
{
    if (m.cache_) {
        // the period before had about as many: sized once, not grown row by row
        day_rows.reserve(m.cache_->day_rows);
        path_keys.reserve(size_t(m.cache_->paths.size()));
        memos.reserve(size_t(m.cache_->paths.size()));
        path_no.reserve(m.cache_->paths.size());
        idents.reserve(size_t(m.cache_->heads.size()));
        seen.reserve(m.cache_->heads.size());
    }
}

void room_matrix::plan_period::read_day_rows()
{
    ++m.statements_;
    m.s_.read_cells(
        QStringLiteral("SELECT regdate, guest_r, quota, ident, position, qdays, qhours, reduce_q, match1, reg "
                       "FROM s_reser_d WHERE org = ? AND firm = ? AND regdate BETWEEN ? AND ? "
                       "ORDER BY regdate, guest_r, quota, ident, position"),
        {org, firm, arrival, last}, [&](const db::session::cells& r) {
            take_day_row(r);
            return true;
        });
}

// A day row's cells are looked at where they stand: only the ident and, where a path's
// night has other texts than the night before, the texts of its cell are made.
void room_matrix::plan_period::take_day_row(const db::session::cells& r)
{
    day_t d;
    d.n = int(r.date(0) - arrival);
    if (d.n < 0 || d.n >= run.days)
        return;
    {
        path_key k{r.text(3), r.number(4).to_int()};
        auto it = path_no.constFind(k);
        if (it == path_no.cend()) {
            if (!seen.contains(k.first)) {
                seen.insert(k.first);
                idents.push_back(k.first);
            }
            it = path_no.insert(k, int(path_keys.size()));
            path_keys.push_back(std::move(k));
            memos.emplace_back();
        }
        d.path = *it;
    }
    d.allotment = r.text_is(2, u"0");
    d.qdays = r.number(5).to_int();
    d.qhours = r.number(6).to_int();
    d.reduce_u = r.text_is(7, u"U");
    d.own = r.text_is(1, o.own_holder);
    // the second text: an allotment's holder, else the reservation's number
    const int second = d.allotment ? 1 : 9;
    text_memo& t = memos[size_t(d.path)];
    if (t.text < 0 || !r.text_is(8, t.a) || !r.text_is(second, t.b)) {
        t.a = r.text(8);
        t.b = r.text(second);
        const QString m1 = xbase::rtrim(t.a);
        if (d.allotment)
            cell_texts.push_back((o.quotaedit ? QStringLiteral("#") : QString()) + squeeze(t.b) + u'/' + m1);
        else
            cell_texts.push_back(m1 + u'/' + squeeze(t.b));
        t.text = int(cell_texts.size() - 1);
    }
    d.text = t.text;
    day_rows.push_back(d);
}

// What the kept reservations were read under: the file of the heads, paths and room
// bookings, when the session holds their tables (as the plan's host does) and one file holds
// all three, with the session's own writes to it; else every file's state. A commit to
// another file (the guests, the configuration) leaves them.
unsigned long long room_matrix::reservations_stamp()
{
    db::cursor* heads = s_.find(QStringLiteral("s_reser"));
    db::cursor* paths = s_.find(QStringLiteral("s_reser_p"));
    db::cursor* bookings = s_.find(QStringLiteral("s_reser_hq"));
    if (heads && paths && bookings && db::same_file(*heads, *paths) && db::same_file(*heads, *bookings))
        return db::data_stamp(s_, *heads);
    return s_.data_stamp();
}

// Reservations read before stay known while nothing was written since; those new to the
// cache are the ones to read.
void room_matrix::plan_period::keep_in_cache()
{
    const unsigned long long stamp = m.reservations_stamp();
    if (!m.cache_ || m.cache_->stamp != stamp || m.cache_->org != org || m.cache_->firm != firm) {
        m.cache_ = std::make_shared<plan_cache>();
        // sized for the period at once, not grown row by row
        m.cache_->known.reserve(qsizetype(idents.size()));
        m.cache_->heads.reserve(qsizetype(idents.size()));
        m.cache_->paths.reserve(qsizetype(path_keys.size()));
        m.cache_->bookings.reserve(qsizetype(path_keys.size()));
    }
    m.cache_->stamp = stamp;
    m.cache_->day_rows = day_rows.size();
    m.cache_->org = org;
    m.cache_->firm = firm;
    for (const QString& i : idents)
        if (!m.cache_->known.contains(i)) {
            m.cache_->known.insert(i);
            fresh.push_back(i);
        }
    whole = !fresh.empty() && fresh.size() == idents.size();
}

// Every reservation of the period new (the first build, or one after a write): each table
// read once, joined with the period's day rows by the store; otherwise those not read yet,
// a few hundred to a statement. The ident comes first in each read.
void room_matrix::plan_period::by_ident(const QString& select, const std::function<void(const db::session::cells&)>& take)
{
    if (whole) {
        ++m.statements_;
        m.s_.read_cells(select + QStringLiteral(" WHERE org = ? AND firm = ? AND ident IN (SELECT ident FROM s_reser_d "
                                                "WHERE org = ? AND firm = ? AND regdate BETWEEN ? AND ?)"),
                        {org, firm, org, firm, arrival, last}, [&](const db::session::cells& r) {
                            // a reservation whose day rows came in after this build read them waits for the next
                            if (one_state || seen.contains(r.text(0)))
                                take(r);
                            return true;
                        });
        return;
    }
    constexpr size_t chunk = 400;
    m.statements_ += int((fresh.size() + chunk - 1) / chunk);
    common::read_cells_by_keys(m.s_, select + QStringLiteral(" WHERE org = ? AND firm = ? AND ident IN (%1)"), {org, firm}, fresh,
                               chunk, [&](const db::session::cells& r) {
                                   take(r);
                                   return true;
                               });
}

void room_matrix::plan_period::read_reservations()
{
    keep_in_cache();
    QHash<QString, head_t>& heads_read = m.cache_->heads;
    by_ident(QStringLiteral("SELECT ident, reg, match1, billed, st_hqbed, st_hqrtype, overbook, bgcolor, fgcolor FROM s_reser"),
             [&](const db::session::cells& r) {
                 heads_read[r.text(0)] = head_t{r.text(1),     r.text(2),     flag_of(r, 3), flag_of(r, 4),
                                                flag_of(r, 5), flag_of(r, 6), int_of(r, 7),  int_of(r, 8)};
             });
    by_ident(QStringLiteral("SELECT ident, position, checkio, number FROM s_reser_p"), [&](const db::session::cells& r) {
        m.cache_->paths[{r.text(0), int_of(r, 1)}] = path_t{flag_of(r, 2), int_of(r, 3)};
    });
    by_ident(QStringLiteral("SELECT ident, position, room, beds, bfill, fix, info, sex, mix, rtypeused, checkio, match1r "
                            "FROM s_reser_hq"),
             [&](const db::session::cells& r) {
                 const QString room = r.text(2);
                 m.cache_->bookings[{r.text(0), int_of(r, 1)}][room] = booking_of(room, booking_cells{r, 3});
             });
}

std::map<QString, booking_t>& room_matrix::plan_period::bookings_for(const path_key& k)
{
    auto it = bookings_over.find(k);
    if (it == bookings_over.end())
        it = bookings_over.insert(k, m.cache_->bookings.value(k));
    return *it;
}

// The pending rows of the house in a cursor of the session: the row as stored (sign -1)
// and, unless deleted, as it stands (sign 1).
void room_matrix::plan_period::overlay(const char* alias, const std::function<void(const std::vector<value>&, int)>& take)
{
    db::cursor* c = m.s_.find(QString::fromLatin1(alias));
    if (!c || !c->has_pending())
        return;
    const int fo = c->field_index(QStringLiteral("org")), ff = c->field_index(QStringLiteral("firm"));
    const auto ours = [&](const std::vector<value>& v) {
        return !v.empty() && text_of(v[size_t(fo)]) == org && text_of(v[size_t(ff)]) == firm;
    };
    c->visit_pending([&](const db::pending_view& p) {
        if (ours(p.stored))
            take(p.stored, -1);
        if (!p.deleted && ours(p.current))
            take(p.current, 1);
    });
}

void room_matrix::plan_period::lay_over_pending()
{
    lay_over_bookings();
    lay_over_paths();
    lay_over_heads();
}

void room_matrix::plan_period::lay_over_bookings()
{
    db::cursor* hq = m.s_.find(QStringLiteral("s_reser_hq"));
    if (!hq)
        return;
    const auto f = [&](const char* n) { return size_t(hq->field_index(QString::fromLatin1(n))); };
    const size_t f_ident = f("ident"), f_position = f("position"), f_room = f("room");
    const std::array<size_t, 9> fields{f("beds"), f("bfill"),     f("fix"),     f("info"),   f("sex"),
                                       f("mix"),  f("rtypeused"), f("checkio"), f("match1r")};
    overlay("s_reser_hq", [&](const std::vector<value>& v, int sign) {
        const path_key k{text_of(v[f_ident]), int_of(v[f_position])};
        if (!path_no.contains(k))
            return;
        const QString room = text_of(v[f_room]);
        if (sign < 0) {
            if (bookings_over.contains(k) || m.cache_->bookings.contains(k))
                bookings_for(k).erase(room);
            return;
        }
        bookings_for(k)[room] = booking_of(room, booking_values{v, fields});
    });
}

void room_matrix::plan_period::lay_over_paths()
{
    db::cursor* pc = m.s_.find(QStringLiteral("s_reser_p"));
    if (!pc)
        return;
    const auto f = [&](const char* n) { return size_t(pc->field_index(QString::fromLatin1(n))); };
    const size_t f_ident = f("ident"), f_position = f("position"), f_checkio = f("checkio"), f_number = f("number");
    overlay("s_reser_p", [&](const std::vector<value>& v, int sign) {
        const path_key k{text_of(v[f_ident]), int_of(v[f_position])};
        if (!path_no.contains(k))
            return;
        if (sign < 0)
            paths_over[k] = std::nullopt;
        else
            paths_over[k] = path_t{flag_of(v[f_checkio]), int_of(v[f_number])};
    });
}

void room_matrix::plan_period::lay_over_heads()
{
    db::cursor* rc = m.s_.find(QStringLiteral("s_reser"));
    if (!rc)
        return;
    const auto f = [&](const char* n) { return size_t(rc->field_index(QString::fromLatin1(n))); };
    overlay("s_reser", [&](const std::vector<value>& v, int sign) {
        const QString ident = text_of(v[f("ident")]);
        if (!seen.contains(ident))
            return;
        if (sign < 0)
            heads_over[ident] = std::nullopt;
        else
            heads_over[ident] = head_t{text_of(v[f("reg")]), text_of(v[f("match1")]), flag_of(v[f("billed")]),
                                       flag_of(v[f("st_hqbed")]), flag_of(v[f("st_hqrtype")]),
                                       flag_of(v[f("overbook")]), int_of(v[f("bgcolor")]), int_of(v[f("fgcolor")])};
    });
}

void room_matrix::plan_period::resolve_paths()
{
    resolved.resize(path_keys.size());
    for (size_t i = 0; i < path_keys.size(); ++i) {
        const path_key& k = path_keys[i];
        resolved_t& x = resolved[i];
        if (const auto it = paths_over.constFind(k); it != paths_over.cend()) {
            if (*it)
                x.path = **it;
        } else if (const auto jt = m.cache_->paths.constFind(k); jt != m.cache_->paths.cend()) {
            x.path = *jt;
        }
        if (const auto it = heads_over.constFind(k.first); it != heads_over.cend())
            x.head = *it ? &**it : nullptr;
        else if (const auto jt = m.cache_->heads.constFind(k.first); jt != m.cache_->heads.cend())
            x.head = &*jt;
        if (const auto it = bookings_over.constFind(k); it != bookings_over.cend())
            x.bookings = &*it;
        else if (const auto jt = m.cache_->bookings.constFind(k); jt != m.cache_->bookings.cend())
            x.bookings = &*jt;
    }
}

// The house's allotments and, where it has any, the quantities their placeholder rows hold.
void room_matrix::plan_period::read_quotas()
{
    ++m.statements_;
    m.s_.read_rows(QStringLiteral("SELECT ident, guest_r, match1, bgcolor, fgcolor, qrooms0 FROM s_quota WHERE org = ? AND firm = ?"),
                   {org, firm}, [&](const std::vector<value>& r) {
                       quotas[text_of(r[0])] =
                           quota_t{text_of(r[1]), text_of(r[2]), text_of(r[5]), int_of(r[3]), int_of(r[4])};
                       return true;
                   });
    if (quotas.isEmpty())
        return;
    ++m.statements_;
    m.s_.read_rows(QStringLiteral("SELECT regdate, ident, position, beds, rt1, rt2, rt3, rt4, rt5, rt6, rt7, rt8, rt9, "
                                  "rt10, rt11, rt12, rt13, rt14, rt15 FROM s_reser_d WHERE org = ? AND firm = ? "
                                  "AND regdate BETWEEN ? AND ? AND ident LIKE ?"),
                   {org, firm, arrival, last, QStringLiteral("Q%")}, [&](const std::vector<value>& r) {
                       std::array<long long, 16> q{};
                       for (int k = 0; k < 16; ++k)
                           q[size_t(k)] = units_of(r[size_t(3 + k)]);
                       placed.insert(xbase::dtoc1(date_of(r[0])) + text_of(r[1]) + QString::number(int_of(r[2])), q);
                       return true;
                   });
}

// The internet allotments held on the days before `upto` are spread over their rooms.
void room_matrix::plan_period::finish_days(int upto)
{
    for (; day_done < upto; ++day_done)
        if (day_done >= 0)
            run.spread(day_done, work);
}

void room_matrix::plan_period::draw_rows()
{
    // A night's stays that go on from the night before are placed first, each on the beds
    // it had (place_in_beds), and the night's new ones on the beds left: in the rows' own
    // order a new stay could take a staying one's bed and move it to another row.
    std::vector<char> before(path_keys.size(), 0), now(path_keys.size(), 0);
    int before_n = -2;
    for (std::size_t i = 0; i < day_rows.size();) {
        const int n = day_rows[i].n;
        std::size_t end = i;
        while (end < day_rows.size() && day_rows[end].n == n)
            ++end;
        const bool next_night = before_n == n - 1 && o.stay_on_beds;
        for (std::size_t k = i; k < end; ++k)
            if (next_night && before[size_t(day_rows[k].path)])
                draw_row(day_rows[k]);
        for (std::size_t k = i; k < end; ++k)
            if (!(next_night && before[size_t(day_rows[k].path)]))
                draw_row(day_rows[k]);
        std::fill(now.begin(), now.end(), 0);
        for (std::size_t k = i; k < end; ++k)
            now[size_t(day_rows[k].path)] = 1;
        before.swap(now);
        before_n = n;
        i = end;
    }
    finish_days(run.days);
}

// An internet allotment's placeholder row: its quantities wait for the day's spread.
void room_matrix::plan_period::hold_quota_placeholder(const QString& ident, long long position, int n)
{
    const auto qit = quotas.constFind(ident);
    if (qit == quotas.cend())
        return;
    allot_t a;
    const std::array<long long, 16> q = placed.value(xbase::dtoc1(arrival.add_days(n)) + ident + QString::number(position));
    a.t = q[0];
    for (int k = 0; k < 15; ++k)
        a.q[size_t(k)] = q[size_t(k + 1)];
    a.quota = &*qit;
    work.push_back(a);
}

// A day row drawn in the rooms its path books: released allotments and unchecked reduced
// nights are passed over, a head not fully placed warned about.
void room_matrix::plan_period::draw_row(const day_t& r)
{
    const int n = r.n;
    finish_days(n);
    const path_key& key = path_keys[size_t(r.path)];
    const QString& ident = key.first;
    const long long position = key.second;
    const bool allotment = r.allotment;
    if (allotment && (r.qdays != 0 || r.qhours != 0)) {
        const date release = arrival.add_days(n).add_days(-int(r.qdays));
        if (release < today || (release == today && r.qhours <= hour))
            return;
    }
    const resolved_t& x = resolved[size_t(r.path)];
    const path_t& path = x.path;
    if (o.skip_reduced && r.reduce_u && path.checkio == u' ')
        return;
    const head_t* head = x.head;
    if (!allotment && head && (head->st_hqrtype != u'2' || head->st_hqbed != u'2') &&
        !(o.overbooked_complete && path.number == 0 && head->overbook == u'Y'))
        run.warn(2, head->reg, squeeze(head->reg) + u'/' + squeeze(head->match1));
    if (!allotment && !head && o.headless_incomplete)
        run.warn(2, ident, squeeze(ident));
    if (!x.bookings || x.bookings->empty()) {
        if (ident.startsWith(u'Q'))
            hold_quota_placeholder(ident, position, n);
        return;
    }
    plan_run::draw d;
    d.allotment = allotment && !o.quotaedit;
    d.ident = ident;
    d.position = int(position);
    const plan_colours shown = shown_colours(head ? head->bgcolor : 0, head ? head->fgcolor : 0);
    d.fg = shown.fore;
    d.text = cell_texts[size_t(r.text)];
    for (const auto& [room, b] : *x.bookings) {
        long long bg = shown.back;
        if (b.rtypeused != u'*' && o.rtcolor_milli != 0) {
            long long out = 0;
            for (int ch = 0; ch < 3; ++ch) {
                const long long v = (bg >> (8 * ch)) & 255;
                out |= std::min<long long>(255, v * o.rtcolor_milli / 1000) << (8 * ch);
            }
            bg = out;
        }
        if (d.allotment) {
            d.bg = o.aloc ? bg : (r.own ? dark_red : navy);
            d.fg = o.aloc && head ? shown.fore : yellow;
        } else {
            d.bg = bg;
            d.fg = shown.fore;
        }
        const QChar in = o.checkinext && b.checkio != u' ' ? b.checkio : path.checkio;
        const QChar billed = head ? head->billed : QChar(u' ');
        if (status.size() != 2 || status.at(0) != in || status.at(1) != billed)
            status = QString(in) + billed;
        d.status = status;
        d.b = &b;
        d.sex = b.sex_number;
        if (o.bed_details)
            d.names = b.names;
        long long beds = b.beds + b.bfill;
        if (beds == 0 && b.fix) {
            if (run.split_b)
                continue;
            beds = 1;
        }
        plan_run::group* g = run.find(room);
        if (!g)
            g = &run.unlisted(room);
        run.place(*g, n, d, beds);
    }
}

void room_matrix::build_plan(const framework::house_key& house, const date& arrival, const plan_options& o)
{
    const os::clock::day_hour now = os::clock::today_and_hour();
    const date today = now.date;
    const int hour = now.hour;

    // One read of the files for the whole build: every statement sees the same state.
    const bool own_read = s_.transaction_level() == 0;
    const db::read_transaction reading(s_);
    plan_run run(*this, o);
    start_plan(run, arrival, o);
    read_house(run, house);
    run.frame(house);
    if (run.days > 0) {
        plan_period period(run, house, arrival, today, hour);
        period.one_state = own_read;
        period.read_day_rows();
        period.read_reservations();

        period.lay_over_pending();
        period.resolve_paths();
        period.read_quotas();
        period.draw_rows();
        if (o.croom)
            run.meeting_rooms(house, run.closed_croom);
        if (blank(run.heading[2]))
            warnings_.lists[2].clear();
    }
    keep_rows_in_room_order(run);
}

void room_matrix::start_plan(plan_run& run, const date& arrival, const plan_options& o)
{
    statements_ = 0;
    warnings_ = {};
    run.first = arrival;
    run.nights = std::clamp(o.nights, 0, max_days);
    // minnights counts up to the 31 days the plan has.
    run.days = std::clamp(std::max(o.nights, std::min(o.minnights, max_days)), 0, max_days);
    arrival_ = arrival;
    days_ = run.days;
}

// The house: bed positions and the kind that gives the allotment counters their units;
// the warnings' headings.
void room_matrix::read_house(plan_run& run, const framework::house_key& house)
{
    QString housetype2;
    ++statements_;
    s_.read_rows(QStringLiteral("SELECT hqinfo, housetype2 FROM s_firm WHERE org = ? AND firm = ?"), {house.org(), house.firm()},
                 [&](const std::vector<value>& r) {
                     run.hqinfo = text_of(r[0]) == u"Y";
                     housetype2 = text_of(r[1]);
                     return false;
                 });
    run.house = housetype2.mid(3, 1) == u"Z"   ? plan_run::kind::hotel
                : housetype2.mid(4, 1) == u"K" ? plan_run::kind::bedcat
                                               : plan_run::kind::hostel;
    if (nelv1_) {
        for (int i = 0; i < 4; ++i)
            run.heading[size_t(i)] = xbase::rtrim(nelv1_->code_descript(QStringLiteral("warning"), QString::number(i + 1)));
        run.wanted[1] = !blank(run.heading[1]);
    }
}

// The rows in room order, each room's rows in bed order.
// (The groups' numbers are sorted, not the groups: a group's rows are large to move.)
void room_matrix::keep_rows_in_room_order(plan_run& run)
{
    std::vector<size_t> order(run.groups.size());
    size_t total = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
        total += run.groups[i].rows.size();
    }
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return run.groups[a].base.room < run.groups[b].base.room; });
    rows_.clear();
    rows_.reserve(total);
    by_room_.clear();
    for (size_t i : order)
        for (row& r : run.groups[i].rows) {
            by_room_.try_emplace(r.room, rows_.size());
            rows_.push_back(std::move(r));
        }
}

}  // namespace engines::availability
