/*
 * Turns a reservation's journal lines into s_pickup rows that record what a change added or took
 * away. groups sums the s_journal lines by ten key fields; before gives the same sums negated and
 * has to be taken while the old lines still stand. changes adds the two lists so that unchanged
 * figures cancel, add appends the rest to the buffered log, and write stores it. The lists pass
 * between these steps in key order with each key once, which lets changes merge them in a single
 * pass.
 */
#include "engines/reservation/reser_pickup.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include <QHashFunctions>

#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/record_fields.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines::reservation {

namespace {

using xbase::decimal;

// A date-time is cut to its day, so that lines of one day are not split by their time; a value of
// another kind gives the empty date.
xbase::date day_of(const xbase::value& v)
{
    if (v.is_datetime())
        return v.as_datetime().to_date();
    return v.is_date() ? v.as_date() : xbase::date();
}
// An SQL SUM over nulls alone is null, which counts as zero here.
decimal num(const xbase::value& v) { return v.is_numeric() ? v.number() : decimal(); }

// The ten keys: compared field by field for the order, hashed for the merge.
int key_order(const pickup_group& a, const pickup_group& b)
{
    const auto three = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (int c = a.jtype.compare(b.jtype))
        return c;
    if (int c = three(a.day, b.day))
        return c;
    if (int c = a.article.compare(b.article))
        return c;
    if (int c = three(a.epricea, b.epricea))
        return c;
    if (int c = three(a.jtax, b.jtax))
        return c;
    // The remaining text fields. A key field added to this order must also go into same_key, or
    // the sorted merge and the hash merge would group differently.
    for (const auto& [x, y] : {std::pair{&a.vat, &b.vat}, std::pair{&a.jbuilder, &b.jbuilder}, std::pair{&a.account_j, &b.account_j},
                               std::pair{&a.jsubtype, &b.jsubtype}, std::pair{&a.ecurrency, &b.ecurrency}})
        if (int c = x->compare(*y))
            return c;
    return 0;
}
bool key_less(const pickup_group& a, const pickup_group& b) { return key_order(a, b) < 0; }
bool same_key(const pickup_group& a, const pickup_group& b)
{
    return a.day == b.day && a.article == b.article && a.jtype == b.jtype && a.epricea == b.epricea && a.jtax == b.jtax &&
           a.vat == b.vat && a.jbuilder == b.jbuilder && a.account_j == b.account_j && a.jsubtype == b.jsubtype &&
           a.ecurrency == b.ecurrency;
}
// The texts and the day; groups that differ only in price or tax rate share a hash.
size_t key_hash(const pickup_group& g)
{
    // A key field may be left out of the hash, since same_key still tells such groups apart; a
    // field that same_key ignores must not go in, or equal groups would not meet.
    size_t h = qHashMulti(0, g.jtype, g.article, g.vat, g.jbuilder, g.account_j, g.jsubtype, g.ecurrency);
    return h ^ (size_t(g.day.jdn()) * 0x9e3779b97f4a7c15ULL);
}

// The figures of `n` added to those of the group `t` of the same key.
void add_figures(pickup_group& t, const pickup_group& n)
{
    t.jquantity += n.jquantity;
    t.eamount += n.eamount;
    t.etaxa += n.etaxa;
    t.arrivals += n.arrivals;
    t.overnights += n.overnights;
    // Not a sum: the greater text is kept, in line with the MAX(artd1) of the query in groups.
    if (xbase::text_compare(n.artd1, t.artd1) > 0)
        t.artd1 = n.artd1;
}

bool in_key_order(const std::vector<pickup_group>& v)
{
    // Equal neighbours fail too, so true means sorted and without duplicate keys.
    for (size_t i = 1; i < v.size(); ++i)
        if (key_order(v[i - 1], v[i]) >= 0)
            return false;
    return true;
}

// Groups kept in a list, found through their keys (a hash: a tree of ten-field keys cost
// the pick-up more than reading its lines); in key order at the end.
struct group_set {
    std::vector<pickup_group> list;
    struct hash_of {
        const std::vector<pickup_group>* l;
        size_t operator()(size_t i) const { return key_hash((*l)[i]); }
    };
    struct same_of {
        const std::vector<pickup_group>* l;
        bool operator()(size_t a, size_t b) const { return same_key((*l)[a], (*l)[b]); }
    };
    // The set holds indexes into list, and its hash and equality read the groups through a pointer
    // to this very list. A copy would keep pointing at the other object's list, hence the deleted
    // copy operations.
    std::unordered_set<size_t, hash_of, same_of> by_key{0, hash_of{&list}, same_of{&list}};

