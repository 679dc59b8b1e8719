/*
 * Builds and edits an in-memory table of rooms by time slots for one reservation and one period,
 * then writes single rows back through a booking cursor. A fill comes first: it reads the room
 * master, adds rows for the valid rooms and for this reservation's bookings, lays the other
 * bookings over them, sorts the rows and indexes them by room code. Painting changes only the
 * row's own slots and recounts the blocks that linked rooms put on each other. Cell colours and
 * texts are worked out on demand from these arrays and from the reservation kept by the last fill.
 * Writing takes one row at a time and leaves saving to the owner of the cursor.
 */
#include "engines/attractions/croom_grid.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/db/cursor.h"
#include "platform/db/record_fields.h"
#include "platform/db/session.h"
#include "platform/xbase/blank_padded.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::attractions {

namespace {

// The slot number is padded to two digits, so slot 3 with the prefix "own" names the field
// "own03".
QString slot_field(const char* prefix, int slot) { return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(slot, 2, 10, QChar(u'0')); }

bool blank(const QString& s) { return s.trimmed().isEmpty(); }
// An empty time and "00:00" mean the same here, so both must be accepted wherever a time limit is
// tested.
bool whole_day(const QString& t) { return blank(t) || t.trimmed() == u"00:00"; }
// Slot arrays start with null characters and are later filled with blanks; both count as a free
// slot.
bool set(QChar c) { return !c.isNull() && c != u' '; }

// A value of another type, such as a database null, becomes an empty text, so the row readers need
// no checks of their own.
QString text_of(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }
xbase::date date_of(const xbase::value& v) { return v.is_date() || v.is_datetime() ? v.as_date() : xbase::date(); }

// The view mode in cell() recognises these shades by value, so a cell given one of them for
// another purpose would be darkened too.
constexpr croom_rgb white{255, 255, 255}, light_grey{192, 192, 192}, dark_grey{128, 128, 128};

// What a row takes of the reservation's own booking of its room.
const db::record_fields<croom_row> booking_fields{{"crpersons", &croom_row::crpersons}, {"slotstart", &croom_row::slotstart},
                                                  {"slotend", &croom_row::slotend}, {"seatplan", &croom_row::seatplan},
                                                  {"info", &croom_row::info}};

}  // namespace

bool croom_row::booked() const
{
    return std::any_of(own.begin(), own.end(), [](QChar c) { return set(c); });
}

bool croom_row::ordered_before(const croom_row& o) const
{
    using xbase::blank_padded;
    // An item's row carries the code and order of the room it is attached to, while a room's row
    // carries its own in the same two fields. Comparing them first keeps items beside their room;
    // the row's own order and code then decide within that group.
    const auto k = [](const croom_row& r) {
        return std::tuple(blank_padded(r.attorder), blank_padded(r.attcroom), blank_padded(r.croomorder), blank_padded(r.croom));
    };
    return k(*this) < k(o);
}

bool croom_period::valid() const
{
    // The difference leaves out the first day: 1 to 31 January gives 30 and passes, 1 January to 1
    // February gives 31 and fails. The empty dates are ruled out before any arithmetic.
    return !from.empty() && !to.empty() && from <= to && to - from <= croom_period_days;
}

croom_gesture croom_gesture::of(int start_slot, int end_slot, int dx, bool right_button)
{
    croom_gesture g;
    // Slots count from 1, so a smaller number means the drag began or ended outside the slots; the
    // gesture stays at none with the range 0 to 0.
    if (start_slot < 1 || end_slot < 1)
        return g;
    g.low = std::min(start_slot, end_slot);
    g.high = std::max(start_slot, end_slot);
    // A plain click returns its slot in low and high but keeps the action none, which paint()
    // ignores.
    if (start_slot == end_slot && dx == 0 && !right_button)
        return g;
    // The direction decides, not the present content: a drag from 3 to 6 sets slots 3 to 6, a drag
    // from 6 to 3 clears the same slots. With the right button the direction does not matter.
    if (right_button)
        g.action = clear;
    else if (end_slot != start_slot)
        g.action = end_slot > start_slot ? set : clear;
    else
        g.action = dx > 0 ? set : clear;
    return g;
}

// The session is held by reference and must outlive the grid. Either bound function may be left
// empty; mark_others() then uses the whole-day limits.
croom_grid::croom_grid(db::session& s, slot_bounds bounds) : s_(s), bounds_(std::move(bounds)) {}

