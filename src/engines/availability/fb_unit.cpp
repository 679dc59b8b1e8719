#include "engines/availability/fb_unit.h"

#include <algorithm>
#include <vector>

#include <QStringList>
#include <set>

#include "engines/availability/fb_config.h"
#include "engines/availability/room_list.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::availability {

namespace {

const QString unit_cursor = QStringLiteral("w_unit_quota");

void order_lkey(db::cursor& c)
{
    if (c.order().compare(QStringLiteral("lkey"), Qt::CaseInsensitive) != 0)
        c.set_order(QStringLiteral("lkey"));
}

}  // namespace

void fb_unit::calculate(const framework::house_key& house, const QString& unitid)
{
    db::cursor* selected = s_.selected();
    const QString selected_alias = selected ? selected->alias() : QString();

    db::cursor* w = s_.find(unit_cursor);
    if (!w) {
        w = &s_.create_work(unit_cursor, unit_cursor);
        w->set_order(QStringLiteral("date"));
    }
    std::vector<std::vector<xbase::value>> rows;
    {
        // The fill seeks in s_reser_d, which is left in lkey however it ends.
        const db::order_guard leave_lkey(s_.find(QStringLiteral("s_reser_d")), QStringLiteral("lkey"));
        rows = fill(house, unitid, w->def());
    }
    // the days written in one statement, the rows before gone: a grid bound to the cursor
    // stays bound
    w->refill(std::move(rows));
    w->go_top();
    if (!selected_alias.isEmpty() && s_.is_open(selected_alias))
        s_.select(selected_alias);
}

