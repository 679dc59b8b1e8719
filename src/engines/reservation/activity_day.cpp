/*
 * Builds the list of a house's activities for one day, with price and free places, and books
 * counts into the form's buffer. fill() comes first: it sets rows_ and day_, which find, sort,
 * overbooked and book then work on. book() adjusts the row it changed, so the list stays current
 * without another fill. first_overbooked() runs fill() day by day and so replaces the list on
 * view. The activities themselves are cached in articles_ per house, while window, start_day and
 * into_stay are plain date arithmetic without state.
 */
#include "engines/reservation/activity_day.h"

#include <algorithm>
#include <map>

#include "data/schema_loader.h"
#include "engines/common/dated_values.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/data_stamp.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::reservation {

namespace {

// A value of another kind gives empty text, an empty date or 0 here, so the row loops below need
// no test of their own.
QString text_of(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }
xbase::date date_of(const xbase::value& v) { return v.is_date() || v.is_datetime() ? v.as_date() : xbase::date(); }
int int_of(const xbase::value& v) { return v.is_numeric() ? int(v.number().to_int()) : 0; }
QString house_of(const activity_reservation& r) { return r.house.key(); }

// 1 = Monday .. 7 = Sunday
int weekday(const xbase::date& d) { return d.dow() == 1 ? 7 : d.dow() - 1; }

// The article group at its stored width, then the name by its first letters in capitals.
QString sort_key(const activity_row& a)
{
    // Names alike in their first 20 letters get equal keys and keep the order they already had.
    constexpr int name_letters = 20;
    static const int group_w = data::schema_loader::declared_width(QStringLiteral("s_article"), QStringLiteral("argr1"));
    // Padding the group to its full width keeps the name out of the group's comparison: unpadded,
    // group "A" with name "Z" would sort after group "AB".
    return xbase::padr(a.argr1, group_w) + xbase::padr(a.artd1, name_letters).toUpper();
}

}  // namespace

// Trailing blanks are ignored on both sides. The index holds until the next fill or sort.
int activity_day::find(const QString& article) const
{
    const QString want = xbase::rtrim(article);
    for (size_t i = 0; i < rows_.size(); ++i)
        if (xbase::rtrim(rows_[i].article) == want)
            return int(i);
    return -1;
}

void activity_day::sort(const QString& order)
{
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        const activity_row& a = rows_[i];
        // The leading digit splits the list in two before group and name count: '0' sorts ahead of
        // '1'. An unlimited activity stays at 999 free places and so falls in the first part of
        // "free". An order other than "own" or "free" gives one part, sorted like "argr1".
        const QChar part = order == u"own" ? (a.own_places() > 0 ? u'0' : u'1') : order == u"free" ? (a.aavail > 0 ? u'0' : u'1') : u'0';
        keys.emplace_back(part + sort_key(a), i);
    }
    std::stable_sort(keys.begin(), keys.end());
    std::vector<activity_row> sorted;
    sorted.reserve(rows_.size());
    // An index occurs once among the keys, so no row is moved from twice.
    for (const auto& k : keys)
        sorted.push_back(std::move(rows_[k.second]));
    rows_ = std::move(sorted);
}

// A row of an activity not offered has capacity 0, so 2 own places on it give -2 and make the day
// overbooked.
bool activity_day::overbooked() const
{
    return std::any_of(rows_.begin(), rows_.end(), [](const activity_row& a) { return a.aavail < 0; });
}

