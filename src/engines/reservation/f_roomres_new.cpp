// f_roomres: a new allocation of the path (cmd_new with its building, floor and corridor
// modes) and the two strategies that place a split
// path group by group and a whole path as one group.
#include <algorithm>
#include <optional>

#include <QHash>

#include "engines/common/row_fields.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_roomres.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using engines::common::row_fields;
using xbase::decimal;

namespace {

using room_row = f_roomres::room_row;

// The same sign line_list splits on, so lists joined with it can be taken apart again item by
// item.
const QChar sep(0x00AC);
// The place in this array is the type index used throughout: index i goes with the i-th of the
// d12r, d34r and d56r fields and with the person slots 2i and 2i+1, so "L" at 1 has slots 2 and 3.
const QString kinds[3] = {QStringLiteral("G"), QStringLiteral("L"), QStringLiteral("B")};

long long n(const room_row& c, const char* f) { return c.number(QString::fromLatin1(f)).to_int(); }
bool available(const room_row& c) { return !c.logical(QStringLiteral("fix")) && !c.logical(QStringLiteral("q_other")); }
// A room with no beds at all also passes, as 0 equals 0; the single and pair steps therefore test
// the number of beds themselves.
bool empty(const room_row& c) { return n(c, "bed") == n(c, "free"); }
// Both bounds are strict: a room of 3 beds passes with 1 or 2 free, but neither when full nor when
// wholly free.
bool partly(const room_row& c) { return n(c, "free") > 0 && n(c, "free") < n(c, "bed"); }

// An entry of a preferred-room list that stands for rooms other guests already share:
// "*B"/"*MIX" mixed, "*H"/"*M" men's, "*F"/"*W"/"*D" women's rooms, or any character, the
// letter(s) and a room type.
struct sharing_code {
    // When this is false the other members mean nothing and the entry is looked up as a room
    // number.
    bool is = false;
    std::vector<long long> sexes;
    bool typed = false;
    QString type;
};

// The letters are compared in upper case, but the type is cut from the entry as written, since it
// is later compared with the room's type case by case: "*fDZ" gives the women's codes and type
// "DZ".
sharing_code sharing(const QString& entry)
{
    const QString u = entry.toUpper();
    const std::vector<long long> mixed{3, 5, 6}, men{1, 5}, women{2, 6};
    sharing_code s;
    s.is = true;
    // The bare codes are matched whole before the typed forms; otherwise "*B" would ask for rooms
    // whose type is blank instead of rooms of every type.
    if (u == u"*B" || u == u"*MIX") {
        s.sexes = mixed;
    } else if (u == u"*H" || u == u"*M") {
        s.sexes = men;
    } else if (u == u"*F" || u == u"*W" || u == u"*D") {
        s.sexes = women;
    } else if (u.size() >= 2) {
        s.typed = true;
        // MIX has to be tried before the single M: "*MIXDZ" means mixed rooms of type "DZ", while
        // the men's branch would read it as type "IXDZ".
        const QChar c = u[1];
        if (c == u'B') {
            s.sexes = mixed;
            s.type = entry.mid(2);
        } else if (u.mid(1, 3) == u"MIX") {
            s.sexes = mixed;
            s.type = entry.mid(4);
        } else if (c == u'F' || c == u'W' || c == u'D') {
            s.sexes = women;
            s.type = entry.mid(2);
        } else if (c == u'H' || c == u'M') {
            s.sexes = men;
            s.type = entry.mid(2);
        } else {
            s.is = false;
        }
    } else {
        s.is = false;
    }
    return s;
}

// Only the first five characters count here, unlike in ends_stop. A room list that begins this way
// is passed over and the search starts with the room types.
bool begins_stop(const QStringList& l)
{
    return !l.isEmpty() && l.first().left(5).compare(QLatin1String("*STOP"), Qt::CaseInsensitive) == 0;
}

bool marked(const room_row& c) { return !c.text(QStringLiteral("rorder")).trimmed().isEmpty(); }

}  // namespace

// --- working helpers -----------------------------------------------------------------

std::vector<long long> f_roomres::rows(const QString& tag, const room_condition& cond)
{
    // Record numbers are gathered before anything is done with the rows, so the caller may book,
    // delete or move the cursor while going through them. An empty condition takes every row.
    db::cursor& w = w_roomres();
    w.set_order(tag);
    std::vector<long long> out;
    w.scan(cond ? db::cursor::predicate([&](const db::cursor& c) { return cond(c); }) : db::cursor::predicate(),
           [&](db::cursor& c) {
               out.push_back(c.recno());
               return true;
           });
    return out;
}

