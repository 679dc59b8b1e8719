// f_roomres: the booking primitives on the current w_roomres row, writetable (the row
// becomes the path's room booking and the path's counters move by the difference to the
// stored booking), checknum and the head's allocation states.
#include <algorithm>

#include "engines/f_hq.h"
#include "engines/f_roomres.h"
#include "engines/row_fields.h"
#include "engines/room_booking_check.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::row_fields;
using xbase::decimal;
using xbase::value;

namespace {

// Builds the numbered field names used throughout, so base "rtb" with 12 gives "rtb12". The number
// from type_number goes in here directly, so callers test it for 0 first.
QString field_n(const char* base, int n) { return QString::fromLatin1(base) + QString::number(n); }

decimal num(const db::cursor& c, const char* f) { return c.number(QString::fromLatin1(f)); }
void put(db::cursor& c, const QString& f, const value& v) { row_fields::put(c, f, v); }
void put(db::cursor& c, const char* f, const value& v) { row_fields::put(c, QString::fromLatin1(f), v); }
// Moves a numeric field by d, which may be negative. With floor0 a result below zero is stored as
// 0, so taking 3 from a counter of 2 leaves 0 instead of -1.
void add(db::cursor& c, const QString& f, const decimal& d, bool floor0 = false)
{
    decimal v = c.number(f) + d;
    if (floor0 && v < 0)
        v = 0;
    row_fields::put(c, f, v);
}

// Single-digit bed numbers are written bare and larger ones with a leading slash: 7 gives "7" and
// 12 gives "/12".
QString bed_text(int n) { return n < 10 ? QString::number(n) : u'/' + QString::number(n); }

}  // namespace

// Pulls a value lying within a tiny distance of a whole number onto that number and leaves others
// alone. Room shares such as 1/3 cannot be held exactly, so adding and taking them back would
// otherwise leave a small remainder in the path's counters.
decimal f_roomres::snap(const decimal& v)
{
    const decimal r = v.round(0);
    return (v - r).abs() < decimal::from_raw(3, 3) ? r : v;
}

bool f_roomres::all_rooms() const
{
    return all_rooms_ || ctx_.s_firm().logical(QStringLiteral("st_allroom"));
}

bool f_roomres::whole_room_house() const { return ctx_.s_firm().text(QStringLiteral("housetype2")).mid(3, 1) == u"Z"; }
bool f_roomres::k_house() const { return ctx_.s_firm().text(QStringLiteral("housetype2")).mid(4, 1) == u"K"; }

// Maps a one-character type code to the number of its counter field: "1" to "8" give 1 to 8, and
// with g_rtex set "9" gives 9 and "A" to "F" give 10 to 15, so "C" is 12. Result 0 means the type
// has no counter, and callers also use it as false.
int f_roomres::type_number(const QString& code) const
{
    if (code.size() != 1)
        return 0;
    const QChar c = code[0];
    if (c >= u'1' && c <= u'8')
        return c.unicode() - u'0';
    if (!framework::g().inst.g_rtex)
        return 0;
    if (c == u'9')
        return 9;
    if (c >= u'A' && c <= u'F')
        return 10 + (c.unicode() - u'A');
    return 0;
}

// True for a type whose path counter moves by beds instead of by shares of a room. The code must
// have a counter number and be found by the configuration before the ninth control character is
// tested.
bool f_roomres::bed_counted(const QString& code)
{
    if (!type_number(code))
        return false;
    nelv* n = ctx_.config();
    return n && n->code(QStringLiteral("rtype"), value(code)) && n->control().mid(8, 1) == u"B";
}

// --- need tests ----------------------------------------------------------------------

bool f_roomres::general_need() const
{
    // A room may take more beds while the path has beds left to book, but also if it already holds
    // beds of this path. With beds 4 and bedsbooked 4, an empty room is refused while one holding
    // 1 bed still passes.
    const db::cursor& p = ctx_.s_reser_p();
    return num(p, "bedsbooked") < num(p, "beds") || all_rooms() || !num(*w_, "beds").is_zero() || whole_room_house();
}

