/*
 * Adds up allotment, bookings and options per day for blocks of guests and writes them to
 * w_blockdata. getblocks first fills the member map from the configuration, because gc2block finds
 * a guest's block through it. Allotments and guest day rows are then gathered in one map keyed by
 * block and day offset from arrival, reduced to one total per day and written out. Guest rows are
 * summed in fb_day_walk's units and rounded to whole numbers only once their sums are complete.
 * The member map is cleared at the end, after which gc2block finds no block for any code.
 */
#include "engines/availability/fb_blocks.h"

#include <set>

#include <QSet>

#include "engines/availability/fb_config.h"
#include "engines/availability/fb_day_walk.h"
#include "engines/availability/fb_house.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines::availability {

namespace {

constexpr long long unit = fb_day_walk::unit;

bool is_sub_block(const QString& control)
{
    return control.left(4).compare(QStringLiteral("*SUB"), Qt::CaseInsensitive) == 0;
}

long long as_units(const xbase::value& v)
{
    return v.is_numeric() ? fb_day_walk::units(v.number()) : 0;
}

QString as_text(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }

// Numbered column names for a SELECT: prefix rt, from 1, count 3 gives "rt1, rt2, rt3".
QString column_list(const char* prefix, int from, int count)
{
    QStringList cols;
    for (int i = 0; i < count; ++i)
        cols << QStringLiteral("%1%2").arg(QString::fromLatin1(prefix)).arg(from + i);
    return cols.join(QStringLiteral(", "));
}

}  // namespace

// A member may be a guest code or # followed by a guest number, so its width is one more than that
// of the guest number.
fb_blocks::fb_blocks(db::session& s, fb_config& cfg)
    : s_(s), cfg_(cfg), block_w_(s.width_of(QStringLiteral("s_quota"), QStringLiteral("reg"))),
      guestcode_w_(s.width_of(QStringLiteral("s_guest"), QStringLiteral("guestcode"))),
      member_w_(1 + s.width_of(QStringLiteral("s_guest"), QStringLiteral("guest")))
{
}

// Cut and padded to the width of s_quota's reg, so that a code from the configuration and one from
// an allotment row make the same map key.
QString fb_blocks::block_code(const QString& code) const { return xbase::padr(code.left(block_w_), block_w_); }

const QString& fb_blocks::no_block()
{
    static const QString v = QStringLiteral("k(h._='?&B");
    return v;
}

const QString& fb_blocks::pseudo_guest()
{
    static const QString v = QStringLiteral("12345&ABCD");
    return v;
}

// Units to a whole number, halves away from zero. Integer division cuts toward zero, so a negative
// value is negated, rounded and negated back: two and a half gives 3, minus two and a half gives
// -3.
long long fb_blocks::whole(long long u)
{
    return u >= 0 ? (u + unit / 2) / unit : -((-u + unit / 2) / unit);
}

// A code that is missing and one whose control is blank both give the fallback.
QString fb_blocks::feature(fb_config& cfg, const QString& code, const QString& fallback)
{
    std::optional<QString> c = cfg.control(QStringLiteral("gcodebfeat"), code);
    QString v = c ? xbase::alltrim(*c) : QString();
    return v.isEmpty() ? fallback : v;
}

QString fb_blocks::option_text(fb_config& cfg)
{
    return feature(cfg, QStringLiteral("regcode"), QStringLiteral("21"));
}

// The options are one text searched for the row's code, so a setting of "21,22" takes rows of
// either code.
bool fb_blocks::is_option(const QString& options, const QString& regcode)
{
    // Every text contains the empty one: a row without a code would always be an option.
    return !xbase::alltrim(regcode).isEmpty() && options.contains(regcode);
}

fb_blocks::guest_codes::guest_codes(db::session& s, const framework::house_key& guest_file)
    : s_(s), guest_file_(guest_file)
{
}

// A guest that is not on file is cached as well, as an empty optional, so a guest with many day
// rows costs one query either way. The code is read before the cursor is closed.
std::optional<QString> fb_blocks::guest_codes::code_of(const QString& guest)
{
    auto it = cache_.find(guest);
    if (it != cache_.end())
        return *it;
    static const QString alias = QStringLiteral("fb_guest_q");
    db::cursor& q = s_.query(alias, QStringLiteral("SELECT guestcode FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"),
                             {xbase::value(guest_file_.org()), xbase::value(guest_file_.firm()), xbase::value(s_.padded(QStringLiteral("s_guest"), QStringLiteral("guest"), guest))});
    std::optional<QString> code;
    if (q.go_top())
        code = as_text(q.get(0));
    s_.close(alias);
    cache_.insert(guest, code);
    return code;
}