    group_set() = default;
    group_set(const group_set&) = delete;
    group_set& operator=(const group_set&) = delete;

    void merge(pickup_group&& g)
    {
        // The group must be in the list before its index is inserted, because hashing reads it
        // there. If the key is already present, the figures go to the earlier entry and the new
        // one is popped.
        list.push_back(std::move(g));
        const auto [it, fresh] = by_key.insert(list.size() - 1);
        if (fresh)
            return;
        add_figures(list[*it], list.back());
        list.pop_back();
    }
    void merge(const pickup_group& g) { merge(pickup_group(g)); }
    // In key order.
    std::vector<pickup_group> values()
    {
        // The index goes first, since sorting moves groups to other positions and the stored
        // hashes would no longer fit. The list is then moved out, so this is the last call on the
        // set.
        by_key.clear();
        std::sort(list.begin(), list.end(), key_less);
        return std::move(list);
    }
};

const QString alias = QStringLiteral("s_pickup");

// A group as its s_pickup row holds it.
using pg = pickup_group;
const db::record_fields<pg> group_fields{
    {"jtype", &pg::jtype}, {"jben_date", &pg::day}, {"article", &pg::article}, {"epricea", &pg::epricea}, {"jtax", &pg::jtax},
    {"vat", &pg::vat}, {"jbuilder", &pg::jbuilder}, {"account_j", &pg::account_j}, {"jsubtype", &pg::jsubtype},
    {"ecurrency", &pg::ecurrency}, {"jquantity", &pg::jquantity}, {"eamount", &pg::eamount}, {"etaxa", &pg::etaxa},
    {"arrivals", &pg::arrivals}, {"overnights", &pg::overnights}, {"artd1", &pg::artd1}};

}  // namespace

reser_pickup::reser_pickup(db::session& s) : s_(s) {}

db::cursor& reser_pickup::log() const
{
    if (db::cursor* c = s_.find(alias))
        return *c;
    // Opened at first use with table buffering, so that the rows of add stay pending until write.
    return s_.open(alias, alias, db::buffering::table);
}

std::vector<pickup_group> reser_pickup::groups(const framework::house_key& house, const QString& ident, bool kept_only) const
{
    // Grouped by both dates; lines whose service dates agree meet again in merge().
    const QString sql = QStringLiteral(
        "SELECT jtype, jreal_date, jben_date, article, epricea, jtax, vat, jbuilder, account_j, jsubtype, ecurrency, "
        "SUM(jquantity), SUM(eamount + eround), SUM(etaxa), SUM(arrivals), SUM(overnights * jquantity), MAX(artd1) "
        "FROM s_journal WHERE org = ? AND firm = ? AND ident = ?%1 "
        "GROUP BY jtype, jreal_date, jben_date, article, epricea, jtax, vat, jbuilder, account_j, jsubtype, ecurrency")
                            .arg(kept_only ? QStringLiteral(" AND jstate <> ?") : QString());
    std::vector<xbase::value> params = {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(ident)};
    if (kept_only)
        params.emplace_back(QStringLiteral(" "));
    group_set m;
    s_.read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
        pickup_group g;
        g.jtype = r[0].text();
        const xbase::date real = day_of(r[1]);
        // The real date wins and the service date only fills in for an empty one. A line with real
        // date 5 May and service date 3 May thus joins a line without real date whose service date
        // is 5 May.
        g.day = real.empty() ? day_of(r[2]) : real;
        g.article = r[3].text();
        g.epricea = num(r[4]);
        g.jtax = num(r[5]);
        g.vat = r[6].text();
        g.jbuilder = r[7].text();
        g.account_j = r[8].text();
        g.jsubtype = r[9].text();
        g.ecurrency = r[10].text();
        g.jquantity = num(r[11]);
        g.eamount = num(r[12]);
        g.etaxa = num(r[13]);
        g.arrivals = num(r[14]);
        g.overnights = num(r[15]);
        g.artd1 = r[16].text();
        m.merge(std::move(g));
        return true;
    });
    return m.values();
}