// go_on is asked before each step, so a step may use up what is left to place and thereby end the
// walk. The steps act on the row the cursor stands on, and afterwards the cursor's place is part
// of the result.
void f_roomres::each_row(const QString& tag, const room_condition& cond, const std::function<bool()>& go_on,
                         const std::function<void()>& step)
{
    // the orders whose keys no booking changes: the room's beds, place, rank and number
    // ("free", "own" and "bfill" follow the bookings)
    if (!steady_order(tag)) {
        // A booking can move a row within such an order, and a live walk could then miss a room or
        // meet it twice. The list is fixed first; the condition is therefore tested once, before
        // the first step.
        for (long long r : rows(tag, cond)) {
            if (!go_on())
                break;
            on_row(r);
            step();
        }
        return;
    }
    if (const std::vector<long long>* filled = filled_order(tag)) {
        // The walk gets its own copy of the order, so its list stays as it is whatever the steps
        // do.
        each_filled_row(tag, std::vector<long long>(*filled), cond, go_on, step);
        return;
    }
    db::cursor& w = w_roomres();
    w.set_order(tag);
    // With nothing to do the cursor is still put past the last row, as a walk that found no row
    // would leave it; on an empty cursor there is no row to skip from.
    if (!go_on()) {
        if (w.go_bottom())
            w.skip(1);
        return;
    }
    // Zero means that no row has been visited yet. The condition is called here without a test for
    // an empty one, so it must be set, unlike in rows().
    long long last = 0;
    for (w.go_top(); !w.eof(); w.skip(1)) {
        if (!cond(w))
            continue;
        // When the work is done, the next fitting row has already been reached, so the cursor goes
        // back to the last row a step was taken on. The first row needs no such test, as go_on was
        // asked on entry.
        if (last > 0 && !go_on()) {
            on_row(last);
            return;
        }
        last = w.recno();
        step();
        // on in the walk's order from the row visited
        if (w.order().compare(tag, Qt::CaseInsensitive) != 0)
            w.set_order(tag);
        if (w.recno() != last)
            on_row(last);
    }
    if (last > 0)
        on_row(last);
}

// The walk of each_row over the rows of the cursor's last fill in the order `tag`: in the
// picture, every row on the values it holds; else a row nothing changed since the fill on
// the values the fill gave it, without a move of the cursor, and the others, and each row a
// step is taken on, on the cursor. The walk is left where the cursor's walk leaves it.
void f_roomres::each_filled_row(const QString& tag, const std::vector<long long>& order, const room_condition& cond,
                                const std::function<bool()>& go_on, const std::function<void()>& step)
{
    if (!go_on()) {
        stand(tag, 0);
        return;
    }
    if (!pictured())
        w_roomres().set_order(tag);
    long long last = 0;
    for (long long r : order) {
        // Tested when the row's turn comes and not beforehand, so a change made by an earlier step
        // counts.
        if (!filled_row_passes(r, cond))
            continue;
        if (last > 0 && !go_on()) {
            stand(tag, last);
            return;
        }
        last = r;
        stand(tag, r);
        step();
    }
    // If no row passed, last is still 0 and the cursor is left past the end, as in the walk on the
    // cursor itself.
    stand(tag, last);
}

// The index must be 0 to 2, as it is not checked. A split path passes the index of the kind; a
// path placed whole passes the guests per room less two, so the same three fields then count rooms
// for 2, 3 and 4.
void f_roomres::add_pairs(int type_index, long long d)
{
    static const char* fields[3] = {"d12r", "d34r", "d56r"};
    db::cursor& p = ctx_.s_reser_p();
    const QString f = QString::fromLatin1(fields[type_index]);
    row_fields::put(p, f, p.number(f) + decimal(d));
}

// Fills the room cursor afresh and then takes out the rooms of types the caller did not allow. The
// limit has to be applied after each fill, because the fill itself brings those rooms back; an
// empty limit takes out nothing.
void f_roomres::rebuild()
{
    book_init();
    set_special();
    if (allowed_types_.isEmpty())
        return;
    const room_condition other_type = [&](const room_row& c) { return !allowed_types_.contains(c.text(QStringLiteral("rtype")).trimmed()); };
    if (pictured()) {
        take_out_of_picture(other_type);
        return;
    }
    db::cursor& w = w_roomres();
    // The rows are collected first, so marking them deleted does not disturb the walk that finds
    // them.
    for (long long r : rows(QStringLiteral("room"), other_type)) {
        w.go_record(r);
        w.mark_deleted();
    }
    w.go_top();
}

