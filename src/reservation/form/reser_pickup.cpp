#include "reservation/form/reser_pickup.h"

#include <map>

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

xbase::date day_of(const xbase::value& v)
{
    if (v.is_datetime())
        return v.as_datetime().to_date();
    return v.is_date() ? v.as_date() : xbase::date();
}
decimal num(const xbase::value& v) { return v.is_numeric() ? v.number() : decimal(); }

QString key_of(const pickup_group& g)
{
    const QChar sep = u'\x1f';
    return g.jtype + sep + xbase::dtos(g.day) + sep + g.article + sep + g.epricea.normalized().to_qstring() + sep + g.jtax.normalized().to_qstring() +
           sep + g.vat + sep + g.jbuilder + sep + g.account_j + sep + g.jsubtype + sep + g.ecurrency;
}

// Adds `g` into the group of its keys.
void merge(std::map<QString, pickup_group>& into, const pickup_group& g)
{
    auto [it, fresh] = into.try_emplace(key_of(g), g);
    if (fresh)
        return;
    pickup_group& t = it->second;
    t.jquantity += g.jquantity;
    t.eamount += g.eamount;
    t.etaxa += g.etaxa;
    t.arrivals += g.arrivals;
    t.overnights += g.overnights;
    if (xbase::text_compare(g.artd1, t.artd1) > 0)
        t.artd1 = g.artd1;
}

std::vector<pickup_group> values(std::map<QString, pickup_group>& m)
{
    std::vector<pickup_group> v;
    v.reserve(m.size());
    for (auto& [k, g] : m)
        v.push_back(std::move(g));
    return v;
}

const QString alias = QStringLiteral("s_pickup");

}  // namespace

reser_pickup::reser_pickup(db::session& s) : s_(s) {}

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
    std::vector<xbase::value> params = {xbase::value(org), xbase::value(firm), xbase::value(ident)};
    if (kept_only)
        params.emplace_back(QStringLiteral(" "));
    std::map<QString, pickup_group> m;
    s_.read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
        pickup_group g;
        g.jtype = r[0].text();
        const xbase::date real = day_of(r[1]);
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
        merge(m, g);
        return true;
    });
    return values(m);
}

std::vector<pickup_group> reser_pickup::groups(db::cursor& before)
{
    std::map<QString, pickup_group> m;
    if (!before.go_top())
        return {};
    while (!before.eof()) {
        pickup_group g;
        g.jtype = before.text(QStringLiteral("jtype"));
        g.day = before.day(QStringLiteral("xben_date"));
        g.article = before.text(QStringLiteral("article"));
        g.epricea = before.number(QStringLiteral("epricea"));
        g.jtax = before.number(QStringLiteral("jtax"));
        g.vat = before.text(QStringLiteral("vat"));
        g.jbuilder = before.text(QStringLiteral("jbuilder"));
        g.account_j = before.text(QStringLiteral("account_j"));
        g.jsubtype = before.text(QStringLiteral("jsubtype"));
        g.ecurrency = before.text(QStringLiteral("ecurrency"));
        g.jquantity = before.number(QStringLiteral("jquantity"));
        g.eamount = before.number(QStringLiteral("eamount"));
        g.etaxa = before.number(QStringLiteral("etaxa"));
        g.arrivals = before.number(QStringLiteral("arrivals"));
        g.overnights = before.number(QStringLiteral("overnights"));
        g.artd1 = before.text(QStringLiteral("artd1"));
        merge(m, g);
        before.skip(1);
    }
    return values(m);
}

std::vector<pickup_group> reser_pickup::changes(const std::vector<pickup_group>& before, const std::vector<pickup_group>& after)
{
    std::map<QString, pickup_group> m;
    for (const pickup_group& g : before)
        merge(m, g);
    for (const pickup_group& g : after)
        merge(m, g);
    const decimal tax_floor = decimal::from_raw(10, 2);
    std::vector<pickup_group> out;
    for (auto& [k, g] : m) {
        if (g.jtype == u"P")
            continue;  // payments are no bookings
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
    const QString user = framework::g().user.g_user;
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

long long reser_pickup::pending() const
{
    return log().has_pending() ? (long long)log().pending_rows().size() : 0;
}

}  // namespace reservation