int croom_grid::find(const QString& croom) const
{
    // Only the number of rows is compared, so rows appended during a fill are picked up by the
    // next lookup. A new order or a changed code with the same count goes unnoticed and needs an
    // explicit reindex().
    if (index_.size() != rows_.size())
        reindex();
    const auto it = index_.find(xbase::rtrim(croom));
    return it == index_.end() ? -1 : it->second;
}

void croom_grid::reindex() const
{
    index_.clear();
    // Codes are stored without trailing blanks, as find() looks them up. If two rows had the same
    // code, the first would keep the entry.
    for (size_t i = 0; i < rows_.size(); ++i)
        index_.emplace(xbase::rtrim(rows_[i].croom), int(i));
}

QStringList croom_grid::house_rooms(db::session& s, const framework::house_key& house)
{
    const QString &org = house.org(), &firm = house.firm();
    QStringList rooms;
    s.read_rows(QStringLiteral("SELECT croom, descript FROM s_croom WHERE org = ? AND firm = ? ORDER BY croom"), {org, firm},
                [&rooms](const std::vector<xbase::value>& r) {
                    const QString code = r[0].is_text() ? xbase::alltrim(r[0].text()) : QString();
                    // Rows with an empty code are dropped. A room without a description still gets
                    // the separating blank after its code.
                    if (!code.isEmpty())
                        rooms << code + u' ' + (r[1].is_text() ? xbase::alltrim(r[1].text()) : QString());
                    return true;
                });
    return rooms;
}

bool croom_grid::allowed(const QString& allow, const QString& deny, const QString& room)
{
    if (blank(allow) && blank(deny))
        return true;
    // The blank closes the code, so that "R1" does not match a list holding only "R12". The list
    // gets one as well, otherwise its last code would never match.
    const QString code = xbase::rtrim(room).toUpper() + u' ';
    const auto in = [&](const QString& list) { return (list.toUpper() + u' ').contains(code); };
    // An empty list sets no limit. A room named in both lists is refused, because both conditions
    // must hold.
    return (blank(allow) || in(allow)) && (blank(deny) || !in(deny));
}

QString croom_grid::booking_text(const QString& match1, const QString& reg, const xbase::date& p1, const xbase::date& p2)
{
    QString number = reg;
    // With the match code "ABC" and the number "1 234" the text begins "ABC/1234", followed by a
    // blank and the two dates.
    number.remove(u' ');
    return match1.trimmed() + u'/' + number + u' ' + xbase::dtoc(p1) + u'-' + xbase::dtoc(p2);
}

QString croom_grid::own_prefix() const
{
    // This must build the same beginning as booking_text(), because cell() recognises this
    // reservation's other bookings by comparing the start of their text with it.
    QString number = res_.reg;
    number.remove(u' ');
    return res_.match1.trimmed() + u'/' + number;
}

void croom_grid::read_master()
{
    // Each fill reads the master data afresh; without clearing, removed rooms and links would
    // survive and the multimaps would collect duplicates.
    rooms_.clear();
    subs_.clear();
    masters_.clear();
    seats_.clear();
    const std::vector<xbase::value> house = {xbase::value(res_.org), xbase::value(res_.firm)};
    s_.read_rows(QStringLiteral("SELECT croom, croomorder, hierarchy, descript, pr_ty_cr, allow, deny, dfrom, dto FROM s_croom "
                                "WHERE org = ? AND firm = ?"),
                 house, [&](const std::vector<xbase::value>& r) {
                     room_master m{{text_of(r[0]), text_of(r[1]), text_of(r[2]), text_of(r[3]), text_of(r[4])},
                                   text_of(r[5]), text_of(r[6]), date_of(r[7]), date_of(r[8])};
                     // The map is keyed by the code without trailing blanks, the form used for
                     // lookups throughout, while the stored code keeps its own blanks.
                     rooms_[xbase::rtrim(m.croom)] = m;
                     return true;
                 });
    s_.read_rows(QStringLiteral("SELECT croom, croomsub FROM s_croom_s WHERE org = ? AND firm = ?"), house,
                 [&](const std::vector<xbase::value>& r) {
                     const QString master = xbase::rtrim(text_of(r[0])), sub = xbase::rtrim(text_of(r[1]));
                     if (!master.isEmpty() && !sub.isEmpty()) {
                         // Each link is kept in both directions, so that related() can go from a
                         // master to its subs and from a sub to its masters by key.
                         subs_.emplace(master, sub);
                         masters_.emplace(sub, master);
                     }
                     return true;
                 });
    // The key joins the room code and the first two characters of the seat plan, such as "A1|U";
    // the seat lookup in fill() has to build it the same way.
    s_.read_rows(QStringLiteral("SELECT croom, seatplan, seatn FROM s_croom_p WHERE org = ? AND firm = ? ORDER BY croom, seatplan"), house,
                 [&](const std::vector<xbase::value>& r) {
                     // the first row of a room with the wanted code counts
                     seats_.emplace(xbase::rtrim(text_of(r[0])) + u'|' + text_of(r[1]).left(2).trimmed(),
                                    r[2].is_numeric() ? int(r[2].number().to_int()) : 0);
                     return true;
                 });
}

