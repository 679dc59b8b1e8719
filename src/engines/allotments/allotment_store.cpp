/*
 * Keeps an allotment's head, its day rows and its placeholder rows in step, with a work grid of
 * nights as the place where changes are typed. The grid is filled from the stored day rows;
 * derive() then carries its values into the day rows and converts their counts into placeholder
 * rows, so the day rows must be finished before write_holds() runs. save() makes its checks first,
 * derives, and stores head, placeholder rows and day rows together, after which saved() tidies the
 * grid. The cursors are shared through the session by alias, so open() has to come before the
 * other calls that use them.
 */
#include "engines/allotments/allotment_store.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "engines/availability/f_quota.h"
#include "engines/common/code_slots.h"
#include "engines/common/dated_values.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/field_def.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/text_literal.h"

namespace engines::allotments {

namespace {

using xbase::s;

const QString k_head = s("s_quota");
const QString k_head1 = s("s_quota1");
const QString k_days = s("s_quota_d");
const QString k_holds = s("s_reser_d1");
const QString k_grid = s("w_quotares");

// Gives the stem with 0 to 17 appended, without leading zeros, so the position in the list is also
// the slot number: "quota_" yields "quota_0" up to "quota_17".
std::vector<QString> numbered(const char* stem)
{
    std::vector<QString> out;
    for (int n = 0; n < allotment_store::slot_count; ++n)
        out.push_back(QString::fromLatin1(stem) + QString::number(n));
    return out;
}

// Resolves names to field numbers once, so loops over many nights don't look them up again. The
// order is kept, which lets the same k address the same setting in the grid, the day rows and
// day_values.
std::vector<int> indexes(const db::cursor& c, const std::vector<QString>& names)
{
    std::vector<int> out;
    out.reserve(names.size());
    for (const QString& n : names)
        out.push_back(c.field_index(n));
    return out;
}

// Writes the value only when it differs, so a save again of what is stored writes nothing.
void put(db::cursor& c, int field, const xbase::value& v)
{
    // A table without the field is passed over quietly; the matching read, number_at, gives 0 for
    // it.
    if (field < 0)
        return;
    if (c.get(field) != v)
        c.replace(field, v);
}

xbase::decimal number_at(const db::cursor& c, int field)
{
    return field < 0 ? xbase::decimal() : c.get_number(field);
}

}  // namespace

// The parts add up to 17 characters when the milliseconds fill 8. For Julian day 2460311, noon and
// random 0.5 they are "Q", "460311", "43200000" and "50".
QString allotment_store::draw_ident(const QDateTime& now, double random)
{
    const QString jdn = xbase::padl(QString::number(now.date().toJulianDay()), 7, u'0').right(7);
    const long long ms = now.time().msecsSinceStartOfDay();
    // Rounding can reach 100: random 0.999 gives 100.4, cut to 100, and of "100" the last two
    // characters "00" are taken. The part therefore stays two characters long.
    const long long r = static_cast<long long>(random * 100.0 + 0.5);
    const QString rnd = xbase::padl(QString::number(r), 3);
    return u'Q' + jdn.mid(1, 6) + xbase::padl(QString::number(ms), 8) + rnd.mid(1, 2);
}

allotment_store::type_flags allotment_store::flags_of(const QString& control, bool found)
{
    if (!found)
        return {s("1"), s("N"), s("  ")};
    // Padding to 5 makes the fixed positions readable even when the control text is shorter.
    const QString c = xbase::padr(control, 5);
    // The quota flag is inverted: "Y" in position 3 gives "0", anything else "1". The control text
    // "XYY42" thus gives quota "0", store "Y" and regcode_o "42".
    return {c.at(2) == u'Y' ? s("0") : s("1"), c.at(1) == u'Y' ? s("Y") : s("N"), c.mid(3, 2)};
}

std::optional<allotment_store::colours> allotment_store::type_colours(const QString& control)
{
    const auto pair = common::guestcode_control(control).colour_pair(common::control_slot{"regcolor", 16, 18});
    return pair ? std::optional<colours>(colours{pair->back, pair->fore}) : std::nullopt;
}

std::optional<allotment_store::colours> allotment_store::holder_colours(const QString& guestcode)
{
    const auto pair = common::guestcode_control(guestcode).colour_pair(common::guestcode_control::color);
    return pair ? std::optional<colours>(colours{pair->back, pair->fore}) : std::nullopt;
}

std::optional<allotment_store::colours> allotment_store::code_colours(const QString& control)
{
    const common::control_text c(control);
    if (c.blank(common::control_slot{"colors", 1, 15}))
        return std::nullopt;
    // Each part is held in 0 to 255, so a larger number cannot spill over into the next colour of
    // the sum.
    auto part = [&](int from) { return std::clamp(c.number(common::control_slot{"", from, 3, true}), 0LL, 255LL); };
    // Parts start 4 positions apart, 3 digits and a separator. Red 10, green 20 and blue 30 give
    // 10 + 5120 + 1966080 = 1971210.
    auto rgb = [&](int from) { return part(from) + 256 * part(from + 4) + 65536 * part(from + 8); };
    return colours{rgb(1), rgb(13)};
}

const std::vector<QString>& allotment_store::count_fields()
{
    static const std::vector<QString> f = numbered("quota_");
    return f;
}

// The stem is the outer loop, so a setting sits at stem * 18 + slot: floatmin of slot 4 is entry
// 22. The first 18 entries are the float percentages, which template_day relies on, and the 90 in
// all match the size of day_values::floats.
const std::vector<QString>& allotment_store::float_fields()
{
    static const std::vector<QString> f = [] {
        std::vector<QString> out;
        for (const char* stem : {"float", "floatmin", "floatmax", "floatrest", "lead"})
            for (const QString& n : numbered(stem))
                out.push_back(n);
        return out;
    }();
    return f;
}

// Both references are kept, not copied, so the session and the installation's state must outlive
// the store.
allotment_store::allotment_store(db::session& s, const framework::globals& state) : s_(s), state_(state) {}

void allotment_store::open()
{
    auto ensure = [this](const QString& table, const QString& alias, db::buffering b) {
        // An alias that is already open is left as it stands, its order included; methods that
        // need lkey on the day or placeholder rows therefore set it themselves.
        if (s_.find(alias))
            return;
        db::cursor& c = s_.open(table, alias, b);
        c.set_order(s("lkey"));
    };
    ensure(k_head, k_head, db::buffering::table);
    ensure(k_head, k_head1, db::buffering::table);
    ensure(k_days, k_days, db::buffering::table);
    ensure(s("s_reser_d"), k_holds, db::buffering::table);
    if (!s_.find(k_grid)) {
        // The grid takes the day rows' structure and adds three fields of its own, so the same
        // count and float names resolve in both tables.
        db::cursor& g = s_.create_work(k_grid, k_days,
                                       {db::field_def::number(s("weekday"), 1), db::field_def::text(s("daytype"), 1),
                                        db::field_def::number(s("free"), 9, 1)});
        g.set_order(s("lkey"));
    }
}

// The four accessors look the alias up at each call instead of holding a pointer, so they follow
// whatever the session has open under that name.
db::cursor& allotment_store::head() const { return s_.at(k_head); }
db::cursor& allotment_store::days() const { return s_.at(k_days); }
db::cursor& allotment_store::holds() const { return s_.at(k_holds); }
db::cursor& allotment_store::grid() const { return s_.at(k_grid); }

// Collects night and record number of the day rows under the head's key, in key order. Callers
// then go to the rows by number, which lets them change or delete rows without disturbing a
// running scan. The day cursor is moved by this.
std::vector<allotment_store::day> allotment_store::own_days() const
{
    const db::cursor& h = head();
    db::cursor& d = days();
    std::vector<day> out;
    const int f_night = d.field_index(s("regdate"));
    d.set_order(s("lkey"));
    d.scan_key({h.get(s("org")), h.get(s("firm")), h.get(s("ident"))}, [&](db::cursor& c) {
        out.push_back({c.get_date(f_night), c.recno()});
        return true;
    });
    return out;
}

// One day's settings held apart from the cursor, indexed like count_fields() and float_fields(),
// so they can be copied to other rows after the cursor has moved on.
struct allotment_store::day_values {
    std::array<xbase::decimal, allotment_store::slot_count * 5> floats;
    std::array<xbase::decimal, allotment_store::slot_count> counts;
};

// The settings of a period's last month do not spread into an extension: the search starts
// 30 day rows before the stored departure and looks at most 60 rows further back.
std::optional<allotment_store::day_values> allotment_store::template_day(const std::vector<day>& stored,
                                                                         const xbase::date& old_departure) const
{
    db::cursor& d = days();
    const auto d_counts = indexes(d, count_fields());
    const auto d_floats = indexes(d, float_fields());
    // p becomes the index of the first row at or after the stored departure; this needs the rows
    // ascending by night.
    size_t p = 0;
    while (p < stored.size() && stored[p].night < old_departure)
        ++p;
    // With p = 100 the rows 70 down to 11 are tried. With fewer than 30 rows before the departure
    // i starts negative and there is no template.
    for (long long i = static_cast<long long>(p) - 30, last = static_cast<long long>(p) - 89; i >= 0 && i >= last; --i) {
        d.go_record(stored[size_t(i)].recno);
        xbase::decimal sum;
        // Only the 18 float percentages decide whether a day serves as template; a day with just a
        // minimum, maximum, reserve or lead is passed over.
        for (int k = 0; k < slot_count; ++k)
            sum += number_at(d, d_floats[size_t(k)]);
        if (sum.is_zero())
            continue;
        day_values t;
        // The counts are taken along with the float settings, so an extension starts with the
        // sub-quotas of the template day too.
        for (size_t k = 0; k < t.counts.size(); ++k)
            t.counts[k] = number_at(d, d_counts[k]);
        for (size_t k = 0; k < t.floats.size(); ++k)
            t.floats[k] = number_at(d, d_floats[k]);
        return t;
    }
    return std::nullopt;
}

// The departure of the head as stored (empty for a new one).
xbase::date allotment_store::stored_departure() const
{
    const db::cursor& h = head();
    if (!h.on_row() || h.is_added())
        return {};
    // The value on disk is wanted, not the one being edited: the nights an extension adds are
    // those between this date and the head's pending departure.
    const xbase::value v = h.stored_value(h.field_index(s("departure")));
    return v.is_date() ? v.as_date() : xbase::date();
}

void allotment_store::load_grid()
{
    db::cursor& g = grid();
    // Pending grid changes are dropped and the remaining rows deleted, so fit_grid() finds no
    // night shown and builds the whole period anew.
    g.revert_all();
    g.go_top();
    while (!g.eof()) {
        g.mark_deleted();
        g.skip();
    }
    g.save();
    fit_grid();
}

void allotment_store::fit_grid()
{
    db::cursor& g = grid();
    const db::cursor& h = head();
    const xbase::date arrival = h.eof() ? xbase::date() : h.day(s("arrival"));
    const xbase::date departure = h.eof() ? xbase::date() : h.day(s("departure"));
    const QString org = h.eof() ? QString() : h.get(s("org")).text();
    const QString firm = h.eof() ? QString() : h.get(s("firm")).text();
    const QString ident = h.eof() ? QString() : h.get(s("ident")).text();
    std::map<int64_t, bool> shown;
    // The current row is remembered so the page can stay on its night; 0 stands for no row.
    const long long at = g.eof() ? 0 : g.recno();
    // the nights that left the period go with what was typed into them: moving the
    // departure forward again shows them as stored
    for (g.go_top(); !g.eof(); g.skip()) {
        // Rows of another allotment are neither counted as shown nor deleted here.
        if (g.get(s("ident")).text() != ident)
            continue;
        const xbase::date n = g.day(s("regdate"));
        if (n < arrival || n >= departure)
            g.mark_deleted();
        else
            shown[n.jdn()] = true;
    }
    db::cursor& d = days();
    std::map<int64_t, long long> stored;
    std::vector<day> own;
    const xbase::date old_departure = stored_departure();
    if (!h.eof() && !h.is_added())
        own = own_days();
    // Rows on or after the stored departure are not taken as stored values: they can be the
    // cleared remains of an earlier, longer period, and their zeros would hide the template.
    for (const day& x : own)
        if (x.night < old_departure)
            stored[x.night.jdn()] = x.recno;
    // nights after the stored departure start from the template day
    const std::optional<day_values> templ = old_departure.empty() ? std::nullopt : template_day(own, old_departure);
    const auto g_counts = indexes(g, count_fields());
    const auto g_floats = indexes(g, float_fields());
    const auto d_counts = indexes(d, count_fields());
    const auto d_floats = indexes(d, float_fields());
    // the house's marked days, read once for the fill
    common::dated_values::memo marks(s_);
    const framework::house_key house(org, firm);
    // The departure is not a night of the period: 1 May to 4 May gives the nights 1, 2 and 3. An
    // empty arrival gives no nights.
    for (xbase::date n = arrival; !arrival.empty() && n < departure; n = n.add_days(1)) {
        if (shown.count(n.jdn()))
            continue;
        g.append();
        if (const auto* m = marks.mark_at(house, n))
            g.replace(s("daytype"), m->type.left(1));
        g.replace(s("org"), org);
        g.replace(s("firm"), firm);
        g.replace(s("ident"), ident);
        g.replace(s("regdate"), n);
        // dow() counts from Sunday as 1, while the grid counts from Monday: Sunday 1 becomes 7 and
        // Monday 2 becomes 1.
        g.replace(s("weekday"), (n.dow() + 5) % 7 + 1);
        auto it = stored.find(n.jdn());
        const bool have = it != stored.end() && d.go_record(it->second);
        // The stored day goes first, then the template, then 0.
        for (size_t k = 0; k < g_counts.size(); ++k)
            g.replace(g_counts[k], have ? number_at(d, d_counts[k]) : templ ? templ->counts[k] : xbase::decimal());
        for (size_t k = 0; k < g_floats.size(); ++k)
            g.replace(g_floats[k], have ? number_at(d, d_floats[k]) : templ ? templ->floats[k] : xbase::decimal());
    }
    g.save();
    // The remembered row may just have been deleted because its night left the period; then the
    // grid starts at its first row.
    if (at == 0 || !g.go_record(at) || g.is_deleted())
        g.go_top();
}

long long allotment_store::held(int setting, long long v)
{
    // Both tables are indexed by the setting number, so a new setting needs an entry in each and a
    // wider check below. A float of 950 becomes 900 and a reserve of -40 stays, but a reserve of
    // -150 becomes 0.
    static const long long low[] = {0, 0, 0, 0, -100, 0};
    static const long long high[] = {999999, 900, 99999, 99999, 99999, 999};
    if (setting < 0 || setting > 5)
        return v;
    // a reserve below its range is none, not the most that may be lent
    if (setting == 4 && v < low[4])
        return 0;
    return std::clamp(v, low[setting], high[setting]);
}

int allotment_store::slot_without_factor() const
{
    const db::cursor& h = head();
    if (!h.on_row())
        return -1;
    for (int k = 0; k < slot_count; ++k) {
        const QString n = QString::number(k);
        // Slots without a name, or without a name field in the table, are not in use and cannot
        // hold up a save.
        if (h.field_index(s("qnam_") + n) < 0 || xbase::alltrim(h.get(s("qnam_") + n).text()).isEmpty())
            continue;
        // The bed link and the room link are tested separately, so a slot with a good bed factor
        // is still reported when its room operator has factor 0. A blank operator needs no factor.
        for (const auto& [op, factor] : {std::pair{s("qnbo"), s("qnb")}, std::pair{s("qrto"), s("qrt")}}) {
            const QString o = h.get(op + n).text().trimmed();
            if ((o == u"*" || o == u"/") && h.get(factor + n).number().is_zero())
                return k;
        }
    }
    return -1;
}

int allotment_store::bulk_change(const bulk& b)
{
    // The end is exclusive: to change one night, `to` must be the day after it. An unknown slot or
    // an empty range changes nothing.
    if (b.slot < 0 || b.slot >= slot_count || b.from.empty() || b.to <= b.from)
        return 0;
    db::cursor& g = grid();
    const QString n = QString::number(b.slot);
    const int f_count = g.field_index(s("quota_") + n);
    // The settings are held in range once, before the walk, since the same values go to every
    // matching night.
    const std::pair<int, long long> floats[] = {{g.field_index(s("float") + n), held(1, b.percent)},
                                                {g.field_index(s("floatmin") + n), held(2, b.minimum)},
                                                {g.field_index(s("floatmax") + n), held(3, b.maximum)},
                                                {g.field_index(s("floatrest") + n), held(4, b.rest)},
                                                {g.field_index(s("lead") + n), held(5, b.lead)}};
    // "+" or "-" with amount 0 leaves the counts alone, so the float settings can be changed by
    // themselves; "=" with 0 does set the counts to 0.
    const bool counts = b.amount != 0 || b.op == u'=';
    const long long at = g.eof() ? 0 : g.recno();
    int changed = 0;
    for (g.go_top(); !g.eof(); g.skip()) {
        const xbase::date night = g.day(s("regdate"));
        if (night < b.from || night >= b.to || !b.weekdays[size_t((night.dow() + 5) % 7)])
            continue;
        for (const auto& [field, v] : floats)
            put(g, field, xbase::decimal(v));
        if (counts) {
            const long long was = g.get_number(f_count).to_int();
            long long now = was;
            if (b.op == u'+')
                now = was + b.amount;
            else if (b.op == u'-')
                now = was - b.amount;
            else if (b.op == u'=')
                now = b.amount;
            // The range is applied to the result, not to the amount: a count of 5 less 8 is -3 and
            // is stored as 0.
            put(g, f_count, xbase::decimal(held(0, now)));
        }
        // Counts the nights that matched, also those whose values were already the same.
        ++changed;
    }
    if (at == 0 || !g.go_record(at))
        g.go_top();
    return changed;
}

bool allotment_store::duplicate_number() const
{
    const db::cursor& h = head();
    const QString reg = h.get(s("reg")).text();
    if (xbase::alltrim(reg).isEmpty())
        return false;
    const QString org = h.get(s("org")).text(), firm = h.get(s("firm")).text(), ident = h.get(s("ident")).text();
    // The second alias keeps the search away from the head's own cursor, which may hold unsaved
    // changes.
    db::cursor& q = s_.at(k_head1);
    db::order_guard keep(&q);
    q.set_order(s("reg"));
    // Stored rows only: this allotment under its stored number does not count itself.
    bool other = false;
    q.scan_key({org, firm, reg}, [&](db::cursor& c) {
        // The scan goes on past this allotment's own row and stops at the first row with another
        // identity.
        other = c.get(s("ident")).text() != ident;
        return !other;
    });
    return other;
}

void allotment_store::clear_day(db::cursor& d, const QString& user, const xbase::datetime& now) const
{
    // The row itself stays, with its counts and settings at 0, and the stamps are written even if
    // it was already all zero.
    for (const QString& f : count_fields())
        put(d, d.field_index(f), xbase::decimal());
    for (const QString& f : float_fields())
        put(d, d.field_index(f), xbase::decimal());
    d.replace(s("cdate"), now);
    d.replace(s("user"), user);
}

framework::house_key allotment_store::guest_file() const
{
    const db::cursor& h = head();
    QString gorg = h.get(s("org")).text(), gfirm = h.get(s("firm")).text();
    // The house's own record may name another house whose guest file it uses. A missing s_firm, a
    // missing field or a blank orgc falls back to the head's house. Blanks are trimmed for the
    // test only; the key parts keep their stored text.
    if (db::cursor* f = s_.find(s("s_firm")); f && !f->eof() && f->field_index(s("orgc")) >= 0 &&
                                              !xbase::alltrim(f->get(s("orgc")).text()).isEmpty()) {
        gorg = f->get(s("orgc")).text();
        gfirm = f->get(s("firmc")).text();
    }
    return {gorg, gfirm};
}

namespace {

// The holder's row of the guest file, read by `read`; false without one.
bool with_holder(db::session& s_, const allotment_store& store, const std::function<void(const db::cursor&)>& read)
{
    // The guest table is opened on first need and stays open for later lookups; a caller's order
    // on it is put back by the guard.
    db::cursor* guests = s_.find(s("s_guest"));
    if (!guests)
        guests = &s_.open(s("s_guest"), s("s_guest"));
    db::order_guard keep(guests);
    guests->set_order(s("lkey"));
    if (!guests->seek_fields({store.guest_file().org(), store.guest_file().firm(), store.head().get(s("guest_r"))}, db::seek_mode::exact))
        return false;
    read(*guests);
    return true;
}

}  // namespace

// The holder's code, from the guest file of the house.
QString allotment_store::holder_code() const
{
    // Stays empty when no guest matches, so derive() then blanks the head's guest code instead of
    // keeping the former holder's.
    QString code;
    with_holder(s_, *this, [&](const db::cursor& g) { code = g.get(s("guestcode")).text(); });
    return code;
}

std::pair<QString, QString> allotment_store::holder_names() const
{
    std::pair<QString, QString> names;
    // Without a holder key there is nothing to seek, so the guest table is not even opened.
    if (xbase::alltrim(head().get(s("guest_r")).text()).isEmpty())
        return names;
    with_holder(s_, *this, [&](const db::cursor& g) {
        const QString one = xbase::alltrim(g.get(s("name1")).text());
        names = {one.isEmpty() ? xbase::alltrim(g.get(s("name2")).text()) : one, xbase::alltrim(g.get(s("name3")).text())};
    });
    return names;
}

void allotment_store::derive(const QString& user)
{
    const xbase::datetime now = os::clock::now_value();
    const xbase::date today = now.to_date();
    db::cursor& h = head();
    db::cursor& d = days();
    db::cursor& g = grid();
    const QString org = h.get(s("org")).text(), firm = h.get(s("firm")).text(), ident = h.get(s("ident")).text();
    const xbase::date arrival = h.day(s("arrival"));
    // A departure before the arrival is raised to it, which makes a period of no nights: the
    // stored rows then all count as outside. An empty arrival has the same effect.
    const xbase::date departure = arrival.empty() ? arrival : std::max(h.day(s("departure")), arrival);
    const bool adding = h.is_added();
    const xbase::date old_departure = stored_departure();

    put(h, h.field_index(s("guestcode")), h.padded(s("guestcode"), holder_code()));

    const long long grid_at = g.eof() ? 0 : g.recno();
    // Leftovers of a failed attempt must go before own_days() reads the rows; otherwise appended
    // rows would be found again and mix with the new derivation.
    d.revert_all();
    holds().revert_all();
    grid_outside_.clear();

    const auto d_counts = indexes(d, count_fields());
    const auto d_floats = indexes(d, float_fields());
    const std::vector<day> stored = own_days();

    // The template day of the nights an extension adds.
    const std::optional<day_values> templ =
        adding || old_departure.empty() ? std::nullopt : template_day(stored, old_departure);

    // Nights of the period; the rows outside it.
    std::map<int64_t, long long> rows;
    for (const day& x : stored) {
        // Rows in the period are kept for reuse, so a night that was cleared earlier and comes
        // back gets no second row. If it lies beyond the stored departure, it first takes the
        // template's float settings.
        if (x.night >= arrival && x.night < departure) {
            rows[x.night.jdn()] = x.recno;
            if (templ && x.night >= old_departure) {
                d.go_record(x.recno);
                for (size_t k = 0; k < templ->floats.size(); ++k)
                    put(d, d_floats[k], templ->floats[k]);
            }
            continue;
        }
        d.go_record(x.recno);
        // With today 10 June the limit is 11 May: a row of 5 May that left the period is deleted,
        // one of 20 May is cleared and kept.
        if (x.night < today.add_days(-keep_days))
            d.mark_deleted();
        else
            clear_day(d, user, now);
    }
    for (xbase::date n = arrival; !arrival.empty() && n < departure; n = n.add_days(1)) {
        if (rows.count(n.jdn()))
            continue;
        d.append();
        d.replace(s("org"), org);
        d.replace(s("firm"), firm);
        d.replace(s("ident"), ident);
        d.replace(s("regdate"), n);
        d.replace(s("user"), user);
        d.replace(s("wdate"), now);
        d.replace(s("cdate"), now);
        // These are starting values; a night shown in the grid has them replaced by the grid's
        // figures below.
        for (size_t k = 0; k < d_counts.size(); ++k)
            d.replace(d_counts[k], templ ? templ->counts[k] : xbase::decimal());
        for (size_t k = 0; k < d_floats.size(); ++k)
            d.replace(d_floats[k], templ ? templ->floats[k] : xbase::decimal());
        // Registering the new row lets the grid pass find it like a stored one.
        rows[n.jdn()] = d.recno();
    }

    // The grid's values over the day rows.
    {
        const auto g_counts = indexes(g, count_fields());
        const auto g_floats = indexes(g, float_fields());
        const int g_night = g.field_index(s("regdate"));
        const int g_ident = g.field_index(s("ident"));
        // The grid has the last word over stored and template values, so this pass must follow the
        // creation of the missing rows.
        for (g.go_top(); !g.eof(); g.skip()) {
            if (g.get_text(g_ident) != ident || g.get(s("org")).text() != org || g.get(s("firm")).text() != firm)
                continue;
            const xbase::date n = g.get_date(g_night);
            if (n < arrival || n >= departure) {
                // The row is only noted here; saved() deletes it, so a failed save leaves the
                // typed values in the grid.
                grid_outside_.push_back(g.recno());
                continue;
            }
            auto it = rows.find(n.jdn());
            if (it == rows.end())
                continue;
            d.go_record(it->second);
            bool changed = false;
            // Compares up to the first difference. Only a changed count renews cdate and user; the
            // float settings further down are written without a stamp.
            for (size_t k = 0; k < g_counts.size() && !changed; ++k)
                changed = number_at(d, d_counts[k]) != number_at(g, g_counts[k]);
            if (changed) {
                for (size_t k = 0; k < g_counts.size(); ++k)
                    put(d, d_counts[k], number_at(g, g_counts[k]));
                d.replace(s("cdate"), now);
                d.replace(s("user"), user);
            }
            for (size_t k = 0; k < g_floats.size(); ++k)
                put(d, d_floats[k], number_at(g, g_floats[k]));
        }
        if (grid_at != 0)
            g.go_record(grid_at);
        else
            g.go_top();
    }

    // Comes last because it reads the counts just put into the day rows' buffer.
    write_holds(user);
    s_.select(h);
}

void allotment_store::write_holds(const QString& user)
{
    Q_UNUSED(user);
    db::cursor& h = head();
    db::cursor& d = days();
    db::cursor& r = holds();
    const QString org = h.get(s("org")).text(), firm = h.get(s("firm")).text(), ident = h.get(s("ident")).text();
    const xbase::date arrival = h.day(s("arrival"));
    const xbase::date departure = arrival.empty() ? arrival : std::max(h.day(s("departure")), arrival);
    const bool store = h.get(s("store")).text() == u"Y";

    r.set_order(s("lkey"));
    // Placeholder rows by night. Nights still wanted stay in this map and are updated later; a
    // wanted night missing from it gets a new row.
    std::map<int64_t, long long> held;
    const int r_night = r.field_index(s("regdate"));
    r.scan_key({org, firm, ident, xbase::decimal(1)}, [&](db::cursor& c) {  // the allotment's own position
        held[c.get_date(r_night).jdn()] = c.recno();
        return true;
    });
    // Without the store flag this removes every placeholder row found, otherwise just those
    // outside the period. erase() hands back the next entry, as the erased iterator can't be
    // advanced.
    for (auto it = held.begin(); it != held.end();) {
        const xbase::date n = xbase::date::from_jdn(it->first);
        if (store && n >= arrival && n < departure) {
            ++it;
            continue;
        }
        r.go_record(it->second);
        r.mark_deleted();
        it = held.erase(it);
    }
    if (!store)
        return;

    std::map<int64_t, long long> day_rows;
    for (const day& x : own_days())
        day_rows[x.night.jdn()] = x.recno;
    const auto d_counts = indexes(d, count_fields());
    // The converter works through its own arrays: a night's 18 counts go into in_quota, and
    // quota2reser() leaves the rooms per type in out_reser, with the beds in the entry after the
    // last type.
    f_quota conv(s_, state_);
    const bool rtex = state_.inst.g_rtex;
    const int types = framework::room_type_count(rtex);
    std::vector<int> r_rt;
    for (int t = 1; t <= types; ++t)
        r_rt.push_back(r.field_index(QStringLiteral("rt%1").arg(t)));
    const int f_beds = r.field_index(s("beds"));
    const xbase::value guest_r = h.get(s("guest_r")), reg = h.get(s("reg")), match1 = h.get(s("match1"));
    const xbase::value regcode = h.get(s("regcode")), quota = h.get(s("quota"));
    const xbase::value huser = h.get(s("user")), hwdate = h.get(s("wdate"));
    // the head's sub-quota definitions, read once for all its nights
    const f_quota::definitions defs = conv.read_definitions();
    const int f_guest_r = r.field_index(s("guest_r")), f_reduce_q = r.field_index(s("reduce_q")),
              f_reg = r.field_index(s("reg")), f_match1 = r.field_index(s("match1")), f_org = r.field_index(s("org")),
              f_firm = r.field_index(s("firm")), f_ident = r.field_index(s("ident")), f_position = r.field_index(s("position")),
              f_regdate = r.field_index(s("regdate")), f_regcode = r.field_index(s("regcode")),
              f_quota = r.field_index(s("quota")), f_user = r.field_index(s("user")), f_wdate = r.field_index(s("wdate"));
    const xbase::value v_org(org), v_firm(firm), v_ident(ident), v_one(xbase::decimal(1)), v_yes(s("Y"));
    for (xbase::date n = arrival; n < departure; n = n.add_days(1)) {
        auto dr = day_rows.find(n.jdn());
        const bool have = dr != day_rows.end() && d.go_record(dr->second) && !d.is_deleted();
        // The inputs are set to 0 for a night without a day row, as the converter is reused and
        // would still hold the previous night's counts.
        for (size_t k = 0; k < conv.in_quota.size(); ++k)
            conv.in_quota[k] = have ? number_at(d, d_counts[k]) : xbase::decimal();
        conv.quota2reser(defs);
        auto it = held.find(n.jdn());
        // A new row takes over the head's user and wdate; an existing one keeps its own. The
        // remaining fields below are common to both cases.
        if (it == held.end()) {
            r.append();
            r.replace(f_org, v_org);
            r.replace(f_firm, v_firm);
            r.replace(f_ident, v_ident);
            r.replace(f_position, v_one);
            r.replace(f_regdate, xbase::value(n));
            r.replace(f_guest_r, guest_r);
            r.replace(f_regcode, regcode);
            r.replace(f_quota, quota);
            r.replace(f_reduce_q, v_yes);
            r.replace(f_user, huser);
            r.replace(f_wdate, hwdate);
        } else {
            r.go_record(it->second);
            put(r, f_guest_r, guest_r);
            // regcode and quota are written as a pair, and only when the regcode differs.
            if (r.get(f_regcode) != regcode) {
                r.replace(f_regcode, regcode);
                r.replace(f_quota, quota);
            }
            put(r, f_reduce_q, v_yes);
        }
        put(r, f_reg, reg);
        put(r, f_match1, match1);
        for (int t = 0; t < types; ++t)
            put(r, r_rt[size_t(t)], conv.out_reser[size_t(t)]);
        // The index after the last room type is the beds figure: with 8 types, entries 0 to 7 are
        // rt1 to rt8 and entry 8 is beds.
        put(r, f_beds, conv.out_reser[size_t(types)]);
    }
}

void allotment_store::saved()
{
    db::cursor& g = grid();
    // Uses the record numbers noted by the last derive(), so the grid must not be refilled between
    // that call and this one.
    for (long long recno : grid_outside_)
        if (g.go_record(recno))
            g.mark_deleted();
    grid_outside_.clear();
    g.save();
    g.go_top();
}

void allotment_store::revert_children()
{
    // Drops the derived rows only; the head's pending changes stay, so the user can correct them
    // and save again.
    days().revert_all();
    holds().revert_all();
    grid_outside_.clear();
}

allotment_store::outcome allotment_store::save(const QString& user)
{
    // Both checks come before derive(), so a refusal happens while the child buffers are still
    // untouched.
    if (duplicate_number())
        return {outcome::result::duplicate, {}};
    if (slot_without_factor() >= 0)
        return {outcome::result::no_factor, {}};
    derive(user);
    try {
        // The three cursors are handed over in one call so that they are stored together; on an
        // error the derived rows are dropped and the error's text goes to the caller.
        s_.save({&head(), &holds(), &days()});
    } catch (const db::error& e) {
        revert_children();
        return {outcome::result::failed, e.message()};
    }
    saved();
    return {};
}

void allotment_store::prepare_remove(const QString& user)
{
    db::cursor& h = head();
    const xbase::datetime now = os::clock::now_value();
    db::cursor& d = days();
    db::cursor& r = holds();
    // Unsaved changes to the child rows are discarded, so the delete works from what is stored.
    d.revert_all();
    r.revert_all();
    // Day rows are cleared whatever their age; the keep_days limit applies only to nights that
    // leave a period in derive().
    for (const day& x : own_days()) {
        d.go_record(x.recno);
        clear_day(d, user, now);
    }
    r.set_order(s("lkey"));
    // The record numbers are gathered before any row is marked. Position 1 in the key limits this
    // to the allotment's own rows.
    const std::vector<long long> held = r.records_under({h.get(s("org")), h.get(s("firm")), h.get(s("ident")), xbase::decimal(1)});
    for (long long recno : held) {
        r.go_record(recno);
        r.mark_deleted();
    }
    s_.select(h);
}

allotment_store::outcome allotment_store::remove(const QString& user)
{
    db::cursor& h = head();
    // An allotment not stored yet has nothing to delete and is reported as done; its pending head
    // is left as it is.
    if (h.eof() || h.is_added())
        return {};
    prepare_remove(user);
    h.mark_deleted();
    try {
        s_.save({&h, &holds(), &days()});
    } catch (const db::error& e) {
        // Takes the deletion mark off again, so after a failed delete the allotment is still there
        // to work with.
        h.recall();
        revert_children();
        return {outcome::result::failed, e.message()};
    }
    grid().revert_all();
    return {};
}

}  // namespace engines::allotments
