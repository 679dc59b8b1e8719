#include "engines/common/dated_values.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engines/common/keyed_reads.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::common {

namespace {

xbase::date day_of(const xbase::value& v) { return v.is_date() ? v.as_date() : v.is_datetime() ? v.as_datetime().to_date() : xbase::date(); }
xbase::decimal number_of(const xbase::value& v) { return v.is_numeric() ? v.number() : xbase::decimal(); }
QString text_of(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }

// A text of one ASCII character that its copies share without counting references: the
// day type of every mark of one letter.
QString one_character(const QString& t)
{
    if (t.size() != 1 || t[0].unicode() >= 128)
        return t;
    static char16_t chars[128][2];
    static const std::array<QString, 128> texts = [] {
        std::array<QString, 128> out;
        for (int c = 0; c < 128; ++c) {
            chars[c][0] = char16_t(c);
            out[size_t(c)] = QString::fromRawData(reinterpret_cast<const QChar*>(chars[c]), 1);
        }
        return out;
    }();
    return texts[t[0].unicode()];
}

}  // namespace

std::optional<dated_values::price> dated_values::price_on(db::session& s, const framework::house_key& house,
                                                   const QString& article, const xbase::date& day)
{
    std::optional<price> out;
    const QString prices = QStringLiteral("s_pricelist");
    // its cells as they are: a list prices every row by this lookup
    s.read_cells(QStringLiteral("SELECT pricea, pricec, pricedate FROM s_pricelist WHERE org = ? AND firm = ? AND article = ? "
                                "AND pricedate <= ? AND delete <> 'Y' ORDER BY pricedate DESC LIMIT 1"),
                 {xbase::value(house.org()), xbase::value(house.firm()),
                  xbase::value(s.padded(prices, QStringLiteral("article"), article)), xbase::value(day)},
                 [&](const db::session::cells& r) {
                     out = price{r.number(0), r.text(1), r.date(2)};
                     return false;
                 });
    return out;
}

std::optional<dated_values::price> dated_values::price_on(db::cursor& prices, const framework::house_key& house,
                                                          const QString& article, const xbase::date& day)
{
    if (day.empty())
        return std::nullopt;
    db::order_guard keep(prices);
    if (prices.order() != u"lkey")
        prices.set_order(QStringLiteral("lkey"));
    const QString house_article = prices.key_of({house.org(), house.firm(), article});
    std::optional<price> out;
    const bool exact = prices.seek_fields({house.org(), house.firm(), article, day}, db::seek_mode::exact);
    if (!exact) {
        if (prices.eof())
            prices.go_bottom();  // ran past the last row: the last row is the one before
        else
            prices.skip(-1);
    }
    const auto of_the_article = [&] {
        return prices.on_row() &&
               framework::house_key::of_row(prices).key() + prices.text(QStringLiteral("article")) ==
                   house_article &&
               prices.day(QStringLiteral("pricedate")) <= day;
    };
    // a row marked deleted prices nothing: the one before it is in force
    while (of_the_article() && prices.text(QStringLiteral("delete")) == u"Y")
        prices.skip(-1);
    if (of_the_article())
        out = price{prices.number(QStringLiteral("pricea")), prices.text(QStringLiteral("pricec")), prices.day(QStringLiteral("pricedate"))};
    return out;
}

QString dated_values::marked_day(db::session& s, const framework::house_key& house, const xbase::date& day)
{
    const auto m = mark_of(s, house, day);
    return m ? m->type : QString();
}

std::optional<dated_values::mark> dated_values::mark_of(db::session& s, const framework::house_key& house, const xbase::date& day)
{
    std::optional<mark> out;
    if (day.empty())
        return out;
    // the row with the latest first day not after the day (of two on one day, the first stored)
    s.read_rows(QStringLiteral("SELECT dday, ddayto, daytype, daytext FROM s_days WHERE org = ? AND firm = ? AND dday <= ? "
                               "ORDER BY dday DESC, _recno LIMIT 1"),
                {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(day)},
                [&](const std::vector<xbase::value>& r) {
                    if (day_of(r[0]) == day || day_of(r[1]) >= day)
                        out = mark{day_of(r[0]), day_of(r[1]), text_of(r[2]).left(1).trimmed(), text_of(r[3]).trimmed()};
                    return false;
                });
    return out;
}

