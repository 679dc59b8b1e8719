// f_roomres: the preferred-room optimisation, a choice of wholly free rooms whose beds hold a
// number of guests with the fewest fill beds.
#include <algorithm>

#include "engines/common/row_fields.h"
#include "engines/reservation/f_roomres.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

using engines::common::row_fields;

namespace {

// Separates the entries of the filter strings that come in and the rooms of the list that goes
// out.
const QChar sep(0x00AC);

struct opt_room {
    long long recno = 0;
    QString room, rtype, building, floor, corridor;
    long long bed = 0;
    bool whole = false;   // wholly free
};

// Rooms by bed count, and the plan of bed counts chosen.
struct sizing {
    // Indexed by bed count, so entry 0 stays unused. There are at least 21 entries, which lets
    // count[1] be read without a check even when there are no rooms.
    std::vector<long long> count = std::vector<long long>(21, 0);
    long long total = 0;
    int size() const { return int(count.size()) - 1; }
    void add(long long bed)
    {
        if (bed > size())
            count.resize(size_t(bed) + 1, 0);
        ++count[size_t(bed)];
        total += bed;
    }
};

// The planner works on bed counts, not on particular rooms; opt_rooms later matches each count in
// plan to a room. g is the number of guests still without a bed, and drops below zero when the
// last room leaves fill beds.
struct planner {
    sizing t;
    std::vector<long long> plan;
    long long g = 0;
    bool perfect = false;

    void take(long long k)
    {
        --t.count[size_t(k)];
        t.total -= k;
        plan.push_back(k);
        g -= k;
    }
    // Looks for one room size that holds the whole party with no bed over, largest size first. For
    // 6 guests and two 3-bed rooms, 6 % 3 is 0 and 6 / 3 = 2 rooms are there, so both are taken.
    bool perfect_fit()
    {
        for (int k = t.size(); k >= 1; --k)
            if (t.count[size_t(k)] > 0 && g % k == 0 && g / k <= t.count[size_t(k)]) {
                for (long long i = g / k; i > 0; --i)
                    take(k);
                g = 0;
                perfect = true;
                return true;
            }
        return false;
    }
    // Takes one room per pass and starts again from the largest size, as each take changes g and
    // the counts. It may stop with g above zero; opt_rooms places that remainder.
    void greedy()
    {
        bool took = true;
        while (took && g > 0) {
            took = false;
            for (int k = t.size(); k >= 1 && !took; --k) {
                auto& c = t.count;
                if (c[size_t(k)] == 0)
                    continue;
                const long long before = c[size_t(k)];
                // One room of size k is taken out for the tests below, so they see only what would
                // be left, and is put back after them.
                --c[size_t(k)];
                // At most one fill bed is allowed, and no room is taken while another one fits the
                // remaining guests exactly.
                const bool a = k <= g + 1 && (g > t.size() || c[size_t(g)] == 0);
                // Refuses size k when all rooms of the other sizes add up to exactly g. With rooms
                // of 4, 3 and 2 beds and 5 guests, the 4 is passed over because 3 + 2 fills up;
                // the plan becomes 3, 2.
                const bool b = t.total - k * before != g;
                const long long r = g - k;
                const bool in_range = r >= 1 && r <= k + 1 && r <= t.size();
                // A small remainder must have a room of exactly its size left. A remainder of 1 is
                // let through, and opt_rooms deals with it by planning again.
                const bool cc = !in_range || r == 1 || c[size_t(r)] > 0;
                ++c[size_t(k)];
                if (a && b && cc) {
                    take(k);
                    took = true;
                }
            }
        }
    }
    bool run()
    {
        if (!perfect_fit())
            greedy();
        return perfect;
    }
    // Takes the smallest room that holds everyone left; if none is large enough, nothing changes.
    void rest_into_one()
    {
        for (long long k = std::max<long long>(g, 1); k <= t.size(); ++k)
            if (t.count[size_t(k)] > 0) {
                take(k);
                return;
            }
    }
};

}  // namespace