std::vector<int> croom_grid::related(int i) const
{
    std::vector<int> out;
    const croom_row& row = rows_[size_t(i)];
    const QString code = xbase::rtrim(row.croom);
    // Hierarchy "1" follows the links down and "2" follows them up, one step only. Two subs of the
    // same master are therefore not related to each other, and rows of other hierarchies block
    // nothing.
    const std::multimap<QString, QString>* links = row.hierarchy == u"1" ? &subs_ : row.hierarchy == u"2" ? &masters_ : nullptr;
    if (!links)
        return out;
    auto [lo, hi] = links->equal_range(code);
    for (auto it = lo; it != hi; ++it)
        if (const int k = find(it->second); k >= 0 && k != i)
            out.push_back(k);
    return out;
}

void croom_grid::recount_blocks()
{
    // The counts are rebuilt from zero, so they cannot drift after repeated painting, whatever
    // changed before.
    for (croom_row& r : rows_)
        r.sub.fill(0);
    for (int i = 0; i < int(rows_.size()); ++i) {
        const std::vector<int> rel = related(i);
        if (rel.empty())
            continue;
        // A count is kept rather than a flag because several rooms can block the same slot: if two
        // subs of a master both have slot 5 set, the master's sub[4] is 2. Clearing one sub leaves
        // 1, and the master stays blocked.
        for (int k = 0; k < cols_; ++k)
            if (set(rows_[size_t(i)].own[size_t(k)]))
                for (int j : rel)
                    ++rows_[size_t(j)].sub[size_t(k)];
    }
}