bool f_roomres::group_need(int n, bool counts_whole_room) const
{
    // The same test for one group, comparing its r and b fields. book passes true for
    // counts_whole_room and bookbed false, so in a whole-room house adding single beds needs one
    // of the other reasons.
    const db::cursor& p = ctx_.s_reser_p();
    return p.number(field_n("r", n)) < p.number(field_n("b", n)) || all_rooms()
           || !w_->number(field_n("b", n)).is_zero() || (counts_whole_room && whole_room_house());
}

// --- primitives ----------------------------------------------------------------------

namespace {

// Beds of the row already given to groups 1 to 6. The beds field minus this sum is the part that
// no group holds yet, which book, bookbed and releasebed use up or test before they change the
// room's beds.
decimal assigned(const db::cursor& w)
{
    decimal s;
    for (int k = 1; k <= 6; ++k)
        s += w.number(field_n("b", k));
    return s;
}

}  // namespace

// Takes as many beds of the room as the selected group calls for, then stores the result through
// writetable. Group 10 moves bfill, group 0 the beds of an unsplit path, and groups 1 to 6 those
// of a split one. A row with fix set is left untouched.
void f_roomres::book()
{
    db::cursor& w = w_roomres();
    if (w.logical(QStringLiteral("fix")))
        return;
    const db::cursor& p = ctx_.s_reser_p();
    const bool split = p.logical(QStringLiteral("split"));
    const decimal free = num(w, "free");
    // The sized lines: a house that books by beds takes what the path still needs, and a
    // "K" house without room-type requests the persons still to be placed up to the
    // targets; each only while that is fewer than the free beds, else the whole room.
    const bool by_beds = rules.sized_book && ctx_.s_firm().text(QStringLiteral("bookroom")).startsWith(u'N');
    const bool bed_house = by_beds && !whole_room_house();
    const bool to_targets = by_beds && specialbed && k_house();
    // Entry 0 holds the target of an unsplit path and entries 1 to 6 those of the groups. Without
    // a targets callback they are zero, so the persons branches below need a negative head count
    // to apply and normally fall through.
    const std::array<decimal, 7> target = to_targets && rules.targets ? rules.targets() : std::array<decimal, 7>{};
    // Works from the free value read at the start, not from the field, so each branch may call it
    // once only. A second call would forget the first deduction from free.
    auto take = [&](const decimal& d) {
        put(w, "beds", num(w, "beds") + d);
        put(w, "free", free - d);
    };
    if (group == 10) {
        // For group 10 the remainder is persons minus booked beds. With number 5, bedsbooked 3 and
        // 4 free beds, 2 go to bfill and 2 stay free; otherwise the whole free count is taken if
        // there is need.
        const decimal rest = num(p, "number") - num(p, "bedsbooked");
        if (to_targets && rest > 0 && rest < free) {
            put(w, "bfill", num(w, "bfill") + rest);
            put(w, "free", free - rest);
        } else if (general_need() && free > 0) {
            put(w, "bfill", num(w, "bfill") + free);
            put(w, "free", decimal(0));
        }
    } else if (group == 0 && !split) {
        const decimal needed = num(p, "beds") - num(p, "bedsbooked");
        const decimal persons = target[0] - num(p, "number");
        if (bed_house && needed > 0 && needed < free) {
            take(needed);
        } else if (to_targets && persons > 0 && persons < free) {
            take(persons);
        } else if (general_need() && free > 0) {
            take(free);
            put(w, "free", decimal(0));
        }
    } else if (group >= 1 && group <= 6 && split) {
        const QString bn = field_n("b", group);
        // Beds booked in the room that no group holds. They are handed out before new ones are
        // taken, which is why the first branch requires this to be zero or less.
        const decimal unassigned = num(w, "beds") - assigned(w);
        const decimal want = p.number(bn) - p.number(field_n("r", group));
        const decimal persons = target[size_t(group)] - p.number(field_n("n", group));
        if (bed_house && want > 0 && unassigned <= 0 && want < free) {
            take(want);
            put(w, bn, w.number(bn) + want);
        } else if (to_targets && persons > 0 && persons < free) {
            take(persons);
            // Evaluated after take has raised beds, so the group also receives beds that had no
            // group before. With beds 3, 2 of them assigned, and 2 persons to place, beds becomes
            // 5 and the group gains 3.
            put(w, bn, w.number(bn) + num(w, "beds") - assigned(w));
        } else if (unassigned > 0 && want > 0) {
            // Only the split among groups changes here; beds and free stay as they are. With 2
            // unassigned beds and 1 wanted, the group gets 1.
            put(w, bn, w.number(bn) + std::min(unassigned, want));
        } else if (group_need(group, true) && free > 0) {
            take(free);
            put(w, "free", decimal(0));
            put(w, bn, w.number(bn) + num(w, "beds") - assigned(w));
        }
    }
    writetable();
}

