/*
 * Turns the special prices stored for published rate plans into a list of change points, each
 * holding the plan price less the article's base price. The entries are read and filtered first,
 * then three passes write their differences into one map keyed by article, plan and day, so a
 * later pass replaces what an earlier one left for the same day. The map's sorted order is what
 * lets the last step drop repeated values by looking only at the row before. The marked-day data
 * is created in getrateplans() before the passes, and the marked-day rule depends on it.
 */
#include "engines/sync/rate_plans.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#include "engines/common/code_slots.h"
#include "engines/common/dated_values.h"
#include "engines/prices/guest_prices.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/house_prices.h"
#include "engines/sync/run_context.h"

namespace engines::sync {

namespace {

using xbase::s;

const QString bar = QStringLiteral("BAR_01");

bool any(const xbase::decimal* v, int n)
{
    return std::any_of(v, v + n, [](const xbase::decimal& d) { return !d.is_zero(); });
}

}  // namespace

// The house's marked days: the type of a day, and the last day of the types of a plan.
struct rate_plans::marks {
    // Gives the type of a single day to getrateprice3(); the spans below serve only to find where
    // the marked-day pass ends.
    engines::common::dated_values::memo memo;
    QString org, firm;
    struct span {
        xbase::date last;
        QChar type;
    };
    std::vector<span> spans;
    marks(db::session& s, const QString& o, const QString& f) : memo(s), org(o), firm(f)
    {
        // The query has no date limit, so spans that ended long ago are loaded too and can decide
        // the result of after_last().
        s.read_cells(QStringLiteral("SELECT dday, ddayto, daytype FROM s_days WHERE org = ? AND firm = ?"),
                     {xbase::value(org), xbase::value(firm)}, [&](const db::session::cells& r) {
                         const xbase::date to = r.date(1);
                         const QString type = r.text(2);
                         // A row without an end date marks one day, so its start serves as the
                         // end. A missing type is stored as a blank, which after_last() passes
                         // over.
                         spans.push_back({to.empty() ? r.date(0) : to, type.isEmpty() ? QChar(u' ') : type[0]});
                         return true;
                     });
    }
    // The day after the latest end of a marked day whose type is among `letters`.
    std::optional<xbase::date> after_last(const QString& letters) const
    {
        // For letters "AB" and spans ending on 10 June (A), 14 June (B) and 20 June (C) the result
        // is 15 June. It stays empty when no span matches, and the caller then uses its own end
        // date.
        std::optional<xbase::date> out;
        for (const span& x : spans)
            if (!x.last.empty() && x.type != u' ' && letters.contains(x.type))
                if (!out || x.last.add_days(1) > *out)
                    out = x.last.add_days(1);
        return out;
    }
};

rate_plans::rate_plans(run_context& run, house_prices& prices, const std::map<QString, std::vector<xbase::date>>& price_days)
    : run_(run), prices_(prices), price_days_(price_days)
{
    // A setting that cannot be converted must not stop the upload, so the rounding passed to the
    // price rule falls back to 2.
    try {
        roundd_ = int(framework::g().inst.g_roundd.to_int());
    } catch (const std::exception&) {
        roundd_ = 2;
    }
}

rate_plans::~rate_plans() = default;

// The plan price by the entry's mode: "P" the value, "V" the base less it, otherwise the base
// less the value in percent; a value of 0 leaves the base price (the plain rule says otherwise).
xbase::decimal rate_plans::apply(QChar mode, const xbase::decimal& d, const xbase::decimal& base) const
{
    // The mode is upper-cased here, so a stored "p" or "v" works like "P" or "V".
    return engines::prices::guest_prices::priced(mode.toUpper(), base, d, roundd_);
}

// The zero case has to be caught before apply(), which would leave the base price. With a base of
// 100, mode "P" and value 0 the plan price is 0 and the series gets -100; in another mode a 0
// keeps 100.
xbase::decimal rate_plans::getrateprice1(const entry* in_force, const xbase::decimal& base) const
{
    if (!in_force)
        return base;
    // the mode applies to a plain value of 0 as well: a plan price of 0 in mode "P"
    if (in_force->jdiscount.is_zero() && in_force->mode.toUpper() == u'P')
        return {};
    return apply(in_force->mode, in_force->jdiscount, base);
}

xbase::decimal rate_plans::getrateprice2(const entry* in_force, const xbase::date& day, const xbase::decimal& base) const
{
    if (!in_force)
        return base;
    // Weekdays count from 1 for Monday while the array starts at 0: a Wednesday is 3 and reads
    // weekday[2], which is jdis3.
    const int weekday = engines::common::dated_values::weekday(day);
    return apply(in_force->mode, in_force->weekday[weekday - 1], base);
}

xbase::decimal rate_plans::getrateprice3(const entry& processed, const entry* in_force, const xbase::date& day,
                                         const xbase::decimal& base)
{
    if (!in_force || processed.letters.trimmed().isEmpty())
        return base;
    const QString type = marks_->memo.marked_day(framework::house_key(marks_->org, marks_->firm), day).trimmed();
    if (type.isEmpty())
        return base;
    // The position of the day's type among the plan's letters selects the value: with letters
    // "ABC" a day of type B gives 1, so marked[1], which is jdisb. The letters are searched
    // untrimmed because a leading blank counts as a position.
    const qsizetype at = processed.letters.indexOf(type[0]);
    // There are six marked-day values, so a letter beyond the sixth position must not index the
    // array.
    if (at < 0 || at >= 6)
        return base;
    return apply(processed.mode, processed.marked[at], base);
}

// Returns the entries sorted by guest, article and price date. The search for the entry in force
// relies on that order, so the ORDER BY must stay.
std::vector<rate_plans::entry> rate_plans::read_entries()
{
    db::cursor& c = run_.connection();
    const QString org = c.text(s("org")), firm = c.text(s("firm"));
    // the house's articles that may be sold: neither disabled nor marked deleted
    std::set<QString> sold;
    run_.session().read_cells(s("SELECT article FROM s_article WHERE org = ? AND firm = ? AND disable <> 'Y' AND delete <> 'Y'"),
                              {xbase::value(org), xbase::value(firm)}, [&](const db::session::cells& r) {
                                  sold.insert(r.text(0));
                                  return true;
                              });
    nelv& config = run_.config();
    // Remembers the outcome per plan code, including "not published", so the configuration is
    // asked once for a plan however many entries it has.
    std::map<QString, std::optional<QString>> published;  // plan code -> its letters, or none
    const QChar default_mode = framework::g().inst.g_guestpr.isEmpty() ? QChar(u' ') : framework::g().inst.g_guestpr[0];
    std::vector<entry> out;
    QString sql = s("SELECT guest, article, pricedate, jdiscount, jdis1, jdis2, jdis3, jdis4, jdis5, jdis6, jdis7, "
                    "jdisa, jdisb, jdisc, jdisd, jdise, jdisf, guestpr FROM s_guest_p "
                    "WHERE org = ? AND firm = ? AND orgc = ? AND firmc = ? AND guest LIKE 'X$%' ORDER BY guest, article, pricedate");
    // The plan code is padded to the guest field's width less the two characters of "X$", which
    // keeps its length fixed inside the series key. With a width of 10, "X$BAR_01" becomes
    // "BAR_01" and two blanks.
    const int guest_w = run_.session().width_of(s("s_guest_p"), s("guest"));
    run_.session().read_cells(sql, {xbase::value(org), xbase::value(firm), xbase::value(org), xbase::value(firm)},
                              [&](const db::session::cells& r) {
        entry e;
        e.guest = r.text(0);
        e.plan = xbase::padr(e.guest.mid(2), guest_w - 2);   // the guest field after its "X$"
        e.article = r.text(1);
        if (!sold.count(e.article))
            return true;
        auto it = published.find(e.plan);
        if (it == published.end()) {
            std::optional<QString> letters;
            // code() has to succeed first: c_code() and control() then read the record it found.
            if (config.code(s("ratecode"), xbase::value(e.plan.trimmed()))) {
                const db::cursor& code = config.c_code();
                if (code.text(s("disable")) != u"Y" && code.text(s("delete")) != u"Y" && code.text(s("public")) == u"Y")
                    letters = engines::common::ratecode_control(config.control()).special_days();
            }
            it = published.emplace(e.plan, letters).first;
        }
        // The plan code is missing, disabled, deleted or not public, so its entry is left out.
        if (!it->second)
            return true;
        e.letters = *it->second;
        e.pricedate = r.date(2);
        e.jdiscount = r.number(3);
        // Cells 4 to 10 are the weekday values, 11 to 16 the marked-day values and 17 the mode. A
        // change to the column list of the SELECT has to be followed here.
        for (int n = 0; n < 7; ++n)
            e.weekday[n] = r.number(4 + n);
        for (int n = 0; n < 6; ++n)
            e.marked[n] = r.number(11 + n);
        const QString mode = r.text(17);
        e.mode = mode.isEmpty() || mode[0] == u' ' ? default_mode : mode[0];
        out.push_back(std::move(e));
        return true;
    });
    return out;
}

std::vector<rate_plans::row> rate_plans::getrateplans()
{
    const std::vector<entry> entries = read_entries();
    if (entries.empty())
        return {};
    db::cursor& c = run_.connection();
    marks_ = std::make_unique<marks>(run_.session(), c.text(s("org")), c.text(s("firm")));
    const xbase::date today = os::clock::hotel_day(framework::g().inst.g_hotelday);
    const xbase::date yesterday = today.add_days(-1);
    xbase::date maxdate;
    {
        // The configured end may be a date or a date with time; any other type or an empty date
        // gives 732 days from today.
        const xbase::value v = run_.config().default_value(s("maxdate"), xbase::value(xbase::date()));
        maxdate = v.is_date() ? v.as_date() : v.is_datetime() ? v.as_datetime().to_date() : xbase::date();
        if (maxdate.empty())
            maxdate = today.add_days(732);
    }
    QStringList articles;
    for (const entry& e : entries)
        articles << e.article;
    // The base prices of the articles are loaded before the passes, which ask for a price once per
    // entry and day.
    prices_.read_ahead(articles);

    std::map<std::pair<QString, xbase::date>, xbase::decimal> series;
    // the entry of e's plan and article in force on `day` among those the pass admits
    std::map<std::pair<QString, QString>, std::vector<const entry*>> groups;  // plan guest, article
    // The groups hold pointers into `entries`, which is const and outlives them. Each group keeps
    // the price date order of the query.
    for (const entry& e : entries)
        groups[{e.guest, e.article}].push_back(&e);
    // With admitted entries dated 1 May and 10 May, 5 May finds the first, 12 May the second and
    // 30 April none. An entry the pass does not admit is passed over, so an older one stays in
    // force.
    const auto in_force = [&](const entry& e, const xbase::date& day, const std::function<bool(const entry&)>& admits) {
        const entry* found = nullptr;
        for (const entry* x : groups[{e.guest, e.article}])
            if (x->pricedate <= day && admits(*x))
                found = x;  // in pricedate order: the last is the latest
        return found;
    };
    const auto range = [&](const entry& e, const xbase::date& last) {
        std::vector<xbase::date> days;
        for (xbase::date d = yesterday; d <= last; d = d.add_days(1))
            days.push_back(d);
        // The entry's own date is added only when it lies outside the range, so no day occurs
        // twice. With yesterday 9 June, last day 11 June and an entry of 1 June the days are 1, 9,
        // 10 and 11 June.
        if (e.pricedate < yesterday || e.pricedate > last)
            days.push_back(e.pricedate);
        std::sort(days.begin(), days.end());
        return days;
    };
    const auto pass = [&](const std::function<bool(const entry&)>& admits, int rule) {
        for (const entry& e : entries) {
            if (!admits(e))
                continue;
            std::vector<xbase::date> days;
            // The plain value is evaluated on selected days instead of a full range. The entry's
            // date may equal yesterday or a price day, hence the removal of duplicates after
            // sorting.
            if (rule == 1) {
                days.push_back(yesterday);
                if (auto it = price_days_.find(e.article); it != price_days_.end())
                    for (const xbase::date& d : it->second)
                        if (d >= today)
                            days.push_back(d);
                days.push_back(e.pricedate);
                std::sort(days.begin(), days.end());
                days.erase(std::unique(days.begin(), days.end()), days.end());
            } else if (rule == 2) {
                days = range(e, maxdate);
            } else {
                days = range(e, marks_->after_last(e.letters.trimmed()).value_or(maxdate));
            }
            const QString key = xbase::rtrim(e.article) + u'@' + e.plan;
            for (const xbase::date& day : days) {
                const xbase::decimal base = prices_.getprice(day, e.article);
                const entry* force = in_force(e, day, admits);
                const xbase::decimal plan = rule == 1 ? getrateprice1(force, base)
                                          : rule == 2 ? getrateprice2(force, day, base)
                                                      : getrateprice3(e, force, day, base);
                // A difference is stored, not a price: a base of 100 with 10 percent off gives 90
                // and so -10.
                series[{key, day}] = plan - base;
            }
        }
    };
    // The order of these calls is the precedence: marked-day results replace weekday results, and
    // those replace plain ones.
    pass([](const entry& e) { return e.plan.trimmed() == bar || !e.jdiscount.is_zero(); }, 1);
    pass([](const entry& e) { return e.plan.trimmed() == bar || any(e.weekday, 7); }, 2);
    pass([](const entry& e) { return e.plan.trimmed() == bar || any(e.marked, 6); }, 3);

    std::vector<row> out;
    for (const auto& [key, value] : series) {
        // Differences of -10 on 1, 2 and 3 June and -15 on 4 June leave two rows, 1 June and 4
        // June. A new key always starts with a row, even if its value equals the last one of the
        // key before.
        if (!out.empty() && out.back().article == key.first && out.back().pricea == value)
            continue;
        out.push_back({key.first, key.second, value});
    }
    return out;
}

}  // namespace engines::sync