void croom_grid::fill(db::cursor& bookings, const croom_reservation& r, const croom_period& p, int cols,
                      const QString& offer_room, const QString& offer_order)
{
    // A copy is kept because cell() needs the match code and number long after the fill.
    res_ = r;
    // A column count outside 1 to 24 falls back to all 24 slots, which keeps every later loop
    // inside the arrays.
    cols_ = cols >= 1 && cols <= croom_slots ? cols : croom_slots;
    rows_.clear();
    index_.clear();
    refusal_.clear();
    closed_ = false;
    // The old rows are already gone at this point, so a refused period leaves an empty grid and a
    // message instead of the previous period's rows.
    if (!p.valid()) {
        refusal_ = p.from.empty() || p.to.empty() ? QStringLiteral("The period needs a first and a last day.")
                   : p.from > p.to              ? QStringLiteral("The period ends before it begins.")
                                                : QStringLiteral("A period shows at most 31 days: shorten it.");
        return;
    }
    read_master();
    const xbase::date p1 = p.from, p2 = p.to;
    s_.read_rows(QStringLiteral("SELECT dfrom, dto, opencroom FROM s_closed WHERE org = ? AND firm = ?"),
                 {xbase::value(r.org), xbase::value(r.firm)}, [&](const std::vector<xbase::value>& c) {
                     const xbase::date from = date_of(c[0]), to = date_of(c[1]);
                     // The flag may arrive as a logical value or as text; only "Y" counts as true
                     // in the text form.
                     const bool open = c[2].is_logical() ? c[2].logical() : text_of(c[2]).trimmed() == u"Y";
                     // A closure without an end runs on indefinitely. With the open flag set it
                     // starts one day later: one from 10 March leaves a period ending on 10 March
                     // open, but closes one ending on 11 March. Overlapping a single day is enough
                     // to close the whole period.
                     if ((to.empty() || to >= p1) && from.add_days(open ? 1 : 0) <= p2)
                         closed_ = true;
                     return !closed_;
                 });
    // The room must be valid on every day of the period, not just part of it; an empty date leaves
    // that side unlimited.
    const auto valid_for = [&](const room_master& m) { return (m.dfrom.empty() || m.dfrom <= p1) && (m.dto.empty() || m.dto >= p2); };
    const auto seats = [&](const QString& croom) {
        const auto it = seats_.find(xbase::rtrim(croom) + u'|' + r.seatplan.left(2).trimmed());
        return it == seats_.end() ? 0 : it->second;
    };
    const auto row_of = [&](const room_master& m) {
        croom_row w;
        // Only the master part is copied. The room is then attached to itself, which gives it a
        // place in the sort order among the items attached to it.
        w.master() = m.master();
        w.attcroom = m.croom;
        w.attorder = m.croomorder;
        w.own.fill(u' ');
        w.other.fill(u' ');
        return w;
    };
    // A closed period offers no rooms, but bookings already made in it still get rows below, so
    // they remain visible and can be removed.
    if (!closed_)
        for (const auto& [code, m] : rooms_)
            if (!m.item() && valid_for(m)) {
                croom_row w = row_of(m);
                w.seatn = seats(m.croom);
                rows_.push_back(std::move(w));
            }

    // This reservation's rows as the form holds them (its buffer, through its key): those of
    // the period fill their rooms' rows, those of other periods count as other bookings.
    std::vector<other_booking> others;
    const QString org = bookings.padded(QStringLiteral("org"), r.org), firm = bookings.padded(QStringLiteral("firm"), r.firm);
    const auto flags_of = [](const auto& flag) {
        std::array<QChar, croom_slots> f{};
        for (int k = 0; k < croom_slots; ++k) {
            const QString t = flag(k);
            f[size_t(k)] = t.isEmpty() ? QChar(u' ') : t[0];
        }
        return f;
    };
    {
        db::order_guard keep(bookings);
        bookings.set_order(QStringLiteral("lkey"));
        // The field positions are looked up once before the scan, since each booking reads up to
        // 24 slot fields.
        const int f_p1 = bookings.field_index(QStringLiteral("period1")), f_p2 = bookings.field_index(QStringLiteral("period2")),
                  f_croom = bookings.field_index(QStringLiteral("croom")), f_cancel = bookings.field_index(QStringLiteral("cancelcr")),
                  f_start = bookings.field_index(QStringLiteral("slotstart")), f_end = bookings.field_index(QStringLiteral("slotend"));
        int f_own[croom_slots];
        for (int k = 0; k < croom_slots; ++k)
            f_own[k] = bookings.field_index(slot_field("own", k + 1));
        const auto own = [&](int k) { return bookings.get_text(f_own[k]); };
        bookings.scan_key({r.org, r.firm, r.ident}, [&](db::cursor&) {
            const xbase::date b1 = bookings.get_date(f_p1), b2 = bookings.get_date(f_p2);
            // Bookings that miss the period are skipped, as are those starting more than 30 days
            // before it. The query for the other reservations uses the same limits, so both
            // sources cover the same range.
            if (b1 > p2 || b2 < p1 || b1 < p1.add_days(-croom_period_days))
                return true;
            const QString croom = bookings.get_text(f_croom);
            // Only an exact match of both dates makes a booking editable here. One that merely
            // overlaps is shown like a foreign booking, unless it is cancelled.
            if (b1 != p1 || b2 != p2) {
                if (bookings.get_text(f_cancel) != u"Y")
                    others.push_back({r.ident, croom, b1, b2, bookings.get_text(f_start), bookings.get_text(f_end), flags_of(own)});
                return true;
            }
            int i = find(croom);
            // A booked item, a room no longer valid or any room in a closed period has no row yet,
            // so one is made from the booking.
            if (i < 0) {
                croom_row w;
                const QString att = bookings.text(QStringLiteral("attcroom"));
                if (auto it = rooms_.find(xbase::rtrim(croom)); it != rooms_.end()) {
                    w = row_of(it->second);
                    w.attcroom = att;
                    // row_of() has put the item's own order here, which would sort it as if it
                    // were a room; the order of the room it is attached to is filled in below when
                    // that room is known.
                    if (w.item())
                        w.attorder.clear();
                } else {
                    w.own.fill(u' ');
                    w.other.fill(u' ');
                }
                w.croom = croom;   // as the booking names it
                if (auto it = rooms_.find(xbase::rtrim(att)); it != rooms_.end()) {
                    w.attcroom = att;
                    w.attorder = it->second.croomorder;
                }
                rows_.push_back(std::move(w));
                i = int(rows_.size()) - 1;
            }
            // The reference is taken only after the possible push_back, which may move the rows in
            // memory.
            croom_row& w = rows_[size_t(i)];
            w.own = flags_of(own);
            booking_fields.read(bookings, w);
            return true;
        });
    }
    // The other reservations' stored bookings, through the period index in one read.
    QString own_columns;
    // The slot columns follow the six fixed ones, so slot 1 is read from column 6.
    for (int k = 1; k <= croom_slots; ++k)
        own_columns += QStringLiteral(", ") + slot_field("own", k);
    s_.read_rows(QStringLiteral("SELECT ident, croom, period1, period2, slotstart, slotend") + own_columns +
                     QStringLiteral(" FROM s_reser_cr WHERE org = ? AND firm = ? AND period1 >= ? AND period1 <= ? AND period2 >= ? "
                                    "AND ident <> ? AND cancelcr <> 'Y' ORDER BY period1, ident, croom"),
                 {xbase::value(org), xbase::value(firm), xbase::value(p1.add_days(-croom_period_days)), xbase::value(p2), xbase::value(p1),
                  xbase::value(r.ident)},
                 [&](const std::vector<xbase::value>& v) {
                     others.push_back({text_of(v[0]), text_of(v[1]), date_of(v[2]), date_of(v[3]), text_of(v[4]), text_of(v[5]),
                                       flags_of([&](int k) { return text_of(v[size_t(6 + k)]); })});
                     return true;
                 });
    // in the order of the period index: the first booking of a slot is the one it shows
    std::stable_sort(others.begin(), others.end(), [](const other_booking& a, const other_booking& b) {
        // The reservation's own bookings were collected first and would otherwise win over earlier
        // ones of other reservations.
        return a.p1 != b.p1 ? a.p1 < b.p1 : a.ident != b.ident ? a.ident < b.ident : a.croom < b.croom;
    });

    // the additional items allowed for the chosen room, under it
    if (!offer_room.trimmed().isEmpty() && !closed_)
        for (const auto& [code, m] : rooms_)
            if (m.item() && find(m.croom) < 0 && valid_for(m) && allowed(m.allow, m.deny, offer_room)) {
                // An item that is already booked has its row and is not offered twice. The offered
                // row takes the chosen room's code and order, so the sort places it with that
                // room.
                croom_row w = row_of(m);
                w.attcroom = offer_room;
                w.attorder = offer_order;
                rows_.push_back(std::move(w));
            }
    recount_blocks();

    mark_others(others, r, p);
    std::stable_sort(rows_.begin(), rows_.end(), [](const croom_row& a, const croom_row& b) { return a.ordered_before(b); });
    // Sorting moves the rows without changing their number, so find() would go on using the old
    // positions if the index were not rebuilt here.
    reindex();
    recount_blocks();
}