// The steps build on each other: the offered activities first, then prices, then other
// reservations' places, and this reservation's rows last, since these may add rows at the end.
bool activity_day::fill(const activity_reservation& r, const xbase::date& day, db::cursor& own, db::cursor* agreements, bool others)
{
    rows_.clear();
    day_ = day;
    if (day.empty())
        return false;
    const int w = weekday(day);
    // the house's activities, read once for the days of a save's check, and kept for later
    // fills while their file stays as it was (the bookings' file holds them too)
    const bool same_file = s_.inst().tables().at(QStringLiteral("s_article")).database() == own.def().database();
    // The stamp is taken from the bookings' file, so it tells of s_article only when both lie in
    // one database. Otherwise it is 0, which never counts as unchanged. It is taken before the
    // read, so a change made in between leads to another read at the next fill.
    const unsigned long long stamp = same_file ? db::data_stamp(s_, own) : 0;
    const bool unchanged = stamp != 0 && stamp == articles_stamp_;
    // A different house forces a read even while keep_articles_ is set, as the cache holds one
    // house only.
    if ((!keep_articles_ && !unchanged) || articles_house_ != house_of(r)) {
        articles_.clear();
        articles_house_ = house_of(r);
        articles_stamp_ = stamp;
        s_.read_rows(QStringLiteral("SELECT article, argr1, artd1, internal, actmin, actmax, actdow, dfrom, dto FROM s_article "
                                    "WHERE org = ? AND firm = ? AND activity = 'Y'"),
                     {xbase::value(r.house.org()), xbase::value(r.house.firm())}, [&](const std::vector<xbase::value>& v) {
                         articles_.push_back(v);
                         return true;
                     });
        // in the order the grid opens in (sort("argr1")), once: every day's rows keep it
        std::vector<std::pair<QString, size_t>> keys;
        keys.reserve(articles_.size());
        for (size_t i = 0; i < articles_.size(); ++i) {
            activity_row a;
            a.argr1 = text_of(articles_[i][1]);
            a.artd1 = xbase::rtrim(text_of(articles_[i][2]));
            keys.emplace_back(u'0' + sort_key(a), i);
        }
        std::stable_sort(keys.begin(), keys.end());
        std::vector<std::vector<xbase::value>> ordered;
        ordered.reserve(articles_.size());
        for (const auto& k : keys)
            ordered.push_back(std::move(articles_[k.second]));
        articles_ = std::move(ordered);
    }
    for (const std::vector<xbase::value>& v : articles_) {
        {
                     // The values are read by position, so these indexes must follow the column
                     // list of the SELECT above.
                     const xbase::date from = date_of(v[7]), to = date_of(v[8]);
                     const QString dow = text_of(v[6]);
                     activity_row a;
                     a.article = text_of(v[0]);
                     a.argr1 = text_of(v[1]);
                     a.artd1 = xbase::rtrim(text_of(v[2]));
                     a.internal = text_of(v[3]);
                     a.actmin = int_of(v[4]);
                     a.actmax = int_of(v[5]);
                     // actdow has one place per weekday, Monday first, and a non-blank place means
                     // offered; a wholly blank text means every day. On a Wednesday w is 3 and
                     // index 2 is tested. Padding to 7 makes a shorter text read as blank for its
                     // missing days.
                     const bool on_weekday = dow.trimmed().isEmpty() || xbase::padr(dow, 7)[w - 1] != u' ';
                     // An empty end date leaves the offer open-ended, and an activity with
                     // capacity 0 is not listed.
                     if (from <= day && (to.empty() || to >= day) && on_weekday && a.actmax != 0) {
                         a.aavail = a.actmax;
                         rows_.push_back(std::move(a));
                     }
        }
    }
    // rows_ stand in the order "argr1" already, as their articles do
    std::map<QString, int> at;
    // Positions are stored, not pointers: rows added below go at the end, so these stay right.
    for (size_t i = 0; i < rows_.size(); ++i)
        at[xbase::rtrim(rows_[i].article)] = int(i);

    // the day's price: the reservation's agreement when the article lets the price be entered,
    // else the dated price
    for (activity_row& a : rows_) {
        if (agreements) {
            // The guard puts the form's cursor back to the order it had once this row is done.
            db::order_guard keep(*agreements);
        (*agreements).set_order(QStringLiteral("article"));
            if (agreements->seek_fields({r.house.org(), r.house.firm(), r.ident, a.article})) {
                const xbase::decimal p = agreements->number(QStringLiteral("pricea"));
                QString inp_pr;
                s_.read_rows(QStringLiteral("SELECT inp_pr FROM s_article WHERE org = ? AND firm = ? AND article = ?"),
                             {xbase::value(r.house.org()), xbase::value(r.house.firm()), xbase::value(a.article)}, [&](const std::vector<xbase::value>& v) {
                                 inp_pr = text_of(v[0]);
                                 return false;
                             });
                // An agreed price of zero is not taken, and the row then goes on to the dated
                // price below.
                if (!p.is_zero() && inp_pr == u"Y")
                    a.pricea = p;
            }
        }
    }
    // the dated prices of the day: the latest row of each activity up to it, rows marked
    // deleted left out as every price lookup does
    std::map<QString, xbase::decimal> listed;
    // Ascending dates let a later row overwrite an earlier one in the map: with 20 from 1 January
    // and 25 from 1 May, a day in June ends at 25.
    s_.read_rows(QStringLiteral("SELECT p.article, p.pricea FROM s_pricelist p WHERE p.org = ? AND p.firm = ? AND p.pricedate <= ? "
                                "AND p.delete <> 'Y' AND p.article IN (SELECT article FROM s_article WHERE org = ? AND firm = ? "
                                "AND activity = 'Y') ORDER BY p.article, p.pricedate"),
                 {xbase::value(r.house.org()), xbase::value(r.house.firm()), xbase::value(day), xbase::value(r.house.org()), xbase::value(r.house.firm())},
                 [&](const std::vector<xbase::value>& v) {
                     listed[xbase::rtrim(text_of(v[0]))] = v[1].is_numeric() ? v[1].number() : xbase::decimal();
                     return true;
                 });
    for (activity_row& a : rows_)
        if (a.pricea.is_zero())
            if (const auto it = listed.find(xbase::rtrim(a.article)); it != listed.end())
                a.pricea = it->second;

    // This reservation is left out by its ident because its places come from the form's buffer
    // below; reading both would count them twice.
    if (others)
        s_.read_rows(QStringLiteral("SELECT article, number, packnum FROM s_reser_a WHERE org = ? AND firm = ? AND regdate = ? AND ident <> ?"),
                     {xbase::value(r.house.org()), xbase::value(r.house.firm()), xbase::value(day), xbase::value(r.ident)},
                     [&](const std::vector<xbase::value>& v) {
                         // Bookings of an activity without a row on this day are passed over.
                         const auto it = at.find(xbase::rtrim(text_of(v[0])));
                         if (it == at.end())
                             return true;
                         activity_row& a = rows_[size_t(it->second)];
                         const int places = int_of(v[1]) + int_of(v[2]);
                         a.abooked += places;
                         // With capacity 10, a booking of number 2 and packnum 1 leaves 7 free. An
                         // unlimited activity still adds up abooked, but its 999 is not reduced.
                         if (!a.unlimited())
                             a.aavail -= places;
                         return true;
                     });

    // this reservation's rows of the day, as the form holds them
    {
        db::order_guard keep(own);
        (own).set_order(QStringLiteral("lkey"));
        own.scan_key({r.house.org(), r.house.firm(), r.ident, day}, [&](db::cursor& row) {
            const QString article = row.text(QStringLiteral("article"));
            auto it = at.find(xbase::rtrim(article));
            if (it == at.end()) {
                activity_row a;
                a.article = article;
                a.artd1 = QStringLiteral("*INVALID ACTIVITY");
                a.offered = false;
                rows_.push_back(std::move(a));
                it = at.emplace(xbase::rtrim(article), int(rows_.size()) - 1).first;
            }
            // The reference is taken only after the insertion above, because push_back can move
            // the rows in memory.
            activity_row& a = rows_[size_t(it->second)];
            a.number = int(row.number(QStringLiteral("number")).to_int());
            a.packnum = int(row.number(QStringLiteral("packnum")).to_int());
            a.info = row.text(QStringLiteral("info"));
            if (!a.unlimited())
                a.aavail -= a.own_places();
            return true;
        });
    }
    return overbooked();
}

