/*
 * Builds pick-up figures for a booking range and the matching range a year earlier, merged into
 * one list. The same grouped query runs twice through one lambda, first for the requested dates,
 * then for dates moved back by the helpers here. Both passes write into one map keyed by booking
 * day and service month, and the second shifts its keys forward so that old figures land beside
 * current ones. Default dates are not applied inside the read, so a caller wanting them adjusts
 * the range first.
 */
#include "engines/statistics/pickup_stats.h"

#include <algorithm>
#include <vector>

#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::statistics {

namespace {

using xbase::value;

// The month must already be 1 to 12, because it indexes the table directly; months_back normalises
// it before calling.
int days_in_month(int y, int m)
{
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return d[m - 1];
}

}  // namespace

xbase::date pickup_stats::months_back(const xbase::date& d, int months)
{
    if (d.empty())
        return d;
    int y = d.year(), m = d.month() - months;
    // Borrows years until the month is valid: March 2024 less 12 gives month -9, then month 3 of
    // 2023. It carries downwards only, so months must not be negative.
    while (m < 1) {
        m += 12;
        --y;
    }
    // Clamping the day keeps the date valid: 29 February 2024 becomes 28 February 2023.
    return xbase::date::from_ymd(y, m, std::min(d.day(), days_in_month(y, m)));
}

xbase::date pickup_stats::aligned_previous(const xbase::date& a1)
{
    const xbase::date p = months_back(a1);
    if (p.dow() == a1.dow())
        return p;
    // Twelve months back is 365 or 366 days, one or two more than 52 weeks, so a step of 1 or 2
    // restores the weekday. Friday 1 March 2024 gives Wednesday 1 March 2023, and two days on is
    // Friday 3 March.
    for (int k : {1, 2, -1, -2, 3, -3})
        if (p.add_days(k).dow() == a1.dow())
            return p.add_days(k);
    return p;
}

void pickup_stats::default_range(xbase::date& a1, xbase::date& a2, const xbase::date& today)
{
    // Either condition replaces both bounds, so a given start is dropped when the end lies in
    // 9999.
    if (a1.empty() || a2.year() == 9999)
        a1 = a2 = today.add_days(-1);
}

