/*
 * Works out free counts from stored night totals and then corrects the groups, a night with a
 * guest number, that the totals cannot answer alone. Load fills the stored sets, subtract takes
 * the booked amounts off, and pending, groups and skipped collect groups into a key list. Holders
 * then reports the open allotment of the groups not in that list. The list must be sorted by
 * key_less whenever it is searched, so the methods that add to an existing list sort it again.
 */
#include "engines/availability/fb_totals.h"

#include <algorithm>
#include <array>


#include "platform/db/cursor.h"
#include "platform/db/night_totals.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines::availability {

namespace {

// Night first, then guest number. The sorts, the binary searches and the removal of duplicates all
// rest on this one order.
bool key_less(const fb_totals::group_key& a, const fb_totals::group_key& b)
{
    return a.night != b.night ? a.night < b.night : a.guest_r < b.guest_r;
}

// Equal keys must be neighbours for unique to drop them, so the sort comes first.
void sort_keys(std::vector<fb_totals::group_key>& keys)
{
    std::sort(keys.begin(), keys.end(), key_less);
    keys.erase(std::unique(keys.begin(), keys.end(),
                           [](const fb_totals::group_key& a, const fb_totals::group_key& b) {
                               return a.night == b.night && a.guest_r == b.guest_r;
                           }),
               keys.end());
}

}  // namespace

// Corrects for unsaved edits of the day rows. The stored image is reported with +1 to undo what
// the totals contain and the current one with -1 to apply what the buffer holds: a row changed
// from 2 to 3 beds gives 2 back and takes 3. A new row has only the second step, a deleted one
// only the first. Allotment rows add just their key.
void fb_totals::pending(const db::cursor& days, const fb_day_walk& walk, const fb_day_walk::options& w,
                        std::vector<group_key>& keys, const std::function<void(const fb_day_walk::row&, int)>& image)
{
    if (!days.has_pending())
        return;
    const size_t before = keys.size();
    fb_day_walk::row r;
    days.visit_pending([&](const db::pending_view& p) {
        // The stored and the current image are tested separately, since an edit may move a row
        // into or out of the window or to another guest number; then both groups are noted.
        if (!p.stored.empty() && !p.stored_deleted && walk.image_row(w, p.stored, r)) {
            keys.push_back({r.night, r.guest_r});
            if (!r.allotment)
                image(r, +1);
        }
        if (!p.deleted && walk.image_row(w, p.current, r)) {
            keys.push_back({r.night, r.guest_r});
            if (!r.allotment)
                image(r, -1);
        }
    });
    // Nothing was added when the size is unchanged, and the list keeps its order.
    if (keys.size() != before)
        sort_keys(keys);
}

// The number of types is not part of the key but compared by size: sets read for 15 types also
// serve a count of 5, while sets read for 5 are read again for 8. A refusal by read_booked is
// remembered as well and returned without another read.
bool fb_totals::stored::load(db::session& s, unsigned long long stamp, const fb_day_walk::options& w, int types)
{
    const int wanted = types;
    const of key{w.house, w.first.jdn(), w.last.jdn(), w.today.jdn(), w.hour, stamp};
    if (loaded_ && key == of_ && wanted <= types_)
        return kept_;
    // Cleared before the reads, so that an exception part way leaves the sets marked as not
    // loaded.
    loaded_ = false;
    nights_.clear();
    holders_.clear();
    // The segment's nights are offsets from the window's first night, so they go with the old
    // window.
    segment_read_ = false;
    segment_.clear();
    nights_.reserve(size_t(std::max<int64_t>(0, w.last - w.first + 1)));
    kept_ = db::night_totals::read_booked(s, w.house.org(), w.house.firm(), w.first, w.last, wanted,
                                          [&](const db::night_totals::booked& n) { nights_.push_back(n); });
    if (kept_)
        db::night_totals::holders(s, w.house.org(), w.house.firm(), w.first, w.last, w.today, w.hour, wanted,
                                  [&](const db::night_totals::holder& h) { holders_.push_back(h); });
    of_ = key;
    loaded_ = true;
    types_ = wanted;
    return kept_;
}