// Works on the day of the last fill, which must have been made for the same reservation. It
// changes the buffer only; nothing is committed here.
activity_day::booking activity_day::book(int i, int number, const QString& info, db::cursor& own, const activity_reservation& r,
                                         const QString& user, const xbase::datetime& now)
{
    if (i < 0 || i >= int(rows_.size()) || day_.empty())
        return booking::nothing;
    activity_row& a = rows_[size_t(i)];
    number = std::clamp(number, 0, 999);
    if (number != 0 && !a.unlimited()) {
        // The row's present number is not deducted, since the new one replaces it. With capacity
        // 10, 6 places of others and 3 of its own, 4 is accepted and 5 refused. A row not offered
        // has 0 free, so it takes no count but 0.
        const int free = a.actmax - a.abooked;
        if (number > free)
            return booking::refused;
    }
    db::order_guard keep(own);
        (own).set_order(QStringLiteral("lkey"));
    const bool stored = own.seek_fields({r.house.org(), r.house.firm(), r.ident, day_, a.article}, db::seek_mode::exact) && own.found();
    booking done = booking::nothing;
    if (stored && number == 0) {
        // A row that exists only in the buffer is undone; a stored one is marked as deleted.
        if (own.is_added())
            own.revert_row();
        else
            own.mark_deleted();
        done = booking::removed;
    } else if (stored) {
        own.replace(QStringLiteral("number"), xbase::decimal(number));
        own.replace(QStringLiteral("info"), info);
        own.replace(QStringLiteral("user"), user);
        // A changed row gets cdate, while a new one below gets wdate.
        own.replace(QStringLiteral("cdate"), now);
        done = booking::written;
    } else if (number != 0) {
        own.append();
        own.replace(QStringLiteral("org"), r.house.org());
        own.replace(QStringLiteral("firm"), r.house.firm());
        own.replace(QStringLiteral("ident"), r.ident);
        own.replace(QStringLiteral("regdate"), day_);
        own.replace(QStringLiteral("article"), a.article);
        own.replace(QStringLiteral("number"), xbase::decimal(number));
        own.replace(QStringLiteral("info"), info);
        own.replace(QStringLiteral("user"), user);
        own.replace(QStringLiteral("wdate"), now);
        done = booking::written;
    }
    if (done != booking::nothing) {
        // Only the difference moves the free places: going from 3 to 4 with 1 free leaves 0.
        if (!a.unlimited())
            a.aavail += a.number - number;
        a.number = done == booking::removed ? 0 : number;
        a.info = info;
    }
    return done;
}

