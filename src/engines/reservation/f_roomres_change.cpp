// f_roomres: a change of the path's numbers on an existing allocation (cmd_change): only
// the difference is booked or given back, group by group on a split path (achange in the
// rooms the path uses, abook for new rooms) or for the whole path at once.
#include <algorithm>

#include "engines/common/row_fields.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_roomres.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

using engines::common::row_fields;
using xbase::decimal;

// Brings the beds booked for a path to new guest numbers by booking or releasing beds in the rooms
// table. cmd_change reads the template and hands over to adjust_split, which goes group by group
// through achange and abook, or to adjust_nosplit, which treats the path as one group in a
// nosplit_change object. The calls book, bookbed, releaseroom and releasebed depend on the
// cursor's current row and on the member `group`, so both must be set first. Group 10 stands for
// fill beds, which close a room's spare places, and group 0 for guest beds without regard to
// group.
void f_roomres::block_rest()
{
    group = 10;
    book();
}

// The fill beds count as free again afterwards, so code that needs the true number of open beds
// calls this before it reads `free`.
void f_roomres::free_fill()
{
    group = 10;
    releaseroom();
}

// Guest beds go first, then the fill. `group` is 10 afterwards, so it has to be set again before
// guests are booked.
void f_roomres::give_back()
{
    group = 0;
    releaseroom();
    free_fill();
}

namespace {

using room_row = f_roomres::room_row;

// The position decides the groups: G is 1 and 2, L is 3 and 4, B is 5 and 6. adjust_split pairs
// the same positions with d12, d34 and d56, so the order must not change.
const QString kinds[3] = {QStringLiteral("G"), QStringLiteral("L"), QStringLiteral("B")};

long long n(const room_row& c, const char* f) { return c.number(QString::fromLatin1(f)).to_int(); }
long long b(const room_row& c, int grp) { return c.number(QStringLiteral("b%1").arg(grp)).to_int(); }
bool available(const room_row& c) { return !c.logical(QStringLiteral("fix")) && !c.logical(QStringLiteral("q_other")); }
// Fill lowers `free` too, so a room without guests can be taken: 4 beds, 4 of them fill, 0 free.
bool taken(const room_row& c) { return n(c, "bed") > n(c, "free"); }
bool room_empty(const room_row& c) { return n(c, "bed") == n(c, "free"); }
// Fill beds count as space for guests because grow and top_up can release them before booking.
bool free_or_fill(const room_row& c) { return n(c, "free") > 0 || n(c, "bfill") > 0; }
// The path's guest and fill beds fill the room.
bool held(const room_row& c) { return n(c, "free") == 0 && n(c, "bed") == n(c, "beds") + n(c, "bfill"); }
// The same sum as in held, but without its test on `free`.
bool rest_is_fill(const room_row& c) { return n(c, "bfill") == n(c, "bed") - n(c, "beds"); }

// A line that begins with a room-kind code: the genders of such rooms, else none.
std::vector<long long> room_kind(const QString& line)
{
    // Case and outer blanks do not matter. *MIX must be tested before *M, which it also begins
    // with, or a mixed line would get the genders 1 and 5.
    const QString u = line.trimmed().toUpper();
    if (u.startsWith(u"*B") || u.startsWith(u"*MIX"))
        return {3, 5, 6};
    if (u.startsWith(u"*H") || u.startsWith(u"*M"))
        return {1, 5};
    if (u.startsWith(u"*F") || u.startsWith(u"*W") || u.startsWith(u"*D"))
        return {2, 6};
    return {};
}

bool sex_in(const room_row& c, const std::vector<long long>& set)
{
    return std::count(set.begin(), set.end(), n(c, "sex")) > 0;
}

// Six characters are compared after the outer blanks are cut: "A12345 x" matches room A12345, but
// text behind a shorter name spoils the match.
bool same_room(const room_row& c, const QString& line) { return c.text(QStringLiteral("room")).left(6).trimmed() == line.trimmed().left(6).trimmed(); }

}  // namespace