// Without an open template cursor standing on a row, the default values are returned, and the
// allocation goes on without preferences.
f_roomres::template_values f_roomres::read_template()
{
    template_values v;
    db::cursor* pa = ctx_.session().find(QStringLiteral("s_roompa"));
    if (!pa || pa->eof() || pa->bof())
        return v;
    // Slot k reads the fields numbered k+1, so slot 2 holds prefroom3 and prefrtype3. Slot 6,
    // filled below from the unnumbered fields, serves a path that is not split.
    for (int k = 0; k < 6; ++k) {
        v.prefroom[size_t(k)] = pa->text(QStringLiteral("prefroom%1").arg(k + 1));
        v.prefrtype[size_t(k)] = pa->text(QStringLiteral("prefrtype%1").arg(k + 1));
        v.pr[size_t(k)] = pa->logical(QStringLiteral("pr%1").arg(k + 1));
        v.place[size_t(k)] = pa->logical(QStringLiteral("do%1").arg(k + 1));
    }
    v.prefroom[6] = pa->text(QStringLiteral("prefroom"));
    v.prefrtype[6] = pa->text(QStringLiteral("prefrtype"));
    v.pr[6] = pa->logical(QStringLiteral("pr"));
    v.fill = pa->logical(QStringLiteral("fill"));
    v.block = {pa->logical(QStringLiteral("fillb")), pa->logical(QStringLiteral("fillf")),
               pa->logical(QStringLiteral("fillc"))};
    v.building = pa->text(QStringLiteral("building"));
    v.floor = pa->text(QStringLiteral("floor"));
    v.corridor = pa->text(QStringLiteral("corridor"));
    return v;
}

void f_roomres::finish(const QString& name, bool split)
{
    db::cursor& p = ctx_.s_reser_p();
    // The daily rows and the board rows follow the path's guests.
    hq_.resdcreate();
    hq_.boardcreate(QStringLiteral("G"));
    row_fields::put(p, QStringLiteral("rt_name"), name);
    // In such a house cmd_new does not call checknum, so the pairs actually placed are written
    // here as the path's pairs: d12 takes d12r, and so on.
    if (k_house() && split)
        for (const char* f : {"d12", "d34", "d56"})
            row_fields::put(p, QString::fromLatin1(f), p.number(QString::fromLatin1(f) + u'r'));
}

// --- placement steps -----------------------------------------------------------------

void f_roomres::pair_step(const QString& type, int type_index)
{
    // Places one pair in the room the cursor stands on: each group is set just before its bed is
    // booked, and the rest of the room is blocked only once both have theirs.
    set_group(type, 1);
    bookbed();
    set_group(type, 2);
    bookbed();
    add_pairs(type_index, 1);
    block_rest();
}

void f_roomres::shared_step(int m)
{
    // m guests share the current room under group 0. Only 2, 3 and 4 are valid, since m - 2
    // chooses the counter: three guests add one to d34r.
    group = 0;
    for (int i = 0; i < m; ++i)
        bookbed();
    add_pairs(m - 2, 1);
    block_rest();
}

void f_roomres::own_step(int grp)
{
    // The group is set again for every room, as it is a member that other steps change too. One
    // bed is booked per room.
    group = grp;
    bookbed();
    block_rest();
}