// The other bookings of the period on their rooms' rows, the partial first and last days cut.
void croom_grid::mark_others(const std::vector<other_booking>& others, const croom_reservation& r, const croom_period& p)
{
    const xbase::date p1 = p.from, p2 = p.to;
    // their reservations' texts: the heads of the reservations whose bookings the grid shows,
    // read by key a hundred at a time
    std::map<QString, std::pair<QString, QString>> heads;  // ident -> match1, reg
    std::vector<QString> idents;
    // Only reservations with a visible booking are looked up. This reservation's text comes from
    // the data passed in, which may not be saved yet.
    for (const other_booking& o : others)
        if (o.ident != r.ident && find(o.croom) >= 0)
            idents.push_back(o.ident);
    std::sort(idents.begin(), idents.end());
    // A reservation can book several rooms or periods, but its head is needed only once.
    idents.erase(std::unique(idents.begin(), idents.end()), idents.end());
    for (size_t at = 0; at < idents.size(); at += 100) {
        // With 250 reservations the queries ask for 100, 100 and 50. The marks and the keys grow
        // together, after the two keys of the house.
        const size_t n = std::min<size_t>(100, idents.size() - at);
        std::vector<xbase::value> keys{xbase::value(r.org), xbase::value(r.firm)};
        QString marks;
        for (size_t k = 0; k < n; ++k) {
            marks += k == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            keys.emplace_back(idents[at + k]);
        }
        s_.read_rows(QStringLiteral("SELECT ident, match1, reg FROM s_reser WHERE org = ? AND firm = ? AND ident IN (") + marks + u')',
                     keys, [&](const std::vector<xbase::value>& v) {
                         heads[text_of(v[0])] = {text_of(v[1]), text_of(v[2])};
                         return true;
                     });
    }
    const QString prefix = own_prefix();
    // the slot of a time, asked once a time: the bookings repeat few times
    std::map<QString, int> starts, ends;
    const auto slot_of = [](std::map<QString, int>& known, const std::function<int(const QString&)>& bound, const QString& time,
                            int none) {
        // Without a bound function the limits are 0 and 25, which lie outside slots 1 to 24 and so
        // cut nothing.
        if (!bound)
            return none;
        auto it = known.find(time);
        if (it == known.end())
            it = known.emplace(time, bound(time)).first;
        return it->second;
    };
    for (const other_booking& o : others) {
        const int i = find(o.croom);
        if (i < 0)
            continue;
        const bool mine = o.ident == r.ident;
        QString text;
        if (mine) {
            text = booking_text(r.match1, r.reg, o.p1, o.p2);
        } else {
            const auto it = heads.find(o.ident);
            // A booking whose reservation head was not found is still shown, with only its period
            // after the slash.
            text = it == heads.end() ? booking_text(QString(), QString(), o.p1, o.p2)
                                     : booking_text(it->second.first, it->second.second, o.p1, o.p2);
        }
        const bool sgiven = !whole_day(o.start), egiven = !whole_day(o.end);
        const int S = slot_of(starts, bounds_.start, sgiven ? o.start : QString(), 0);
        const int E = slot_of(ends, bounds_.end, egiven ? o.end : QString(), 25);
        // True when a day strictly between the booking's first and last falls in the period. On
        // such a day its slots are taken from morning to night, so the times of the outer days no
        // longer matter. A booking from 5 to 8 March has such days on the 6th and 7th.
        const bool middle = o.p2 - o.p1 >= 2 && o.p2.add_days(-1) >= p1 && o.p1.add_days(1) <= p2;
        const bool first_in = o.p1 >= p1 && o.p1 <= p2, last_in = o.p2 >= p1 && o.p2 <= p2;
        const std::vector<int> rel = related(i);
        croom_row& w = rows_[size_t(i)];
        for (int k = 1; k <= cols_; ++k) {
            const QChar flag = o.flags[size_t(k - 1)];
            // A full "B" already shown is kept, so the first one in order wins. Any other mark
            // gives way to a later booking of the same slot.
            if (!set(flag) || w.other[size_t(k - 1)] == u'B')
                continue;
            if (!middle) {
                bool skip = false;
                // A slot is skipped only if the booking leaves it free on all its days in the
                // period. With only the first day inside, the slots before S are free; with only
                // the last, those after E; a one-day booking frees both sides. For two days both
                // inside, with S 15 and E 10, slots 11 to 14 are free on both days, while slot 16
                // is taken on the first.
                if (first_in && !last_in)
                    skip = sgiven && k < S;
                else if (last_in && !first_in)
                    skip = egiven && k > E;
                else if (o.p1 == o.p2 && first_in)
                    skip = (sgiven || egiven) && (k < S || k > E);
                else if (o.p2 == o.p1.add_days(1) && first_in && last_in)
                    skip = (sgiven || egiven) && k < S && k > E;
                if (skip)
                    continue;
            }
            QChar shown = flag;
            // A foreign booking that starts on the period's last day becomes "A", one that ends on
            // its first day "D", so cell() can colour them apart from full ones. On a one-day
            // period "A" is tested first. This reservation's own bookings keep their "B".
            if (!mine && flag == u'B') {
                if (o.p1 == p2)
                    shown = u'A';
                else if (o.p2 == p1)
                    shown = u'D';
            }
            w.other[size_t(k - 1)] = shown;
            w.match[size_t(k - 1)] = text;
            // The linked rooms get only a soft mark, which paint() does not test, so they can
            // still be booked.
            for (int j : rel)
                rows_[size_t(j)].subo[size_t(k - 1)] = true;
        }
        (void)prefix;
    }
}