QString f_roomres::opt_rooms(const QString& prefroom, const QString& prefrtype, long long guests, const QString& buildings,
                             const QString& floors, const QString& corridors)
{
    if (prefroom.trimmed().isEmpty() || guests <= 0)
        return prefroom;
    // only a list that begins "*OPT" is chosen here: its first line tells, a long list of rooms
    // is not split for it
    if (!first_line(prefroom).toUpper().startsWith(QLatin1String("*OPT")))
        return prefroom;
    const QStringList lines = line_list(prefroom);
    const bool stop = lines.size() > 1 && lines.back().toUpper() == QLatin1String("*STOP");
    const QStringList types = line_list(prefrtype);
    auto items = [](const QString& f) { return f.isEmpty() ? QStringList() : f.split(sep); };
    const QStringList fb = items(buildings), ff = items(floors), fc = items(corridors);

    db::cursor& w = w_roomres();
    w.set_order(QStringLiteral("room"));
    std::vector<opt_room> rooms;
    w.scan({}, [&](db::cursor& c) {
        opt_room r;
        r.recno = c.recno();
        // Left untrimmed, unlike the fields below, because named() compares it with a blank-padded
        // key.
        r.room = c.text(QStringLiteral("room"));
        r.rtype = c.text(QStringLiteral("rtype")).trimmed();
        r.building = c.text(QStringLiteral("building")).trimmed();
        r.floor = c.text(QStringLiteral("floor")).trimmed();
        r.corridor = c.text(QStringLiteral("corridor")).trimmed();
        r.bed = c.number(QStringLiteral("bed")).to_int();
        r.whole = !c.logical(QStringLiteral("fix")) && !c.logical(QStringLiteral("q_other")) && r.bed > 0
                  && c.number(QStringLiteral("free")).to_int() == r.bed;
        rooms.push_back(r);
        return true;
    });
    // Padding the line keeps a short room name from matching a longer one that starts the same
    // way. The pointer stays valid because rooms no longer grows after the scan.
    auto named = [&](const QString& line) -> opt_room* {
        const QString key = xbase::padr(line, template_entry_width);
        for (opt_room& r : rooms)
            if (r.room.startsWith(key))
                return &r;
        return nullptr;
    };
    auto passes = [&](const opt_room& r) {
        return (types.isEmpty() || types.contains(r.rtype)) && (fb.isEmpty() || fb.contains(r.building))
               && (ff.isEmpty() || ff.contains(r.floor)) && (fc.isEmpty() || fc.contains(r.corridor));
    };

    planner p;
    // Runs parallel to rooms, so that a room listed twice, or both listed and passing the filters,
    // adds its beds once.
    std::vector<bool> counted(rooms.size(), false);
    for (int i = 1; i < lines.size(); ++i)
        if (opt_room* r = named(lines[i]); r && r->whole && !counted[size_t(r - rooms.data())]) {
            counted[size_t(r - rooms.data())] = true;
            p.t.add(r->bed);
        }
    // Other rooms join in when the list names none, or has too few beds and does not end in *STOP.
    // The filters apply to these rooms only, not to the listed ones.
    if (lines.size() == 1 || (p.t.total < guests && !stop))
        for (size_t i = 0; i < rooms.size(); ++i)
            if (!counted[i] && rooms[i].whole && passes(rooms[i])) {
                counted[i] = true;
                p.t.add(rooms[i].bed);
            }
    // With no bed to spare there is nothing to choose between, so the list goes back unchanged and
    // no room is marked.
    if (p.t.total <= guests)
        return prefroom;

    // Kept because planning uses up the counts, and a second attempt must start from all rooms.
    const sizing full = p.t;
    p.g = guests;
    p.run();
    // One guest is left and no single room. Planning for one guest more may cost just one fill
    // bed: with rooms of 4, 3 and 3 beds and 5 guests, the first plan takes 4 and leaves 1, while
    // planning for 6 gives 3 + 3. The new plan counts only if it comes out exactly.
    if (p.g == 1 && p.t.count[1] == 0) {
        planner again;
        again.t = full;
        again.g = guests + 1;
        again.run();
        if (again.g == 0)
            p = again;
    }
    if (p.g > 0 && !p.perfect)
        p.rest_into_one();
    // No single room holds the remainder, so the largest one is filled and the rest tried again.
    // Each round uses up a room, so the loop ends.
    while (p.g > 0 && !p.perfect) {
        int k = p.t.size();
        while (k >= 1 && p.t.count[size_t(k)] == 0)
            --k;
        if (k < 1)
            break;
        p.take(k);
        if (p.g > 0)
            p.rest_into_one();
    }

    QString out;
    auto choose = [&](opt_room& r, const QString& as) {
        out += as + sep;
        // Clearing whole keeps the room from serving a second entry of the plan; the fix flag in
        // the table does the same for later calls, which read it in the scan.
        r.whole = false;
        w.go_record(r.recno);
        row_fields::put(w, QStringLiteral("fix"), true);
    };
    std::vector<bool> used(size_t(lines.size()), false);
    bool from_list = false;
    // Listed rooms come first, in list order within each bed count, and are written as the list
    // spells them.
    for (long long k : p.plan)
        for (int i = 1; i < lines.size(); ++i) {
            opt_room* r = used[size_t(i)] ? nullptr : named(lines[i]);
            if (r && r->whole && r->bed == k) {
                used[size_t(i)] = true;
                choose(*r, lines[i]);
                from_list = true;
                break;
            }
        }
    if (!from_list)
        for (long long k : p.plan)
            for (opt_room& r : rooms)
                if (r.whole && r.bed == k && passes(r)) {
                    choose(r, xbase::rtrim(r.room.left(6)));
                    break;
                }
    if (out.endsWith(sep))
        out.chop(1);
    // The *STOP line is carried over, while the *OPT line is dropped from the result.
    if (stop)
        out += sep + QStringLiteral("*STOP");
    return out;
}
