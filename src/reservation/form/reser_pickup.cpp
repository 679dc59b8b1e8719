/*
 * Sums a reservation's journal lines into groups that agree in ten key fields and logs such groups
 * in s_pickup. Both groups() overloads, one over s_journal and one over an open cursor, feed the
 * same group_set, so their lists come out merged and in key order alike. changes() takes two such
 * lists and leaves out payments and empty groups; add() appends groups to the log's buffer, and
 * write() stores the buffer. That buffer belongs to the session's cursor, not to one object.
 */
#include "reservation/form/reser_pickup.h"

#include <map>
#include <memory>
#include <tuple>

#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace reservation {

namespace {

using xbase::decimal;

// Cuts a datetime to its day, so that date and datetime columns give the same key; a value of
// neither type gives the empty date, which groups() tests for.
xbase::date day_of(const xbase::value& v)
{
    if (v.is_datetime())
        return v.as_datetime().to_date();
    return v.is_date() ? v.as_date() : xbase::date();
}
// A value that is not numeric counts as the default decimal, so that merge() can add it without a
// check.
decimal num(const xbase::value& v) { return v.is_numeric() ? v.number() : decimal(); }

// The ten keys, compared field by field.
struct group_key {
    // Points at the group instead of copying its fields: the group must keep its address and its
    // key fields for as long as lookups use the key.
    const pickup_group* g;
    bool operator<(const group_key& o) const
    {
        const pickup_group& a = *g;
        const pickup_group& b = *o.g;
        return std::tie(a.jtype, a.day, a.article, a.epricea, a.jtax, a.vat, a.jbuilder, a.account_j, a.jsubtype, a.ecurrency) <
               std::tie(b.jtype, b.day, b.article, b.epricea, b.jtax, b.vat, b.jbuilder, b.account_j, b.jsubtype, b.ecurrency);
    }
};

// Groups kept in a list, found through their keys.
struct group_set {
    // Each group has its own allocation, because the map points at the groups and a growing vector
    // of plain groups would move them.
    std::vector<std::unique_ptr<pickup_group>> list;
    std::map<group_key, pickup_group*> by_key;

    // A new key takes the group over; a known key adds the five sums to the group already there.
    // Two lines with equal keys and quantities 1 and 2 end as one group of 3, but at prices 80 and
    // 90 they stay two, epricea being a key field.
    void merge(pickup_group&& g)
    {
        const auto it = by_key.find(group_key{&g});
        if (it == by_key.end()) {
            list.push_back(std::make_unique<pickup_group>(std::move(g)));
            // The key has to point at the stored group: g is already moved from and does not
            // outlive the call.
            by_key.emplace(group_key{list.back().get()}, list.back().get());
            return;
        }
        pickup_group& t = *it->second;
        t.jquantity += g.jquantity;
        t.eamount += g.eamount;
        t.etaxa += g.etaxa;
        t.arrivals += g.arrivals;
        t.overnights += g.overnights;
        // artd1 is no key field, so lines of one group may differ in it; the greater text stays,
        // as MAX(artd1) does inside the query.
        if (xbase::text_compare(g.artd1, t.artd1) > 0)
            t.artd1 = g.artd1;
    }
    void merge(const pickup_group& g) { merge(pickup_group(g)); }
    // In key order.
    std::vector<pickup_group> values()
    {
        // Moves the groups out and leaves moved-from ones under the map's keys, so a set is used
        // up by this call.
        std::vector<pickup_group> v;
        v.reserve(by_key.size());
        for (auto& [k, g] : by_key)
            v.push_back(std::move(*g));
        return v;
    }
};

const QString alias = QStringLiteral("s_pickup");

}  // namespace

reser_pickup::reser_pickup(db::session& s) : s_(s) {}

// Looks for the alias before opening, so that each reser_pickup of one session works on the same
// buffer and sees the rows still pending in it.
db::cursor& reser_pickup::log() const
{
    if (db::cursor* c = s_.find(alias))
        return *c;
    return s_.open(alias, alias, db::buffering::table);
}