// Reports the day rows of the allotments whose reg `takes` accepts, one call of `add` per row. The
// window is half open: the departure day does not count. Slot counts arrive as whole numbers, not
// in units.
void fb_blocks::allotment_days(db::session& s, const framework::house_key& house,
                               const xbase::date& arrival, const xbase::date& departure,
                               const std::function<bool(const QString&)>& takes,
                               const std::function<void(const QString&, const xbase::date&, const sums&)>& add)
{
    if (departure <= arrival)
        return;
    const xbase::value o(house.org()), f(house.firm());
    static const QString heads = QStringLiteral("fb_quota_q");
    // The accepted allotments are collected first and their cursor closed; the day rows then take
    // one query per allotment.
    std::vector<std::pair<QString, QString>> taken;  // ident, reg
    {
        db::cursor& q = s.query(heads, QStringLiteral("SELECT ident, reg FROM s_quota WHERE org = ? AND firm = ?"), {o, f});
        for (bool on = q.go_top(); on; on = q.skip()) {
            QString reg = as_text(q.get(1));
            if (takes(reg))
                taken.emplace_back(as_text(q.get(0)), reg);
        }
        s.close(heads);
    }
    static const QString days = QStringLiteral("fb_quota_d_q");
    const QString sql = QStringLiteral("SELECT regdate, %1 FROM s_quota_d WHERE org = ? AND firm = ? AND ident = ? "
                                       "AND regdate >= ? AND regdate < ?")
                            .arg(column_list("quota_", 0, columns));
    for (const auto& [ident, reg] : taken) {
        db::cursor& q = s.query(days, sql, {o, f, xbase::value(ident), xbase::value(arrival), xbase::value(departure)});
        for (bool on = q.go_top(); on; on = q.skip()) {
            sums slot_counts{};
            for (int k = 0; k < columns; ++k) {
                xbase::value v = q.get(k + 1);
                // Each slot is rounded on its own before anything is summed, and a value that is
                // not a number counts 0.
                slot_counts[size_t(k)] = v.is_numeric() ? v.number().round(0).to_int() : 0;
            }
            add(reg, q.get(0).day(), slot_counts);
        }
        s.close(days);
    }
}

// The first code wins; guestcode2 is tried only when the first finds no member. The answer depends
// on members_, which getblocks fills and clears.
QString fb_blocks::gc2block(const QString& guestcode, const std::optional<QString>& guestcode2) const
{
    auto lookup = [&](const QString& code) -> std::optional<QString> {
        const QString key = xbase::padr(code.left(guestcode_w_), guestcode_w_);
        auto it = members_.lower_bound(key);
        // Members are padded to their own width, so the key is compared as a beginning. Texts that
        // begin with the key sort directly from its lower bound on, so testing that single entry
        // is enough.
        if (it != members_.end() && it->first.startsWith(key))
            return it->second;
        return std::nullopt;
    };
    if (auto b = lookup(guestcode))
        return *b;
    if (guestcode2)
        if (auto b = lookup(*guestcode2))
            return *b;
    return no_block();
}

