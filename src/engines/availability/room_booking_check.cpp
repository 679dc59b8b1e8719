#include "engines/availability/room_booking_check.h"

#include <array>
#include <map>
#include <set>
#include <tuple>

#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/trigger_set.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/decimal.h"

namespace engines::availability {

namespace {

QString txt(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }

// Up to this many rows of a room's bookings (and their nights), the check starts from them
// rather than from the nights.
constexpr int few_bookings = 200;

}  // namespace

std::vector<int> room_booking_check::bed_numbers(const QString& info)
{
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

namespace {

// The counted nights of the stay segment `ident`/`position`.
std::set<xbase::date> stay_nights(db::session& s, const framework::house_key& house, const QString& ident, long long position)
{
    std::set<xbase::date> nights;
    s.read_rows(QStringLiteral("SELECT regdate FROM s_reser_d WHERE org = ? AND firm = ? AND ident = ? AND position = ? "
                               "AND quota <> '0' AND reduce_q <> 'U'"),
                {house.org(), house.firm(), ident, xbase::decimal(position)}, [&](const std::vector<xbase::value>& r) {
                    nights.insert(r[0].as_date());
                    return true;
                });
    return nights;
}

// The room's beds: its beds and its spare beds, as the room grid counts it (none when the room
// is not in the room table); whether the house counts the spare beds booked is another matter.
long long room_capacity(db::session& s, const framework::house_key& house, const QString& room)
{
    long long capacity = -1;
    s.read_rows(QStringLiteral("SELECT room, bed, sparebed FROM s_room WHERE org = ? AND firm = ? AND room = ?"),
                {house.org(), house.firm(), room}, [&](const std::vector<xbase::value>& r) {
                    if (!txt(r[0]).trimmed().isEmpty())
                        capacity = r[1].number().to_int() + r[2].number().to_int();
                    return true;
                });
    return capacity;
}

}  // namespace

std::vector<room_booking_check::clash> room_booking_check::check(db::session& s, const framework::house_key& house,
                                                                 const QString& room, const QString& ident,
                                                                 long long position, bool noroomcheck)
{
    const std::set<xbase::date> nights = stay_nights(s, house, ident, position);
    if (nights.empty())
        return {};
    return check_nights(s, house, room, nights, room_capacity(s, house, room), noroomcheck);
}

std::vector<room_booking_check::clash> room_booking_check::check_nights(db::session& s, const framework::house_key& house,
                                                                        const QString& room, const std::set<xbase::date>& nights,
                                                                        long long capacity, bool noroomcheck)
{
    std::vector<clash> out;
    struct night_use {
        xbase::decimal held;
        std::map<int, int> beds;  // bed number -> holders
    };
    std::map<xbase::date, night_use> use;
    long long rows = 0;
    auto count = [&](const std::vector<xbase::value>& r) {
        ++rows;
        if (!r[0].is_date() || !nights.count(r[0].as_date()))
            return true;  // a booking without a night in the window (the outer join's row)
        night_use& u = use[r[0].as_date()];
        // A part of a bed takes the bed, as in the room grid's count.
        u.held += (r[1].number() + r[2].number()).ceiling(0);
        for (int b : bed_numbers(txt(r[3])))
            ++u.beds[b];
        return true;
    };
    // The join starts from the room's bookings (the tag "room" covers what is read; the
    // outer join keeps them the outer loop, where the planner would start from the nights'
    // range): a room has few in a young installation. After years it has thousands, and the
    // house's day rows of the nights (about its beds times the nights) are the smaller side.
    s.read_rows(QStringLiteral("SELECT d.regdate, h.beds, h.bfill, h.info FROM s_reser_hq h LEFT JOIN s_reser_d d "
                               "ON d.org = h.org AND d.firm = h.firm AND d.ident = h.ident AND d.position = h.position "
                               "AND d.regdate >= ? AND d.regdate <= ? AND d.quota <> '0' AND d.reduce_q <> 'U' "
                               "WHERE h.org = ? AND h.firm = ? AND h.room = ?"),
                {*nights.begin(), *nights.rbegin(), house.org(), house.firm(), room}, [&](const std::vector<xbase::value>& r) {
                    return count(r) && rows < few_bookings;
                });
    if (rows >= few_bookings) {
        use.clear();
        s.read_rows(QStringLiteral("SELECT d.regdate, h.beds, h.bfill, h.info FROM s_reser_hq h JOIN s_reser_d d "
                                   "ON d.org = h.org AND d.firm = h.firm AND d.ident = h.ident AND d.position = h.position "
                                   "WHERE h.org = ? AND h.firm = ? AND h.room = ? AND d.regdate >= ? AND d.regdate <= ? "
                                   "AND d.quota <> '0' AND d.reduce_q <> 'U'"),
                    {house.org(), house.firm(), room, *nights.begin(), *nights.rbegin()}, count);
    }
    for (const auto& [night, u] : use) {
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

const QString room_booking_check::rule_name = QStringLiteral("room bookings");

namespace {

// The waiver of the capacity test (noroomcheck) in a session.
const QString capacity_waiver = QStringLiteral("room capacity");

using room_key = std::tuple<QString, QString, QString, QString, long long>;  // org, firm, room, ident, position
using path_key = std::tuple<QString, QString, QString, long long>;           // org, firm, ident, position

// The fields the rule reads of the written rows, found by name once per layout (the rows of
// a save share a few): a save of hundreds of day rows reads each of them several times.
struct rule_fields {
    enum name { org, firm, room, ident, position, beds, bfill, info, quota, reduce_q, regdate, count };
    const db::table_def* def = nullptr;
    std::array<int, count> at{};
    const xbase::value& get(const db::row_image& r, name n)
    {
        static const std::array<QString, count> names = {
            QStringLiteral("org"),  QStringLiteral("firm"),  QStringLiteral("room"),  QStringLiteral("ident"),
            QStringLiteral("position"), QStringLiteral("beds"), QStringLiteral("bfill"), QStringLiteral("info"),
            QStringLiteral("quota"), QStringLiteral("reduce_q"), QStringLiteral("regdate")};
        if (&r.def() != def) {
            def = &r.def();
            for (size_t i = 0; i < names.size(); ++i)
                at[i] = def->field_index(names[i]);
        }
        const int i = at[size_t(n)];
        return i >= 0 ? r.get(i) : r.get(names[size_t(n)]);  // a missing field throws, naming it
    }
    QString text(const db::row_image& r, name n) { return txt(get(r, n)); }
    xbase::decimal number(const db::row_image& r, name n) { return get(r, n).number(); }
};

bool same_values(const db::row_image& a, const db::row_image& b) { return a.values() == b.values(); }

// A booking row that may now hold beds it did not hold before.
bool booking_grew(const db::written_row& w, rule_fields& f)
{
    if (!w.new_row)
        return false;
    if (!w.old_row)
        return true;
    const db::row_image& o = *w.old_row;
    const db::row_image& n = *w.new_row;
    // An update that changes no value is a recall of a deleted row.
    if (same_values(o, n))
        return true;
    using F = rule_fields;
    return f.number(n, F::beds) + f.number(n, F::bfill) > f.number(o, F::beds) + f.number(o, F::bfill)
           || f.text(n, F::info) != f.text(o, F::info) || f.text(n, F::room) != f.text(o, F::room)
           || f.text(n, F::ident) != f.text(o, F::ident) || f.number(n, F::position) != f.number(o, F::position);
}

// A night row that counts for the rooms of its stay.
bool counted_night(const db::row_image& r, rule_fields& f)
{
    return f.text(r, rule_fields::quota) != u"0" && f.text(r, rule_fields::reduce_q) != u"U";
}

// A day row that adds a counted night to its stay or moves one.
bool night_grew(const db::written_row& w, rule_fields& f)
{
    if (!w.new_row || !counted_night(*w.new_row, f))
        return false;
    if (!w.old_row || !counted_night(*w.old_row, f))
        return true;
    const db::row_image& o = *w.old_row;
    const db::row_image& n = *w.new_row;
    using F = rule_fields;
    return same_values(o, n) || !(f.get(o, F::regdate) == f.get(n, F::regdate))
           || f.text(n, F::ident) != f.text(o, F::ident) || f.number(n, F::position) != f.number(o, F::position);
}

}  // namespace

void room_booking_check::install(db::trigger_set& rules)
{
    rules.add_before_commit(rule_name, {QStringLiteral("s_reser_hq"), QStringLiteral("s_reser_d")}, &verify);
}

void room_booking_check::verify(const db::commit_event& ev)
{
    std::set<room_key> touched;
    std::set<path_key> paths;
    rule_fields bookings, nights;
    using F = rule_fields;
    for (const db::written_row& w : ev.rows) {
        if (w.table == u"s_reser_hq" && booking_grew(w, bookings)) {
            const db::row_image& n = *w.new_row;
            touched.emplace(bookings.text(n, F::org), bookings.text(n, F::firm), bookings.text(n, F::room),
                            bookings.text(n, F::ident), bookings.number(n, F::position).to_int());
        } else if (w.table == u"s_reser_d" && night_grew(w, nights)) {
            const db::row_image& n = *w.new_row;
            paths.emplace(nights.text(n, F::org), nights.text(n, F::firm), nights.text(n, F::ident),
                          nights.number(n, F::position).to_int());
        }
    }
    // The rooms of the stays whose nights grew, as stored now (inside the transaction).
    for (const auto& [org, firm, ident, position] : paths)
        ev.s.read_rows(QStringLiteral("SELECT room FROM s_reser_hq WHERE org = ? AND firm = ? AND ident = ? AND position = ?"),
                       {org, firm, ident, xbase::decimal(position)},
                       [&touched, &org = org, &firm = firm, &ident = ident, position = position](const std::vector<xbase::value>& r) {
                           touched.emplace(org, firm, txt(r[0]), ident, position);
                           return true;
                       });
    const bool noroomcheck = ev.s.waived(capacity_waiver);
    // A reservation saved with its overbooking allowed (the user's decision on the rooms
    // page) may fill its rooms beyond their beds; a bed number it holds twice is refused
    // all the same.
    std::map<std::tuple<QString, QString, QString>, bool> overbooking;
    const auto overbooking_allowed = [&](const QString& org, const QString& firm, const QString& ident) {
        const auto [it, added] = overbooking.try_emplace({org, firm, ident}, false);
        if (added)
            ev.s.read_rows(QStringLiteral("SELECT overbook FROM s_reser WHERE org = ? AND firm = ? AND ident = ?"),
                           {org, firm, ident}, [&kept = it->second](const std::vector<xbase::value>& r) {
                               kept = !txt(r[0]).trimmed().isEmpty();
                               return false;
                           });
        return it->second;
    };
    // The nights of a stay read once for all its rooms.
    std::map<path_key, std::set<xbase::date>> nights_of;
    for (const auto& [org, firm, room, ident, position] : touched) {
        const framework::house_key house(org, firm);
        auto [at, added] = nights_of.try_emplace({org, firm, ident, position});
        if (added)
            at->second = stay_nights(ev.s, house, ident, position);
        if (at->second.empty())
            continue;
        const std::vector<clash> c = check_nights(ev.s, house, room, at->second, room_capacity(ev.s, house, room),
                                                  noroomcheck || overbooking_allowed(org, firm, ident));
        if (!c.empty())
            throw db::error(db::errc::conflict, QStringLiteral("s_reser_hq"), framework::house_key(org, firm).key() + room, c.front().text());
    }
}

void room_booking_check::save(db::session& s, const std::vector<db::cursor*>& cursors, db::cursor& bookings,
                              bool noroomcheck)
{
    const db::trigger_set* rules = s.options().triggers.get();
    if (!rules || !rules->has_rule(rule_name))
        throw db::error(db::errc::usage, bookings.alias(), {}, QStringLiteral("the session does not check room bookings"));
    if (!noroomcheck) {
        s.save(cursors);
        return;
    }
    capacity_override waiver(s);
    s.save(cursors);
}

room_booking_check::capacity_override::capacity_override(db::session& s) : s_(s), on_(!s.waived(capacity_waiver))
{
    const db::trigger_set* rules = s.options().triggers.get();
    if (!rules || !rules->has_rule(rule_name))
        throw db::error(db::errc::usage, QStringLiteral("s_reser_hq"), {}, QStringLiteral("the session does not check room bookings"));
    if (on_)
        s_.waive(capacity_waiver, true);
}

room_booking_check::capacity_override::~capacity_override()
{
    if (on_)
        s_.waive(capacity_waiver, false);
}

bool room_booking_check::is_clash(const db::error& e)
{
    return e.code() == db::errc::conflict && e.table() == u"s_reser_hq" && e.cause().endsWith(QStringLiteral(" is already taken"));
}

}  // namespace engines::availability