// Works off `count` in rooms already in use and returns what is left with its sign: 5 guests with
// 3 beds found gives 2, and -5 with 3 beds released gives -2. Gender 3 means pairs, one guest of
// each gender, and `count` is then a number of pairs, not of beds. Preferred rooms come first,
// then rooms the path holds alone; adjust_split passes the remainder on.
long long f_roomres::achange(const QString& type, int gender, long long count, bool separate, bool fill,
                             const QStringList& rooms, const QStringList& types, const QStringList& buildings,
                             const QStringList& floors, const QStringList& corridors)
{
    db::cursor& w = w_roomres();
    // A type that is not in the table gives 3, which the remainder turns into 0, so it is handled
    // as G. For L the index is 1 and the groups are 3 and 4.
    const int ti = int(std::find(std::begin(kinds), std::end(kinds), type) - std::begin(kinds)) % 3;
    const int ga = 2 * ti + 1, gb = ga + 1;
    const int grp = gender == 2 ? gb : ga;
    const bool pairs = gender == 3;
    // The path holds no guest bed of the other side in the room.
    auto same_side = [&](const room_row& c) {
        // Gender 1 checks b2, b4 and b6, gender 2 checks b1, b3 and b5, so the other gender is
        // looked for in all three kinds and not just in the one being changed.
        const int first = gender == 1 ? 2 : 1;
        return b(c, first) == 0 && b(c, first + 2) == 0 && b(c, first + 4) == 0;
    };
    auto others_empty = [&](const room_row& c, std::initializer_list<int> except) {
        for (int k = 1; k <= 6; ++k)
            if (std::find(except.begin(), except.end(), k) == except.end() && b(c, k) != 0)
                return false;
        return true;
    };
    auto each = [&](const std::vector<long long>& list, const std::function<void()>& step) {
        // The list is complete before the walk starts, so a step may change the very fields its
        // condition was tested on. `count` is tested before each row because the step before may
        // have used it up.
        for (long long r : list) {
            if (count == 0)
                break;
            on_row(r);
            step();
        }
    };
    auto grow = [&] {
        // Fill has to go before `free` is read, or its beds would not be offered. With 5 guests
        // and 3 free beds the room is booked whole and 2 guests remain; a next room with 4 free
        // beds takes them singly and, with fill on, closes the other 2.
        free_fill();
        const long long f = n(w, "free");
        if (f < 0)
            return;
        if (count >= f) {
            group = grp;
            book();
            count -= f;
        } else {
            group = grp;
            for (long long i = 0; i < count; ++i)
                bookbed();
            count = 0;
            if (fill)
                block_rest();
        }
    };
    // Release of the group's beds: all of them when the beds still to give back reach
    // (or, strictly, pass) what the group holds, else one at a time.
    auto release_core = [&](bool strictly) {
        // `has` is read before the release because the release changes it. With count -5 and 2
        // beds held, the group leaves the room and -3 remains; with count -1 a single bed goes and
        // count ends at 0.
        const long long give = -count, has = b(w, grp);
        group = grp;
        if (strictly ? give > has : give >= has) {
            releaseroom();
            count += has;
        } else {
            for (long long i = 0; i < give; ++i)
                releasebed();
            count = 0;
        }
    };
    // For rooms found by their kind. The existing fill stays during the release, and block_rest
    // closes the beds just given back; once the last guest is out, the fill goes too.
    auto release_a = [&] {
        release_core(false);
        if (n(w, "beds") > 0 && fill)
            block_rest();
        else if (n(w, "beds") == 0)
            free_fill();
    };
    // For a room named in the list; its fill is released before the guests.
    auto release_b = [&] {
        free_fill();
        release_core(true);
        if (fill)
            block_rest();
        // With fill on, block_rest has run even if no guest is left. The beds then equal free plus
        // fill, and the block is taken away again.
        if (n(w, "bed") == n(w, "free") + n(w, "bfill"))
            free_fill();
    };
    // For rooms the path holds alone. The fill is put back only if guests stay and a bed is open,
    // so an emptied room stays open.
    auto release_c = [&] {
        free_fill();
        release_core(false);
        if (fill && n(w, "free") > 0 && n(w, "beds") > 0)
            block_rest();
    };
    auto separate_release = [&] {
        // The whole room goes back, whatever its size, but count moves by one guest.
        give_back();
        ++count;
    };

    if (count == 0)
        return 0;

    // Preferred rooms.
    if (!rooms.join(QString()).trimmed().isEmpty()) {
        const room_condition area = get_filter(0, buildings, floors, corridors, types);
        if (pairs) {
            if (count < 0)
                each(rows(QStringLiteral("bed"),
                          [&](const room_row& c) {
                              return available(c) && taken(c) && n(c, "bed") >= 2 && n(c, "beds") == 2 && b(c, ga) == 1
                                     && b(c, gb) == 1 && rest_is_fill(c) && names_room(rooms, c.text(QStringLiteral("room")));
                          }),
                     [&] {
                         // The pair is released by group, one bed from each. add_pairs keeps the
                         // number of pairs in step, and count moves by one for the two beds.
                         group = ga;
                         releasebed();
                         group = gb;
                         releasebed();
                         add_pairs(ti, -1);
                         free_fill();
                         ++count;
                     });
        } else if (count > 0) {
            // Guests who stay alone cannot join a room in use, so the full count goes back and the
            // caller asks abook for new rooms.
            if (separate)
                return count;
            for (const QString& line : rooms) {
                if (count <= 0)
                    break;
                const std::vector<long long> kind = room_kind(line);
                if (!kind.empty()) {
                    each(rows(QStringLiteral("building"),
                              [&](const room_row& c) { return area(c) && taken(c) && free_or_fill(c) && sex_in(c, kind); }),
                         grow);
                } else {
                    const std::vector<long long> r = rows(QStringLiteral("room"), [&](const room_row& c) {
                        return same_room(c, line) && available(c) && taken(c) && free_or_fill(c) && same_side(c);
                    });
                    // A name stands for one room, so the first match is enough, whereas a kind
                    // line above walks through all its matches.
                    if (!r.empty() && count > 0) {
                        on_row(r.front());
                        grow();
                    }
                }
            }
        } else if (separate) {
            each(rows(QStringLiteral("building"),
                      [&](const room_row& c) {
                          return available(c) && taken(c) && n(c, "beds") == 1 && b(c, grp) == 1 && rest_is_fill(c);
                      }),
                 separate_release);
        } else {
            for (const QString& line : rooms) {
                if (count >= 0)
                    break;
                const std::vector<long long> kind = room_kind(line);
                if (!kind.empty()) {
                    std::vector<long long> list =
                        rows(QStringLiteral("bfill"), [&](const room_row& c) { return area(c) && taken(c) && sex_in(c, kind); });
                    // The rows come in bfill order. The list is turned round for the single-gender
                    // kinds, while a mixed kind keeps the order as it is.
                    if (kind.front() != 3)
                        std::reverse(list.begin(), list.end());
                    each(list, release_a);
                } else {
                    const std::vector<long long> r = rows(
                        QStringLiteral("room"), [&](const room_row& c) { return same_room(c, line) && available(c) && taken(c); });
                    if (!r.empty() && count < 0) {
                        on_row(r.front());
                        release_b();
                    }
                }
            }
        }
        // A stop at the end of the list confines the change to the preferred rooms: what is left
        // is returned without a look at the others.
        if (count == 0 || ends_stop(rooms))
            return count;
    }

    // Rooms the path holds alone.
    const room_condition own = get_filter(2, buildings, floors, corridors, without_stop(types));
    auto descending_fill = [&](const room_condition& cond) {
        std::vector<long long> list = rows(QStringLiteral("bfill"), cond);
        std::reverse(list.begin(), list.end());
        return list;
    };
    if (count > 0) {
        // Pairs and guests who stay alone need new rooms, so their growth is left to abook.
        if (pairs || separate)
            return count;
        each(rows(QStringLiteral("building"), [&](const room_row& c) { return own(c) && free_or_fill(c) && same_side(c); }), grow);
    } else if (pairs) {
        each(rows(QStringLiteral("building"),
                  [&](const room_row& c) {
                      // give_back releases under group 0 and is not limited to the pair's two
                      // groups. The other groups must therefore be empty, or their guests would
                      // lose their beds too.
                      return own(c) && n(c, "bed") >= 2 && n(c, "beds") == 2 && n(c, "bed") == n(c, "beds") + n(c, "bfill")
                             && b(c, ga) == 1 && b(c, gb) == 1 && others_empty(c, {ga, gb});
                  }),
             [&] {
                 give_back();
                 add_pairs(ti, -1);
                 ++count;
             });
    } else if (separate) {
        each(descending_fill([&](const room_row& c) {
                 return own(c) && b(c, grp) == 1 && others_empty(c, {grp}) && n(c, "bed") == n(c, "beds") + n(c, "bfill");
             }),
             separate_release);
    } else {
        // One bed of the group is enough here, because release_c releases by group and does not
        // touch guests of other groups.
        each(descending_fill([&](const room_row& c) { return own(c) && b(c, grp) >= 1; }), release_c);
    }
    filter = {};
    w.go_top();
    return count;
}