std::vector<pickup_group> reser_pickup::before(const framework::house_key& house, const QString& ident) const
{
    std::vector<pickup_group> out = groups(house, ident, false);
    for (pickup_group& g : out) {
        // Negated so that adding the later state gives the difference: 2 before and 3 after become
        // -2 + 3 = 1. The key fields and artd1 stay as they are.
        g.jquantity = -g.jquantity;
        g.eamount = -g.eamount;
        g.etaxa = -g.etaxa;
        g.arrivals = -g.arrivals;
        g.overnights = -g.overnights;
    }
    return out;
}

std::vector<pickup_group> reser_pickup::changes(const std::vector<pickup_group>& before, const std::vector<pickup_group>& after)
{
    // Both as groups() gives them (in key order, each key once): merged in one pass.
    std::vector<pickup_group> merged;
    if (in_key_order(after) && in_key_order(before)) {
        merged.reserve(after.size() + before.size());
        size_t a = 0, b = 0;
        while (a < after.size() || b < before.size()) {
            // A list that is used up loses the comparison without being read, so the rest of the
            // other one is taken over unchanged.
            const int c = a == after.size() ? 1 : b == before.size() ? -1 : key_order(after[a], before[b]);
            if (c < 0) {
                merged.push_back(after[a++]);
            } else if (c > 0) {
                merged.push_back(before[b++]);
            } else {
                merged.push_back(after[a++]);
                add_figures(merged.back(), before[b++]);
            }
        }
    } else {
        // Lists that are unsorted or repeat a key take the slower way through the hash, which adds
        // up the same figures.
        group_set m;
        for (const pickup_group& g : after)
            m.merge(g);
        for (const pickup_group& g : before)
            m.merge(g);
        merged = m.values();
    }
    const decimal tax_floor = decimal::from_raw(10, 2);
    std::vector<pickup_group> out;
    for (pickup_group& g : merged) {
        if (g.jtype == u"P")
            continue;  // payments are no bookings
        // Groups whose figures cancelled are dropped. A quantity of 2 moved from price 80 to 90
        // does not cancel, because the price is part of the key: it leaves -2 at 80 and +2 at 90.
        // Tax alone keeps a group only when its absolute amount exceeds the floor.
        if (g.eamount.is_zero() && g.jquantity.is_zero() && g.overnights.is_zero() && g.arrivals.is_zero() &&
            !(g.etaxa.abs() > tax_floor))
            continue;
        out.push_back(std::move(g));
    }
    return out;
}

int reser_pickup::add(const change& c, const std::vector<pickup_group>& groups)
{
    if (groups.empty())
        return 0;
    db::cursor& p = log();
    const QString& user = c.user;
    // Taken once before the loop, so that all rows of one change carry the same stamp.
    const xbase::datetime now = os::clock::now_value();
    const xbase::date today = os::clock::today();
    for (const pickup_group& g : groups) {
        p.append();
        const auto put = [&](const char* f, const xbase::value& v) { p.replace(QString::fromLatin1(f), v); };
        put("org", c.house.org());
        put("firm", c.house.firm());
        put("ident", c.ident);
        put("reg", c.reg);
        put("regdate", today);
        put("regcode", c.regcode);
        put("regcodeold", c.regcodeold);
        put("regnew", c.regnew);
        group_fields.write(p, g);
        put("user", user);
        put("wdate", now);
    }
    return int(groups.size());
}

bool reser_pickup::write()
{
    db::cursor& p = log();
    if (!p.has_pending())
        return true;
    // A failure here becomes a log line and false instead of an exception, so a caller can go on
    // without the pick-up log.
    try {
        // Rows are only ever appended: no conflict with another workstation's rows.
        s_.save({&p}, true);
        return true;
    } catch (const std::exception& e) {
        framework::run_log::write(QStringLiteral("s_reser"),
                                  QStringLiteral("Pick-up log not written (%1 rows kept for the next save): %2")
                                      .arg(pending())
                                      .arg(QString::fromUtf8(e.what())));
        return false;
    }
}

long long reser_pickup::pending() const
{
    return log().has_pending() ? (long long)log().pending_rows().size() : 0;
}

}  // namespace engines::reservation