// Leaves rows_ and day_ on the last day checked, so the day on view has to be filled again before
// book() is used.
xbase::date activity_day::first_overbooked(const activity_reservation& r, const xbase::date& arrival, int nights, db::cursor& own,
                                           db::cursor* agreements, bool others)
{
    if (arrival.empty())
        return {};
    // the first day reads the activities unless their file stands as they were read (another
    // desk may have changed them since the page's fill); the days after it keep those
    keep_articles_ = false;
    // Clears the flag on every way out, an exception included, so that a later single fill goes by
    // the file's stamp again.
    struct release {
        bool& on;
        ~release() { on = false; }
    } done{keep_articles_};
    // Both ends count: a stay of 3 nights checks 4 days, the departure day among them.
    for (int k = 0; k < 14 && k <= nights; ++k) {
        if (fill(r, arrival.add_days(k), own, agreements, others))
            return arrival.add_days(k);
        keep_articles_ = true;
    }
    return {};
}

activity_day::day_window activity_day::window(const xbase::date& arrival, const xbase::date& departure, const xbase::date& chosen)
{
    day_window w;
    const int64_t off = chosen.empty() ? 0 : chosen - arrival;
    // The days go in blocks of eight counted from the arrival. For an arrival on 1 June and 11
    // June chosen, the offset is 10 and the lead 8, so the buttons run from 9 to 16 June. A chosen
    // day before the arrival gives the first block.
    w.lead = off <= 7 ? 0 : off <= 15 ? 8 : off <= 23 ? 16 : off <= 31 ? 24 : 32;
    for (int i = 0; i < 8; ++i) {
        day_button& b = w.buttons[size_t(i)];
        b.day = arrival.add_days(w.lead + i);
        b.visible = !(b.day > departure);
        b.set = b.visible && b.day == chosen;
        // The arrival is tested first, so a stay of 0 nights shows its single day as the arrival
        // day.
        b.caption = b.day == arrival ? day_button::arrival_day : b.day == departure ? day_button::departure_day : day_button::date;
    }
    return w;
}

xbase::date activity_day::start_day(const xbase::date& arrival, const xbase::date& departure, bool on_arrival)
{
    return on_arrival || arrival == departure ? arrival : arrival.add_days(1);
}

xbase::date activity_day::into_stay(const xbase::date& typed, const xbase::date& arrival, const xbase::date& departure)
{
    // An empty date is caught here, before the comparison with the departure. For a stay from the
    // 3rd to the 7th, the 1st becomes the 3rd and the 9th becomes the 7th.
    if (typed.empty() || typed < arrival)
        return arrival;
    if (typed > departure)
        return departure;
    return typed;
}

}  // namespace engines::reservation