std::vector<pickup_row> pickup_stats::rows(db::session& s, const pickup_request& r)
{
    std::map<std::pair<long long, QString>, pickup_row> out;
    const QString &o = r.house.org(), &f = r.house.firm();
    const auto pass = [&](const xbase::date& a1, const xbase::date& a2, const xbase::date& d1, const xbase::date& d2,
                          bool previous, long long shift) {
        // One grouped read for the three classes: each row of the range is stepped once, and
        // the distinct reservations of a group of a class count once.
        QString where = QStringLiteral(
            " WHERE p.org = ? AND p.firm = ? AND p.regdate >= ? AND p.regdate <= ? AND p.jben_date >= ? AND p.jben_date <= ?"
            " AND p.regcode >= ? AND p.regcode <= ?");
        // The values follow the order of the eight placeholders above; the free condition's values
        // must come after them, as its text does.
        std::vector<value> params{value(o), value(f), value(a1), value(a2), value(d1), value(d2),
                                  value(s.padded(QStringLiteral("s_pickup"), QStringLiteral("regcode"), r.regcode1)),
                                  value(s.padded(QStringLiteral("s_pickup"), QStringLiteral("regcode"), r.regcode2))};
        if (!r.free.sql.isEmpty()) {
            where += QStringLiteral(" AND ") + QString(r.free.sql).replace(QStringLiteral("s_pickup."), QStringLiteral("p."));
            params.insert(params.end(), r.free.params.begin(), r.free.params.end());
        }
        // the class: new, cancelled, changed (a row of none, a regnew of null, is left out)
        const QString cls = QStringLiteral(
            "CASE WHEN p.regnew = 'Y' THEN %1 WHEN p.regnew = 'D' THEN %2 WHEN p.regnew <> 'Y' AND p.regnew <> 'D' THEN %3 END")
                                .arg(int(fresh)).arg(int(cancelled)).arg(int(changed));
        // the month is cut from the service day in C++: the group is by day, the rows few
        const QString sql = r.by_month
            ? QStringLiteral("SELECT %1, p.regdate, p.jben_date, p.reg, SUM(p.eamount) FROM s_pickup p").arg(cls) + where +
                  QStringLiteral(" GROUP BY 1, p.regdate, p.jben_date, p.reg")
            : QStringLiteral("SELECT %1, p.regdate, p.reg, SUM(p.eamount) FROM s_pickup p").arg(cls) + where +
                  QStringLiteral(" GROUP BY 1, p.regdate, p.reg");
        // By day, each row is one reservation of its day (the read groups by both); by
        // month, a reservation may come on several service days of the month.
        struct group {
            xbase::decimal amount;
            std::vector<QString> regs;  // by month; counted once each at the end
            long long rows = 0;
            long long bookings()
            {
                // By day no reservations are collected, so the row count is the answer. By month
                // the list is sorted and reduced in place, so A, B, A counts as 2; call this once
                // the read has finished.
                if (regs.empty())
                    return rows;
                std::sort(regs.begin(), regs.end());
                regs.erase(std::unique(regs.begin(), regs.end()), regs.end());
                return static_cast<long long>(regs.size());
            }
        };
        std::map<std::pair<long long, QString>, group> classes[3];
        const QString by_day(6, u' ');
        long long month_day = 0;  // the service day whose month was cut last, 0 for none
        QString service_month = by_day;
        s.read_cells(sql, params, [&](const db::session::cells& v) {
            const value k = v.value(0);
            // A null class becomes -1 and is dropped by the range check, which also protects the
            // array index below.
            const int c = k.is_numeric() ? k.number().to_int() : -1;
            if (c < 0 || c > 2)
                return true;
            const long long day = v.date(1).jdn();
            if (r.by_month) {
                const xbase::date service = v.date(2);
                if (service.empty())
                    service_month = by_day, month_day = 0;
                else if (service.jdn() != month_day)
                    service_month = xbase::dtos(service).left(6), month_day = service.jdn();
            }
            group& g = classes[c][{day, service_month}];
            if (r.by_month)
                g.regs.push_back(v.text(3));
            else
                ++g.rows;
            g.amount += v.number(r.by_month ? 4 : 3);
            return true;
        });
        for (int c : {fresh, cancelled, changed}) {
            std::map<std::pair<long long, QString>, group>& groups = classes[c];
            for (auto& [key, g] : groups) {
                // Moves a previous-year day onto its current counterpart; the shift is 0 in the
                // current pass.
                const long long day = key.first + shift;
                QString month = key.second;
                // Adding 100 to a yyyymm number moves it one year on: 202303 becomes 202403. A
                // blank month must be left alone, since it would parse as 0 and turn into 000100.
                if (previous && r.by_month && !month.trimmed().isEmpty())
                    month = QStringLiteral("%1").arg(month.toLongLong() + 100, 6, 10, QChar(u'0'));
                auto it = out.find({day, month});
                // Either pass may create the row, so a day with bookings only last year still
                // appears, with zero current figures.
                if (it == out.end()) {
                    pickup_row row;
                    row.org = o;
                    row.firm = f;
                    row.regdate = xbase::date::from_jdn(day);
                    row.servicemonth = month;
                    it = out.emplace(std::make_pair(day, month), row).first;
                }
                pickup_row& row = it->second;
                if (previous) {
                    row.preamount[c] += g.amount;
                    row.prebookings[c] += g.bookings();
                    // The unshifted key is stored below, so the row shows the real previous-year
                    // day and month.
                    row.preregdate = xbase::date::from_jdn(key.first);
                    row.preservicemonth = key.second;
                } else {
                    row.amount[c] += g.amount;
                    row.bookings[c] += g.bookings();
                }
            }
        }
    };
    pass(r.a1, r.a2, r.d1, r.d2, false, 0);
    const xbase::date p1 = aligned_previous(r.a1);
    // The previous range spans the same number of days as the requested one, so each day has one
    // counterpart.
    const xbase::date p2 = p1.add_days(r.a2.jdn() - r.a1.jdn());
    const xbase::date pd1 = r.d1.empty() ? xbase::date() : months_back(r.d1);
    // An end in 9999 stays as it is, keeping the upper limit open in both passes; an empty start
    // likewise stays empty.
    const xbase::date pd2 = r.d2.year() < 9999 ? months_back(r.d2) : r.d2;
    pass(p1, p2, pd1, pd2, true, r.a1.jdn() - p1.jdn());
    std::vector<pickup_row> list;
    list.reserve(out.size());
    // The map's key order gives the result its order by day, then month; rows are moved out
    // because the map is discarded afterwards.
    for (auto& [k, row] : out)
        list.push_back(std::move(row));
    return list;
}

}  // namespace engines::statistics
