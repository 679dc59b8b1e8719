#include "engines/statistics/pickup_stats.h"

#include <algorithm>
#include <vector>

#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::statistics {

namespace {

using xbase::value;

int days_in_month(int y, int m)
{
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return d[m - 1];
}

QString month_of(const value& v)
{
    return v.is_date() && !v.as_date().empty() ? xbase::dtos(v.as_date()).left(6) : QString(6, u' ');
}

}  // namespace

xbase::date pickup_stats::months_back(const xbase::date& d, int months)
{
    if (d.empty())
        return d;
    int y = d.year(), m = d.month() - months;
    while (m < 1) {
        m += 12;
        --y;
    }
    return xbase::date::from_ymd(y, m, std::min(d.day(), days_in_month(y, m)));
}

xbase::date pickup_stats::aligned_previous(const xbase::date& a1)
{
    const xbase::date p = months_back(a1);
    if (p.dow() == a1.dow())
        return p;
    for (int k : {1, 2, -1, -2, 3, -3})
        if (p.add_days(k).dow() == a1.dow())
            return p.add_days(k);
    return p;
}

void pickup_stats::default_range(xbase::date& a1, xbase::date& a2, const xbase::date& today)
{
    if (a1.empty() || a2.year() == 9999)
        a1 = a2 = today.add_days(-1);
}

std::vector<pickup_row> pickup_stats::rows(db::session& s, const pickup_request& r)
{
    std::map<std::pair<long long, QString>, pickup_row> out;
    const QString &o = r.house.org(), &f = r.house.firm();
    const auto pass = [&](const xbase::date& a1, const xbase::date& a2, const xbase::date& d1, const xbase::date& d2,
                          bool previous, long long shift) {
        // One grouped read per class: the distinct reservations of a group count once.
        for (int c : {fresh, cancelled, changed}) {
            QString where = QStringLiteral(
                " WHERE p.org = ? AND p.firm = ? AND p.regdate >= ? AND p.regdate <= ? AND p.jben_date >= ? AND p.jben_date <= ?"
                " AND p.regcode >= ? AND p.regcode <= ?");
            std::vector<value> params{value(o), value(f), value(a1), value(a2), value(d1), value(d2),
                                      value(s.padded(QStringLiteral("s_pickup"), QStringLiteral("regcode"), r.regcode1)),
                                      value(s.padded(QStringLiteral("s_pickup"), QStringLiteral("regcode"), r.regcode2))};
            if (c == fresh)
                where += QStringLiteral(" AND p.regnew = 'Y'");
            else if (c == cancelled)
                where += QStringLiteral(" AND p.regnew = 'D'");
            else
                where += QStringLiteral(" AND p.regnew <> 'Y' AND p.regnew <> 'D'");
            if (!r.free.sql.isEmpty()) {
                where += QStringLiteral(" AND ") + QString(r.free.sql).replace(QStringLiteral("s_pickup."), QStringLiteral("p."));
                params.insert(params.end(), r.free.params.begin(), r.free.params.end());
            }
            // the month is cut from the service day in C++: the group is by day, the rows few
            const QString sql = r.by_month
                ? QStringLiteral("SELECT p.regdate, p.jben_date, p.reg, SUM(p.eamount) FROM s_pickup p") + where +
                      QStringLiteral(" GROUP BY p.regdate, p.jben_date, p.reg")
                : QStringLiteral("SELECT p.regdate, p.reg, SUM(p.eamount) FROM s_pickup p") + where +
                      QStringLiteral(" GROUP BY p.regdate, p.reg");
            // By day, each row is one reservation of its day (the read groups by both); by
            // month, a reservation may come on several service days of the month.
            struct group {
                xbase::decimal amount;
                std::vector<QString> regs;  // by month; counted once each at the end
                long long rows = 0;
                long long bookings()
                {
                    if (regs.empty())
                        return rows;
                    std::sort(regs.begin(), regs.end());
                    regs.erase(std::unique(regs.begin(), regs.end()), regs.end());
                    return static_cast<long long>(regs.size());
                }
            };
            std::map<std::pair<long long, QString>, group> groups;
            const QString by_day(6, u' ');
            s.read_rows(sql, params, [&](const std::vector<value>& v) {
                const long long day = v[0].as_date().jdn();
                group& g = groups[{day, r.by_month ? month_of(v[1]) : by_day}];
                if (r.by_month)
                    g.regs.push_back(v[2].text());
                else
                    ++g.rows;
                const value& a = v[r.by_month ? 3 : 2];
                if (a.is_numeric())
                    g.amount += a.number();
                return true;
            });
            for (auto& [key, g] : groups) {
                const long long day = key.first + shift;
                QString month = key.second;
                if (previous && r.by_month && !month.trimmed().isEmpty())
                    month = QStringLiteral("%1").arg(month.toLongLong() + 100, 6, 10, QChar(u'0'));
                auto it = out.find({day, month});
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
    const xbase::date p2 = p1.add_days(r.a2.jdn() - r.a1.jdn());
    const xbase::date pd1 = r.d1.empty() ? xbase::date() : months_back(r.d1);
    const xbase::date pd2 = r.d2.year() < 9999 ? months_back(r.d2) : r.d2;
    pass(p1, p2, pd1, pd2, true, r.a1.jdn() - p1.jdn());
    std::vector<pickup_row> list;
    list.reserve(out.size());
    for (auto& [k, row] : out)
        list.push_back(std::move(row));
    return list;
}

}  // namespace engines::statistics