// Takes the kinds in turn. Within a kind it books pairs, then single guests, then releases pairs,
// then single guests; what is moved as pairs is taken off the single counts. A shortage makes the
// result false but does not stop the remaining groups.
bool f_roomres::adjust_split(const template_values& tv, const std::array<long long, 7>& wanted_in,
                             const std::array<long long, 3>& pairs_in)
{
    db::cursor& p = ctx_.s_reser_p();
    const bool khouse = k_house();
    auto pn = [&](const QString& f) { return p.number(f).to_int(); };
    std::array<QStringList, 7> rooms, types;
    for (size_t s = 0; s < 7; ++s) {
        rooms[s] = line_list(tv.prefroom[s]);
        types[s] = line_list(tv.prefrtype[s]);
    }
    const auto [bl, fl, cl] = tv.places();
    std::array<long long, 6> diff{};
    for (int g = 1; g <= 6; ++g) {
        // With k_house the path's n fields still hold the old numbers and the new ones come as
        // arguments. Otherwise the n fields are already the new numbers and the r fields give the
        // old ones.
        const long long wanted = khouse ? wanted_in[size_t(g - 1)] : pn(QStringLiteral("n%1").arg(g));
        const long long before = khouse ? pn(QStringLiteral("n%1").arg(g)) : pn(QStringLiteral("r%1").arg(g));
        // Below zero means guests to add: 3 before and 5 wanted gives -2. `change` for the pairs
        // has the opposite sign, so there a positive number is to be added.
        diff[size_t(g - 1)] = before - wanted;
    }
    static const char* pair_fields[3] = {"d12", "d34", "d56"};
    bool ok = true;
    for (int ti = 0; ti < 3; ++ti) {
        const QString& k = kinds[ti];
        const QString pf = QString::fromLatin1(pair_fields[ti]);
        const long long change = khouse ? pairs_in[size_t(ti)] - pn(pf) : pn(pf) - pn(pf + u'r');
        const size_t g = size_t(2 * ti), h = g + 1;
        const bool both = tv.place[g] && tv.place[h];
        long long couples = 0;
        const QStringList joined_rooms = rooms[g] + rooms[h];
        const QStringList joined_types = without_stop(types[g]) + without_stop(types[h]);
        if (change > 0 && diff[g] < 0 && diff[h] < 0 && both) {
            const bool stop = ends_stop(types[g]) || ends_stop(types[h]);
            long long left = abook(k, 3, change, true, true, joined_rooms, joined_types, bl, fl, cl);
            // The second try drops the room types but keeps the preferred rooms. A stop at the end
            // of either gender's type list forbids it.
            if (left != 0 && !stop)
                left = abook(k, 3, left, true, true, joined_rooms, {}, bl, fl, cl);
            ok = ok && left == 0;
            // The full number is taken off even if some pairs found no room; they count in `ok`
            // and are not tried again as single guests. With 3 and 2 more guests and 2 pairs, one
            // single guest is left for the first gender and none for the second.
            couples = change;
        }
        for (size_t s : {g, h}) {
            if (!tv.place[s] || diff[s] >= 0)
                continue;
            const int gender = int(s - g) + 1;
            const bool stop = ends_stop(types[s]);
            // Rooms already in use come before new ones: achange goes first, abook gets the
            // remainder, and a last try without types follows unless a stop ends the type list.
            long long left = achange(k, gender, -diff[s] - couples, tv.pr[s], tv.fill, rooms[s], types[s], bl, fl, cl);
            if (left != 0)
                left = abook(k, gender, left, tv.pr[s], tv.fill, rooms[s], types[s], bl, fl, cl);
            if (left != 0 && !stop)
                left = abook(k, gender, left, tv.pr[s], tv.fill, rooms[s], {}, bl, fl, cl);
            ok = ok && left == 0;
        }
        // Without this, pairs booked above would distort the single releases below.
        couples = 0;
        if (change < 0 && diff[g] > 0 && diff[h] > 0 && both) {
            long long left = achange(k, 3, change, true, true, joined_rooms, joined_types, bl, fl, cl);
            // Entry 6 belongs to the path as a whole. It is the second choice here, so that beds
            // outside the groups' own lists can be found as well.
            if (left != 0)
                left = achange(k, 3, left, true, true, rooms[6], types[6], bl, fl, cl);
            ok = ok && left == 0;
            couples = change;
        }
        for (size_t s : {g, h}) {
            if (!tv.place[s] || diff[s] <= 0)
                continue;
            const int gender = int(s - g) + 1;
            // `couples` is zero or negative here: 3 guests fewer with 2 pairs released gives -3 +
            // 2 = -1, one single bed still to release.
            const long long give = -diff[s] - couples;
            long long left = achange(k, gender, give, tv.pr[s], tv.fill, rooms[s], types[s], bl, fl, cl);
            if (left != 0)
                left = achange(k, gender, left, tv.pr[s], tv.fill, rooms[6], types[6], bl, fl, cl);
            ok = ok && left == 0;
        }
    }
    // Runs once after the three kinds, even if something could not be placed.
    fill_up(tv.block[0], tv.block[1], tv.block[2], bl, fl, cl);
    return ok;
}

