/*
 * Turns the limited activities of one house into a text of free units per day and posts it.
 * extras_upload_list fixes the period, gives each activity a vector with one number per day,
 * subtracts the booked sums the store returns, and joins the vectors into records.
 * internet_one_upload_extras sends that text and stamps the connection only after the post
 * succeeded.
 */
#include "engines/sync/extras_upload.h"

#include <map>
#include <vector>

#include <QStringList>

#include "engines/common/dated_values.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/channel_request.h"
#include "engines/sync/run_context.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/upload_fields.h"

namespace engines::sync {

namespace {

using xbase::s;

// "actdays" may hold a date or a datetime; a value of another type counts as not set, and the
// empty date makes extras_period_end choose its own end.
xbase::date configured_end(run_context& run)
{
    const xbase::value v = run.config().default_value(s("actdays"), xbase::value(xbase::date()));
    return v.is_date() ? v.as_date() : v.is_datetime() ? v.as_datetime().to_date() : xbase::date();
}

struct activity {
    QString article;
    std::vector<long long> free;  // per day of the period
};

}  // namespace

xbase::date extras_period_end(const xbase::date& today, const xbase::date& configured)
{
    if (!configured.empty())
        return configured;
    // 30 June 2024 gives 31 December 2025, 1 July 2024 gives 31 December 2026.
    return xbase::date::from_ymd(today.year() + (today.month() <= 6 ? 1 : 2), 12, 31);
}

QString extras_upload_list(run_context& run)
{
    db::cursor& c = run.connection();
    const QString org = c.text(s("org")), firm = c.text(s("firm"));
    const xbase::date today = os::clock::hotel_day(framework::g().inst.g_hotelday);
    const xbase::date first = today.add_days(-1), last = extras_period_end(today, configured_end(run));
    // Both ends count: with today 10 May and an end of 12 May the period runs from 9 May and has 4
    // days. An end before yesterday gives 0 days and so an empty list.
    const int days = last < first ? 0 : int(last - first) + 1;

    std::vector<activity> activities;
    std::map<QString, size_t> by_article;
    run.session().read_cells(s("SELECT article, actmax, dfrom, dto, actdow FROM s_article WHERE org = ? AND firm = ? "
                               "AND activity = 'Y' AND actmax <> 0 AND actmax <> 999 ORDER BY article"),
                             {xbase::value(org), xbase::value(firm)}, [&](const db::session::cells& r) {
        if (!r.date(3).empty() && r.date(3) < first)
            return true;  // ended before the period
        activity a{r.text(0), std::vector<long long>(size_t(days), 0)};
        const long long most = r.number(1).to_int();
        const xbase::date from = r.date(2), to = r.date(3);
        const QString dow = r.text(4);
        const bool every_day = dow.trimmed().isEmpty();
        for (int n = 0; n < days; ++n) {
            const xbase::date d = first.add_days(n);
            // The weekday, counted from 1, is a position in actdow: a blank there, or a text too
            // short to reach it, means not offered. A wholly blank actdow means every day.
            const int weekday = engines::common::dated_values::weekday(d);
            const bool offered = (from.empty() || from <= d) && (to.empty() || to >= d) &&
                                 (every_day || (weekday <= dow.size() && dow[weekday - 1] != u' '));
            a.free[size_t(n)] = offered ? most : 0;
        }
        // The index is the size before the push_back, so this line must stay ahead of it; it also
        // needs a.article before the move empties it.
        by_article.emplace(a.article, activities.size());
        activities.push_back(std::move(a));
        return true;
    });
    if (activities.empty() || days == 0)
        return {};
    // the house's activity bookings of the period, summed per article and day in the store
    run.session().read_cells(s("SELECT article, regdate, SUM(number + packnum) FROM s_reser_a "
                               "WHERE org = ? AND firm = ? AND regdate >= ? AND regdate <= ? GROUP BY article, regdate"),
                             {xbase::value(org), xbase::value(firm), xbase::value(first), xbase::value(last)},
                             [&](const db::session::cells& r) {
                                 // The query has the same date bounds as the vectors, so the day
                                 // difference is a valid index: first itself is 0. Articles that
                                 // were not read above are passed over. 10 units with 4 booked
                                 // leave 6.
                                 const auto it = by_article.find(r.text(0));
                                 if (it != by_article.end())
                                     activities[it->second].free[size_t(r.date(1) - first)] -= r.number(2).to_int();
                                 return true;
                             });
    QStringList records;
    for (const activity& a : activities) {
        // A record reads article!first day!numbers, for example TOUR!20240509!6,6,0,10; the day of
        // each number follows from its place alone, so no day may be left out.
        QString record = xbase::rtrim(a.article) + u'!' + xbase::dtos(first) + u'!';
        for (int n = 0; n < days; ++n) {
            if (n > 0)
                record += u',';
            record += QString::number(a.free[size_t(n)]);
        }
        records << record;
    }
    return records.join(u';');
}

int internet_one_upload_extras(run_context& run)
{
    // Taken before the list is read, so that a booking entered while the upload runs is later than
    // the stamp.
    const xbase::datetime begun = os::clock::now_value();
    db::cursor& c = run.connection();
    const QString list = extras_upload_list(run);
    // Nothing to send counts as success, but lastadate keeps its old value.
    if (list.isEmpty())
        return 1;
    run.status(c.text(s("id")).trimmed() + s(": Send Activities/Extras ..."));
    channel_request fields;
    if (!upload_fields::add_login(run, fields))
        return -1;
    fields.add(s("extraquota"), list);
    if (!post_form(run, fields, {s("in_path_ac"), QByteArrayLiteral("UTF-8"), in_error::bad_answer, {}}))
        return -1;
    if (!upload_fields::stamp_connection(run, s("lastadate"), begun))
        return -1;
    run.status_line(s(" ok."), 1);
    return 1;
}

}  // namespace engines::sync
