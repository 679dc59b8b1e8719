/*
 * Builds the list of activities on offer for each day of a window, with price, booked places and
 * free places. One query reads the house's articles, a loop crosses them with the days, and a
 * second query adds the bookings to the rows found through an article and day index. Only then are
 * rows dropped and the rest sorted, because both the row filter and the free places depend on all
 * bookings having been counted.
 */
#include "engines/calendars/activity_days.h"

#include <algorithm>
#include <map>

#include "data/schema_loader.h"
#include "engines/common/dated_values.h"
#include "framework/nelv.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"

namespace engines::calendars {

namespace {

using xbase::s;
QString text(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }
long long whole(const xbase::value& v) { return v.is_numeric() ? v.number().round(0).to_int() : 0; }
xbase::date day_of(const xbase::value& v) { return v.is_date() ? v.as_date() : xbase::date(); }

}  // namespace

QString activity_days::row::key() const
{
    // the article group at its stored width, the name by its first letters in capitals, the day
    constexpr int name_letters = 20;
    // The fixed widths keep the parts aligned, so comparing two keys compares group, then name,
    // then day. The width is looked up once for the process.
    static const int group_w = data::schema_loader::declared_width(QStringLiteral("s_article"), QStringLiteral("argr1"));
    return xbase::padr(argr1, group_w) + xbase::padr(artd1, name_letters).toUpper() + xbase::dtos(regdate);
}

std::vector<activity_days::row> activity_days::rows(db::session& s_, nelv* n, const framework::house_key& house,
                                                    const xbase::date& first, int nights)
{
    const QString &org = house.org(), &firm = house.firm();
    // the articles of the house and of the bookings meet by the article as s_article stores it
    const int article_width = s_.width_of(s("s_article"), s("article"));
    // The day loop includes both ends: 0 nights gives one day and 31 nights gives 32.
    nights = std::clamp(nights, 0, 31);
    const xbase::date last = first.add_days(nights);
    struct article {
        QString code, argr1, artd1, internal, actdow;
        xbase::date dfrom, dto;
        long long actmin = 0, actmax = 0;
    };
    std::vector<article> articles;
    // Articles with a capacity of 0 are left out here, so a row with no free places later on is
    // one that was booked full.
    s_.read_rows(s("SELECT article, argr1, artd1, internal, actdow, dfrom, dto, actmin, actmax FROM s_article "
                   "WHERE org = ? AND firm = ? AND activity = 'Y' AND actmax <> 0"),
                 {xbase::value(org), xbase::value(firm)}, [&](const std::vector<xbase::value>& v) {
                     articles.push_back({text(v[0]), text(v[1]), xbase::alltrim(text(v[2])), text(v[3]), text(v[4]), day_of(v[5]),
                                         day_of(v[6]), whole(v[7]), whole(v[8])});
                     return true;
                 });
    std::vector<row> out;
    std::map<QString, size_t> at;  // article + day
    common::dated_values::memo prices(s_);
    for (int i = 0; i <= nights; ++i) {
        const xbase::date d = first.add_days(i);
        const int w = common::dated_values::weekday(d);
        QString info = xbase::dtoc(d, s_.settings()) + u' ' +
                       (n ? n->code_descript(s("weekday"), xbase::value(QString::number(w))).trimmed() : QString());
        info = info.trimmed();
        const QString mark = common::dated_values::marked_day(s_, house, d).trimmed();
        if (!mark.isEmpty())
            info += u' ' + mark;
        for (const article& a : articles) {
            // An empty dto means the article has no last day.
            if (d < a.dfrom || (!a.dto.empty() && a.dto < d))
                continue;
            // actdow has one position per weekday, counted from 1 by w. A wholly blank text allows
            // each day; otherwise the day's own position must be filled, so with w = 3 the third
            // character decides.
            if (!a.actdow.trimmed().isEmpty() && a.actdow.mid(w - 1, 1).trimmed().isEmpty())
                continue;
            row r;
            r.article = a.code;
            r.regdate = d;
            r.info = info;
            r.argr1 = a.argr1;
            r.artd1 = a.artd1;
            r.internal = a.internal;
            r.actmin = a.actmin;
            // The free places start at the full capacity; the bookings are taken off below.
            r.actmax = r.aavail = a.actmax;
            const std::optional<common::dated_values::price> p = prices.price_on(house, xbase::padr(a.code, article_width), d);
            r.pricea = p ? p->pricea : xbase::decimal();
            // The index holds the row's position in `out`, so it has to be taken before the
            // push_back. Nothing may reorder or remove rows of `out` until the bookings are
            // counted.
            at.emplace(xbase::padr(a.code, article_width) + xbase::dtos(d), out.size());
            out.push_back(std::move(r));
        }
    }
    // The left join keeps bookings without a matching reservation; their type reads as empty and
    // so counts as one not beginning with "3".
    s_.read_rows(s("SELECT b.regdate, b.article, b.number, b.packnum, r.regcode FROM s_reser_a b LEFT JOIN s_reser r "
                   "ON r.org = b.org AND r.firm = b.firm AND r.ident = b.ident WHERE b.org = ? AND b.firm = ? AND b.regdate >= ? "
                   "AND b.regdate <= ?"),
                 {xbase::value(org), xbase::value(firm), xbase::value(first), xbase::value(last)},
                 [&](const std::vector<xbase::value>& v) {
                     auto it = at.find(xbase::padr(text(v[1]), article_width) + xbase::dtos(day_of(v[0])));
                     // A booking of an article not offered on that day has no row and is passed
                     // over.
                     if (it == at.end())
                         return true;
                     row& r = out[it->second];
                     const long long places = whole(v[2]) + whole(v[3]);
                     r.abooked += places;
                     // For a capacity of 999 the booked places are counted, but the free places
                     // stay at 999.
                     if (r.actmax != 999)
                         r.aavail -= places;
                     const bool type3 = text(v[4]).startsWith(u'3');
                     // Once a row is 1 it stays 1, whatever the order of the bookings: types 3, 1,
                     // 3 give 2, 1, 1, while 3, 3 give 2, 2.
                     r.number = type3 && r.number != 1 ? 2 : 1;
                     return true;
                 });
    std::vector<row> listed;
    // A row with number 2, capacity 10 and 10 places booked has aavail 0 and is dropped; with 8
    // booked, or with number 1, it stays.
    for (row& r : out)
        if (r.number < 2 || r.aavail != 0)
            listed.push_back(std::move(r));
    // The stable sort leaves rows with equal keys, such as two names alike in their first 20
    // letters, in the order the articles were read.
    std::stable_sort(listed.begin(), listed.end(), [](const row& a, const row& b) { return a.key() < b.key(); });
    return listed;
}

}  // namespace engines::calendars
