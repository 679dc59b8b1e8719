/*
 * Works out for each day of a period whether a unit of rooms can be had, and leaves one row per
 * day in a work cursor. calculate creates or empties that cursor, lets fill write the rows and
 * then selects the caller's cursor again. fill keeps one flag per day, indexed by the day's
 * distance from the first. Its four checks can only set flags, so their order affects the work
 * done, not the result. The rows are written after the checks, and the stored lock and notes are
 * added to them last.
 */
#include "engines/fb_unit.h"

#include <algorithm>
#include <set>


#include "engines/fb_config.h"
#include "engines/room_list.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines {

namespace {

const QString unit_cursor = QStringLiteral("w_unit_quota");

void order_lkey(db::cursor& c)
{
    if (c.order().compare(QStringLiteral("lkey"), Qt::CaseInsensitive) != 0)
        c.set_order(QStringLiteral("lkey"));
}

}  // namespace

void fb_unit::calculate(const QString& org, const QString& firm, const QString& unitid)
{
    // The alias is kept rather than the pointer, and is_open is asked at the end, so that a cursor
    // closed in the meantime is not selected again.
    db::cursor* selected = s_.selected();
    const QString selected_alias = selected ? selected->alias() : QString();

    db::cursor* w = s_.find(unit_cursor);
    if (!w) {
        w = &s_.create_work(unit_cursor, unit_cursor);
        w->set_order(QStringLiteral("date"));
    } else {
        w->scan({}, [](db::cursor& c) {
            c.mark_deleted();
            return true;
        });
    }

    {
        // The fill seeks in s_reser_d, which is left in lkey however it ends.
        const db::order_guard leave_lkey(s_.find(QStringLiteral("s_reser_d")), QStringLiteral("lkey"));
        fill(org, firm, unitid);
    }
    // Runs also when fill returned early and wrote no rows: for an unknown unit, a unit without
    // rooms or an empty period.
    w->save();
    w->go_top();
    if (!selected_alias.isEmpty() && s_.is_open(selected_alias))
        s_.select(selected_alias);
}