croom_cell croom_grid::cell(int i, int slot, bool editing) const
{
    const croom_row& w = rows_[size_t(i)];
    const size_t k = size_t(slot - 1);
    const QChar own = w.own[k], other = w.other[k];
    // Both a booking of the room itself and one of a linked room count, which is why a painted
    // slot can show "**" although its own room is otherwise free.
    const bool double_booked = set(other) || w.subo[k];
    const bool mine = w.match[k].startsWith(own_prefix());
    croom_cell c;
    const QString dbl = double_booked ? QStringLiteral("**") : QString();
    // The order of these tests is the order of precedence: the row's own mark, then the hard block
    // by a linked room, then another booking, then the soft block. A foreign booking under a hard
    // block therefore shows only as "**" on grey.
    if (own == u'B')
        c = {{192, 0, 0}, dbl + res_.match1.trimmed()};
    else if (own == u'+')
        c = {{255, 128, 128}, dbl + QStringLiteral("++")};
    else if (own == u'-')
        c = {{255, 128, 128}, dbl + QStringLiteral("--")};
    else if (w.sub[k] > 0)
        c = {light_grey, set(other) ? QStringLiteral("**") : QString()};
    else if (other == u'B')
        c = {mine ? croom_rgb{0, 192, 0} : croom_rgb{0, 0, 192}, w.match[k]};
    else if (other == u'A')
        c = {mine ? croom_rgb{0, 192, 0} : croom_rgb{168, 168, 255}, w.match[k]};
    else if (other == u'D')
        c = {mine ? croom_rgb{0, 192, 0} : croom_rgb{98, 227, 255}, w.match[k]};
    else if (other == u'+' || other == u'-')
        c = {mine ? croom_rgb{128, 255, 128} : croom_rgb{128, 128, 255}, other == u'+' ? QStringLiteral("++") : QStringLiteral("--")};
    else if (w.subo[k])
        c = {light_grey, QString()};
    else
        c = {white, QString()};
    if (!editing) {
        // Each cell moves one shade at most; as two separate tests, a white cell would turn light
        // grey and then dark grey.
        if (c.back == white)
            c.back = light_grey;
        else if (c.back == light_grey)
            c.back = dark_grey;
    }
    return c;
}