// The whole path as one group brought to the wanted number of guests: first in the
// template's preferred rooms (a line may name a room or a kind of room), then in the room
// types within its places. `rest` is what is still to book (below zero: to release).
class f_roomres::nosplit_change {
public:
    nosplit_change(f_roomres& e, const template_values& tv, long long wanted_in, const std::array<long long, 3>& pairs_in);
    bool has_preferred_rooms() const { return !pr_.isEmpty(); }
    // The result when the preferred rooms decide it, else nothing.
    std::optional<bool> in_preferred_rooms();
    void in_template_area();
    bool done() const { return rest_ == 0; }

private:
    using rows_order = std::vector<long long> (*)(std::vector<long long>);
    static std::vector<long long> as_is(std::vector<long long> v) { return v; }
    static std::vector<long long> reversed(std::vector<long long> v)
    {
        std::reverse(v.begin(), v.end());
        return v;
    }
    void each(const std::vector<long long>& list, const std::function<bool()>& go_on, const std::function<void()>& step);
    std::function<bool()> grows() { return [this] { return rest_ > 0; }; }
    std::function<bool()> shrinks() { return [this] { return rest_ < 0; }; }
    bool preferred(const room_row& c) const { return available(c) && names_room(pr_, c.text(QStringLiteral("room"))); }
    void take_room();
    void take_beds(long long k);
    void release_beds(long long k);
    void top_up(bool first_free_fill, bool fill_only_with_free);
    void release_in();
    void shared_rooms_grow(const QString& tag, const room_condition& cond);
    void shared_rooms_shrink(rows_order order, const QString& tag, const room_condition& cond);
    void single_beds_grow(const room_condition& cond);
    void grow_in_preferred_rooms();
    void shrink_in_preferred_rooms();