void f_roomres::bookbed()
{
    // Adds one bed to the selected group. Rows already above 199 beds are refused. Unlike book, it
    // does not test free, which can therefore drop below zero; writetable counts beds past the
    // room's size through beyond.
    db::cursor& w = w_roomres();
    if (w.logical(QStringLiteral("fix")) || num(w, "beds") > 199)
        return;
    const db::cursor& p = ctx_.s_reser_p();
    const bool split = p.logical(QStringLiteral("split"));
    if (group == 10) {
        if (general_need()) {
            put(w, "bfill", num(w, "bfill") + 1);
            put(w, "free", num(w, "free") - 1);
        }
    } else if (group == 0 && !split) {
        if (general_need()) {
            put(w, "beds", num(w, "beds") + 1);
            put(w, "free", num(w, "free") - 1);
        }
    } else if (group >= 1 && group <= 6 && split) {
        if (group_need(group, false)) {
            const QString bn = field_n("b", group);
            // An unassigned bed is given to the group first, without booking another. Only when
            // all beds have a group does the room's count rise: beds 2 with 2 assigned becomes 3,
            // and the difference of 1 goes to the group.
            if (num(w, "beds") - assigned(w) > 0) {
                put(w, bn, w.number(bn) + 1);
            } else {
                put(w, "beds", num(w, "beds") + 1);
                put(w, "free", num(w, "free") - 1);
                put(w, bn, w.number(bn) + num(w, "beds") - assigned(w));
            }
        }
    }
    writetable();
}

void f_roomres::releasebed()
{
    // Takes one bed back from the selected group, with no step below zero. Unlike the booking
    // methods, it does not look at the path's split flag.
    db::cursor& w = w_roomres();
    if (w.logical(QStringLiteral("fix")))
        return;
    if (group == 10) {
        if (num(w, "bfill") > 0) {
            put(w, "bfill", num(w, "bfill") - 1);
            put(w, "free", num(w, "free") + 1);
        }
    } else if (group == 0) {
        // Without a group, a bed can only be released while groups 1 to 6 hold none; otherwise
        // their sum could exceed the room's beds.
        if (assigned(w).is_zero() && num(w, "beds") > 0) {
            put(w, "beds", num(w, "beds") - 1);
            put(w, "free", num(w, "free") + 1);
        }
    } else if (group >= 1 && group <= 6) {
        const QString bn = field_n("b", group);
        if (w.number(bn) > 0) {
            // Must be read before the group's count is lowered. If the room has unassigned beds,
            // the released bed joins them and the room keeps its total: beds 3 with 2 assigned
            // stays at 3. With all beds assigned, it returns to free.
            const bool unassigned = num(w, "beds") - assigned(w) > 0;
            if (!unassigned) {
                put(w, "beds", num(w, "beds") - 1);
                put(w, "free", num(w, "free") + 1);
            }
            put(w, bn, w.number(bn) - 1);
        }
    }
    writetable();
}