// Goes through the preferred rooms in the order of the list and returns the guests still without a
// bed. A sharing code fills rooms that are partly occupied; a number takes that room only if it is
// wholly free.
long long f_roomres::entries(int grp, long long count, bool fill, const QStringList& rooms, const QStringList& types,
                             const QStringList& buildings, const QStringList& floors, const QStringList& corridors)
{
    // Types and places narrow only the rooms found by a sharing code. A room listed by number is
    // taken whatever its type, building, floor or corridor.
    const QStringList tl = without_stop(types);
    // The row of each listed room number as the cursor's fill placed it; where the fill
    // cannot tell, the rows of each number in room order from one walk made at the first
    // number (the walk per entry read the house's rooms once for every room of a long list).
    // A booking changes no room's number, so the rows stay; each is tested as it stands.
    std::optional<QHash<QString, std::vector<long long>>> by_number;
    std::vector<long long> filled;
    auto rows_of = [&](const QString& number) -> const std::vector<long long>& {
        if (!by_number) {
            if (const std::optional<long long> r = filled_row_of(number)) {
                // A result of 0 means the number is known to be absent and gives an empty list.
                // The vector is reused, so the returned reference holds only until the next call.
                filled.assign(*r > 0 ? 1 : 0, *r);
                return filled;
            }
            by_number.emplace();
            db::cursor& w = w_roomres();
            w.set_order(QStringLiteral("room"));
            w.scan({}, [&](db::cursor& c) {
                (*by_number)[c.text(QStringLiteral("room")).left(6).trimmed()].push_back(c.recno());
                return true;
            });
        }
        // Static, so that the reference handed out for an unknown number outlives the call.
        static const std::vector<long long> none;
        const auto it = by_number->constFind(number);
        return it == by_number->cend() ? none : it.value();
    };
    // Where the walk of a room not found left the cursor: past its last row.
    bool past_end = false;
    for (QString e : rooms) {
        if (count <= 0)
            break;
        e.remove(u' ');
        const sharing_code sc = sharing(e);
        if (sc.is) {
            past_end = false;
            const auto cond = [&](const room_row& c) {
                const QString rtype = c.text(QStringLiteral("rtype")).trimmed();
                return available(c) && partly(c) && in_list(buildings, c.text(QStringLiteral("building"))) && in_list(floors, c.text(QStringLiteral("floor")))
                       && in_list(corridors, c.text(QStringLiteral("corridor"))) && in_list(tl, rtype)
                       && std::count(sc.sexes.begin(), sc.sexes.end(), n(c, "sex")) > 0 && (!sc.typed || rtype == sc.type);
            };
            // Each partly occupied room takes what it can and the remainder goes on to the next
            // one. The group is set anew each time because it is shared with the other steps.
            each_row(QStringLiteral("building"), cond, [&] { return count > 0; }, [&] {
                group = grp;
                count = book_group(count, fill, false);
            });
        } else {
            const std::vector<long long>& candidates = rows_of(e.left(6));
            past_end = true;
            for (long long r : candidates) {
                // The row is tested as it stands now: a number listed twice is used once, since
                // the room is no longer wholly free at the second entry.
                stand(QStringLiteral("room"), r);
                // a fill's row taken out since is not walked
                if (stands_on([](const room_row& c) { return available(c) && empty(c); })) {
                    past_end = false;
                    group = grp;
                    count = book_group(count, fill, true);
                    // One room per entry: guests who did not fit move on to the next entry, not to
                    // another row with the same number.
                    break;
                }
            }
        }
    }
    // Only the last entry looked at decides this; a sharing code clears the flag, as its walk has
    // already placed the cursor.
    if (past_end)
        stand(QStringLiteral("room"), 0);
    return count;
}

// --- strategies ----------------------------------------------------------------------

long long f_roomres::abook(const QString& type, int gender, long long count, bool individually, bool fill,
                           const QStringList& rooms, const QStringList& types, const QStringList& buildings,
                           const QStringList& floors, const QStringList& corridors)
{
    if (count <= 0)
        return count;
    // An unknown type is found at index 3, which the remainder turns into 0, so add_pairs gets a
    // valid index in every case.
    const int ti = int(std::find(std::begin(kinds), std::end(kinds), type) - std::begin(kinds)) % 3;
    group = 0;
    set_group(type, gender == 3 ? 1 : gender);
    // The value is kept aside because the steps overwrite the member; each step hands it back for
    // its own room.
    const int grp = group;

    // Listed rooms first.
    if (!rooms.isEmpty() && !begins_stop(rooms)) {
        const bool room_stop = ends_stop(rooms);
        if (gender == 3 || individually) {
            filter = [gender](const room_row& c) { return available(c) && empty(c) && (gender != 3 || n(c, "bed") >= 2); };
            reorder(rooms);
            // A copy, so the walk's test does not depend on the member filter, which is cleared
            // after it.
            const room_condition cond = filter;
            each_row(QStringLiteral("bed"), [&](const room_row& c) { return marked(c) && cond(c); }, [&] { return count > 0; }, [&] {
                if (gender == 3) {
                    pair_step(type, ti);
                } else {
                    // The step returns without lowering count, so a room without beds uses up no
                    // guest.
                    if (n(work().row(), "bed") < 1)
                        return;
                    own_step(grp);
                }
                --count;
            });
            reorderdel();
            filter = {};
        } else {
            count = entries(grp, count, fill, rooms, types, buildings, floors, corridors);
        }
        // A list closed by *STOP allows no other rooms: with 5 guests and 3 placed, 2 is returned
        // at once and the types are not tried.
        if (count <= 0 || room_stop)
            return count;
    }

    // Wholly free rooms of the listed types within the places.
    const room_condition in = get_filter(1, buildings, floors, corridors, without_stop(types));
    // Pairs and single guests walk by beds, groups by building. All of them use the same filter of
    // types and places.
    if (gender == 3 || individually) {
        each_row(QStringLiteral("bed"), in, [&] { return count > 0; }, [&] {
            if (n(work().row(), "bed") < (gender == 3 ? 2 : 1))
                return;
            if (gender == 3)
                pair_step(type, ti);
            else
                own_step(grp);
            --count;
        });
    } else {
        each_row(QStringLiteral("building"), in, [&] { return count > 0; }, [&] {
            group = grp;
            count = book_group(count, fill, true);
        });
    }
    filter = {};
    go_top();
    return count;
}