std::vector<pickup_group> reser_pickup::groups(const QString& org, const QString& firm, const QString& ident, bool kept_only) const
{
    // Grouped by both dates; lines whose service dates agree meet again in merge().
    const QString sql = QStringLiteral(
        "SELECT jtype, jreal_date, jben_date, article, epricea, jtax, vat, jbuilder, account_j, jsubtype, ecurrency, "
        "SUM(jquantity), SUM(eamount + eround), SUM(etaxa), SUM(arrivals), SUM(overnights * jquantity), MAX(artd1) "
        "FROM s_journal WHERE org = ? AND firm = ? AND ident = ?%1 "
        "GROUP BY jtype, jreal_date, jben_date, article, epricea, jtax, vat, jbuilder, account_j, jsubtype, ecurrency")
                            .arg(kept_only ? QStringLiteral(" AND jstate <> ?") : QString());
    // The values follow the order of the question marks; the fourth mark exists only with
    // kept_only, which leaves out lines with a blank jstate.
    std::vector<xbase::value> params = {xbase::value(org), xbase::value(firm), xbase::value(ident)};
    if (kept_only)
        params.emplace_back(QStringLiteral(" "));
    group_set m;
    // Columns are read by position: r[0] to r[10] are the grouped fields, r[11] to r[16] the
    // aggregates. A change to the select list shifts the indexes here.
    s_.read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
        pickup_group g;
        g.jtype = r[0].text();
        const xbase::date real = day_of(r[1]);
        // jben_date stands in when jreal_date is empty. A line with jreal_date 5 May and jben_date
        // 4 May, and one with only jben_date 5 May, arrive as two rows and can end in one group.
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

// Walks the cursor to its end and leaves it there, so a caller that needs its record must go back
// itself. No rows give an empty list.
std::vector<pickup_group> reser_pickup::groups(db::cursor& before)
{
    group_set m;
    if (!before.go_top())
        return {};
    const auto at = [&](const char* f) { return before.field_index(QString::fromLatin1(f)); };
    const int jtype = at("jtype"), day = at("xben_date"), article = at("article"), epricea = at("epricea"), jtax = at("jtax"),
              vat = at("vat"), jbuilder = at("jbuilder"), account_j = at("account_j"), jsubtype = at("jsubtype"),
              ecurrency = at("ecurrency"), jquantity = at("jquantity"), eamount = at("eamount"), etaxa = at("etaxa"),
              arrivals = at("arrivals"), overnights = at("overnights"), artd1 = at("artd1");
    while (!before.eof()) {
        pickup_group g;
        g.jtype = before.get_text(jtype);
        g.day = day_of(before.get(day));
        g.article = before.get_text(article);
        g.epricea = before.get_number(epricea);
        g.jtax = before.get_number(jtax);
        g.vat = before.get_text(vat);
        g.jbuilder = before.get_text(jbuilder);
        g.account_j = before.get_text(account_j);
        g.jsubtype = before.get_text(jsubtype);
        g.ecurrency = before.get_text(ecurrency);
        g.jquantity = before.get_number(jquantity);
        g.eamount = before.get_number(eamount);
        g.etaxa = before.get_number(etaxa);
        g.arrivals = before.get_number(arrivals);
        g.overnights = before.get_number(overnights);
        g.artd1 = before.get_text(artd1);
        m.merge(std::move(g));
        before.skip(1);
    }
    return m.values();
}

std::vector<pickup_group> reser_pickup::changes(const std::vector<pickup_group>& before, const std::vector<pickup_group>& after)
{
    group_set m;
    for (const pickup_group& g : after)
        m.merge(g);
    for (const pickup_group& g : before)
        m.merge(g);
    const decimal tax_floor = decimal::from_raw(10, 2);
    std::vector<pickup_group> out;
    for (pickup_group& g : m.values()) {
        if (g.jtype == u"P")
            continue;  // payments are no bookings
        // A group is dropped only when all four sums are zero and etaxa, in either sign, is not
        // above the floor; an etaxa equal to the floor is dropped too. Quantity 0 with an amount
        // left stays.
        if (g.eamount.is_zero() && g.jquantity.is_zero() && g.overnights.is_zero() && g.arrivals.is_zero() &&
            !(g.etaxa.abs() > tax_floor))
            continue;
        out.push_back(std::move(g));
    }
    return out;
}

// Fills the buffer only; write() stores it. Returns the number of rows added, and without groups
// returns 0 before the log is even opened.
int reser_pickup::add(const change& c, const std::vector<pickup_group>& groups)
{
    if (groups.empty())
        return 0;
    db::cursor& p = log();
    const QString user = framework::g().user.g_user;
    // Read once before the loop, so the rows of one call carry the same time.
    const xbase::datetime now = os::clock::now_value();
    const xbase::date today = os::clock::today();
    for (const pickup_group& g : groups) {
        p.append();
        const auto put = [&](const char* f, const xbase::value& v) { p.replace(QString::fromLatin1(f), v); };
        put("org", c.org);
        put("firm", c.firm);
        put("ident", c.ident);
        put("reg", c.reg);
        put("regdate", today);
        put("regcode", c.regcode);
        put("regcodeold", c.regcodeold);
        put("regnew", c.regnew);
        put("jtype", g.jtype);
        put("jben_date", g.day);
        put("jquantity", g.jquantity);
        put("article", g.article);
        put("artd1", g.artd1);
        put("epricea", g.epricea);
        put("eamount", g.eamount);
        put("ecurrency", g.ecurrency);
        put("etaxa", g.etaxa);
        put("jtax", g.jtax);
        put("vat", g.vat);
        put("arrivals", g.arrivals);
        put("overnights", g.overnights);
        put("jbuilder", g.jbuilder);
        put("account_j", g.account_j);
        put("jsubtype", g.jsubtype);
        put("user", user);
        put("wdate", now);
    }
    return int(groups.size());
}

// A failed save ends as a line in the run log and false instead of an exception, so the caller can
// carry on. Nothing pending counts as success.
bool reser_pickup::write()
{
    db::cursor& p = log();
    if (!p.has_pending())
        return true;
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

// Counts the whole shared buffer, rows of earlier changes included, and opens the log if it is not
// open yet.
long long reser_pickup::pending() const
{
    return log().has_pending() ? (long long)log().pending_rows().size() : 0;
}

}  // namespace reservation