void f_roomres::releaseroom()
{
    // Gives back all beds of the selected kind at once. The amount is added to free before its
    // field is cleared, since it is read from that field.
    db::cursor& w = w_roomres();
    if (w.logical(QStringLiteral("fix")))
        return;
    if (group == 10) {
        put(w, "free", num(w, "free") + num(w, "bfill"));
        put(w, "bfill", decimal(0));
    } else if (group == 0) {
        // Releasing without a group also clears all six group counts, as they are parts of beds.
        // bfill is separate and stays booked.
        put(w, "free", num(w, "free") + num(w, "beds"));
        put(w, "beds", decimal(0));
        for (int k = 1; k <= 6; ++k)
            put(w, field_n("b", k), decimal(0));
    } else if (group >= 1 && group <= 6) {
        const QString bn = field_n("b", group);
        // Only this group's beds are returned; those of other groups and unassigned ones remain in
        // the room.
        const decimal b = w.number(bn);
        put(w, "free", num(w, "free") + b);
        put(w, "beds", num(w, "beds") - b);
        put(w, bn, decimal(0));
    }
    writetable();
}

void f_roomres::checknum(bool split, const std::array<decimal, 7>& numbers, const std::array<decimal, 3>& pairs)
{
    // Sets the persons and the beds needed on the path from entered numbers. Entries 0 to 5 of
    // numbers belong to groups 1 to 6, and entry 6 is the total used when the path is not split.
    db::cursor& p = ctx_.s_reser_p();
    const decimal bfill = num(p, "bfill");
    if (split) {
        decimal sum;
        for (int k = 1; k <= 6; ++k) {
            put(p, field_n("b", k), numbers[size_t(k - 1)]);
            put(p, field_n("n", k), numbers[size_t(k - 1)]);
            sum += numbers[size_t(k - 1)];
        }
        put(p, "number", sum);
        // bfill comes on top of the persons: groups of 2 and 1 with bfill 1 give number 3 and beds
        // 4.
        put(p, "beds", sum + bfill);
    } else {
        for (int k = 1; k <= 6; ++k) {
            put(p, field_n("b", k), decimal(0));
            put(p, field_n("n", k), decimal(0));
        }
        put(p, "number", numbers[6]);
        // In a whole-room house beds counts rooms, so an unsplit head count must not overwrite it.
        if (!whole_room_house())
            put(p, "beds", numbers[6] + bfill);
    }
    put(p, "d12", pairs[0]);
    put(p, "d34", pairs[1]);
    put(p, "d56", pairs[2]);
}

// --- writetable ------------------------------------------------------------------------