std::optional<dated_values::price> dated_values::memo::price_on(const framework::house_key& house, const QString& article,
                                                         const xbase::date& day)
{
    return in_force(prices_of(house, article), day);
}

const std::vector<dated_values::price>& dated_values::memo::prices_of(const framework::house_key& house, const QString& article)
{
    const QString key = house.key() + article;
    auto it = prices_.find(key);
    if (it == prices_.end()) {
        std::vector<price> rows;
        s_.read_rows(QStringLiteral("SELECT pricea, pricec, pricedate FROM s_pricelist WHERE org = ? AND firm = ? AND article = ? "
                                    "AND delete <> 'Y' ORDER BY pricedate"),
                     {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(article)}, [&](const std::vector<xbase::value>& r) {
                         rows.push_back(price{number_of(r[0]), text_of(r[1]), day_of(r[2])});
                         return true;
                     });
        it = prices_.emplace(key, std::move(rows)).first;
    }
    return it->second;
}

void dated_values::memo::read_ahead(const framework::house_key& house, const QStringList& articles)
{
    const QString key = house.key();
    std::vector<QString> wanted;
    for (const QString& a : articles)
        if (!prices_.count(key + a) && std::find(wanted.begin(), wanted.end(), a) == wanted.end())
            wanted.push_back(a);
    for (const QString& a : wanted)
        prices_[key + a];
    std::vector<price>* rows = nullptr;
    QString current;
    read_by_keys(s_,
                 QStringLiteral("SELECT article, pricea, pricec, pricedate FROM s_pricelist WHERE org = ? AND firm = ? "
                                "AND article IN (%1) AND delete <> 'Y' ORDER BY article, pricedate"),
                 {xbase::value(house.org()), xbase::value(house.firm())}, wanted, 64, [&](const std::vector<xbase::value>& r) {
                     const QString a = text_of(r[0]);
                     if (!rows || a != current) {
                         current = a;
                         rows = &prices_[key + a];
                     }
                     rows->push_back(price{number_of(r[1]), text_of(r[2]), day_of(r[3])});
                     return true;
                 });
}

std::optional<dated_values::price> dated_values::memo::in_force(const std::vector<price>& rows, const xbase::date& day)
{
    // the last row not after the day
    auto after = std::upper_bound(rows.begin(), rows.end(), day, [](const xbase::date& d, const price& p) { return d < p.pricedate; });
    if (after == rows.begin())
        return std::nullopt;
    return *(after - 1);
}

QString dated_values::memo::marked_day(const framework::house_key& house, const xbase::date& day)
{
    const mark* m = mark_at(house, day);
    return m ? m->type : QString();
}

const std::vector<dated_values::mark>& dated_values::memo::marks_of(const framework::house_key& house)
{
    const QString &org = house.org(), &firm = house.firm();
    // keyed by the house's code without its trailing blanks (as the rows of an org give it
    // or as a caller spells it)
    const QString key = org + xbase::rtrim(firm);
    auto it = marked_.find(key);
    if (it != marked_.end())
        return it->second;
    // The first house of an org is read alone; a second one asked tells a batch over the
    // org's houses: the rows of all its other houses come in one more statement.
    auto [org_at, first] = orgs_.try_emplace(org);
    org_house& asked = org_at->second;
    if (first || asked.all) {
        std::vector<marked>& rows = marked_[key];
        if (first) {
            asked.first = firm;
            read_marks(QStringLiteral("SELECT firm, dday, ddayto, daytype, daytext FROM s_days WHERE org = ? AND firm = ? ORDER BY dday, _recno"),
                       {xbase::value(org), xbase::value(firm)}, [&](const QString&) { return &rows; });
        }
        return rows;
    }
    asked.all = true;
    // the houses of an org mostly mark the same days: as many rows as the first one's
    const size_t likely = marked_[org + xbase::rtrim(asked.first)].size();
    std::vector<marked>* into = nullptr;
    QString at;
    read_marks(QStringLiteral("SELECT firm, dday, ddayto, daytype, daytext FROM s_days WHERE org = ? ORDER BY firm, dday, _recno"),
               {xbase::value(org)}, [&](const QString& f) -> std::vector<marked>* {
                   if (into && f == at)
                       return into;
                   at = f;
                   auto [h, fresh] = marked_.try_emplace(org + xbase::rtrim(f));
                   into = fresh ? &h->second : nullptr;   // the house read first keeps its rows
                   if (into)
                       into->reserve(likely);
                   return into;
               });
    return marked_[key];
}