namespace {

// The member map of the blocks that count: every block but the sub-blocks, or only the
// chosen one (member, `member_w` characters -> block code).
std::map<QString, QString> block_members(const std::vector<fb_config::code_row>& entries, const QString& chosen, int member_w,
                                         const std::function<QString(const QString&)>& block_code)
{
    std::map<QString, QString> members;
    for (const auto& e : entries) {
        const QString code = xbase::alltrim(e.code);
        // A sub-block takes part only when it is the chosen block. Without a choice its members
        // would otherwise compete with those of the main blocks.
        const bool taken = !is_sub_block(e.control) || code == chosen;
        if (!taken || !(chosen.isEmpty() || code == chosen))
            continue;
        for (const QString& item : e.control.split(u',')) {
            const QString member = xbase::alltrim(item);
            // An empty item, as from a doubled comma, must not become a member: padded to blanks,
            // it would match every guest without a code.
            if (member.isEmpty())
                continue;
            // A member listed under several blocks stays with the first one in the list's order.
            members.try_emplace(xbase::padr(member.left(member_w), member_w), block_code(code));
        }
    }
    return members;
}

// The room-type column of `rtype` (1..15), 0 for all room types.
int room_type_column(const QString& rtype)
{
    if (rtype.isEmpty())
        return 0;
    // Only the first character counts: A gives 10 and F gives 15. Any other character, lower case
    // included, means all room types.
    const QChar c = rtype.front();
    if (c >= u'1' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return 0;
}

// The block codes whose allotments count and the members of the blocks shown.
struct block_lists {
    QStringList blocks, members;
};

block_lists lists_of(const std::vector<fb_config::code_row>& entries, const QString& chosen)
{
    block_lists out;
    QStringList member_controls;
    for (const auto& e : entries) {
        const QString code = xbase::alltrim(e.code);
        const bool sub = is_sub_block(e.control);
        // With a chosen block the other main blocks are still listed here; per_day_totals leaves
        // their sums out later.
        if ((!sub || code == chosen) && !code.isEmpty())
            out.blocks << code;
        if (chosen.isEmpty() ? !sub : code == chosen)
            member_controls << e.control;
    }
    // Splitting an empty text gives one empty member, which gc2block files under no_block. So
    // without a chosen block even an empty block list yields a zero row for every day.
    for (const QString& m : member_controls.join(u',').split(u','))
        out.members << xbase::alltrim(m);
    return out;
}

}  // namespace

bool fb_blocks::getblocks(const QString& rtype, const QString& chosen, const xbase::date& arrival,
                          const xbase::date& departure)
{
    // The member map lives for this call only; an older map of the session goes.
    if (s_.is_open(QStringLiteral("w_gctoblock")))
        s_.close(QStringLiteral("w_gctoblock"));
    const std::vector<fb_config::code_row> entries = cfg_.code_list(QStringLiteral("guestcodeb"));
    // Must come before the day rows are laid out and before the guest days are read, as both ask
    // gc2block.
    members_ = block_members(entries, chosen, member_w_, [this](const QString& code) { return block_code(code); });
    const int column = room_type_column(rtype);

    const fb_house house = fb_house::read_flags(s_);
    const framework::house_key at(house.org(), house.firm());
    const block_lists lists = lists_of(entries, chosen);

    // Every member's block has a row for every day, counted or not.
    block_days tmp;
    // A departure on or before the arrival gives no days: w_blockdata is still made anew, but
    // stays empty, and the call returns true.
    const int days = departure > arrival ? int(departure - arrival) : 0;
    for (int k = 0; k < days; ++k)
        for (const QString& m : lists.members)
            tmp[{gc2block(m, std::nullopt), k}];

    // Where the configuration says nothing, the fallbacks turn both modes on and take 21 as the
    // option code.
    const day_features features{feature(cfg_, QStringLiteral("fill"), QStringLiteral("B")) == QStringLiteral("B"),
                                feature(cfg_, QStringLiteral("quota"), QStringLiteral("1")).startsWith(u'1'),
                                feature(cfg_, QStringLiteral("regcode"), QStringLiteral("21"))};
    add_block_allotments(tmp, lists.blocks, at, arrival, departure);
    if (days > 0)
        add_guest_days(tmp, features, house, at, arrival, departure);
    // The chosen code is padded like the map's keys; unpadded, a short code would equal none of
    // them.
    write_block_data(per_day_totals(tmp, chosen.isEmpty() ? QString() : block_code(chosen), column, days), at, arrival);
    members_.clear();
    return true;
}

// Allotments of the blocks.
void fb_blocks::add_block_allotments(block_days& tmp, const QStringList& blocks, const framework::house_key& house,
                                     const xbase::date& arrival, const xbase::date& departure)
{
    // Both sides are put in upper case, so the comparison ignores case. The filter runs once for
    // each of the house's allotments, hence a set.
    QSet<QString> upper_blocks;
    for (const QString& b : blocks)
        upper_blocks.insert(b.toUpper());
    allotment_days(
        s_, house, arrival, departure,
        [&](const QString& reg) { return upper_blocks.contains(xbase::rtrim(reg).toUpper()); },
        [&](const QString& reg, const xbase::date& day, const sums& slot_counts) {
            // Several allotments of one block on the same day add up in one entry.
            day_sums& t = tmp[{block_code(reg), int(day - arrival)}];
            for (int c = 0; c < columns; ++c)
                t.avail[size_t(c)] += slot_counts[size_t(c)];
        });
}

// Bookings and options of the blocks' guests. In bookings mode they add up; in allotment
// mode a guest's allotment and its bookings set each other off (the larger counts).
void fb_blocks::add_guest_days(block_days& tmp, const day_features& features, const fb_house& house, const framework::house_key& at,
                               const xbase::date& arrival, const xbase::date& departure)
{
    // The clock is read once, so all rows are tested for release against the same date and hour.
    const os::clock::day_hour now = os::clock::today_and_hour();
    const xbase::date today = now.date;
    const int hour = now.hour;
    // Guests are looked up under the house's orgc and firmc, while the day rows are read under its
    // org and firm.
    guest_codes guests(s_, framework::house_key(house.orgc(), house.firmc()));
    // Padded as guest_r is stored, so that the plain comparison in the loop can match.
    const QString quota_no = s_.padded(QStringLiteral("s_reser_d"), QStringLiteral("guest_r"), house.quota_no());

    // One guest's day in one block. The digit is the first character of the row's quota: 1 for
    // bookings, 0 for allotment.
    struct setoff {
        sums book1{}, opt1{}, book0{}, opt0{};  // units
    };
    std::map<std::pair<QString, int>, std::pair<sums, sums>> booked;  // bookings mode: (book, opt) units
    // The guest is part of the key because bookings and allotment are set off guest by guest,
    // before the guests are added up.
    std::map<std::tuple<QString, int, QString>, setoff> w_tmp;        // allotment mode

    QString sql = QStringLiteral("SELECT regdate, guest_r, quota, reduce_q, regcode, qdays, qhours, number, %1 "
                                 "FROM s_reser_d WHERE org = ? AND firm = ? AND regdate >= ? AND regdate < ?")
                      .arg(column_list("rt", 1, columns));
    std::vector<xbase::value> params{xbase::value(at.org()), xbase::value(at.firm()), xbase::value(arrival),
                                     xbase::value(departure)};
    // Allotment rows play no part in this mode, so the query leaves them out.
    if (features.bookings_mode) {
        sql += QStringLiteral(" AND quota = ?");
        params.emplace_back(QStringLiteral("1"));
    }
    static const QString alias = QStringLiteral("fb_days_q");
    db::cursor& q = s_.query(alias, sql, params);
    for (bool on = q.go_top(); on; on = q.skip()) {
        const QString quota = as_text(q.get(2));
        const bool allot = quota.startsWith(u'0');
        if (!allot && !quota.startsWith(u'1'))
            continue;
        const QString guest_r = as_text(q.get(1));
        // Allotment held under the house's quota_no is no guest's holding and stays out in
        // allotment mode too.
        if (allot && (features.bookings_mode || guest_r == quota_no))
            continue;
        const std::optional<QString> code = guests.code_of(guest_r);
        if (!code)
            continue;
        // The number form lets a block list a single guest as # and the guest number. The guest's
        // code is tried first, so a block found by code takes precedence.
        const QString block = gc2block(*code, QStringLiteral("#") + xbase::ltrim(guest_r));
        if (block == no_block())
            continue;
        const xbase::date night = q.get(0).day();
        const int k = int(night - arrival);
        const bool option = is_option(features.options, as_text(q.get(4)));
        bool released = false;
        // Only allotment can be released; a booking counts whatever its qdays and qhours hold.
        // Values that are not numbers read as 0.
        if (allot) {
            const xbase::value qd = q.get(5), qh = q.get(6);
            released = fb_day_walk::released(night, qd.is_numeric() ? qd.number().to_int() : 0,
                                             qh.is_numeric() ? qh.number().to_int() : 0, today, hour);
        }
        sums count{};
        // Columns 0 to 7 of the query are the fixed fields, so the room types start at 8. Without
        // beds_mode the row's number goes whole into the first element, and a total over all types
        // counts it once.
        if (features.beds_mode) {
            for (int c = 0; c < columns; ++c)
                count[size_t(c)] = as_units(q.get(8 + c));
        } else {
            count[0] = as_units(q.get(7));
        }
        if (features.bookings_mode) {
            auto& [book, opt] = booked[{block, k}];
            sums& target = option ? opt : book;
            for (int c = 0; c < columns; ++c)
                target[size_t(c)] += count[size_t(c)];
        } else {
            const QString setoff_guest = as_text(q.get(3)).startsWith(u'N') ? pseudo_guest() : guest_r;
            // The entry is made before the release test, so a released allotment still leaves a
            // zero entry for its block and day.
            setoff& s = w_tmp[{block, k, setoff_guest}];
            if (allot && released)
                continue;  // counts 0
            // Options and firm bookings are kept apart, so an option is set off only against
            // allotment rows that carry an option code themselves.
            sums& target = allot ? (option ? s.opt0 : s.book0) : (option ? s.opt1 : s.book1);
            for (int c = 0; c < columns; ++c)
                target[size_t(c)] += count[size_t(c)];
        }
    }
    s_.close(alias);

    for (const auto& [key, v] : booked) {
        day_sums& t = tmp[key];
        for (int c = 0; c < columns; ++c) {
            // Rounded after summing: two rows of 0.4 give 0.8 and count 1, where rounding each row
            // would give 0.
            t.book[size_t(c)] += whole(v.first[size_t(c)]);
            t.opt[size_t(c)] += whole(v.second[size_t(c)]);
        }
    }
    for (const auto& [key, v] : w_tmp) {
        day_sums& t = tmp[{std::get<0>(key), std::get<1>(key)}];
        for (int c = 0; c < columns; ++c) {
            // The larger figure is taken per guest and then added. With 12 booked against 10 held
            // for one guest and 1 against 5 for another, the day counts 12 + 5 = 17; comparing the
            // day's totals, 13 and 15, would give only 15.
            t.book[size_t(c)] += std::max(whole(v.book1[size_t(c)]), whole(v.book0[size_t(c)]));
            t.opt[size_t(c)] += std::max(whole(v.opt1[size_t(c)]), whole(v.opt0[size_t(c)]));
        }
    }
}

// Per day over the rows that count (the chosen block's, or all): book, avail, opt in the
// room-type column (0: all columns).
std::map<int, std::array<long long, 3>> fb_blocks::per_day_totals(const block_days& tmp, const QString& chosen, int column,
                                                                  int days)
{
    std::map<int, std::array<long long, 3>> per_day;
    // Room type n is element n - 1 of the sums; column 0 adds up all elements.
    auto pick = [&](const sums& s) {
        if (column > 0)
            return s[size_t(column - 1)];
        long long total = 0;
        for (long long v : s)
            total += v;
        return total;
    };
    for (const auto& [key, t] : tmp) {
        // Drops the other blocks' allotments and the no_block entries when one block is asked for.
        if (!chosen.isEmpty() && key.first != chosen)
            continue;
        if (key.second < 0 || key.second >= days)
            continue;
        auto& d = per_day[key.second];
        d[0] += pick(t.book);
        d[1] += pick(t.avail);
        d[2] += pick(t.opt);
    }
    return per_day;
}

// The result into the work cursor w_blockdata, made anew.
void fb_blocks::write_block_data(const std::map<int, std::array<long long, 3>>& per_day, const framework::house_key& house,
                                 const xbase::date& arrival)
{
    static const QString result = QStringLiteral("w_blockdata");
    db::cursor& w = s_.remake_work(result, result);
    w.set_order(QStringLiteral("lkey"));
    const int f_org = w.field_index(QStringLiteral("org")), f_firm = w.field_index(QStringLiteral("firm"));
    const int f_rdate = w.field_index(QStringLiteral("rdate")), f_book = w.field_index(QStringLiteral("book"));
    const int f_avail = w.field_index(QStringLiteral("avail")), f_opt = w.field_index(QStringLiteral("opt"));
    // The map is ordered by day offset, so the rows are appended in date order, and offset 0 is
    // the arrival day.
    for (const auto& [k, d] : per_day) {
        w.append();
        w.replace(f_org, xbase::value(house.org()));
        w.replace(f_firm, xbase::value(house.firm()));
        w.replace(f_rdate, xbase::value(arrival.add_days(k)));
        w.replace(f_book, xbase::value(xbase::decimal(d[0])));
        w.replace(f_avail, xbase::value(xbase::decimal(d[1])));
        w.replace(f_opt, xbase::value(xbase::decimal(d[2])));
    }
    w.save();
    // Leaves the caller on the first row in lkey order.
    w.go_top();
}

}  // namespace engines::availability