    f_roomres& e_;
    db::cursor& w_;
    long long rest_ = 0;
    // Rooms for two, three and four guests still to add (above zero) or to give back (below zero);
    // the shared-room loops bring the entries towards zero.
    std::array<long long, 3> change_{};
    const bool fill_, alone_;
    QStringList pr_, pt_;
    // Copied from pr_, so pr_ must be declared before it. It keeps the list as read, while
    // in_preferred_rooms cuts the stop off pr_.
    const QStringList lines_;
    const std::array<QStringList, 3> places_;   // buildings, floors, corridors
    // Serves the lines that name a room kind. It is built from the types as read; in_template_area
    // makes its own condition after cutting the stop.
    room_condition area_all_;
    const QString size_ = QStringLiteral("bed"), position_ = QStringLiteral("building");
};

// The preferred rooms may settle the result alone. If they give no answer, the template's area
// takes over whatever is still left in the same object.
bool f_roomres::adjust_nosplit(const template_values& tv, long long wanted_in, const std::array<long long, 3>& pairs_in)
{
    nosplit_change c(*this, tv, wanted_in, pairs_in);
    if (c.has_preferred_rooms())
        if (const std::optional<bool> decided = c.in_preferred_rooms())
            return *decided;
    c.in_template_area();
    return c.done();
}

