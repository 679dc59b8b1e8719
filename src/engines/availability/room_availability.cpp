/*
 * Builds the per-room rows of a stay window and offers small lookups on the room table. The window
 * build reads closing periods first, then the stored rooms, then one night's bookings at a time,
 * lowering each room's free beds and merging its gender state as rows arrive. Rooms are matched
 * between these reads by their number padded to the stored width. The finished list is ordered by
 * building, and a caller can reorder it through the same comparison. The remaining functions keep
 * no state and query the session afresh on each call.
 */
#include "engines/availability/room_availability.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "engines/common/first_row.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/blank_padded.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"

namespace engines::availability {

namespace {

using xbase::s;
QString text(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }
// A null or non-numeric field counts as 0, so callers need no null test.
int whole(const xbase::value& v) { return v.is_numeric() ? int(v.number().round(0).to_int()) : 0; }
}  // namespace

// State 3 is final. A strict booking (1 or 2) narrows a mixing state of its own gender, so 5
// joined by 1 gives 1, while opposite genders give 3 even when both allow mixing: 6 joined by 5
// gives 3.
int room_availability::merge_sex(int state, int sex, bool mix, int beds)
{
    if (state == 3)
        return 3;
    // A booking that allows mixing moves to the 5 and 6 codes: sex 1 with mix becomes 5. Other
    // codes pass unchanged.
    const int b = (sex == 1 || sex == 2) && mix ? sex + 4 : sex;
    if (b == 3)
        return 3;
    int out = state;
    switch (b) {
    case 1: out = state == 2 || state == 6 ? 3 : 1; break;
    case 2: out = state == 1 || state == 5 ? 3 : 2; break;
    case 5: out = state == 4 || state == 5 ? 5 : state == 1 ? 1 : 3; break;
    case 6: out = state == 4 || state == 6 ? 6 : state == 2 ? 2 : 3; break;
    // An unknown code, such as the 0 an empty text converts to, leaves the state alone, whatever
    // the beds.
    default: return state;
    }
    return beds == 0 ? 4 : out;
}

std::vector<room_availability::room_row> room_availability::rooms(db::session& s_, nelv* n, const framework::house_key& at,
                                                                 const xbase::date& first, int nights, const QString& guest_r,
                                                                 const xbase::date& today, int hour)
{
    const QString &org = at.org(), &firm = at.firm();
    // the rooms of the house and of the days meet by the room as s_room stores it
    const int room_width = s_.width_of(s("s_room"), s("room"));
    const QString own_guest = s_.padded(s("s_reser_d"), s("guest_r"), guest_r);
    nights = std::clamp(nights, 0, 31);
    // The day after the last night, so an exclusive end: first = 10 June with 3 nights gives 13
    // June, for the nights 10, 11 and 12.
    const xbase::date last = first.add_days(nights);
    const std::vector<xbase::value> house{xbase::value(org), xbase::value(firm)};

    bool closed = false;
    s_.read_rows(s("SELECT dfrom, dto FROM s_closed WHERE org = ? AND firm = ?"), house, [&](const std::vector<xbase::value>& v) {
        const xbase::date from = v[0].day(), to = v[1].day();
        // An empty end date means the period is still running. With last = 13 June, a period from
        // 12 June closes the house (13 is not before 13), one from 13 June does not (13 is before
        // 14). Touching one night is enough to close the whole window.
        if ((to.empty() || !(to < first)) && !(last < from.add_days(1)))
            closed = true;
        // One matching period settles the answer, so the read ends there.
        return !closed;
    });

    const auto descript = [n](const char* list, const QString& code) {
        return n && !code.trimmed().isEmpty() ? xbase::rtrim(n->code_descript(s(list), xbase::value(code))).trimmed() : QString();
    };
    struct stored {
        room_row row;
        xbase::date dfrom, dto;
    };
    // Keeps the rooms outside their validity too, so that a booking found in one later can still
    // show its type, place and beds.
    std::map<QString, stored> all;
    std::vector<room_row> rows;
    // Holds positions in rows, not pointers, because rows grows while bookings are read and may
    // move its elements.
    std::map<QString, size_t> by_room;
    s_.read_rows(s("SELECT room, building, floor, corridor, bed, sparebed, rtype, supply, sanitary, descript, dfrom, dto, bgcolor "
                   "FROM s_room WHERE org = ? AND firm = ? ORDER BY room"),
                 house, [&](const std::vector<xbase::value>& v) {
                     stored st;
                     room_row& r = st.row;
                     r.room = text(v[0]);
                     r.building = text(v[1]);
                     r.floor = text(v[2]);
                     r.corridor = text(v[3]);
                     r.bed = whole(v[4]);
                     r.sparebed = whole(v[5]);
                     r.rtype = text(v[6]);
                     r.supply = text(v[7]);
                     r.sanitary = text(v[8]);
                     r.descript = text(v[9]);
                     st.dfrom = v[10].day();
                     st.dto = v[11].day();
                     r.bgcolorr = v[12].is_numeric() ? v[12].number().round(0).to_int() : 0;
                     r.des_rtype = descript("rtype", r.rtype);
                     r.des_supply = descript("supply", r.supply);
                     all.emplace(xbase::padr(r.room, room_width), st);
                     return true;
                 });
    for (auto& [key, st] : all) {
        // The room must exist from the first night through the last. With last = 13 June, an end
        // date of 12 June is still valid, 11 June is not.
        const bool valid = !(first < st.dfrom) && (st.dto.empty() || !(st.dto.add_days(1) < last));
        if (!valid)
            continue;
        room_row r = st.row;
        // freemax is the starting figure for each night, compare the running count within one
        // night, and free the lowest count seen so far.
        r.free = r.freemax = r.compare = closed ? 0 : r.bed;
        by_room.emplace(key, rows.size());
        rows.push_back(r);
    }

    for (int i = 0; i < nights; ++i) {
        const xbase::date d = first.add_days(i);
        // The inner join drops day rows without a room booking; the left join keeps bookings
        // without an s_reser_p row, whose checkio then reads as empty.
        s_.read_rows(s("SELECT d.quota, d.qdays, d.qhours, d.reduce_q, d.guest_r, d.match1, d.reg, p.checkio, h.room, h.beds, "
                       "h.bfill, h.sex, h.mix FROM s_reser_d d "
                       "JOIN s_reser_hq h ON h.org = d.org AND h.firm = d.firm AND h.ident = d.ident AND h.position = d.position "
                       "LEFT JOIN s_reser_p p ON p.org = d.org AND p.firm = d.firm AND p.ident = d.ident AND p.position = d.position "
                       "WHERE d.org = ? AND d.firm = ? AND d.regdate = ? ORDER BY d.ident, d.position, h.room"),
                     {house[0], house[1], xbase::value(d)}, [&](const std::vector<xbase::value>& v) {
                         const bool allotment = text(v[0]) == u"0";
                         const int qdays = whole(v[1]), qhours = whole(v[2]);
                         // With both fields 0 the allotment has no release time and holds the room
                         // throughout.
                         if (allotment && (qdays != 0 || qhours != 0)) {
                             const xbase::date release = d.add_days(-qdays);
                             // A released allotment no longer marks the room. For a night of 20
                             // June with qdays 5 and qhours 12, release falls on 15 June: from
                             // hour 12 that day the row is skipped.
                             if (release < today || (release == today && qhours <= hour))
                                 return true;
                         }
                         // A day row marked U counts only once checkio is filled.
                         if (text(v[3]) == u"U" && text(v[7]).trimmed().isEmpty())
                             return true;
                         const QString key = xbase::padr(text(v[8]), room_width);
                         auto at = by_room.find(key);
                         if (at == by_room.end()) {
                             room_row r;
                             if (auto st = all.find(key); st != all.end()) {
                                 r = st->second.row;
                                 r.free = r.freemax = r.compare = r.bed;
                             } else {
                                 // The room table does not know this room, so its beds stay 0 and
                                 // bookings push free below zero.
                                 r.room = text(v[8]);
                             }
                             r.invalid = true;
                             // The position is taken before the push, so it is the index the new
                             // row receives.
                             at = by_room.emplace(key, rows.size()).first;
                             rows.push_back(r);
                         }
                         room_row& r = rows[at->second];
                         // An allotment only sets a flag: it takes no beds, adds no gender and is
                         // not listed in booked.
                         if (allotment) {
                             (xbase::padr(text(v[4]), own_guest.size()) == own_guest ? r.q_own : r.q_other) = true;
                             return true;
                         }
                         const xbase::decimal taken = (v[9].is_numeric() ? v[9].number() : xbase::decimal()) +
                                                      (v[10].is_numeric() ? v[10].number() : xbase::decimal());
                         r.compare -= int(taken.round(0).to_int());
                         // Keeps the worst night. In a room of 4 beds, 3 taken on the first night
                         // leave free at 1; 2 taken on the second give compare 2, and free stays
                         // 1.
                         r.free = std::min(r.free, r.compare);
                         const QString who = xbase::alltrim(text(v[5])) + u'/' + text(v[6]).remove(u' ');
                         if (!r.booked.split(u' ', Qt::SkipEmptyParts).contains(who))
                             r.booked += (r.booked.isEmpty() ? QString() : s(" ")) + who;
                         const bool mix = v[12].is_logical() && v[12].logical();
                         // Unlike compare, the gender state is not reset between nights, so a man
                         // on one night and a woman on another make the room mixed.
                         r.sex = merge_sex(r.sex, text(v[11]).trimmed().toInt(), mix, r.bed);
                         return true;
                     });
        // Each night must count from the full beds again; otherwise the nights' bookings would add
        // up.
        for (room_row& r : rows)
            r.compare = r.freemax;
    }
    sort(rows, s("building"));
    return rows;
}

bool room_availability::less(const room_row& a, const room_row& b, const QString& order)
{
    // The rooms compare by their fields in the order's sequence, texts as their stored widths
    // pad them.
    using xbase::blank_padded;
    const auto by = [&](auto k) { return k(a) < k(b); };
    if (order == u"room")
        return blank_padded(a.room) < blank_padded(b.room);
    // Tuples compare field by field, so the room number decides last and keeps rooms of equal size
    // and type in a fixed order.
    if (order == u"bed")
        return by([](const room_row& r) { return std::tuple(r.bed, blank_padded(r.rtype), blank_padded(r.room)); });
    // False sorts before true, so rooms with a free bed come first. Spare beds are not considered
    // here.
    if (order == u"free")
        return by([](const room_row& r) { return std::tuple(r.free <= 0, blank_padded(r.room)); });
    // Serves "building" and also any order text not matched above.
    return by([](const room_row& r) {
        return std::tuple(blank_padded(r.building), blank_padded(r.floor), blank_padded(r.corridor), blank_padded(r.room));
    });
}

void room_availability::sort(std::vector<room_row>& rows, const QString& order)
{
    // Rows that compare equal keep their present order.
    std::stable_sort(rows.begin(), rows.end(), [&](const room_row& a, const room_row& b) { return less(a, b, order); });
}

std::vector<QString> room_availability::distinct_values(db::session& s, const framework::house_key& house, const char* field)
{
    std::vector<QString> values;
    // A column name cannot be a bound parameter, so it goes into the statement text, at both
    // places of %1; the house is bound as usual.
    const QString f = common::code_field(field);
    s.read_rows(QStringLiteral("SELECT DISTINCT %1 FROM s_room WHERE org = ? AND firm = ? ORDER BY %1").arg(f),
                {xbase::value(house.org()), xbase::value(house.firm())}, [&](const std::vector<xbase::value>& r) {
                    values.push_back(r[0].is_text() ? r[0].text() : QString());
                    return true;
                });
    return values;
}

std::vector<room_availability::room_entry> room_availability::room_entries(db::session& s, const framework::house_key& house)
{
    std::vector<room_entry> out;
    const QString alias = QStringLiteral("w_rooms");
    db::cursor& w = s.query(alias,
                            QStringLiteral("SELECT room, rtype, building, floor, corridor, descript FROM s_room "
                                           "WHERE org = ? AND firm = ? ORDER BY room"),
                            {xbase::value(house.org()), xbase::value(house.firm())});
    w.scan({}, [&](db::cursor& c) {
        out.push_back({c.text(QStringLiteral("room")), c.text(QStringLiteral("rtype")), c.text(QStringLiteral("building")),
                       c.text(QStringLiteral("floor")), c.text(QStringLiteral("corridor")), c.text(QStringLiteral("descript"))});
        return true;
    });
    // The entries are already copied into out, and w must not be used once its alias is closed.
    s.close(alias);
    return out;
}

std::vector<QString> room_availability::room_types(db::session& s, const framework::house_key& house)
{
    std::vector<QString> out;
    const QString alias = QStringLiteral("w_rtypes");
    db::cursor& w = s.query(alias, QStringLiteral("SELECT DISTINCT rtype FROM s_room WHERE org = ? AND firm = ? ORDER BY rtype"),
                            {xbase::value(house.org()), xbase::value(house.firm())});
    w.scan({}, [&](db::cursor& c) {
        out.push_back(c.text(QStringLiteral("rtype")));
        return true;
    });
    s.close(alias);
    return out;
}

QString room_availability::note(db::session& s, const framework::house_key& house, const QString& room)
{
    // A room that is not stored and one whose rotext is null both give an empty text, so the
    // caller cannot tell them apart.
    const auto r = common::first_row(s, QStringLiteral("SELECT rotext FROM s_room WHERE org = ? AND firm = ? AND room = ?"),
                             {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(room)});
    return r && (*r)[0].is_text() ? (*r)[0].text() : QString();
}

}  // namespace engines::availability