void f_roomres::writetable()
{
    // Without an editing callback the write goes ahead. If the callback answers false, neither the
    // stored booking nor the path's counters move.
    if (rules.editing && !rules.editing())
        return;
    db::cursor& w = w_roomres();
    db::cursor& p = ctx_.s_reser_p();
    db::cursor& head = ctx_.s_reser();
    db::cursor& firm = ctx_.s_firm();
    db::cursor& hq = room_bookings();
    const bool hotel = whole_room_house();
    const bool khouse = k_house();
    const bool spare = firm.text(QStringLiteral("st_spare")).startsWith(u'Y');
    const bool keeps_numbers = firm.text(QStringLiteral("hqinfo")).startsWith(u'Y');
    const bool numbers = specialnumber && rules.numbers_follow_beds;

    // The type used: the caller's, else the template's (one type, or one per room size).
    if (!rtypeused.trimmed().isEmpty()) {
        put(w, "rtypeused", rtypeused);
    } else if (!template_rtype.trimmed().isEmpty()) {
        const QString t = template_rtype.trimmed();
        if (t.size() == 1) {
            put(w, "rtypeused", t);
        } else {
            // A longer template has one type per room size, chosen by booked beds and capped at
            // the fifth place: 3 beds read the third character and 7 beds the fifth. The untrimmed
            // text is indexed so leading blanks keep their places. A blank or missing place gives
            // "*".
            const long long beds = num(w, "beds").to_int();
            if (beds > 0) {
                const int pos = int(std::min<long long>(beds, 5)) - 1;
                const QChar c = pos < template_rtype.size() ? template_rtype[pos] : u' ';
                put(w, "rtypeused", c == u' ' ? QStringLiteral("*") : QString(c));
            }
        }
    }

    const QString room = w.text(QStringLiteral("room"));
    const QString rtype = w.text(QStringLiteral("rtype"));
    const decimal bedcount = num(w, "bed");
    const int n = type_number(rtype);
    const bool bedtype = bed_counted(rtype);
    auto share = [&](const decimal& total) {
        // The part of the room a booking uses, at most 1: 1 bed of 4 counts 0.25 and 6 of 4 count
        // 1. A room without beds cannot be divided, so any booking there is a whole room unless
        // bedless_share_zero is set.
        if (bedcount <= 0)
            return total > 0 && !rules.bedless_share_zero ? decimal(1) : decimal(0);
        const decimal s = total / bedcount;
        return s > 1 ? decimal(1) : s;
    };
    // Beds beyond the room's size, never negative: 5 in a room of 4 give 1.
    auto beyond = [&](const decimal& total) {
        const decimal b = total - bedcount;
        return b > 0 ? b : decimal(0);
    };
    // The type exchange of a booking with type used `used` (+1 applies it, -1 undoes it).
    auto exchange = [&](const QString& used, int dir) {
        // No exchange is counted for "*", for the room's own type or for bed-counted types.
        // Otherwise, applying it lowers the own type's rtex and raises that of the type used: room
        // type 2 used as 5 moves rtex2 by -1 and rtex5 by +1.
        if (used == u"*" || used == rtype || bedtype)
            return;
        if (n)
            add(p, field_n("rtex", n), decimal(-dir));
        if (const int u = type_number(used))
            add(p, field_n("rtex", u), decimal(dir));
    };
    // Falls back to the room's own type number when the type used has none, as with "*".
    auto nbrt_of = [&](const QString& used) { return type_number(used) ? type_number(used) : n; };

    const decimal nbeds = num(w, "beds"), nfill = num(w, "bfill");
    const decimal new_total = nbeds + nfill;
    std::array<decimal, 6> nb{};
    bool any_group = false;
    for (int k = 0; k < 6; ++k) {
        nb[size_t(k)] = w.number(field_n("b", k + 1));
        any_group = any_group || !nb[size_t(k)].is_zero();
    }

    // The path's stored booking in this room, which the counters below move from.
    const QString ident = head.text(QStringLiteral("ident"));
    const decimal position = num(p, "position");
    hq.set_order(QStringLiteral("lkey"));
    // The exact seek needs the key parts at their full width, the position in 3 places and the
    // room padded to 9.
    const bool exists = hq.seek(firm.text(QStringLiteral("org")) + firm.text(QStringLiteral("firm")) + ident + row_fields::str(position, 3)
                                    + xbase::padr(room, 9),
                                db::seek_mode::exact);
    // These stay zero when nothing is stored, so the differences below then add the entire new
    // booking.
    decimal obeds, ofill;
    std::array<decimal, 6> ob{};
    QString oused;
    if (exists) {
        obeds = num(hq, "beds");
        ofill = num(hq, "bfill");
        for (int k = 0; k < 6; ++k)
            ob[size_t(k)] = hq.number(field_n("b", k + 1));
        oused = hq.text(QStringLiteral("rtypeused"));
    }
    const decimal old_total = obeds + ofill;

    // The path's counters of the room's type, by the difference to the stored booking.
    if (n) {
        const QString rtb = field_n("rtb", n);
        if (!bedtype) {
            // Swaps the old share for the new one. Going from 1 to 3 beds in a room of 4 adds 0.75
            // and takes off 0.25, so the counter rises by 0.5.
            const decimal v = num(p, rtb.toLatin1().constData()) + share(new_total) - share(old_total);
            put(p, rtb, exists ? snap(v) : v);
        } else {
            add(p, rtb, new_total - old_total);
            if (spare)
                add(p, field_n("sprt", n), beyond(new_total) - beyond(old_total), true);
        }
        // Done in two steps because the type used may have changed: the old beds leave the counter
        // of the stored type and the new ones enter that of the current type.
        if (khouse && numbers) {
            if (exists)
                add(p, field_n("nbrt", nbrt_of(oused)), -obeds, true);
            add(p, field_n("nbrt", nbrt_of(w.text(QStringLiteral("rtypeused")))), nbeds, true);
        }
    }
    // The stored exchange is undone here, before the booking row is overwritten. The new one is
    // applied only after complete_type has settled the type used; a removed booking gets none.
    if (exists)
        exchange(oused, -1);

    // The path's bed counters, by the same difference.
    if (!hotel) {
        add(p, QStringLiteral("bedsbooked"), new_total - old_total);
        for (int k = 0; k < 6; ++k)
            add(p, field_n("r", k + 1), nb[size_t(k)] - ob[size_t(k)]);
        add(p, QStringLiteral("bfill"), nfill - ofill);
        if (spare)
            add(p, QStringLiteral("sparebeds"), beyond(new_total) - beyond(old_total), true);
        if (numbers) {
            add(p, QStringLiteral("number"), nbeds - obeds, true);
            for (int k = 0; k < 6; ++k)
                add(p, field_n("n", k + 1), nb[size_t(k)] - ob[size_t(k)], true);
        }
    } else {
        // In a whole-room house bedsbooked counts room shares, and each r field counts the rooms
        // in which its group has beds. A group going from 0 to 3 beds adds 1 to its r, from 3 to 1
        // nothing, and from 1 to 0 takes 1 off.
        const decimal v = num(p, "bedsbooked") + share(new_total) - share(old_total);
        put(p, "bedsbooked", exists ? snap(v) : v);
        for (int k = 0; k < 6; ++k)
            add(p, field_n("r", k + 1), decimal(nb[size_t(k)].sign() - ob[size_t(k)].sign()));
    }

    // The booking row itself: written, appended or removed.
    const bool something = !new_total.is_zero() || any_group
                            || (rules.keep_locked_bedless && bedcount <= 0 && w.logical(QStringLiteral("fix")));
    // Fills in "*" where neither a type used nor its description is given. It must run before
    // write_fields, which copies the type to the booking row.
    auto complete_type = [&] {
        if (w.text(QStringLiteral("rtypeused")).trimmed().isEmpty() && w.text(QStringLiteral("des_rtypeu")).trimmed().isEmpty()) {
            put(w, "rtypeused", QStringLiteral("*"));
            put(w, "des_rtypeu", gridchild_descript(QStringLiteral("rtype"), QStringLiteral("*")));
        }
    };
    auto write_fields = [&] {
        put(hq, "beds", nbeds);
        put(hq, "bfill", nfill);
        for (int k = 0; k < 6; ++k)
            put(hq, field_n("b", k + 1), nb[size_t(k)]);
        put(hq, "info", w.text(QStringLiteral("info")));
        put(hq, "fix", value(w.logical(QStringLiteral("fix"))));
        put(hq, "rtypeused", w.text(QStringLiteral("rtypeused")));
        // Name and vip share one field, so both are padded to keep vip in the last 3 of 60 places.
        if (rules.name_and_vip)
            put(hq, "match1r", xbase::padr(w.text(QStringLiteral("match1r")), 57) + xbase::padr(w.text(QStringLiteral("vip")), 3));
        put(hq, "user", framework::g().user.g_user);
    };
    bool booking = false;
    if (exists) {
        if (!something) {
            row_fields::remove(hq);
            put(w, "rtypeused", QString());
            put(w, "des_rtypeu", QString());
        } else {
            complete_type();
            // Once the room has no free bed and booked is blank, its bed numbers are dropped. With
            // clear_digit_info_only, only text starting with 1 to 9 goes and other notes stay.
            // This comes before write_fields so the stored row receives the cleared text too.
            if (keeps_numbers && !w.text(QStringLiteral("info")).trimmed().isEmpty() && w.text(QStringLiteral("booked")).trimmed().isEmpty()
                && num(w, "free") <= 0) {
                const QString first = w.text(QStringLiteral("info")).left(1);
                if (!rules.clear_digit_info_only || (first >= u"1" && first <= u"9"))
                    put(w, "info", QString());
            }
            write_fields();
            put(hq, "mix", value(w.logical(QStringLiteral("mix"))));
            // A kept booking takes the time of its every change; one left as stored stays.
            if (hq.state() != db::row_state::stored)
                put(hq, "cdate", os::clock::now_value());
            exchange(w.text(QStringLiteral("rtypeused")), 1);
            booking = true;
        }
    } else if (something) {
        complete_type();
        hq.append();
        put(hq, "org", firm.text(QStringLiteral("org")));
        put(hq, "firm", firm.text(QStringLiteral("firm")));
        put(hq, "ident", ident);
        put(hq, "position", position);
        put(hq, "room", room);
        write_fields();
        // A new booking also inherits the path's mix flag and passes it back to the row; an
        // existing one follows the row alone.
        const bool mix = w.logical(QStringLiteral("mix")) || p.logical(QStringLiteral("mix"));
        put(hq, "mix", value(mix));
        put(w, "mix", value(mix));
        put(hq, "wdate", os::clock::now_value());
        exchange(w.text(QStringLiteral("rtypeused")), 1);
        booking = true;
    }

    if (booking) {
        // Bed numbers: free numbers of the room handed out in ascending order. A number the
        // row still gives that another booking holds (stored by another desk since it was
        // given) is no longer the path's to keep.
        std::vector<bool> taken(100, false);
        // The flag vectors have 100 places and are indexed by bed number, so the numbers parsed
        // must lie between 0 and 99.
        for (int v : engines::room_booking_check::bed_numbers(w.text(QStringLiteral("infoothers"))))
            taken[size_t(v)] = true;
        std::vector<int> held;
        for (int v : engines::room_booking_check::bed_numbers(w.text(QStringLiteral("info"))))
            if (!taken[size_t(v)])
                held.push_back(v);
        const long long total = new_total.ceiling(0).to_int();
        // Becomes negative when more numbers are held than beds are booked. Then none are added,
        // and the list is cut to the total when it is written.
        long long needed = total - static_cast<long long>(held.size());
        // Numbers are handed out only while the room is not fully booked and the count held does
        // not already match.
        if (head.text(QStringLiteral("quota")) != u"0" && keeps_numbers && bedcount > new_total && static_cast<long long>(held.size()) != total) {
            std::vector<bool> mine(100, false);
            for (int v : held)
                mine[size_t(v)] = true;
            std::vector<int> added;
            // Takes the lowest numbers neither held nor taken. In a room of 6 with 1 taken, 3 held
            // and 3 beds booked, it adds 2 and 4.
            for (int b = 1; b <= bedcount.to_int() && b <= 99 && needed > 0; ++b)
                if (!taken[size_t(b)] && !mine[size_t(b)]) {
                    added.push_back(b);
                    --needed;
                }
            // Single digits go first, because a bare digit after "/12" would run into it as
            // "/123". Within each size held numbers precede added ones: held 3 and 12 with added 2
            // and 11 give "32/12/11".
            std::vector<int> seq;
            for (int v : held)
                if (v < 10)
                    seq.push_back(v);
            for (int v : added)
                if (v < 10)
                    seq.push_back(v);
            for (int v : held)
                if (v >= 10)
                    seq.push_back(v);
            for (int v : added)
                if (v >= 10)
                    seq.push_back(v);
            QString out;
            for (size_t i = 0; i < seq.size() && static_cast<long long>(i) < total; ++i)
                out += bed_text(seq[i]);
            put(w, "info", out);
            put(hq, "info", out);
        }
        // The booking's gender.
        decimal m, f;
        for (int k = 0; k < 6; ++k) {
            if (w_sex[size_t(k)] == u'1')
                m += nb[size_t(k)];
            if (w_sex[size_t(k)] == u'2')
                f += nb[size_t(k)];
        }
        // The value is "1" or "2" only if the groups with that w_sex account for all beds.
        // Unassigned beds belong to no group, so 2 of 3 beds in such groups give "3".
        put(hq, "sex", m == nbeds ? QStringLiteral("1") : (f == nbeds ? QStringLiteral("2") : QStringLiteral("3")));
    }

    // The beds the path needs.
    const bool split = p.logical(QStringLiteral("split"));
    if (!hotel && !khouse) {
        if (!split) {
            const decimal booked = num(p, "bedsbooked");
            // The beds needed never fall below those booked. Otherwise they return to bedsfocus if
            // that is larger: with bedsfocus 4, a release that leaves 2 booked gives 4.
            if (num(p, "beds") < booked) {
                put(p, "beds", booked);
            } else {
                put(p, "beds", std::max(bedsfocus, booked));
                if (noroomcheck && ofill > nfill) {
                    // A lowered bfill reduces the need as well. bedsfocus drops by the same
                    // amount, or the next call would raise beds again.
                    const decimal d = ofill - nfill;
                    put(p, "beds", std::max(num(p, "beds") - d, decimal(0)));
                    bedsfocus = std::max(bedsfocus - d, decimal(0));
                }
            }
        } else {
            decimal sum;
            for (int k = 1; k <= 6; ++k) {
                const decimal b = p.number(field_n("b", k)), r = p.number(field_n("r", k));
                // The same rule for each group: b 2 with r 3 becomes 3, while b 3 with r 1 and
                // bfocus 2 becomes 2.
                const decimal v = b < r ? r : std::max(bfocus[size_t(k - 1)], r);
                put(p, field_n("b", k), v);
                sum += v;
            }
            put(p, "beds", sum + num(p, "bfill"));
        }
    } else if (khouse) {
        if (!specialbed) {
            const decimal rooms = hq_.bedsarerooms();
            if (!(rooms == num(p, "beds"))) {
                put(p, "beds", rooms);
                if (split) {
                    // Group 1 takes whatever the other groups and bfill leave, so the parts still
                    // add up to beds: 5 rooms, bfill 1 and 2 in groups 2 to 6 leave 2 for b1.
                    decimal b1 = rooms - num(p, "bfill");
                    for (int k = 2; k <= 6; ++k)
                        b1 -= p.number(field_n("b", k));
                    put(p, "b1", b1);
                }
            }
        } else {
            // With specialbed the need simply follows the booking, per group as well, so nothing
            // remains open after a write.
            put(p, "beds", num(p, "bedsbooked"));
            if (split)
                for (int k = 1; k <= 6; ++k)
                    put(p, field_n("b", k), p.number(field_n("r", k)));
        }
    } else {
        put(p, "beds", hq_.bedsarerooms());
    }

    // The path's allocation states.
    if (rules.path_states)
        hq_.roomstatus();
    // Called last, so the callback finds the booking and the path's counters already updated.
    if (rules.written)
        rules.written();
}

