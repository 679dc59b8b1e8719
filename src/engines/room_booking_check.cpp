/*
 * Refuses a save that would put more into a room than it holds on a night, or two holders into one
 * bed. save() notes which buffered bookings claim more than before, writes the cursors inside a
 * transaction and then has check() read the stored rows, so the counts include the new bookings
 * themselves. check() joins the room bookings with the day rows of their segment, and
 * bed_numbers() turns the info text into bed numbers. The first clash of a booking is thrown as a
 * db::error before the commit is reached.
 */
#include "engines/room_booking_check.h"

#include <map>
#include <set>
#include <tuple>

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/decimal.h"

namespace engines {

namespace {

QString txt(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }

}  // namespace

std::vector<int> room_booking_check::bed_numbers(const QString& info)
{
    // A single digit 1 to 9 is a bed, and a slash introduces a bed of two digits: "13/12" gives 1,
    // 3 and 12. Other characters, 0 included, are skipped.
    std::vector<int> out;
    for (int i = 0; i < info.size(); ++i) {
        const QChar c = info[i];
        if (c >= u'1' && c <= u'9') {
            out.push_back(c.unicode() - u'0');
        } else if (c == u'/' && i + 2 < info.size()) {
            bool ok = false;
            const int n = info.mid(i + 1, 2).toInt(&ok);
            if (ok && n >= 10 && n <= 99) {
                out.push_back(n);
                // Steps over both digits, which would otherwise be read again as two single beds.
                i += 2;
            }
        }
    }
    return out;
}

QString room_booking_check::clash::text() const
{
    return QStringLiteral("room %1, bed %2, night %3 is already taken")
        .arg(xbase::rtrim(room))
        .arg(bed)
        .arg(night.to_qdate().toString(Qt::ISODate));
}

std::vector<room_booking_check::clash> room_booking_check::check(db::session& s, const QString& org, const QString& firm,
                                                                 const QString& room, const QString& ident,
                                                                 long long position, bool noroomcheck)
{
    std::vector<clash> out;
    // Stays -1 when the room has no s_room row; the capacity test is then left out, while double
    // beds are still looked for.
    long long capacity = -1;
    bool spare = false;
    s.read_rows(QStringLiteral("SELECT st_spare FROM s_firm WHERE org = ? AND firm = ?"), {org, firm},
                [&](const std::vector<xbase::value>& r) {
                    spare = txt(r[0]).startsWith(u'Y');
                    return false;
                });
    s.read_rows(QStringLiteral("SELECT bed, sparebed FROM s_room WHERE org = ? AND firm = ? AND room = ?"), {org, firm, room},
                [&](const std::vector<xbase::value>& r) {
                    // Needs the s_firm read before it: bed 2 and sparebed 1 give 3 when st_spare
                    // starts with Y, else 2.
                    capacity = r[0].number().to_int() + (spare ? r[1].number().to_int() : 0);
                    return false;
                });
    // The nights on which the segment holds the room.
    std::set<xbase::date> nights;
    s.read_rows(QStringLiteral("SELECT regdate FROM s_reser_d WHERE org = ? AND firm = ? AND ident = ? AND position = ? "
                               "AND quota <> '0' AND reduce_q <> 'U'"),
                {org, firm, ident, xbase::decimal(position)}, [&](const std::vector<xbase::value>& r) {
                    nights.insert(r[0].as_date());
                    return true;
                });
    // Without nights there is nothing to clash with, and begin() and rbegin() below need a set
    // that is not empty.
    if (nights.empty())
        return out;
    struct night_use {
        xbase::decimal held;
        std::map<int, int> beds;  // bed number -> holders
    };
    std::map<xbase::date, night_use> use;
    s.read_rows(QStringLiteral("SELECT d.regdate, h.beds, h.bfill, h.info FROM s_reser_hq h JOIN s_reser_d d "
                               "ON d.org = h.org AND d.firm = h.firm AND d.ident = h.ident AND d.position = h.position "
                               "WHERE h.org = ? AND h.firm = ? AND h.room = ? AND d.regdate >= ? AND d.regdate <= ? "
                               "AND d.quota <> '0' AND d.reduce_q <> 'U'"),
                {org, firm, room, *nights.begin(), *nights.rbegin()}, [&](const std::vector<xbase::value>& r) {
                    const xbase::date night = r[0].as_date();
                    // The query spans first to last night, so for a segment holding the 1st and
                    // the 3rd it also returns the 2nd, which is dropped here.
                    if (!nights.count(night))
                        return true;
                    night_use& u = use[night];
                    u.held += r[1].number() + r[2].number();
                    for (int b : bed_numbers(txt(r[3])))
                        ++u.beds[b];
                    return true;
                });
    for (const auto& [night, u] : use) {
        // A room that is exactly full passes: with capacity 3, a held total of 4 is a clash,
        // reported as bed 4, the first one beyond the capacity. noroomcheck turns off this test
        // only.
        if (!noroomcheck && capacity >= 0 && u.held > xbase::decimal(capacity)) {
            out.push_back({room, int(capacity) + 1, night});
            continue;
        }
        for (const auto& [bed, holders] : u.beds)
            if (holders > 1) {
                out.push_back({room, bed, night});
                break;
            }
    }
    return out;
}

void room_booking_check::save(db::session& s, const std::vector<db::cursor*>& cursors, db::cursor& bookings,
                              bool noroomcheck)
{
    // The rooms a grown or new booking touches, taken before the save clears the buffer.
    const int f_org = bookings.field_index(QStringLiteral("org")), f_firm = bookings.field_index(QStringLiteral("firm"));
    const int f_room = bookings.field_index(QStringLiteral("room")), f_ident = bookings.field_index(QStringLiteral("ident"));
    const int f_pos = bookings.field_index(QStringLiteral("position"));
    const int f_beds = bookings.field_index(QStringLiteral("beds")), f_fill = bookings.field_index(QStringLiteral("bfill"));
    const int f_info = bookings.field_index(QStringLiteral("info"));
    // A set, so several buffered rows of one segment in the same room lead to one check.
    std::set<std::tuple<QString, QString, QString, QString, long long>> touched;
    for (const db::pending_image& p : bookings.pending_images()) {
        if (p.deleted)
            continue;
        auto total = [&](const std::vector<xbase::value>& v) {
            return v.empty() ? xbase::decimal(0) : v[size_t(f_beds)].number() + v[size_t(f_fill)].number();
        };
        // Only a booking that can cause a new clash is checked: going from 3 beds to 2 in the same
        // room with the same info is not, while a new or recalled row, a changed info or another
        // room is.
        const bool grew = p.stored.empty() || p.stored_deleted || total(p.current) > total(p.stored)
                          || !(p.current[size_t(f_info)] == p.stored[size_t(f_info)])
                          || !(p.current[size_t(f_room)] == p.stored[size_t(f_room)]);
        if (!grew)
            continue;
        touched.emplace(p.current[size_t(f_org)].text(), p.current[size_t(f_firm)].text(), p.current[size_t(f_room)].text(),
                        p.current[size_t(f_ident)].text(), p.current[size_t(f_pos)].number().to_int());
    }
    // The check has to run after the save, to see the new rows, and before the commit, to be able
    // to refuse them.
    db::transaction_guard tx(s, bookings.alias());
    s.save(cursors);
    for (const auto& [org, firm, room, ident, position] : touched) {
        const std::vector<clash> c = check(s, org, firm, room, ident, position, noroomcheck);
        // The clashes come in order of night, so the message names the earliest one.
        if (!c.empty())
            throw db::error(db::errc::conflict, bookings.table(), org + firm + room, c.front().text());
    }
    tx.commit();
}

}  // namespace engines