std::vector<std::vector<xbase::value>> fb_unit::fill(const framework::house_key& house, const QString& unitid_in,
                                                     const db::table_def& layout)
{
    db::cursor& unit = s_.at(QStringLiteral("s_unit"));
    const QString &org = house.org(), &firm = house.firm();
    const int f_unitid = unit.field_index(QStringLiteral("unitid"));
    const QString unitid = unit.padded(QStringLiteral("unitid"), unitid_in);

    auto on_unit = [&] {
        return unit.on_row() && house.holds(unit) && unit.get_text(f_unitid) == unitid;
    };
    if (!on_unit()) {
        order_lkey(unit);
        if (!unit.seek_fields({org, firm, unitid}, db::seek_mode::exact))
            return {};
    }

    const xbase::date first = cfg_.default_date(QStringLiteral("uadate1"));
    const xbase::date last = cfg_.default_date(QStringLiteral("uadate2"));
    const QStringList rooms = engines::availability::room_list::rooms(unit.text(QStringLiteral("rooms")));
    if (rooms.isEmpty())
        return {};
    const int days = (first.empty() || last.empty() || last < first) ? 0 : int(last - first) + 1;
    if (days == 0)
        return {};
    std::vector<bool> blocked(size_t(days), false);

    // Reasons 1 and 2: rooms missing from the room table, or not valid on a day.
    db::cursor& room = s_.at(QStringLiteral("s_room"));
    order_lkey(room);
    const int f_dfrom = room.field_index(QStringLiteral("dfrom")), f_dto = room.field_index(QStringLiteral("dto"));
    bool missing = false;
    for (const QString& r : rooms) {
        if (!room.seek_fields({org, firm, r}, db::seek_mode::exact)) {
            missing = true;
            break;
        }
        const xbase::date dfrom = room.get_date(f_dfrom), dto = room.get_date(f_dto);
        for (int k = 0; k < days; ++k) {
            const xbase::date d = first.add_days(k);
            if ((!dfrom.empty() && dfrom > d) || (!dto.empty() && dto < d))
                blocked[size_t(k)] = true;
        }
    }
    if (missing)
        std::fill(blocked.begin(), blocked.end(), true);

    // Reason 3: closing periods.
    if (!missing) {
        db::cursor& closed = s_.at(QStringLiteral("s_closed"));
        order_lkey(closed);
        const int fo = closed.field_index(QStringLiteral("org")), ff = closed.field_index(QStringLiteral("firm"));
        const int fd = closed.field_index(QStringLiteral("dfrom")), ft = closed.field_index(QStringLiteral("dto"));
        for (bool on = closed.seek_fields({org, firm}); on && !closed.eof(); on = closed.skip()) {
            if (closed.get_text(fo) != org || closed.get_text(ff) != firm)
                break;
            const xbase::date dfrom = closed.get_date(fd), dto = closed.get_date(ft);
            for (int k = 0; k < days; ++k) {
                const xbase::date d = first.add_days(k);
                if ((dfrom.empty() || dfrom <= d) && (dto.empty() || dto >= d))
                    blocked[size_t(k)] = true;
            }
        }
    }

    // Reason 4: a day row whose own path books one of the unit's rooms; a room booking of
    // another path of the reservation takes the room on that path's nights only. Two reads:
    // the paths booking the unit's rooms, then the day rows of their reservations (by the
    // day rows' key, not the house's nights), kept for the paths found inside the period.
    if (std::find(blocked.begin(), blocked.end(), false) != blocked.end()) {
        const db::table_def& hq = s_.at(QStringLiteral("s_reser_hq")).def();
        const int room_width = hq.field(hq.field_index(QStringLiteral("room"))).width;
        std::vector<xbase::value> in_rooms{xbase::value(org), xbase::value(firm)};
        QStringList marks;
        for (const QString& r : rooms) {
            in_rooms.emplace_back(xbase::padr(r, room_width).left(room_width));
            marks << QStringLiteral("?");
        }
        const QString booking_of_rooms =
            QStringLiteral("FROM s_reser_hq WHERE org = ? AND firm = ? AND room IN (") + marks.join(u',') + u')';
        std::set<std::pair<QString, long long>> paths;
        s_.read_rows(QStringLiteral("SELECT ident, position ") + booking_of_rooms, in_rooms, [&](const std::vector<xbase::value>& r) {
            paths.emplace(r[0].text(), r[1].number().to_int());
            return true;
        });
        if (!paths.empty()) {
            // by the reservations (the day rows' own key), the period kept below: a range of
            // nights would have the store walk every night of the house instead
            std::vector<xbase::value> params{xbase::value(org), xbase::value(firm)};
            params.insert(params.end(), in_rooms.begin(), in_rooms.end());
            // (each row's night looked at first: most of a reservation's nights lie outside the
            // period, and their ident and position are not made)
            s_.read_cells(QStringLiteral("SELECT ident, position, regdate FROM s_reser_d WHERE org = ? AND firm = ? AND "
                                         "ident IN (SELECT ident ") +
                              booking_of_rooms + u')',
                          params, [&](const db::session::cells& r) {
                              const xbase::date d = r.date(2);
                              if (d.empty() || d < first || d > last || blocked[size_t(d - first)])
                                  return true;
                              if (paths.count({r.text(0), r.number(1).to_int()}))
                                  blocked[size_t(d - first)] = true;
                              return true;
                          });
        }
    }

    const int fw_date = layout.field_index(QStringLiteral("date")), fw_avail = layout.field_index(QStringLiteral("avail"));
    const int fw_lock = layout.field_index(QStringLiteral("lock")), fw_info1 = layout.field_index(QStringLiteral("info1")),
              fw_info2 = layout.field_index(QStringLiteral("info2"));
    std::vector<xbase::value> blank;
    for (const db::field_def& f : layout.fields())
        blank.push_back(f.blank());
    std::vector<std::vector<xbase::value>> out(size_t(days), blank);
    for (int k = 0; k < days; ++k) {
        out[size_t(k)][size_t(fw_date)] = xbase::value(first.add_days(k));
        out[size_t(k)][size_t(fw_avail)] = xbase::value(blocked[size_t(k)] ? QStringLiteral("X") : QStringLiteral(" "));
    }

    // The house's lock and notes of each day.
    db::cursor& uq = s_.at(QStringLiteral("s_unit_quota"));
    order_lkey(uq);
    const int fq_org = uq.field_index(QStringLiteral("org")), fq_firm = uq.field_index(QStringLiteral("firm"));
    const int fq_unit = uq.field_index(QStringLiteral("unitid")), fq_date = uq.field_index(QStringLiteral("date"));
    const QString uq_unitid = uq.padded(QStringLiteral("unitid"), unitid_in);
    for (bool on = uq.seek_fields({org, firm, uq_unitid}); on && !uq.eof(); on = uq.skip()) {
        if (uq.get_text(fq_org) != org || uq.get_text(fq_firm) != firm || uq.get_text(fq_unit) != uq_unitid)
            break;
        const xbase::date d = uq.get_date(fq_date);
        if (d.empty() || d < first || d > last)
            continue;
        std::vector<xbase::value>& row = out[size_t(d - first)];
        row[size_t(fw_lock)] = uq.get(QStringLiteral("lock"));
        row[size_t(fw_info1)] = uq.get(QStringLiteral("info1"));
        row[size_t(fw_info2)] = uq.get(QStringLiteral("info2"));
    }
    return out;
}

}  // namespace engines::availability
