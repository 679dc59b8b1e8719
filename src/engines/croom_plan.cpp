/*
 * Builds a room plan: one row per room and day with up to 24 time slots, each slot holding the
 * booking that takes it and its colours. fill() works in a fixed order: closed days, rooms, room
 * links, bookings, sorting. The map of_day leads from a room and day to its rows by index, because
 * rows grows while bookings are placed. A slot that is already taken sends the booking to an extra
 * row marked as overbooked. The slot functions turn clock times into slot numbers that limit a
 * booking's first and last day.
 */
#include "engines/croom_plan.h"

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

namespace attractions {

namespace {

// A table of the house that an older installation may lack (the seat plans and the room
// links): nullptr then.
db::cursor* optional_table(db::session& s, const QString& table, const QString& alias)
{
    // An alias already open in the session is used again, so a second plan does not open the table
    // twice.
    if (db::cursor* c = s.find(alias))
        return c;
    try {
        db::cursor& c = s.open(table, alias);
        c.set_order(QStringLiteral("lkey"));
        return &c;
    } catch (const db::error&) {
        return nullptr;
    }
}

QString field_text(const db::cursor& c, const char* field)
{
    // A column the table lacks reads as empty, so a missing "hide" hides no room.
    const int f = c.field_index(QString::fromLatin1(field));
    return f < 0 ? QString() : c.get_text(f);
}

date field_date(const db::cursor& c, const char* field)
{
    // A missing column gives the empty date, which for "dto" means no end.
    const int f = c.field_index(QString::fromLatin1(field));
    return f < 0 ? date() : c.day(QString::fromLatin1(field));
}

}  // namespace

namespace {

// Boundary k (1-based) of the list ",08:00,10:00,"; empty past the last one.
QString boundary(const QString& list, int k)
{
    // The leading comma makes part 0 empty, which is why boundary 1 is part 1. In ",08:00,10:00,"
    // boundary 2 is 10:00, and boundary 3 is the empty part behind the last comma.
    const QStringList parts = list.split(u',');
    return k < parts.size() ? parts.at(k) : QString();
}

}  // namespace

// Gives the list the comma at both ends that boundary() and the comma count in slot_start rely on:
// "08:00,10:00" becomes ",08:00,10:00,". An empty list stays empty.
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

// The slot a booking begins in; a time on a boundary opens the slot that starts there. With
// ",08:00,10:00,12:00,", 09:00 gives 1, 10:00 gives 2, and 07:00 gives 1 as well. No time, or
// 00:00, gives 0, before every slot. Times compare as text, so hours need their leading zero.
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
    // At or after the last boundary the last one counts: four commas in the example make three
    // boundaries, so 12:00 gives 3. An empty list gives 1.
    return std::max(int(sections.count(u',')) - 1, 1);
}

// The last slot a booking touches; an end on a boundary belongs to the slot before it. With
// ",08:00,10:00,12:00,", 12:00 gives 2, 10:30 gives 2, 10:00 gives 1 and 08:00 gives 0. No time,
// 00:00 or an end after the last boundary gives 25, past every slot.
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