bool croom_grid::paint(int i, const croom_gesture& g, QChar kind)
{
    if (i < 0 || i >= int(rows_.size()) || g.action == croom_gesture::none)
        return false;
    croom_row& w = rows_[size_t(i)];
    bool changed = false;
    // The range is cut to the visible columns: with 12 columns a drag from 10 to 15 paints 10 to
    // 12.
    for (int k = std::max(1, g.low); k <= std::min(cols_, g.high); ++k) {
        QChar& own = w.own[size_t(k - 1)];
        if (g.action == croom_gesture::set) {
            // Blocked slots are passed over while the rest of the drag is still painted. Clearing
            // does not look at the block, so a mark can be removed at any time.
            if (w.sub[size_t(k - 1)] > 0 || own == kind)
                continue;
            own = kind;
            changed = true;
        } else if (set(own)) {
            own = u' ';
            changed = true;
        }
    }
    // The changed slots may block or release linked rooms, whose cells depend on these counts.
    if (changed)
        recount_blocks();
    return changed;
}

void croom_grid::write(int i, db::cursor& bookings, const croom_reservation& r, const croom_period& p, const QString& user,
                       const xbase::datetime& now)
{
    if (i < 0 || i >= int(rows_.size()) || !p.valid())
        return;
    croom_row& w = rows_[size_t(i)];
    db::order_guard keep(bookings);
        (bookings).set_order(QStringLiteral("lkey"));
    // The whole key has to match, including both dates, so the same room booked for another period
    // is left alone.
    const bool stored = bookings.seek_fields({r.org, r.firm, r.ident, p.from, p.to, w.croom}, db::seek_mode::exact) && bookings.found();
    if (!w.booked()) {
        if (stored) {
            // A booking added since the last save has nothing stored to delete, so its buffered
            // row is simply taken back.
            if (bookings.is_added())
                bookings.revert_row();
            else
                bookings.mark_deleted();
        }
        return;
    }
    // The times are kept in the row as well as in the buffer, with "00:00" in place of an empty
    // one.
    w.slotstart = p.start_time.isEmpty() ? QStringLiteral("00:00") : p.start_time;
    w.slotend = p.end_time.isEmpty() ? QStringLiteral("00:00") : p.end_time;
    // The reservation's seat plan and number of persons only fill gaps; values already in the row
    // stay. Items get no seat plan, and a number of persons only for two of the price types.
    if (!w.item() && blank(w.seatplan) && !blank(r.seatplan))
        w.seatplan = r.seatplan;
    if (w.crpersons.is_zero() && !r.persons.is_zero() && (!w.item() || w.pr_ty_cr == u"01" || w.pr_ty_cr == u"03"))
        w.crpersons = r.persons;
    // The key and link fields are written only for a new booking, since the seek has already
    // matched an existing one. A new booking gets its time stamp in "wdate", a changed one in
    // "cdate".
    if (!stored) {
        bookings.append();
        bookings.replace(QStringLiteral("org"), r.org);
        bookings.replace(QStringLiteral("firm"), r.firm);
        bookings.replace(QStringLiteral("ident"), r.ident);
        bookings.replace(QStringLiteral("period1"), p.from);
        bookings.replace(QStringLiteral("period2"), p.to);
        bookings.replace(QStringLiteral("croom"), w.croom);
        bookings.replace(QStringLiteral("attcroom"), w.attcroom);
        bookings.replace(QStringLiteral("hierarchy"), w.hierarchy);
        bookings.replace(QStringLiteral("user"), user);
        bookings.replace(QStringLiteral("wdate"), now);
    } else {
        bookings.replace(QStringLiteral("user"), user);
        bookings.replace(QStringLiteral("cdate"), now);
    }
    // All 24 slots are written, not just the visible columns, so marks beyond them are preserved.
    // A null character is stored as a blank.
    for (int k = 1; k <= croom_slots; ++k)
        bookings.replace(slot_field("own", k), QString(w.own[size_t(k - 1)].isNull() ? QChar(u' ') : w.own[size_t(k - 1)]));
    bookings.replace(QStringLiteral("info"), xbase::value::memo(w.info));
    bookings.replace(QStringLiteral("crpersons"), w.crpersons);
    bookings.replace(QStringLiteral("seatplan"), w.seatplan);
    bookings.replace(QStringLiteral("slotstart"), w.slotstart);
    bookings.replace(QStringLiteral("slotend"), w.slotend);
}