void f_roomres::roomstatus()
{
    // Derives the head's two allocation states from its paths: a state shared by all paths is
    // kept, and differing ones give "1". Paths with "2" and "2" give "2", while "2" and "3" give
    // "1", which no later path can undo.
    db::cursor& head = ctx_.s_reser();
    db::cursor& paths = ctx_.s_reser_p();
    const QString prefix = head.text(QStringLiteral("org")) + head.text(QStringLiteral("firm")) + head.text(QStringLiteral("ident"));
    QString bed, rtype;
    bool first = true;
    {
        db::order_guard keep(paths);
        paths.set_order(QStringLiteral("lkey"));
        if (paths.seek(prefix))
            paths.scan_while([&](const db::cursor& c) { return c.text(QStringLiteral("org")) + c.text(QStringLiteral("firm")) + c.text(QStringLiteral("ident")) == prefix; },
                             [&](db::cursor& c) {
                                 const QString b = c.text(QStringLiteral("st_hqbed")), r = c.text(QStringLiteral("st_hqrtype"));
                                 if (first) {
                                     bed = b;
                                     rtype = r;
                                     first = false;
                                 } else {
                                     if (b != bed)
                                         bed = QStringLiteral("1");
                                     if (r != rtype)
                                         rtype = QStringLiteral("1");
                                 }
                                 return true;
                             });
    }
    // A head without paths gets blank states.
    if (first)
        bed = rtype = QStringLiteral(" ");
    // Tested after the scan because "U" replaces whatever the paths gave.
    if (head.text(QStringLiteral("reduce_q")) == u"U")
        bed = rtype = QStringLiteral("U");
    put(head, "st_hqbed", bed);
    put(head, "st_hqrtype", rtype);
}
