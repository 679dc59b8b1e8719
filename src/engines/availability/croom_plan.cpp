#include "engines/availability/croom_plan.h"

#include <algorithm>
#include <map>
#include <memory>

#include <QStringList>

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"


using xbase::date;

namespace engines::availability {

namespace {

// A table of the house that an older installation may lack (the seat plans and the room
// links): nullptr then. Any other failure of the store is thrown as its db::error.
db::cursor* optional_table(db::session& s, const QString& table, const QString& alias)
{
    if (db::cursor* c = s.find(alias))
        return c;
    try {
        db::cursor& c = s.open(table, alias);
        c.set_order(QStringLiteral("lkey"));
        return &c;
    } catch (const db::error& e) {
        if (e.code() != db::errc::schema && e.code() != db::errc::not_found)
            throw;
        return nullptr;
    }
}

}  // namespace

namespace {

// Boundary k (1-based) of the list ",08:00,10:00,"; empty past the last one.
QString boundary(const QString& list, int k)
{
    const QStringList parts = list.split(u',');
    return k < parts.size() ? parts.at(k) : QString();
}

}  // namespace

QString slot_list(const QString& control)
{
    QString list = control.trimmed();
    if (list.isEmpty())
        return list;
    if (!list.startsWith(u','))
        list.prepend(u',');
    if (!list.endsWith(u','))
        list.append(u',');
    return list;
}

int slot_start(const QString& sections, const QString& time)
{
    const QString t = time.trimmed();
    if (t.isEmpty() || t == u"00:00")
        return 0;
    for (int k = 1; k <= 24; ++k) {
        const QString next = boundary(sections, k + 1);
        if (next.isEmpty())
            break;
        if (t < next)
            return k;
    }
    return std::max(int(sections.count(u',')) - 1, 1);
}

int slot_end(const QString& sections, const QString& time)
{
    const QString t = time.trimmed();
    if (t.isEmpty() || t == u"00:00")
        return 25;
    for (int k = 0; k <= 24; ++k) {
        const QString next = boundary(sections, k + 1);
        if (next.isEmpty())
            break;
        if (!(next < t))
            return k;
    }
    return 25;
}

namespace {

// The shown days on which the house is closed for meeting rooms: a closing that begins on
// the last shown day greys it too; one that keeps meeting rooms open begins a day later for
// them.
std::vector<bool> closed_days(db::session& s, const framework::house_key& house, date first, int n)
{
    const date last = first.add_days(n);
    std::vector<bool> closed(size_t(n + 1), false);
    s.read_rows(QStringLiteral("SELECT dfrom, dto, opencroom FROM s_closed WHERE org = ? AND firm = ?"), {xbase::value(house.org()), xbase::value(house.firm())},
                [&](const std::vector<xbase::value>& v) {
                    const date from = v[0].as_date(), to = v[1].as_date();
                    const int d = v[2].is_logical() && v[2].logical() ? 1 : 0;
                    if (!(to.empty() || to >= first) || from.add_days(d) > last)
                        return true;
                    for (int i = 0; i <= n; ++i) {
                        const date day = first.add_days(i);
                        if ((to.empty() || to >= day) && from.add_days(d) <= day)
                            closed[size_t(i)] = true;
                    }
                    return true;
                });
    return closed;
}

// The seats of each room in the chosen seat plan, one read for every room.
std::map<QString, long long> seats_in(db::session& s, const croom_request& r)
{
    std::map<QString, long long> seats;
    s.read_rows(QStringLiteral("SELECT croom, seatn FROM s_croom_p WHERE org = ? AND firm = ? AND seatplan = ?"),
                {xbase::value(r.house.org()), xbase::value(r.house.firm()), xbase::value(s.padded(QStringLiteral("s_croom_p"), QStringLiteral("seatplan"), r.seatplan))}, [&](const std::vector<xbase::value>& v) {
                    seats[v[0].text()] = v[1].number().to_int();
                    return true;
                });
    return seats;
}

// The read of a house's bookings in the order of `tag`, with the reservation's colours,
// match code and number; the condition goes on after "AND ".
// The 24 section flags come as one text (each flag one character, blank when free).
QString bookings_in(const QString& tag)
{
    // the columns' list made once
    static const QString columns = [] {
        QString c = QStringLiteral("c.ident, c.period1, c.period2, c.croom, c.slotstart, c.slotend, c.cancelcr, ");
        for (int k = 1; k <= 24; ++k)
            c += QStringLiteral("%1c.own%2").arg(k > 1 ? QStringLiteral(" || ") : QString()).arg(k, 2, 10, QLatin1Char('0'));
        return c + QStringLiteral(", h.bgcolor, h.fgcolor, h.match1, h.reg");
    }();
    return QStringLiteral("SELECT %1 FROM s_reser_cr c INDEXED BY %2 LEFT JOIN s_reser h ON h.org = c.org AND h.firm = c.firm AND h.ident = c.ident "
                          "WHERE c.org = ? AND c.firm = ? AND ")
        .arg(columns, tag);
}

// One character of a text (a code or flag) compared without a text of its own.
bool is_char(const QString& t, char16_t c) { return t.size() == 1 && t.front() == c; }

// A text of blanks only (or empty), without a trimmed copy.
bool blank(const QString& t)
{
    for (const QChar c : t)
        if (!c.isSpace())
            return false;
    return true;
}

// A section of the plan while it fills: the booking that holds it (its number in the fill's
// bookings, -1 for none) with the booking's flag, and whether a block "S" holds it since.
struct section_cell {
    int booking = -1;
    char16_t flag = u' ';
    bool block = false;
};
// A row of the plan while it fills: its room and day, and whether it is an overbooking row.
struct plan_row {
    size_t room = 0;
    int day = 0;
    bool overbooking = false;
    std::array<section_cell, 24> cells;
};
// What the plan shows of a booking.
struct booking_seen {
    QString ident, text;
    long long bg = white, fg = 0;
    bool blank_ident = false, s_ident = false;
};
struct shown_room {
    croom_row base;
    date dfrom, dto;
};

// The row of texts of `p`, added to `out`.
void made_row(std::vector<croom_row>& out, const plan_row& p, const shown_room& room, const std::vector<booking_seen>& bookings, date first,
              const std::vector<bool>& closed, int cols)
{
    croom_row& row = out.emplace_back(room.base);
    row.regdate = first.add_days(p.day);
    if (p.overbooking) {
        row.overbooked = QStringLiteral("*");
        row.bgcolor.fill(grey);
    } else if (closed[size_t(p.day)] || (!room.dto.empty() && room.dto < row.regdate) || room.dfrom > row.regdate) {
        for (int k = 0; k < cols; ++k)
            row.bgcolor[size_t(k)] = grey;
    }
    for (size_t k = 0; k < 24; ++k) {
        const section_cell& c = p.cells[k];
        if (c.booking >= 0) {
            const booking_seen& b = bookings[size_t(c.booking)];
            row.ident[k] = b.ident;
            row.bgcolor[k] = b.bg;
            row.fgcolor[k] = b.fg;
            row.section[k] = c.flag == u'+' ? QStringLiteral("++") : c.flag == u'-' ? QStringLiteral("--") : b.text;
        }
        if (c.block) {
            row.ident[k] = QStringLiteral("S");
            row.bgcolor[k] = silver;
        }
    }
}

// The rooms of the house in croom order that are not hidden and valid on a day of first ..
// last, each with its number in `room_of` and its display key in `room_keys`.
std::vector<shown_room> shown_rooms_of(db::session& s, const croom_request& r, date first, date last, std::map<QString, size_t>& room_of,
                                       std::vector<std::pair<QString, QString>>& room_keys)
{
    db::cursor* rooms = optional_table(s, QStringLiteral("s_croom"), QStringLiteral("cp_croom"));
    db::cursor* seats = optional_table(s, QStringLiteral("s_croom_p"), QStringLiteral("cp_croom_p"));
    const std::map<QString, long long> seats_of = seats ? seats_in(s, r) : std::map<QString, long long>();
    // One read of the rooms; the fields an older installation may lack read as blank.
    QStringList picked{QStringLiteral("croom"), QStringLiteral("descript")};
    for (const char* f : {"croomorder", "hierarchy", "hide", "dfrom", "dto"})
        picked << (rooms && rooms->field_index(QString::fromLatin1(f)) >= 0 ? QString::fromLatin1(f) : QStringLiteral("NULL"));
    std::vector<shown_room> shown_rooms;
    if (rooms)
        s.read_cells(QStringLiteral("SELECT %1 FROM s_croom WHERE org = ? AND firm = ? ORDER BY croom").arg(picked.join(QStringLiteral(", "))),
                     {xbase::value(r.house.org()), xbase::value(r.house.firm())}, [&](const db::session::cells& v) {
                        // a field the installation lacks reads as NULL: a blank text, no day
                        if (v.text_is(4, u"Y"))
                            return true;
                        const date dfrom = v.date(5), dto = v.date(6);
                        if (!(dto.empty() || dto >= first) || dfrom > last)
                            return true;
                        croom_row base;
                        base.croom = v.text(0);
                        base.descript = v.text(1);
                        base.croomorder = v.text(2);
                        base.hierarchy = v.text(3);
                        if (const auto it = seats_of.find(base.croom); it != seats_of.end())
                            base.seatn = it->second;
                        room_of.emplace(base.croom, room_keys.size());
                        room_keys.emplace_back(base.croomorder, base.croom);
                        shown_rooms.push_back({std::move(base), dfrom, dto});
                        return true;
                    });
    return shown_rooms;
}

}  // namespace

std::vector<croom_row> croom_plan::fill(db::session& s, const croom_request& r)
{
    const int n = std::clamp(r.nights, 0, 31);
    const int cols = std::clamp(r.cols, 1, 24);
    const date first = r.first, last = first.add_days(n);
    // the closings, rooms, seats, links and bookings read under one lock of the files
    const db::read_transaction reading(s);

    const std::vector<bool> closed = closed_days(s, r.house, first, n);

    // Rooms, in croom order, valid on a shown day and not hidden. day_rows[room * days + day]
    // holds the rows of a room on a day, the main row first.
    const size_t days = size_t(n + 1);
    std::vector<std::vector<size_t>> day_rows;
    std::map<QString, size_t> room_of;  // room code -> its number
    std::vector<std::pair<QString, QString>> room_keys;  // croomorder, croom: the display order
    const std::vector<shown_room> shown_rooms = shown_rooms_of(s, r, first, last, room_of, room_keys);
    if (shown_rooms.empty())
        return {};
    // The plan is made as sections first (which booking or block holds each), its rows of
    // texts once at the end, in display order.
    std::vector<plan_row> rows;
    for (size_t room = 0; room < shown_rooms.size(); ++room)
        for (int i = 0; i <= n; ++i) {
            day_rows.push_back({rows.size()});
            rows.push_back({room, i, false, {}});
        }
    std::vector<booking_seen> bookings;
    // The rows of a room on a day; nullptr when the room or the day is not shown.
    auto slot_of = [&](const QString& room, long long offset) -> std::vector<size_t>* {
        const auto it = room_of.find(room);
        if (it == room_of.end() || offset < 0 || offset > n)
            return nullptr;
        return &day_rows[it->second * days + size_t(offset)];
    };
    // An overbooking row after the rows of a room's day (`rs`, the main row first).
    auto addnew = [&](std::vector<size_t>& rs) {
        const plan_row& m = rows[rs.front()];
        rows.push_back({m.room, m.day, true, {}});
        rs.push_back(rows.size() - 1);
        return rows.size() - 1;
    };
    // The section's text: blank (free or a booking without number), or held.
    auto free_section = [&](const section_cell& c) { return !c.block && (c.booking < 0 || bookings[size_t(c.booking)].blank_ident); };

    // Room links: a master's sub-rooms and a sub-room's masters.
    std::multimap<QString, QString> subs_of, masters_of;
    if (optional_table(s, QStringLiteral("s_croom_s"), QStringLiteral("cp_croom_s")))
        s.read_rows(QStringLiteral("SELECT croom, croomsub FROM s_croom_s WHERE org = ? AND firm = ?"), {xbase::value(r.house.org()), xbase::value(r.house.firm())},
                    [&](const std::vector<xbase::value>& v) {
                        subs_of.emplace(v[0].text(), v[1].text());
                        masters_of.emplace(v[1].text(), v[0].text());
                        return true;
                    });
    // A block does not spread: an "S" runs no further blocks. It takes a section that is
    // blank or blocked already.
    auto block = [&](const std::multimap<QString, QString>& links, const QString& room, long long offset, size_t k) {
        const auto [from, to] = links.equal_range(room);
        for (auto it = from; it != to; ++it) {
            std::vector<size_t>* rs = slot_of(it->second, offset);
            if (!rs)
                continue;
            auto open = [&](size_t at) {
                const section_cell& c = rows[at].cells[k];
                return free_section(c) || c.block || bookings[size_t(c.booking)].s_ident;
            };
            size_t at = rs->front();
            if (!open(at)) {
                bool found = false;
                for (size_t next : *rs)
                    if (open(next)) {
                        at = next;
                        found = true;
                        break;
                    }
                if (!found)
                    at = addnew(*rs);
            }
            rows[at].cells[k].block = true;
        }
    };

    // Bookings in period order: those of the 30 days before the first day on through the
    // last by the period index, after those that began earlier and still reach into the
    // window (found among the long bookings of tag longcr). Each with its reservation's colours,
    // match code and number, read with it.
    const date back = first.add_days(-30);
    const std::vector<xbase::value> house_params{xbase::value(r.house.org()), xbase::value(r.house.firm())};
    auto with = [&](std::initializer_list<xbase::value> more) {
        std::vector<xbase::value> p = house_params;
        p.insert(p.end(), more);
        return p;
    };
    // each booking's cells made as the plan needs them, the flags first: a booking that
    // holds no shown section is passed over
    const auto take = [&](const db::session::cells& v) {
        if (v.text_is(6, u"Y"))
            return true;
        const QString flags = v.text(7);
        bool flagged = false;
        for (int i = 0; i < cols && i < flags.size() && !flagged; ++i)
            flagged = flags.at(i) != u' ';
        if (!flagged)
            return true;
        const QString croom = v.text(3);
        const auto room = room_of.find(croom);
        if (room == room_of.end())
            return true;
        const date p1 = v.date(1), p2 = v.date(2);
        const int span = int(p2 - p1);
        auto slot_text = [&v](int i) {
            const QString t = v.text(i);
            return t.trimmed() == u"00:00" ? QString() : t;
        };
        const int sfirst = r.slotstart ? r.slotstart(slot_text(4)) : 0;
        const int slast = r.slotend ? r.slotend(slot_text(5)) : 25;
        booking_seen b;
        b.ident = v.text(0);
        b.blank_ident = blank(b.ident);
        b.s_ident = is_char(b.ident, u'S');
        b.bg = v.null(8) ? white : v.number(8).to_int();
        b.fg = v.null(9) ? 0 : v.number(9).to_int();
        if (!v.null(10))
            b.text = xbase::rtrim(v.text(10)) + u'/' + v.text(11).trimmed().remove(u' ');
        const int number = int(bookings.size());
        bookings.push_back(std::move(b));
        const QString& hierarchy = shown_rooms[room->second].base.hierarchy;
        for (int j = 0; j <= span; ++j) {
            const long long offset = p1.add_days(j) - first;
            if (offset < 0 || offset > n)
                continue;
            std::vector<size_t>& rs = day_rows[room->second * days + size_t(offset)];
            for (int i = 1; i <= cols; ++i) {
                if ((j == 0 && i < sfirst) || (j == span && i > slast))
                    continue;
                const size_t k = size_t(i - 1);
                const QChar flag = i - 1 < flags.size() ? flags.at(i - 1) : QChar(u' ');
                if (flag == u' ')
                    continue;
                size_t at = rs.front();
                if (!free_section(rows[at].cells[k])) {
                    bool found = false;
                    for (size_t next : rs)
                        if (free_section(rows[next].cells[k])) {
                            at = next;
                            found = true;
                            break;
                        }
                    if (!found)
                        at = addnew(rs);
                }
                rows[at].cells[k] = {number, flag.unicode(), false};
                if (is_char(hierarchy, u'1'))
                    block(subs_of, croom, offset, k);
                else if (is_char(hierarchy, u'2'))
                    block(masters_of, croom, offset, k);
            }
        }
        return true;
    };
    // A booking that began before the look-back and reaches the first day lasts more than 30
    // nights: those are the rows of tag longcr, read through its index.
    s.read_cells(bookings_in(QStringLiteral("longcr")) + QStringLiteral("c.period1 < ? AND c.period2 >= ? ORDER BY c.period1, c.ident, c.croom"),
                with({xbase::value(back), xbase::value(first)}), take);
    s.read_cells(bookings_in(QStringLiteral("period")) + QStringLiteral("c.period1 >= ? AND c.period1 <= ? AND c.period2 >= ? ORDER BY c.period1, c.ident, c.croom"),
                with({xbase::value(back), xbase::value(last), xbase::value(first)}), take);
    // Display order: croomorder + croom + day, each day's overbooking rows after its main row.
    std::vector<size_t> order(room_keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return room_keys[a] < room_keys[b]; });
    std::vector<croom_row> shown;
    shown.reserve(rows.size());
    for (size_t room : order)
        for (size_t d = 0; d < days; ++d)
            for (size_t at : day_rows[room * days + d])
                made_row(shown, rows[at], shown_rooms[room], bookings, first, closed, cols);
    return shown;
}

std::vector<std::pair<QString, QString>> croom_plan::seat_plans(db::session& s, const framework::house_key& house,
                                                                const QString& croom)
{
    std::vector<std::pair<QString, QString>> out;
    s.read_rows(QStringLiteral("SELECT seatplan, seatn FROM s_croom_p WHERE org = ? AND firm = ? AND croom = ? ORDER BY seatplan"),
                {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(croom)}, [&](const std::vector<xbase::value>& r) {
                    out.emplace_back(r[0].is_text() ? r[0].text().trimmed() : QString(),
                                     r[1].is_numeric() ? r[1].number().normalized().to_qstring() : QString());
                    return true;
                });
    return out;
}

}  // namespace engines::availability