// Handles each kind in turn, pairs before single guests. A shortfall makes the result false but
// does not stop the work, so the remaining groups still get their rooms.
bool f_roomres::areser_split(const std::array<QStringList, 7>& rooms, const std::array<QStringList, 7>& types,
                             const std::array<bool, 6>& place, const std::array<long long, 7>& persons,
                             const std::array<bool, 3>& block, const std::array<long long, 3>& pairs,
                             const std::array<QStringList, 3>& places, const std::array<bool, 7>& individually, bool fill)
{
    const auto& [bl, fl, cl] = places;
    bool ok = true;
    for (int ti = 0; ti < 3; ++ti) {
        const size_t a = size_t(2 * ti), b = a + 1;
        const QString& k = kinds[ti];
        long long paired = 0;
        // Both slots must be flagged. When cmd_new places men and women in separate entities, one
        // slot of each kind is off and no pairs are made.
        if (place[a] && place[b] && pairs[size_t(ti)] > 0) {
            const QStringList rl = rooms[a] + rooms[b];
            const bool stop = ends_stop(types[a]) || ends_stop(types[b]);
            const QStringList tl = without_stop(types[a]) + without_stop(types[b]);
            // First within the listed types, then whatever is left with no type restriction but
            // still within the given places; *STOP in either slot's types rules out the second
            // attempt.
            long long left = abook(k, 3, pairs[size_t(ti)], true, true, rl, tl, bl, fl, cl);
            if (left != 0 && !stop)
                left = abook(k, 3, left, true, true, rl, {}, bl, fl, cl);
            ok = ok && left == 0;
            // The pairs asked for are deducted, not those placed: with 5 men, 4 women and 2 pairs,
            // 3 men and 2 women remain for the rooms below, even if a pair found no room.
            paired = pairs[size_t(ti)];
        }
        for (size_t s : {a, b}) {
            if (!place[s] || persons[s] <= 0)
                continue;
            const int gender = int(s - a) + 1;
            const bool stop = ends_stop(types[s]);
            long long left = abook(k, gender, persons[s] - paired, individually[s], fill, rooms[s], types[s], bl, fl, cl);
            if (left != 0 && !stop)
                left = abook(k, gender, left, individually[s], fill, rooms[s], {}, bl, fl, cl);
            ok = ok && left == 0;
        }
    }
    // Comes after the last placement, so the blocking works on the finished allocation of all
    // kinds.
    fill_up(block[0], block[1], block[2], bl, fl, cl);
    return ok;
}

