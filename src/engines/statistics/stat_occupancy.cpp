/*
 * Turns one house, a span of days and three code ranges into eight printable occupancy strings.
 * The read first finds the house under which the guest records are kept, then lets the database
 * add up the joined day rows in one aggregate query. Formatting divides those sums by the day
 * count and pads the results to fixed widths. Nothing is kept between calls, so the caller carries
 * the sums and the day count from the first step to the second.
 */
#include "engines/statistics/stat_occupancy.h"

#include <vector>

#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::statistics {

namespace {

using xbase::value;

// "bound <= code" over the bound's length: SUBSTR keeps the index-free comparison exact.
void range(QString& where, std::vector<value>& params, const QString& column, const QString& low, const QString& high)
{
    const QString lo = xbase::rtrim(low), hi = xbase::rtrim(high);
    // The bound travels as a parameter while column and length go into the text, so each added "?"
    // needs its own entry in params. With the bounds "1" and "2", code "25" is compared as "2" and
    // kept, and "30" as "3" and dropped.
    if (!lo.isEmpty()) {
        where += QStringLiteral(" AND SUBSTR(%1, 1, %2) >= ?").arg(column).arg(lo.size());
        params.emplace_back(lo);
    }
    if (!hi.isEmpty()) {
        where += QStringLiteral(" AND SUBSTR(%1, 1, %2) <= ?").arg(column).arg(hi.size());
        params.emplace_back(hi);
    }
}

xbase::decimal number_of(const value& v) { return v.is_numeric() ? v.number() : xbase::decimal(); }

}  // namespace

int stat_occupancy::days(const xbase::date& from, const xbase::date& to)
{
    // Both ends count: the same day twice gives 1, the 1st to the 31st gives 31, and the 10th back
    // to the 8th gives -1, which becomes 0.
    const long long d = (to.jdn() - from.jdn()) + 1;
    return d < 0 ? 0 : static_cast<int>(d);
}

std::optional<occupancy_sums> stat_occupancy::read01(db::session& s, const framework::house_key& house,
                                                     const xbase::date& from, const xbase::date& to,
                                                     const occupancy_ranges& ranges)
{
    const QString &org = house.org(), &firm = house.firm();
    const QString o = s.padded(QStringLiteral("s_firm"), QStringLiteral("org"), org), f = s.padded(QStringLiteral("s_firm"), QStringLiteral("firm"), firm);
    if (o.trimmed().isEmpty() || f.trimmed().isEmpty() || days(from, to) == 0)
        return std::nullopt;
    // The guest-file house of the chosen house.
    QString orgc = o, firmc = f;
    // Both keys start as the house's own, so a house without a row in s_firm looks for its guests
    // under itself.
    s.read_rows(QStringLiteral("SELECT orgc, firmc FROM s_firm WHERE org = ? AND firm = ?"), {value(o), value(f)},
                [&](const std::vector<value>& r) {
                    orgc = s.padded(QStringLiteral("s_firm"), QStringLiteral("orgc"), r[0].text());
                    firmc = s.padded(QStringLiteral("s_firm"), QStringLiteral("firmc"), r[1].text());
                    return false;
                });
    // The nights condition also protects the division d.number / p.nights in the select list from
    // a zero divisor.
    QString where = QStringLiteral(" WHERE d.org = ? AND d.firm = ? AND d.regdate >= ? AND d.regdate <= ? AND p.nights <> 0");
    // The order follows the question marks in the finished text: the two of the s_guest join come
    // first, then house and days, then whatever the ranges append.
    std::vector<value> params{value(orgc), value(firmc), value(o), value(f), value(from), value(to)};
    range(where, params, QStringLiteral("d.regcode"), ranges.regcode1, ranges.regcode2);
    range(where, params, QStringLiteral("h.st_conf"), ranges.st_conf1, ranges.st_conf2);
    range(where, params, QStringLiteral("g.guestcode"), ranges.guestcode1, ranges.guestcode2);
    std::optional<occupancy_sums> out;
    s.read_rows(QStringLiteral("SELECT COUNT(*), SUM(d.number), SUM(d.beds), SUM(d.numberbook), SUM(d.number / p.nights)"
                               " FROM s_reser_d d"
                               " JOIN s_reser h ON h.org = d.org AND h.firm = d.firm AND h.ident = d.ident"
                               " JOIN s_reser_p p ON p.org = d.org AND p.firm = d.firm AND p.ident = d.ident"
                               " AND p.position = d.position"
                               " JOIN s_guest g ON g.org = ? AND g.firm = ? AND g.guest = h.guest_g") +
                    where,
                params, [&](const std::vector<value>& r) {
                    // An aggregate without GROUP BY yields a row even when nothing matches, so the
                    // count decides whether there are sums.
                    const long long n = number_of(r[0]).to_int();
                    if (n > 0) {
                        occupancy_sums sums;
                        sums.rows = n;
                        sums.persons = number_of(r[1]);
                        sums.beds = number_of(r[2]);
                        sums.numberbook = number_of(r[3]);
                        // Two persons on a path of four nights add 2/4 on each of four day rows,
                        // which makes 2 guests.
                        sums.guests = number_of(r[4]).to_double();
                        out = sums;
                    }
                    return false;
                });
    return out;
}

QString stat_occupancy::whole(const xbase::decimal& v, const xbase::settings& set)
{
    return xbase::padl(xbase::transform(value(v.round(0)), QStringLiteral("9,999,999,999"), set).trimmed(), 12);
}

QString stat_occupancy::two_decimals(const xbase::decimal& v, const xbase::settings& set)
{
    return xbase::padl(xbase::transform(value(v.round(2)), QStringLiteral("999,999,999.99"), set).trimmed(), 14);
}

std::array<QString, 8> stat_occupancy::figures(const std::optional<occupancy_sums>& sums, int days,
                                               const xbase::settings& set)
{
    std::array<QString, 8> out;
    if (!sums || days <= 0)
        return out;
    const xbase::decimal d(days);
    const xbase::decimal guests = xbase::decimal::from_double(sums->guests, 6);
    out[0] = whole(sums->beds, set);
    out[1] = two_decimals(sums->beds / d, set);
    out[2] = whole(guests, set);
    // Persons per guest is the average stay: 8 overnights by 2 guests show 4.00, and no guests
    // show zero instead of dividing by it.
    out[3] = two_decimals(guests.is_zero() ? xbase::decimal() : sums->persons / guests, set);
    out[4] = whole(sums->persons, set);
    out[5] = two_decimals(sums->persons / d, set);
    out[6] = whole(sums->numberbook, set);
    out[7] = two_decimals(sums->numberbook / d, set);
    return out;
}

}  // namespace engines::statistics