f_roomres::nosplit_change::nosplit_change(f_roomres& e, const template_values& tv, long long wanted_in,
                                          const std::array<long long, 3>& pairs_in)
    : e_(e),
      w_(e.w_roomres()),
      fill_(tv.fill),
      alone_(tv.pr[6]),
      pr_(line_list(tv.prefroom[6])),
      pt_(line_list(tv.prefrtype[6])),
      lines_(pr_),
      places_(tv.places())
{
    db::cursor& p = e.ctx_.s_reser_p();
    const bool khouse = e.k_house();
    auto pn = [&](const char* f) { return p.number(QString::fromLatin1(f)).to_int(); };
    const long long wanted = khouse ? wanted_in : pn("number");
    // Fill is not counted as guests. With 12 beds booked, 4 of them fill, there were 8 guests; if
    // 10 are wanted, rest_ is 2.
    const long long before = khouse ? pn("number") : pn("bedsbooked") - pn("bfill");
    rest_ = wanted - before;
    static const char* pair_fields[3] = {"d12", "d34", "d56"};
    for (size_t i = 0; i < 3; ++i) {
        const QString f = QString::fromLatin1(pair_fields[i]);
        change_[i] = khouse ? pairs_in[i] - p.number(f).to_int() : p.number(f).to_int() - p.number(f + u'r').to_int();
    }
    area_all_ = e.get_filter(0, places_[0], places_[1], places_[2], pt_);
}

void f_roomres::nosplit_change::each(const std::vector<long long>& list, const std::function<bool()>& go_on,
                                     const std::function<void()>& step)
{
    for (long long r : list) {
        if (!go_on())
            break;
        e_.on_row(r);
        step();
    }
}

void f_roomres::nosplit_change::take_room()
{
    e_.group = 0;
    e_.book();
}

void f_roomres::nosplit_change::take_beds(long long k)
{
    e_.group = 0;
    for (long long i = 0; i < k; ++i)
        e_.bookbed();
}

void f_roomres::nosplit_change::release_beds(long long k)
{
    e_.group = 0;
    for (long long i = 0; i < k; ++i)
        e_.releasebed();
}

// Guests into a room's free beds; the last room of a growth gets what is left.
void f_roomres::nosplit_change::top_up(bool first_free_fill, bool fill_only_with_free)
{
    // Where the room may hold fill, it must be freed before `free` is read. With 7 guests and 4
    // free beds the room is booked whole and 3 remain; with 3 guests and 4 free beds one bed is
    // left to close.
    if (first_free_fill)
        e_.free_fill();
    const long long f = n(w_, "free");
    if (rest_ >= f) {
        rest_ -= f;
        take_room();
    } else {
        take_beds(rest_);
        rest_ = 0;
        if (fill_ && (!fill_only_with_free || n(w_, "free") > 0))
            e_.block_rest();
    }
}

// Guest beds out of a room; the last room of a shrink keeps the rest.
void f_roomres::nosplit_change::release_in()
{
    // With rest_ at -5 and 3 guest beds the room is emptied and -2 remains. Fill beds are left to
    // the caller, since kind lines and named rooms treat them differently.
    const long long has = n(w_, "beds");
    if (-rest_ >= has) {
        rest_ += has;
        e_.group = 0;
        e_.releaseroom();
    } else {
        release_beds(-rest_);
        rest_ = 0;
    }
}

// Rooms for two, three and four, as many as the pairs still ask for.
void f_roomres::nosplit_change::shared_rooms_grow(const QString& tag, const room_condition& cond)
{
    // Spare beds are closed whatever fill_ says, so the group keeps the room to itself. That is
    // also the state held asks for when shared_rooms_shrink looks for the room later: 2 guests in
    // 4 beds give beds 2, bfill 2, free 0.
    for (int k = 2; k <= 4; ++k)
        e_.each_row(tag, [&](const room_row& c) { return cond(c) && n(c, "bed") >= k; },
                    [&] { return rest_ > 0 && change_[size_t(k - 2)] > 0; },
                    [&] {
                        take_beds(k);
                        e_.block_rest();
                        rest_ -= k;
                        --change_[size_t(k - 2)];
                        e_.add_pairs(k - 2, 1);
                    });
}

// A bed of its own for each guest, room by room, for a path whose guests stay alone.
void f_roomres::nosplit_change::single_beds_grow(const room_condition& cond)
{
    // The rest of the room is closed even without fill_. A shrink later knows such a room by held
    // with one guest bed.
    e_.each_row(size_, cond, grows(), [&] {
        take_beds(1);
        e_.block_rest();
        --rest_;
    });
}