// Places the whole path under group 0: rooms shared by 2, 3 and 4 first, then the remaining
// guests. With 9 persons and shared {2, 1, 0}, two rooms take 4, one takes 3, and 2 are left for
// the last step.
bool f_roomres::areser_nosplit(const QStringList& rooms, const QStringList& types, long long persons,
                               const std::array<long long, 3>& shared, const std::array<QStringList, 3>& places,
                               bool individually, bool fill, const std::array<bool, 3>& block)
{
    const auto& [bl, fl, cl] = places;
    long long left = persons;
    std::array<long long, 3> d = shared;
    // A step with nothing left to place books nothing: its walk is left out and the cursor
    // left as the walk would leave it (in the walk's order, past the last row).
    auto idle = [&](const QString& tag) { stand(tag, 0); };
    // A walk with nothing to place: each_row leaves the cursor as idle does.
    auto shared_rooms = [&](const QString& tag, const room_condition& cond, int m) {
        // A room may have more beds than guests sharing it. The walk ends when either the guests
        // or the wanted rooms of this size run out.
        each_row(tag, [&](const room_row& c) { return cond(c) && n(c, "bed") >= m; },
                 [&] { return left > 0 && d[size_t(m - 2)] > 0; },
                 [&] {
                     shared_step(m);
                     left -= m;
                     --d[size_t(m - 2)];
                 });
    };
    auto singles = [&](const QString& tag, const room_condition& cond) {
        // Runs after the shared rooms at each stage, because it takes all guests still left and
        // would leave none to share.
        each_row(tag, cond, [&] { return left > 0; }, [&] {
            if (individually) {
                if (n(work().row(), "bed") < 1)
                    return;
                own_step(0);
                --left;
            } else {
                group = 0;
                left = book_group(left, fill, true);
            }
        });
    };

    if (!rooms.isEmpty() && !begins_stop(rooms)) {
        const bool room_stop = ends_stop(rooms);
        const room_condition listed = [](const room_row& c) { return available(c) && empty(c); };
        for (int m = 2; m <= 4; ++m) {
            if (left <= 0 || d[size_t(m - 2)] <= 0) {
                idle(QStringLiteral("bed"));
                continue;
            }
            filter = [&](const room_row& c) { return listed(c) && n(c, "bed") >= m; };
            reorder(rooms);
            shared_rooms(QStringLiteral("bed"), [&](const room_row& c) { return marked(c) && listed(c); }, m);
            reorderdel();
        }
        if (individually && left > 0) {
            filter = listed;
            reorder(rooms);
            singles(QStringLiteral("bed"), [&](const room_row& c) { return marked(c) && listed(c); });
            reorderdel();
        } else {
            left = entries(0, left, fill, rooms, types, bl, fl, cl);
        }
        // Cleared before the general search, so the condition for the listed rooms does not
        // outlast them.
        filter = {};
        // The early return also has to do the blocking, since the call at the end is not reached.
        if (room_stop) {
            fill_up(block[0], block[1], block[2], bl, fl, cl);
            return left == 0;
        }
    }

    const bool type_stop = ends_stop(types);
    const QStringList tl = without_stop(types);
    const room_condition in = get_filter(1, bl, fl, cl, tl);
    QString tag = QStringLiteral("building");
    // With *ORD in front, reorderrtype gets the list and the walk changes to the bed order used
    // after every reorder; without it the rooms are taken by building.
    if (!tl.isEmpty() && tl.first().compare(QLatin1String("*ORD"), Qt::CaseInsensitive) == 0) {
        reorderrtype(tl);
        tag = QStringLiteral("bed");
    }
    for (int m = 2; m <= 4; ++m)
        shared_rooms(tag, in, m);
    singles(tag, in);
    reorderdel();

    // The last resort drops the places as well as the types, unlike the second attempt of a split
    // path, which keeps within the places. The counts go on from where the earlier stages left
    // them.
    if (left > 0 && !type_stop) {
        const room_condition anywhere = [](const room_row& c) { return available(c) && empty(c); };
        for (int m = 2; m <= 4; ++m)
            shared_rooms(QStringLiteral("building"), anywhere, m);
        singles(QStringLiteral("building"), anywhere);
    }
    fill_up(block[0], block[1], block[2], bl, fl, cl);
    return left == 0;
}

// --- the command ---------------------------------------------------------------------