void fb_unit::fill(const QString& org_in, const QString& firm_in, const QString& unitid_in)
{
    const QString org = xbase::padr(org_in, 3), firm = xbase::padr(firm_in, 3);
    db::cursor& unit = s_.at(QStringLiteral("s_unit"));
    const int f_unitid = unit.field_index(QStringLiteral("unitid"));
    // The id is padded to the field's own width because it is compared with whole field values and
    // forms the tail of an exact key.
    const QString unitid = xbase::padr(unitid_in, unit.def().field(f_unitid).width);

    auto on_unit = [&] {
        return !unit.eof() && !unit.bof() && unit.text(QStringLiteral("org")) == org &&
               unit.text(QStringLiteral("firm")) == firm && unit.get_text(f_unitid) == unitid;
    };
    // When s_unit already stands on the unit, neither its order nor its row is touched; otherwise
    // the seek moves it.
    if (!on_unit()) {
        order_lkey(unit);
        if (!unit.seek(org + firm + unitid, db::seek_mode::exact))
            return;
    }

    const xbase::date first = cfg_.default_date(QStringLiteral("uadate1"));
    const xbase::date last = cfg_.default_date(QStringLiteral("uadate2"));
    const QStringList rooms = engines::room_list::rooms(unit.text(QStringLiteral("rooms")));
    if (rooms.isEmpty())
        return;
    // Both ends count: a period from the 10th to the 12th gives 12 - 10 + 1 = 3 days, with flags 0
    // to 2. A missing date or a last day before the first gives 0.
    const int days = (first.empty() || last.empty() || last < first) ? 0 : int(last - first) + 1;
    if (days == 0)
        return;
    std::vector<bool> blocked(size_t(days), false);

    // Reasons 1 and 2: rooms missing from the room table, or not valid on a day.
    db::cursor& room = s_.at(QStringLiteral("s_room"));
    order_lkey(room);
    const int f_dfrom = room.field_index(QStringLiteral("dfrom")), f_dto = room.field_index(QStringLiteral("dto"));
    bool missing = false;
    for (const QString& r : rooms) {
        if (!room.seek(org + firm + r, db::seek_mode::exact)) {
            missing = true;
            break;
        }
        const xbase::date dfrom = room.get_date(f_dfrom), dto = room.get_date(f_dto);
        for (int k = 0; k < days; ++k) {
            const xbase::date d = first.add_days(k);
            // An empty bound sets no limit. In a period from the 10th, a room valid from the 11th
            // with no end date blocks flag 0 only.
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
        for (bool on = closed.seek(org + firm); on && !closed.eof(); on = closed.skip()) {
            if (closed.get_text(fo) != org || closed.get_text(ff) != firm)
                break;
            const xbase::date dfrom = closed.get_date(fd), dto = closed.get_date(ft);
            for (int k = 0; k < days; ++k) {
                const xbase::date d = first.add_days(k);
                // Here an empty bound leaves the closing open on that side; with both empty, every
                // day is blocked.
                if ((dfrom.empty() || dfrom <= d) && (dto.empty() || dto >= d))
                    blocked[size_t(k)] = true;
            }
        }
    }

    // Reason 4: a day row whose own path books one of the unit's rooms; a room booking of
    // another path of the reservation takes the room on that path's nights only. The unit's
    // rooms' bookings are read first (tag room), then each of their paths' day rows inside
    // the period (tag lkey), so the work follows the unit's bookings, not the house's.
    if (std::find(blocked.begin(), blocked.end(), false) != blocked.end()) {
        db::cursor& bookings = s_.at(QStringLiteral("s_reser_hq"));
        const int fb_org = bookings.field_index(QStringLiteral("org")), fb_firm = bookings.field_index(QStringLiteral("firm"));
        const int fb_ident = bookings.field_index(QStringLiteral("ident")), fb_room = bookings.field_index(QStringLiteral("room"));
        const int fb_position = bookings.field_index(QStringLiteral("position"));
        const int room_width = bookings.def().field(fb_room).width;
        // A path that books several of the unit's rooms, or is met in several rows, goes in once,
        // so its day rows are read once.
        std::set<std::pair<QString, long long>> paths;
        bookings.set_order(QStringLiteral("room"));
        for (const QString& r : rooms) {
            // The key is filled to the whole field width: with a width of 4, room 12 is sought
            // with two trailing blanks and so cannot match room 120.
            const QString room_key = xbase::padr(r, room_width).left(room_width);
            for (bool on = bookings.seek(org + firm + room_key); on && !bookings.eof(); on = bookings.skip()) {
                if (bookings.get_text(fb_org) != org || bookings.get_text(fb_firm) != firm || bookings.get_text(fb_room) != room_key)
                    break;
                paths.emplace(bookings.get_text(fb_ident), bookings.get_integer(fb_position));
            }
        }
        order_lkey(bookings);
        db::cursor& nights = s_.at(QStringLiteral("s_reser_d"));
        order_lkey(nights);
        const int fd_org = nights.field_index(QStringLiteral("org")), fd_firm = nights.field_index(QStringLiteral("firm"));
        const int fd_ident = nights.field_index(QStringLiteral("ident")), fd_position = nights.field_index(QStringLiteral("position"));
        const int fd_night = nights.field_index(QStringLiteral("regdate"));
        for (const auto& [ident, position] : paths) {
            // The position goes into the key right-aligned, 7 as two blanks and a 7. The result of
            // the seek is not asked, since the loop itself checks that the row it stands on
            // belongs to the path.
            nights.seek(org + firm + ident + xbase::padl(QString::number(position), 3) + xbase::dtos(first));
            for (; !nights.eof(); nights.skip()) {
                if (nights.get_text(fd_org) != org || nights.get_text(fd_firm) != firm || nights.get_text(fd_ident) != ident ||
                    nights.get_integer(fd_position) != position)
                    break;
                const xbase::date d = nights.get_date(fd_night);
                if (d > last)
                    break;
                // Together with the break above, this keeps the index between 0 and days - 1.
                if (d >= first)
                    blocked[size_t(d - first)] = true;
            }
        }
    }

    db::cursor& w = s_.at(unit_cursor);
    const int fw_date = w.field_index(QStringLiteral("date")), fw_avail = w.field_index(QStringLiteral("avail"));
    const int fw_lock = w.field_index(QStringLiteral("lock")), fw_info1 = w.field_index(QStringLiteral("info1")),
              fw_info2 = w.field_index(QStringLiteral("info2"));
    std::vector<long long> recnos(static_cast<size_t>(days));
    for (int k = 0; k < days; ++k) {
        w.append();
        w.replace(fw_date, xbase::value(first.add_days(k)));
        w.replace(fw_avail, xbase::value(blocked[size_t(k)] ? QStringLiteral("X") : QStringLiteral(" ")));
        recnos[size_t(k)] = w.recno();
    }

    // The house's lock and notes of each day.
    db::cursor& uq = s_.at(QStringLiteral("s_unit_quota"));
    order_lkey(uq);
    const int fq_org = uq.field_index(QStringLiteral("org")), fq_firm = uq.field_index(QStringLiteral("firm"));
    const int fq_unit = uq.field_index(QStringLiteral("unitid")), fq_date = uq.field_index(QStringLiteral("date"));
    // The id is padded anew, as the field may have another width here than in s_unit.
    const QString uq_unitid = xbase::padr(unitid_in, uq.def().field(fq_unit).width);
    for (bool on = uq.seek(org + firm + uq_unitid); on && !uq.eof(); on = uq.skip()) {
        if (uq.get_text(fq_org) != org || uq.get_text(fq_firm) != firm || uq.get_text(fq_unit) != uq_unitid)
            break;
        const xbase::date d = uq.get_date(fq_date);
        // Only a day of the period has an entry in recnos. Lock and notes are written whether the
        // day is blocked or free; a day without a quota row keeps what append gave it.
        if (d.empty() || d < first || d > last)
            continue;
        w.go_record(recnos[size_t(d - first)]);
        w.replace(fw_lock, uq.get(QStringLiteral("lock")));
        w.replace(fw_info1, uq.get(QStringLiteral("info1")));
        w.replace(fw_info2, uq.get(QStringLiteral("info2")));
    }
}

}  // namespace engines