void f_roomres::nosplit_change::shared_rooms_shrink(rows_order order, const QString& tag, const room_condition& cond)
{
    // The guest beds must be exactly k, so a room with four guests does not go back for a pair.
    // Both the guests and the rooms of this size must still be too many before another one is
    // released.
    for (int k = 2; k <= 4; ++k)
        each(order(e_.rows(tag, [&](const room_row& c) { return cond(c) && n(c, "beds") == k; })),
             [&] { return rest_ < 0 && change_[size_t(k - 2)] < 0; },
             [&] {
                 e_.give_back();
                 rest_ += k;
                 ++change_[size_t(k - 2)];
                 e_.add_pairs(k - 2, -1);
             });
}

std::optional<bool> f_roomres::nosplit_change::in_preferred_rooms()
{
    // Must be read before the next line cuts the stop off the list.
    const bool stop = ends_stop(pr_);
    pr_ = without_stop(pr_);
    if (rest_ > 0) {
        grow_in_preferred_rooms();
        if (rest_ <= 0)
            return true;
        if (stop)
            return false;
    } else if (rest_ < 0) {
        shrink_in_preferred_rooms();
        if (stop)
            return rest_ == 0;
    } else if (stop) {
        // With the number of guests unchanged no room is touched, even if the pairs have changed.
        return true;
    }
    // The caller goes on to the template area. If rest_ is zero by now, nothing happens there and
    // done() gives true.
    return std::nullopt;
}

// Growth in the preferred rooms: shared rooms, then booked rooms with beds left (or single
// beds for a guest alone), then empty rooms line by line.
void f_roomres::nosplit_change::grow_in_preferred_rooms()
{
    // Shared rooms need empty rooms, so they are picked before other guests can use those up.
    shared_rooms_grow(size_, [&](const room_row& c) { return preferred(c) && room_empty(c); });
    if (alone_) {
        single_beds_grow([&](const room_row& c) { return preferred(c) && room_empty(c); });
    } else {
        for (const QString& line : lines_) {
            if (rest_ <= 0)
                break;
            const std::vector<long long> kind = room_kind(line);
            if (!kind.empty())
                e_.each_row(position_, [&](const room_row& c) { return area_all_(c) && taken(c) && free_or_fill(c) && sex_in(c, kind); },
                            grows(), [&] { top_up(true, false); });
            else
                e_.each_row(QStringLiteral("room"), [&](const room_row& c) {
                                return same_room(c, line) && preferred(c) && taken(c) && free_or_fill(c);
                            },
                            grows(), [&] { top_up(true, true); });
        }
    }
    if (rest_ <= 0)
        return;
    // A second walk over the lines: named rooms that are still empty are opened only now, after
    // the booked rooms of all lines had their turn.
    for (const QString& line : lines_) {
        if (rest_ <= 0)
            break;
        const std::vector<long long> kind = room_kind(line);
        if (!kind.empty()) {
            e_.each_row(position_, [&](const room_row& c) { return area_all_(c) && taken(c) && n(c, "free") > 0 && sex_in(c, kind); },
                        grows(), [&] { top_up(false, false); });
        } else {
            e_.each_row(QStringLiteral("room"), [&](const room_row& c) { return same_room(c, line) && preferred(c) && room_empty(c); },
                        grows(), [&] {
                            // In an empty room `free` equals `bed`, so the room's size can stand
                            // for its free beds and there is no fill to release first.
                            const long long beds = n(w_, "bed");
                            if (rest_ >= beds) {
                                take_room();
                                rest_ -= beds;
                            } else {
                                take_beds(rest_);
                                rest_ = 0;
                                if (fill_)
                                    e_.block_rest();
                            }
                        });
        }
    }
}

// Shrinking in the preferred rooms: shared rooms, then single beds for a guest alone, else
// the rooms line by line.
void f_roomres::nosplit_change::shrink_in_preferred_rooms()
{
    shared_rooms_shrink(as_is, size_, [&](const room_row& c) { return preferred(c) && n(c, "bed") >= 2 && held(c); });
    if (alone_) {
        each(reversed(e_.rows(size_, [&](const room_row& c) { return preferred(c) && held(c) && n(c, "beds") == 1; })), shrinks(),
             [&] {
                 e_.give_back();
                 ++rest_;
             });
        // Guests not found here stay in rest_; without a stop, in_template_area goes on with them.
        return;
    }
    for (const QString& line : lines_) {
        if (rest_ >= 0)
            break;
        const std::vector<long long> kind = room_kind(line);
        if (!kind.empty())
            e_.each_row(QStringLiteral("bfill"), [&](const room_row& c) { return area_all_(c) && taken(c) && sex_in(c, kind); },
                        shrinks(), [&] {
                            // The fill stays during the release, unlike in the named rooms below.
                            // If guests remain, the beds given back are closed again when fill_ is
                            // set; if none remain, the old fill is freed.
                            release_in();
                            if (n(w_, "beds") > 0 && fill_)
                                e_.block_rest();
                            else if (n(w_, "beds") == 0)
                                e_.free_fill();
                        });
        else
            e_.each_row(QStringLiteral("room"), [&](const room_row& c) { return same_room(c, line) && preferred(c) && taken(c); },
                        shrinks(), [&] {
                            e_.free_fill();
                            release_in();
                            if (fill_ && n(w_, "beds") > 0)
                                e_.block_rest();
                        });
    }
}