// The free counts lie night after night, cols numbers each: with 4 columns night 2 starts at index
// 8. The types fill the first columns; a negative beds_col means that no beds are counted.
void fb_totals::subtract(const stored& sets, const fb_day_walk::options& w, int nights, int types, int beds_col, int cols,
                         std::vector<long long>& free)
{
    // Stored beds and room-type units are thousandths, the counts' units.
    constexpr long long beds_unit = fb_day_walk::unit / 1000;
    for (const db::night_totals::booked& n : sets.nights()) {
        const long long k = n.regdate - w.first;
        // A night outside the window has no place in the array and is passed over.
        if (k < 0 || k >= nights)
            continue;
        long long* f = &free[size_t(k) * size_t(cols)];
        for (int t = 0; t < types; ++t)
            f[t] -= n.rt[size_t(t)];
        if (beds_col >= 0)
            f[beds_col] -= n.beds * beds_unit;
    }
}

// Lists the groups that a request treats apart: the nights of its own guest number and those of
// the segment it leaves out. The sets must have been loaded for the same window first, because the
// kept segment is checked by ident and position only.
std::vector<fb_totals::group_key> fb_totals::groups(db::session& s, stored& sets, const fb_day_walk::options& w, const picks& p)
{
    std::vector<group_key> out;
    if (!p.own.isEmpty())
        for (const xbase::date& d : db::night_totals::nights_of(s, w.house.org(), w.house.firm(), w.first, w.last, p.own))
            out.push_back({int(d - w.first), p.own});
    if (p.skip_position == 0)
        return out;
    // The left-out segment's nights: a range of its own key (house, ident, position, night),
    // not of the window's day rows, which a DISTINCT over the window made the plan read.
    // Equal groups are merged below.
    if (!sets.segment_read_ || sets.segment_ident_ != p.skip_ident || sets.segment_position_ != p.skip_position) {
        const int guest_width = s.width_of(QStringLiteral("s_reser_d"), QStringLiteral("guest_r"));
        sets.segment_.clear();
        db::night_totals::segment_nights(s, w.house.org(), w.house.firm(), p.skip_ident, p.skip_position, w.first, w.last,
                                         [&](const xbase::date& night, const QString& guest_r) {
                                             // Padded to the field width, so that the key equals
                                             // the guest number as a day row holds it.
                                             sets.segment_.push_back({int(night - w.first), xbase::padr(guest_r, guest_width)});
                                         });
        sets.segment_read_ = true;
        sets.segment_ident_ = p.skip_ident;
        sets.segment_position_ = p.skip_position;
    }
    out.insert(out.end(), sets.segment_.begin(), sets.segment_.end());
    sort_keys(out);
    return out;
}