std::vector<croom_row> croom_plan::fill(db::session& s, const croom_request& r)
{
    std::vector<croom_row> rows;
    // The plan shows n + 1 days, the first through the last inclusive, so 0 nights still shows one
    // day. The upper limit of 24 columns matches the own01 to own24 fields read below.
    const int n = std::clamp(r.nights, 0, 31);
    const int cols = std::clamp(r.cols, 1, 24);
    const date first = r.first, last = first.add_days(n);
    const QString house = r.org + r.firm;

    // Closed days: a closing that begins on the last shown day greys it too; one that keeps
    // meeting rooms open begins a day later for them.
    std::vector<bool> closed(size_t(n + 1), false);
    s.read_rows(QStringLiteral("SELECT dfrom, dto, opencroom FROM s_closed WHERE org = ? AND firm = ?"), {xbase::value(r.org), xbase::value(r.firm)},
                [&](const std::vector<xbase::value>& v) {
                    const date from = v[0].as_date(), to = v[1].as_date();
                    // One day of delay for a closing that leaves meeting rooms open: from 10 to 12
                    // March it greys the 11th and 12th, otherwise the 10th too. An empty end date
                    // closes without limit.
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

    // Rooms, in croom order, valid on a shown day and not hidden.
    std::map<std::pair<QString, date>, std::vector<size_t>> of_day;  // the rows of a room and day, main first
    db::cursor* rooms = optional_table(s, QStringLiteral("s_croom"), QStringLiteral("cp_croom"));
    db::cursor* seats = optional_table(s, QStringLiteral("s_croom_p"), QStringLiteral("cp_croom_p"));
    // Positions on the house's first room; the loop then follows the index and stops at the first
    // key of another house.
    if (rooms && rooms->seek(house))
        for (; rooms->on_row() && rooms->key_value().text().startsWith(house); rooms->skip()) {
            if (field_text(*rooms, "hide") == u"Y")
                continue;
            const date dfrom = field_date(*rooms, "dfrom"), dto = field_date(*rooms, "dto");
            if (!(dto.empty() || dto >= first) || dfrom > last)
                continue;
            croom_row base;
            base.croom = rooms->text(QStringLiteral("croom"));
            base.croomorder = field_text(*rooms, "croomorder");
            base.hierarchy = field_text(*rooms, "hierarchy");
            base.descript = rooms->text(QStringLiteral("descript"));
            // The seat number is keyed by house, room and a seat plan of exactly two characters,
            // hence the padding and the cut. Without such a row seatn keeps its default.
            if (seats && seats->seek(house + base.croom + xbase::padr(r.seatplan, 2).left(2), db::seek_mode::exact))
                base.seatn = seats->number(QStringLiteral("seatn")).to_int();
            for (int i = 0; i <= n; ++i) {
                croom_row row = base;
                row.regdate = first.add_days(i);
                // A room valid on only part of the days still gets a row for each day, with the
                // other days grey, so the plan has no gaps.
                const bool invalid = (!dto.empty() && dto < row.regdate) || dfrom > row.regdate;
                if (closed[size_t(i)] || invalid)
                    for (int k = 0; k < cols; ++k)
                        row.bgcolor[size_t(k)] = grey;
                // The index is noted before the row is added, when the size of rows is exactly the
                // place it will take. This first index of a room and day is its main row.
                of_day[{row.croom, row.regdate}].push_back(rows.size());
                rows.push_back(std::move(row));
            }
        }
    if (rows.empty())
        return rows;

    // Adds a spare row for the same room and day as row `like` and gives its index. It starts all
    // grey; the caller then colours the slot it needs. m refers into rows, so it must not be read
    // after the push_back, which may move them.
    auto addnew = [&](size_t like) {
        croom_row row;
        const croom_row& m = rows[like];
        row.croom = m.croom, row.croomorder = m.croomorder, row.regdate = m.regdate, row.hierarchy = m.hierarchy;
        row.descript = m.descript, row.seatn = m.seatn;
        row.overbooked = QStringLiteral("*");
        row.bgcolor.fill(grey);
        of_day[{row.croom, row.regdate}].push_back(rows.size());
        rows.push_back(std::move(row));
        return rows.size() - 1;
    };

    // Room links: a master's sub-rooms and a sub-room's masters.
    std::multimap<QString, QString> subs_of, masters_of;
    if (optional_table(s, QStringLiteral("s_croom_s"), QStringLiteral("cp_croom_s")))
        s.read_rows(QStringLiteral("SELECT croom, croomsub FROM s_croom_s WHERE org = ? AND firm = ?"), {xbase::value(r.org), xbase::value(r.firm)},
                    [&](const std::vector<xbase::value>& v) {
                        subs_of.emplace(v[0].text(), v[1].text());
                        masters_of.emplace(v[1].text(), v[0].text());
                        return true;
                    });
    // A block does not spread: an "S" runs no further blocks.
    auto block = [&](const std::multimap<QString, QString>& links, const QString& room, date day, int k) {
        // Marks slot k with "S" in each room linked to `room` on that day. A linked room without a
        // row in the plan is passed over.
        const auto [from, to] = links.equal_range(room);
        for (auto it = from; it != to; ++it) {
            auto rs = of_day.find({it->second, day});
            if (rs == of_day.end())
                continue;
            size_t at = rs->second.front();
            const QString& held = rows[at].ident[size_t(k)];
            // A slot that is blank or already "S" can take the mark, so two bookings may block the
            // same slot without an extra row. Only a real booking in it sends the mark to another
            // row of that day.
            if (!(held.trimmed().isEmpty() || held == u"S")) {
                bool found = false;
                for (size_t next : rs->second)
                    if (const QString& h = rows[next].ident[size_t(k)]; h.trimmed().isEmpty() || h == u"S") {
                        at = next;
                        found = true;
                        break;
                    }
                if (!found)
                    at = addnew(rs->second.front());
            }
            // Rows are reached by index from here on, since addnew may have moved them and left
            // `held` pointing nowhere.
            rows[at].ident[size_t(k)] = QStringLiteral("S");
            rows[at].bgcolor[size_t(k)] = silver;
        }
    };

    // Bookings in period order: those of the 30 days before the first day on through the
    // last by the period index, after those that began earlier and still reach into the
    // window (found in the index, which covers the end). Each with its reservation's colours,
    // match code and number, read with it.
    QString columns = QStringLiteral("c.ident, c.period1, c.period2, c.croom, c.slotstart, c.slotend, c.cancelcr");
    // All 24 slot columns are read whatever cols is, so the positions used in `take` stay fixed:
    // own01 to own24 are values 7 to 30, the reservation's fields 31 to 34.
    for (int k = 1; k <= 24; ++k)
        columns += QStringLiteral(", c.own%1").arg(k, 2, 10, QLatin1Char('0'));
    columns += QStringLiteral(", h.bgcolor, h.fgcolor, h.match1, h.reg");
    // The left join keeps a booking whose reservation row is missing; its colours then come as
    // null and become white and 0.
    const QString from = QStringLiteral("SELECT %1 FROM s_reser_cr c LEFT JOIN s_reser h ON h.org = c.org AND h.firm = c.firm AND h.ident = c.ident "
                                        "WHERE c.org = ? AND c.firm = ? AND ")
                             .arg(columns);
    const date back = first.add_days(-30);
    const std::vector<xbase::value> house_params{xbase::value(r.org), xbase::value(r.firm)};
    // House parameters come first because the shared part of the statement holds the first two
    // placeholders.
    auto with = [&](std::initializer_list<xbase::value> more) {
        std::vector<xbase::value> p = house_params;
        p.insert(p.end(), more);
        return p;
    };
    const auto take = [&](const std::vector<xbase::value>& v) {
                    if (v[6].text() == u"Y")
                        return true;
                    const QString ident = v[0].text(), room = v[3].text();
                    const date p1 = v[1].as_date(), p2 = v[2].as_date();
                    const int span = int(p2 - p1);
                    auto slot_text = [](const QString& t) { return t.trimmed() == u"00:00" ? QString() : t; };
                    // Without a slot function the limits are 0 and 25, which lie outside the slots
                    // 1 to 24 and so cut nothing off.
                    const int sfirst = r.slotstart ? r.slotstart(slot_text(v[4].text())) : 0;
                    const int slast = r.slotend ? r.slotend(slot_text(v[5].text())) : 25;
                    const long long h_bg = v[31].is_null() ? white : v[31].number().to_int();
                    const long long h_fg = v[32].is_null() ? 0 : v[32].number().to_int();
                    const QString h_text = v[33].is_null() ? QString() : xbase::rtrim(v[33].text()) + u'/' + v[34].text().trimmed().remove(u' ');
                    for (int j = 0; j <= span; ++j) {
                        const date day = p1.add_days(j);
                        // Days outside the window, and rooms that are hidden or unknown, have no
                        // entry, so a long booking is trimmed to the plan here.
                        auto rs = of_day.find({room, day});
                        if (rs == of_day.end())
                            continue;
                        for (int i = 1; i <= cols; ++i) {
                            // The start limits only the first day and the end only the last. A
                            // booking of 1 to 3 March with limits 3 and 2 takes the 1st from slot
                            // 3 on, all of the 2nd, and slots 1 and 2 of the 3rd; on a one-day
                            // booking both limits apply.
                            if ((j == 0 && i < sfirst) || (j == span && i > slast))
                                continue;
                            const QString flag = v[size_t(6 + i)].text();
                            if (flag.trimmed().isEmpty())
                                continue;
                            const size_t k = size_t(i - 1);
                            size_t at = rs->second.front();
                            // An "S" counts as taken here, unlike in `block`: a booking in a room
                            // blocked through a link goes to another row and the block stays
                            // visible.
                            if (!rows[at].ident[k].trimmed().isEmpty()) {
                                bool found = false;
                                for (size_t next : rs->second)
                                    if (rows[next].ident[k].trimmed().isEmpty()) {
                                        at = next;
                                        found = true;
                                        break;
                                    }
                                if (!found) {
                                    at = addnew(rs->second.front());
                                    rs = of_day.find({room, day});
                                }
                            }
                            croom_row& row = rows[at];
                            row.ident[k] = ident;
                            row.bgcolor[k] = h_bg;
                            row.fgcolor[k] = h_fg;
                            // A flag of "+" or "-" is shown doubled; any other flag shows the
                            // reservation's match code and number, such as "SMITH/1234".
                            row.section[k] = flag == u"+" ? QStringLiteral("++") : flag == u"-" ? QStringLiteral("--") : h_text;
                            // `row` must not be used once block has run: it can add rows, which
                            // may move them all. Hierarchy "1" blocks the room's sub-rooms, "2"
                            // its masters.
                            const QString hierarchy = row.hierarchy;
                            if (hierarchy == u"1")
                                block(subs_of, room, day, int(k));
                            else if (hierarchy == u"2")
                                block(masters_of, room, day, int(k));
                        }
                    }
                    return true;
    };
    // The two reads split at `back`, so no booking is taken twice. Their order matters: whichever
    // booking comes first gets the main row, and later ones for the same slot move to the extra
    // rows.
    s.read_rows(from + QStringLiteral("c.period1 < ? AND c.period2 >= ? ORDER BY c.period1, c.ident, c.croom"), with({xbase::value(back), xbase::value(first)}),
                take);
    s.read_rows(from + QStringLiteral("c.period1 >= ? AND c.period1 <= ? AND c.period2 >= ? ORDER BY c.period1, c.ident, c.croom"),
                with({xbase::value(back), xbase::value(last), xbase::value(first)}), take);
    // Stable, so that a main row stays ahead of its overbooked rows, which were added later under
    // the same key. It has to come last, because sorting makes the indexes in of_day meaningless.
    std::stable_sort(rows.begin(), rows.end(), [](const croom_row& a, const croom_row& b) {
        return std::tie(a.croomorder, a.croom, a.regdate) < std::tie(b.croomorder, b.croom, b.regdate);
    });
    return rows;
}

}  // namespace attractions