// Room types within the template's places.
void f_roomres::nosplit_change::in_template_area()
{
    // The stop has to be off before the condition is built from the types.
    pt_ = without_stop(pt_);
    const room_condition area = e_.get_filter(0, places_[0], places_[1], places_[2], pt_);
    if (rest_ > 0) {
        shared_rooms_grow(size_, [&](const room_row& c) { return area(c) && room_empty(c); });
        if (alone_) {
            single_beds_grow([&](const room_row& c) { return area(c) && room_empty(c); });
        } else {
            // Rooms already in use are topped up before new ones are opened. The second walk takes
            // rooms with neither guests nor fill, so top_up is told not to free any.
            e_.each_row(position_, [&](const room_row& c) { return area(c) && taken(c) && free_or_fill(c); }, grows(),
                        [&] { top_up(true, true); });
            e_.each_row(position_, [&](const room_row& c) { return area(c) && n(c, "beds") == 0 && n(c, "bfill") == 0; }, grows(),
                        [&] { top_up(false, true); });
        }
    } else if (rest_ < 0) {
        shared_rooms_shrink(as_is, position_, [&](const room_row& c) { return area(c) && n(c, "bed") > 1 && held(c); });
        if (alone_) {
            e_.each_row(position_, [&](const room_row& c) { return area(c) && held(c) && n(c, "beds") == 1; }, shrinks(), [&] {
                e_.give_back();
                ++rest_;
            });
        } else {
            // A room that holds nothing but fill is taken as well. It loses its fill, rest_ stays
            // as it was, and the walk goes on.
            e_.each_row(position_, [&](const room_row& c) { return area(c) && taken(c); }, shrinks(), [&] {
                e_.free_fill();
                release_in();
                if (fill_ && n(w_, "beds") > 0)
                    e_.block_rest();
            });
        }
    }
}

// Returns false if some guests could not be placed or released. The changes made until then are
// not undone in this method, and finish runs in either case.
bool f_roomres::cmd_change(const std::array<decimal, 7>& numbers, const std::array<decimal, 3>& pairs, QString name)
{
    rtypeused = QStringLiteral(" ");
    allowed_types_.clear();
    book_init();
    set_special();
    // The object needs its name: it lasts until the method returns, whereas an unnamed one would
    // end on this line.
    all_rooms_scope all(*this);
    template_check(name);
    const template_values tv = read_template();
    const bool split = ctx_.s_reser_p().logical(QStringLiteral("split"));
    const bool khouse = k_house();
    std::array<long long, 7> wanted{};
    // Entries 0 to 5 are the six groups of a split path, entry 6 is the number for the path as a
    // whole.
    for (size_t s = 0; s < 7; ++s)
        wanted[s] = numbers[s].to_int();
    std::array<long long, 3> pair_count{};
    for (size_t s = 0; s < 3; ++s)
        pair_count[s] = pairs[s].to_int();

    // Without k_house the numbers passed in are used by checknum alone, as both adjust methods
    // then take the wanted numbers from the path record. The call is repeated after the change.
    if (!khouse)
        checknum(split, numbers, pairs);
    bool ok;
    if (split) {
        ok = adjust_split(tv, wanted, pair_count);
    } else {
        ok = adjust_nosplit(tv, wanted[6], pair_count);
        const auto [bl, fl, cl] = tv.places();
        // adjust_split has made this call itself, so it is needed here for an undivided path only.
        fill_up(tv.block[0], tv.block[1], tv.block[2], bl, fl, cl);
    }
    if (!khouse)
        checknum(split, numbers, pairs);
    // Drops any filter the room searches left behind before finish works on the result.
    filter = {};
    finish(name, split);
    w_roomres().set_order(QStringLiteral("room"));
    return ok;
}