void dated_values::memo::read_marks(const QString& sql, const std::vector<xbase::value>& params,
                                    const std::function<std::vector<marked>*(const QString&)>& house)
{
    QString letter, firm;
    std::vector<marked>* rows = nullptr;
    s_.read_cells(sql, params, [&](const db::session::cells& r) {
        if (firm.isNull() || !r.text_is(0, firm)) {
            firm = r.text(0);
            rows = house(firm);
        }
        if (!rows)
            return true;
        // the day types are a few letters: rows of one letter share its text
        if (!r.text_is(3, letter)) {
            const QString type = r.text(3).left(1).trimmed();
            if (type != letter)
                letter = one_character(type);
        }
        rows->push_back(marked{r.date(1), r.date(2), letter, r.text(4, true)});
        return true;
    });
}

std::optional<dated_values::mark> dated_values::memo::mark_of(const framework::house_key& house, const xbase::date& day)
{
    const mark* m = mark_at(house, day);
    return m ? std::optional<mark>(*m) : std::nullopt;
}

const dated_values::mark* dated_values::memo::look_up(const framework::house_key& house, const xbase::date& day)
{
    if (day.empty())
        return nullptr;
    if (!(last_.rows && same(house.org(), last_.org) && same(house.firm(), last_.firm))) {
        last_.rows = &marks_of(house);
        last_.org = house.org();
        last_.firm = house.firm();
        last_.after = 0;
    }
    const auto& rows = *last_.rows;
    // the first row starting after the day: of the day after the last answer, mostly the same
    auto after = rows.begin() + std::ptrdiff_t(std::min(last_.after, rows.size()));
    if (!((after == rows.begin() || (after - 1)->from <= day) && (after == rows.end() || day < after->from)))
        after = std::upper_bound(rows.begin(), rows.end(), day, [](const xbase::date& d, const marked& m) { return d < m.from; });
    last_.after = size_t(after - rows.begin());
    // Until the next row's start the answer changes only once: past the end of the period
    // in force. The empty date never asks.
    const xbase::date next = after == rows.end() ? xbase::date::from_jdn(std::numeric_limits<int64_t>::max()) : after->from;
    const auto holds = [&](const mark* m, xbase::date from, xbase::date until) {
        last_.answer = m;
        last_.from = from;
        last_.until = until;
        last_.before_next = next;
        return day < until ? m : nullptr;
    };
    if (after == rows.begin())
        return holds(nullptr, xbase::date::from_jdn(1), next);
    // of several marked days that start on the same day, the first in key order
    auto pick = after - 1;
    while (pick != rows.begin() && (pick - 1)->from == pick->from)
        --pick;
    // the period's own days: its first and those through its last
    const xbase::date end = std::max(pick->from, pick->to);
    return holds(&*pick, pick->from, std::min(next, xbase::date::from_jdn(end.jdn() + 1)));
}

int dated_values::weekday(const xbase::date& day) { return day.empty() ? 0 : (day.dow() + 5) % 7 + 1; }

}  // namespace engines::common