// Leaves out the rows of one regcode. A group that is already listed, has a holder or contains an
// allotment row of that regcode goes to the key list; the rows of the other groups are handed to
// give_back one by one. The key list must come in sorted.
void fb_totals::skipped(db::session& s, const stored& sets, const fb_day_walk::options& w, const QString& regcode,
                        std::vector<group_key>& keys,
                        const std::function<void(int night, long long beds, const long long* rt)>& give_back)
{
    const int guest_width = s.width_of(QStringLiteral("s_reser_d"), QStringLiteral("guest_r"));
    std::vector<group_key> held;
    held.reserve(sets.holders().size());
    for (const db::night_totals::holder& h : sets.holders())
        held.push_back({int(h.regdate - w.first), xbase::padr(h.guest_r, guest_width)});
    std::sort(held.begin(), held.end(), key_less);
    // The row array has a fixed number of types, so a larger request is cut to it before the
    // columns are named.
    const int types = std::clamp(w.types, 0, db::night_totals::types);
    QString sql = QStringLiteral("SELECT regdate, guest_r, quota, beds");
    for (int t = 1; t <= types; ++t)
        sql += QStringLiteral(", rt%1").arg(t);
    sql += QStringLiteral(" FROM s_reser_d WHERE org = ? AND firm = ? AND regdate BETWEEN ? AND ? AND regcode = ?");
    // the rows by group: a group is counted from its rows or given back whole, never both
    struct skipped_row {
        group_key key;
        bool allotment;
        long long beds;
        std::array<long long, db::night_totals::types> rt;
    };
    std::vector<skipped_row> found;
    s.read_cells(sql, {xbase::value(w.house.org()), xbase::value(w.house.firm()), xbase::value(w.first), xbase::value(w.last),
                       xbase::value(regcode)},
                 [&](const db::session::cells& r) {
                     skipped_row x{{int(r.date(0) - w.first), xbase::padr(r.text(1), guest_width)}, r.text_is(2, u"0"),
                                   fb_day_walk::units(r.number(3)), {}};
                     for (int t = 0; t < types; ++t)
                         x.rt[size_t(t)] = fb_day_walk::units(r.number(4 + t));
                     found.push_back(std::move(x));
                     return true;
                 });
    // Brings the rows of one group together, which the loop below needs to treat them as one run.
    std::stable_sort(found.begin(), found.end(), [](const skipped_row& a, const skipped_row& b) { return key_less(a.key, b.key); });
    std::vector<group_key> walked;
    for (size_t i = 0, end = 0; i < found.size(); i = end) {
        const group_key& k = found[i].key;
        bool walk = std::binary_search(keys.begin(), keys.end(), k, key_less)
                    || std::binary_search(held.begin(), held.end(), k, key_less);
        // an allotment row of the type leaves its holder's allotment short
        for (end = i; end < found.size() && found[end].key.night == k.night && found[end].key.guest_r == k.guest_r; ++end)
            walk = walk || found[end].allotment;
        if (walk) {
            walked.push_back(k);
            continue;
        }
        for (size_t j = i; j < end; ++j)
            give_back(k.night, found[j].beds, found[j].rt.data());
    }
    // Added only after the loop, since the binary searches above need the list unchanged and in
    // order.
    if (!walked.empty()) {
        keys.insert(keys.end(), walked.begin(), walked.end());
        sort_keys(keys);
    }
}

// Reports what each holder's allotment still has open, never below zero: 5000 units allotted and
// 3000 booked leave 2000, while 2000 against 3000 leave 0. Groups in the key list are passed over.
// The request's own guest number is not reported either; its nights join the list.
void fb_totals::holders(const stored& sets, const fb_day_walk::options& w, const QString& own, std::vector<group_key>& keys,
                        const std::function<void(int night, long long beds, const long long* rt)>& on_open)
{
    constexpr long long beds_unit = fb_day_walk::unit / 1000;
    std::array<long long, db::night_totals::types> rt{};
    std::vector<group_key> own_nights;
    for (const db::night_totals::holder& h : sets.holders()) {
        group_key k{int(h.regdate - w.first), h.guest_r};
        if (std::binary_search(keys.begin(), keys.end(), k, key_less))
            continue;
        if (!own.isEmpty() && k.guest_r == own) {
            // Set aside until the loop ends, because adding to the list now would break the order
            // that the search relies on.
            own_nights.push_back(std::move(k));
            continue;
        }
        // only the types the count asked for: the sets may hold more
        for (size_t t = 0; t < rt.size(); ++t)
            rt[t] = int(t) < w.types ? std::max<long long>(0, h.allot_rt[t] - h.booked_rt[t]) : 0;
        on_open(k.night, std::max<long long>(0, h.allot_beds - h.booked_beds) * beds_unit, rt.data());
    }
    if (!own_nights.empty()) {
        keys.insert(keys.end(), own_nights.begin(), own_nights.end());
        sort_keys(keys);
    }
}

}  // namespace engines::availability