std::vector<croom_grid::period_entry> croom_grid::periods(db::cursor& bookings, const croom_reservation& r)
{
    std::vector<period_entry> out;
    db::order_guard keep(bookings);
        (bookings).set_order(QStringLiteral("lkey"));
    // Empty times are brought to "00:00" before comparing, otherwise two rooms of the same period
    // could appear as two entries.
    const auto time = [](const QString& t) { return whole_day(t) ? QStringLiteral("00:00") : t.trimmed(); };
    bookings.scan_key({r.org, r.firm, r.ident}, [&](db::cursor& b) {
        period_entry e{b.day(QStringLiteral("period1")), b.day(QStringLiteral("period2")), time(b.text(QStringLiteral("slotstart"))),
                       time(b.text(QStringLiteral("slotend")))};
        // Only the previous entry is compared. Rooms of one period with times in the order X, Y, X
        // therefore give three entries.
        if (out.empty() || out.back().from != e.from || out.back().to != e.to || out.back().start != e.start || out.back().end != e.end)
            out.push_back(e);
        return true;
    });
    return out;
}

croom_reservation croom_reservation::of(const db::cursor& reser)
{
    using res = croom_reservation;
    // The field list is built on the first call and shared afterwards. The number of persons comes
    // from the column "number", while the booking number comes from "reg".
    static const db::record_fields<res> fields{{"org", &res::org}, {"firm", &res::firm}, {"ident", &res::ident},
                                               {"match1", &res::match1}, {"reg", &res::reg}, {"number", &res::persons},
                                               {"seatplan", &res::seatplan}};
    return fields.read(reser);
}

}  // namespace engines::attractions