bool f_roomres::cmd_new(const std::array<decimal, 7>& numbers, const std::array<decimal, 3>& pairs, QString name,
                        bool /*private_room*/, const QStringList& rtypes, const std::optional<QString>& mode,
                        const std::optional<QString>& rtypeused_in)
{
    rtypeused = rtypeused_in ? *rtypeused_in : QStringLiteral(" ");
    // A limit left from an earlier call would otherwise still act on this one's cursor.
    allowed_types_.clear();
    static const QStringList digits{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                                    QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")};
    // Any other mode, or none, goes straight to the template's own placement at the end.
    const bool by_entity = mode && digits.contains(*mode);
    // The template and the guest's code read nothing of the room cursor, so they come first:
    // only an optimised choice of rooms and the tries by entity read the cursor before the
    // rebuild below, which otherwise fills it again from the same rows.
    set_special();
    all_rooms_scope all(*this);
    const bool split = ctx_.s_reser_p().logical(QStringLiteral("split"));
    const bool khouse = k_house();
    template_check(name);
    const template_values tv = read_template();
    const bool reads_cursor =
        by_entity || std::any_of(tv.prefroom.begin(), tv.prefroom.end(),
                                 [](const QString& p) { return p.contains(QLatin1String("*OPT"), Qt::CaseInsensitive); });
    if (reads_cursor) {
        book_init();
        set_special();
    } else {
        key_from_fill_ = true;
    }
    const std::array<QStringList, 3> places = tv.places();
    auto joined = [](const QStringList& l) { return l.join(sep); };

    std::array<long long, 7> persons{};
    for (size_t s = 0; s < 7; ++s)
        persons[s] = numbers[s].to_int();
    std::array<long long, 3> pair_count{};
    for (size_t s = 0; s < 3; ++s)
        pair_count[s] = pairs[s].to_int();
    std::array<QStringList, 7> types;
    for (size_t s = 0; s < 7; ++s)
        types[s] = line_list(tv.prefrtype[s]);

    // Preferred rooms of the plain placement: the template's, or the optimised choice.
    std::array<QStringList, 7> prefs;
    auto optimised = [&](size_t s, const QString& text, const std::array<QStringList, 3>& pl) {
        return line_list(opt_rooms(text, tv.prefrtype[s], persons[s], joined(pl[0]), joined(pl[1]), joined(pl[2])));
    };
    if (split)
        for (size_t s = 0; s < 6; ++s)
            prefs[s] = optimised(s, tv.prefroom[s], places);
    else
        prefs[6] = optimised(6, tv.prefroom[6], places);

    // The caller's type limit holds on every cursor the allocation books on.
    for (const QString& type : rtypes)
        if (!type.trimmed().isEmpty())
            allowed_types_ << type.trimmed();
    rebuild();

    // Called before and after each placement, as cmd_del(true) zeroes the path's numbers between
    // tries.
    auto numbers_in = [&] {
        if (!khouse)
            checknum(split, numbers, pairs);
    };
    auto strategy = [&](const std::array<QStringList, 7>& pr, const std::array<bool, 6>& flags,
                        const std::array<QStringList, 3>& pl, const QStringList& whole_types) {
        if (split)
            return areser_split(pr, types, flags, persons, tv.block, pair_count, pl, tv.pr, tv.fill);
        return areser_nosplit(pr[6], whole_types, persons[6], pair_count, pl, tv.pr[6], tv.fill, tv.block);
    };

    // One try inside an entity (building; building and floor; building, floor, corridor).
    auto lists_of = [&](const QStringList& e, int level) {
        // The entity's values replace the first level lists and the others stay the template's:
        // level 2 with "A", "2" gives building A, floor 2 and the template's corridors. A blank
        // value leaves its level open.
        std::array<QStringList, 3> pl = places;
        for (int i = 0; i < level; ++i) {
            const QString v = e.value(i).trimmed();
            pl[size_t(i)] = v.isEmpty() ? QStringList() : QStringList{v};
        }
        return pl;
    };
    auto in_template = [&](const QStringList& e, int level) {
        for (int i = 0; i < level; ++i)
            if (!in_list(places[size_t(i)], e.value(i)))
                return false;
        return true;
    };
    // Makes one complete attempt inside an entity and leaves its bookings in place; the caller
    // either keeps them or takes them apart with cmd_del. The preferred rooms used come back in
    // pr.
    auto try_in = [&](const QStringList& e, int level, const std::array<bool, 6>& flags, const std::vector<size_t>& placed,
                      std::array<QStringList, 7>& pr) {
        const std::array<QStringList, 3> pl = lists_of(e, level);
        numbers_in();
        pr = {};
        for (size_t s : placed) {
            // Within an entity only the optimised choice is carried over; other preferred entries
            // are replaced by an empty text.
            const bool opt = tv.prefroom[s].left(4).toUpper() == u"*OPT";
            pr[s] = optimised(s, opt ? QStringLiteral("*OPT") : QString(), pl);
        }
        QStringList whole_types = line_list(tv.prefrtype[6]);
        // Keeps a path placed whole inside the entity: without the marker, areser_nosplit would go
        // on to free rooms anywhere.
        whole_types << QStringLiteral("*STOP");
        rebuild();
        const bool ok = strategy(pr, flags, pl, whole_types);
        numbers_in();
        return ok;
    };

    bool again = false;
    if (by_entity) {
        const int m = mode->toInt();
        // Modes 1, 4 and 7 work by building, 2, 5 and 8 by building and floor, 3, 6 and 9 by all
        // three: for 8, 7 % 3 + 1 is 2.
        const int level = (m - 1) % 3 + 1;
        std::vector<size_t> all_slots;
        if (split)
            all_slots = {0, 1, 2, 3, 4, 5};
        else
            all_slots = {6};
        // Only a split path can have men and women in different entities; modes 7 to 9 for any
        // other path go the way of modes 4 to 6.
        if (m >= 7 && split) {
            std::vector<QStringList> men, women;
            build_room_array(tv.prefroom[0], level, places[0], places[1], places[2], men);
            build_room_array(tv.prefroom[1], level, places[0], places[1], places[2], women);
            const std::array<bool, 6> men_flags{tv.place[0], false, tv.place[2], false, tv.place[4], false};
            const std::array<bool, 6> women_flags{false, tv.place[1], false, tv.place[3], false, tv.place[5]};
            std::optional<QStringList> men_at, women_at;
            std::array<QStringList, 7> men_prefs, women_prefs, pr;
            for (const QStringList& e : men) {
                if (!in_template(e, level))
                    continue;
                const bool ok = try_in(e, level, men_flags, {0, 2, 4}, pr);
                // Taken apart even after success: this is only a trial, and the men are booked for
                // good once the women have an entity too.
                cmd_del(true);
                if (ok) {
                    men_at = e;
                    men_prefs = pr;
                    break;
                }
            }
            rebuild();
            if (men_at) {
                for (const QStringList& e : women) {
                    // The women's entity must differ from the men's in the parts that count at
                    // this level: at level 1 another floor of the same building will not do.
                    if (e.mid(0, level) == men_at->mid(0, level) || !in_template(e, level))
                        continue;
                    const bool ok = try_in(e, level, women_flags, {1, 3, 5}, pr);
                    cmd_del(true);
                    if (ok) {
                        women_at = e;
                        women_prefs = pr;
                        break;
                    }
                }
            }
            // The trials have left their marks on the room cursor, so it is filled again before
            // the real placement or the fallback.
            rebuild();
            if (men_at && women_at) {
                numbers_in();
                // Both results are taken before they are combined, so the women are placed even if
                // the men's placement falls short.
                const bool a = strategy(men_prefs, men_flags, lists_of(*men_at, level), {});
                const bool b = strategy(women_prefs, women_flags, lists_of(*women_at, level), {});
                numbers_in();
                finish(name, split);
                return a && b;
            }
        } else {
            std::vector<QStringList> candidates;
            // Modes 1 to 3 build the entities from the template's places alone; modes 4 to 6 build
            // them from the preferred rooms, so those are checked against the places below.
            if (m <= 3) {
                build_room_array(QString(), level, places[0], places[1], places[2], candidates);
                candidates.erase(std::remove_if(candidates.begin(), candidates.end(), [](const QStringList& e) { return e.isEmpty(); }),
                                 candidates.end());
            } else {
                build_room_array(tv.prefroom[6], level, places[0], places[1], places[2], candidates);
            }
            std::array<QStringList, 7> pr;
            for (const QStringList& e : candidates) {
                if (m >= 4 && !in_template(e, level))
                    continue;
                // The first entity that holds everybody wins and its bookings stay. A failed one
                // is taken apart before the next, so no beds are counted twice.
                if (try_in(e, level, tv.place, all_slots, pr)) {
                    finish(name, split);
                    return true;
                }
                cmd_del(true);
            }
        }
        // Clears what the tries left on the path before falling back to the plain placement, for
        // which the room cursor is then rebuilt.
        cmd_del(true);
        again = true;
    }

    // The template's own placement.
    if (again)
        rebuild();
    numbers_in();
    // No *STOP is added here, so this placement may leave the listed types. Its result is finished
    // even when false, and the guests who did get beds keep them.
    const bool ok = strategy(prefs, tv.place, places, types[6]);
    numbers_in();
    finish(name, split);
    return ok;
}
