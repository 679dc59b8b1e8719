/*
 * Reads dated special prices from s_guest_p and turns them into a price, a line discount or a net
 * price. Rows come either as an owner's whole dated history, searched in memory, or singly by
 * query. choose() asks a caller-supplied lookup for owner after owner and returns the first row
 * that qualifies; value_on() then reduces that row to one value, which priced() or on_line()
 * applies under the kind from mode_of(). Nothing is cached or written here, so results depend only
 * on the arguments and the session. datesel() stands apart and turns a selection text into a date
 * range.
 */
#include "engines/prices/guest_prices.h"

#include <algorithm>

#include "engines/common/dated_values.h"
#include "engines/common/first_row.h"
#include <QDateTime>
#include "engines/common/dated_values.h"
#include "engines/common/first_row.h"
#include "platform/db/session.h"
#include "platform/expr/expr.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

using xbase::date;
using xbase::decimal;

namespace engines::prices::guest_prices {

std::vector<priced_article> priced_articles(db::session& s, const framework::house_key& house)
{
    std::vector<priced_article> articles;
    s.read_rows(QStringLiteral("SELECT article, artd1, vat FROM s_article WHERE org = ? AND firm = ? AND guestp = 'Y' "
                               "AND st_payment <> 'Y' AND delete <> 'Y' AND disable <> 'Y' ORDER BY article"),
                {xbase::value(house.org()), xbase::value(house.firm())}, [&](const std::vector<xbase::value>& r) {
                    articles.push_back({r[0].text(), xbase::rtrim(r[1].text()), r[2].text()});
                    return true;
                });
    return articles;
}

bool takes_guest_prices(db::session& s, const framework::house_key& house, const QString& article)
{
    // Looser than priced_articles(): only guestp is tested, so a payment, deleted or disabled
    // article can still answer true.
    return common::any_row(s, QStringLiteral("SELECT article FROM s_article WHERE org = ? AND firm = ? AND article = ? AND guestp = 'Y'"),
                   {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(article)});
}

namespace {

const QString guest_price_table = QStringLiteral("s_guest_p");
// read_row() picks these columns by position, so a change of order here must be made there too.
// The text ends in a space because callers append their ORDER BY or further condition directly.
const QString columns = QStringLiteral(
    "SELECT pricedate, jdiscount, jdis1, jdis2, jdis3, jdis4, jdis5, jdis6, jdis7, jdisa, jdisb, jdisc, jdisd, jdise, jdisf, "
    "guestpr, ratecode FROM s_guest_p WHERE guest = ? AND orgc = ? AND firmc = ? AND article = ? ");

// A price row of the columns above, each cell made as the row keeps it.
price_row read_row(const db::session::cells& r)
{
    price_row g;
    g.pricedate = r.date(0);
    g.jdiscount = r.number(1);
    // Cells 2 to 8 are the weekdays and cells 9 to 14 the marked-day types, matching the column
    // order of the SELECT.
    for (size_t i = 0; i < 7; ++i)
        g.jdis[i] = r.number(int(2 + i));
    for (size_t i = 0; i < 6; ++i)
        g.jdisx[i] = r.number(int(9 + i));
    g.guestpr = r.text(15);
    g.ratecode = r.text(16);
    return g;
}

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

// The day before the first of the next month, which gets leap years right: for February 2024 it is
// 1 March less one day, 29 February. December rolls into January of the next year.
date month_end(int y, int m) { return date::from_ymd(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1).add_days(-1); }

std::optional<date> date_of(const QString& expression, const date& today)
{
    // A blank expression succeeds with an empty date, unlike a bad one, which gives nullopt. That
    // lets datesel() accept a period with one side left open.
    if (blank(expression))
        return date();
    try {
        // DATE() is the day the period is asked for, as the named periods' own keywords
        // read it: the program's day, never the machine's
        expr::context ctx;
        ctx.set_clock([today] { return QDateTime(today.to_qdate(), QTime(12, 0)); });
        const xbase::value v = expr::evaluate(expression, ctx);
        if (v.is_date())
            return v.as_date();
        if (v.is_datetime())
            return v.as_datetime().to_date();
    } catch (const std::exception&) {
        // an expression that is no date names no period
    }
    return std::nullopt;
}

}  // namespace

QString rate_article(const db::session& s) { return s.padded(guest_price_table, QStringLiteral("article"), QStringLiteral("*rate")); }
// The code is trimmed before the prefix is joined and the whole padded, so a code matches whether
// or not it arrives with trailing blanks.
QString category_owner(const db::session& s, const QString& code)
{
    return s.padded(guest_price_table, QStringLiteral("guest"), QStringLiteral("X#X") + code.trimmed());
}
QString rate_owner(const db::session& s, const QString& code)
{
    return s.padded(guest_price_table, QStringLiteral("guest"), QStringLiteral("X$") + code.trimmed());
}

std::vector<price_row> rows_of(db::session& s, const QString& owner, const framework::house_key& guest_file,
                               const QString& article)
{
    std::vector<price_row> rows;
    s.read_cells(columns + QStringLiteral("ORDER BY pricedate"),
                 {s.padded(guest_price_table, QStringLiteral("guest"), owner), guest_file.org(), guest_file.firm(),
                  s.padded(guest_price_table, QStringLiteral("article"), article)},
                 [&](const db::session::cells& r) {
                     rows.push_back(read_row(r));
                     return true;
                 });
    return rows;
}

// The result points into `rows`, so it holds only while that vector lives unchanged. With rows
// from 1 January and 1 March, 15 February gives the January row, and 1 March itself already gives
// the March one.
const price_row* valid_in(const std::vector<price_row>& rows, const date& day)
{
    // oldest first: the last row not after the day
    const auto past = std::upper_bound(rows.begin(), rows.end(), day,
                                       [](const date& d, const price_row& r) { return d < r.pricedate; });
    return past == rows.begin() ? nullptr : &*(past - 1);
}

// Gives the same row as valid_in() over rows_of(), without loading the history: newest first, cut
// to one row.
std::optional<price_row> valid_row(db::session& s, const QString& owner, const framework::house_key& guest_file,
                                   const QString& article, const date& day)
{
    std::optional<price_row> found;
    s.read_cells(columns + QStringLiteral("AND pricedate <= ? ORDER BY pricedate DESC LIMIT 1"),
                 {s.padded(guest_price_table, QStringLiteral("guest"), owner), guest_file.org(), guest_file.firm(),
                  s.padded(guest_price_table, QStringLiteral("article"), article), day},
                 [&](const db::session::cells& r) {
                     found = read_row(r);
                     return false;
                 });
    return found;
}

bool has_marked_values(const price_row& row)
{
    return std::any_of(row.jdisx.begin(), row.jdisx.end(), [](const decimal& d) { return !d.is_zero(); });
}

decimal value_on(const price_row& row, const date& day, const QString& letters, const QString& marked)
{
    decimal v = row.jdiscount;
    const int wd = common::dated_values::weekday(day);
    // Weekdays count from 1 for Monday, hence the index less one. A result of 0 or below leaves
    // the base value.
    if (wd > 0 && !row.jdis[size_t(wd - 1)].is_zero())
        v = row.jdis[size_t(wd - 1)];
    if (has_marked_values(row) && !blank(letters) && !blank(marked)) {
        // The position of the letter picks the value: letters "ABC" and marked "B" give index 1,
        // so jdisb. Leading blanks in `letters` count as positions, the comparison is
        // case-sensitive, and only six letters are looked at because jdisx has six entries.
        const int k = int(letters.left(6).indexOf(marked.trimmed().left(1)));
        if (k >= 0 && !row.jdisx[size_t(k)].is_zero())
            v = row.jdisx[size_t(k)];
    }
    return v;
}

// Kind and flag fall back separately. With default "PN", a blank guestpr gives P and net, but "P"
// alone gives P without net, because the default's flag is used only when both own letters are
// blank. An unknown kind becomes '%'.
mode mode_of(const QString& guestpr, const QString& default_mode)
{
    // the mode's two letters: the kind, then the net flag
    const auto letter = [](const QString& t, int i) { return i < t.size() ? t.at(i) : QChar(u' '); };
    const QString def = default_mode.trimmed();
    const QChar first = letter(guestpr, 0) != u' ' ? letter(guestpr, 0) : letter(def, 0);
    mode m;
    m.kind = first.toUpper();
    if (m.kind != u'P' && m.kind != u'V' && m.kind != u'D')
        m.kind = u'%';
    const QChar flag = guestpr.left(2).trimmed().isEmpty() ? letter(def, 1) : letter(guestpr, 1);
    m.net = m.kind == u'P' && flag.toUpper() == u'N';
    return m;
}

decimal priced(QChar kind, const decimal& base, const decimal& value, int roundd)
{
    if (value.is_zero())
        return base;
    if (kind == u'P')
        return value;
    if (kind == u'V')
        return base - value;
    // Base 80 with value 10 gives 72, and a negative value raises the price: -10 gives 88. Only
    // this branch rounds; the others return their result as computed.
    return (base * (decimal(1) - value / decimal(100))).round(roundd);
}

decimal net_of(const decimal& price, const decimal& rate)
{
    if (rate.is_zero())
        return price;
    // The price includes the VAT, so the tax share is rate / (100 + rate): 119 at 19 percent holds
    // 19 and leaves 100. The tax is rounded to 2 decimals, not the net price.
    return price - (price / (decimal(100) + rate) * rate).round(2);
}

line_effect on_line(QChar kind, const decimal& list, const decimal& value, int roundd)
{
    static const decimal low = decimal::parse(std::string_view("-9.99")).value();
    static const decimal high = decimal::parse(std::string_view("99.99")).value();
    line_effect e;
    // In this mode the list price stays untouched and the reduction travels only in `discount`;
    // priced() would take it off the price as well.
    if (kind == u'D') {
        e.price = list;
        if (!value.is_zero() && value >= low && value <= high)
            e.discount = value;
        return e;
    }
    e.price = priced(kind, list, value, roundd);
    return e;
}

std::optional<chosen> choose(const db::session& s, const lookup& valid, const QString& guest, const QString& article,
                             const QString& guarantee_rate, const std::function<QString()>& category)
{
    const QString g = s.padded(guest_price_table, QStringLiteral("guest"), guest);
    QString rate;
    date rate_from;
    if (const auto r = valid(g, rate_article(s)); r && !blank(r->ratecode)) {
        rate = r->ratecode;
        // Kept so that the guest's own row can be compared by date with the assignment.
        rate_from = r->pricedate;
    }
    // the guest's own row needs a base value and must be newer than its rate code
    if (const auto own = valid(g, article); own && !own->jdiscount.is_zero() && (rate.isEmpty() || own->pricedate > rate_from))
        return chosen{g, *own};
    const auto of = [&](const QString& owner) -> std::optional<chosen> {
        if (const auto r = valid(owner, article))
            return chosen{owner, *r};
        return std::nullopt;
    };
    // An assigned rate code without a row for this article does not end the search; the
    // guarantee's code and then the category still get their turn.
    if (!rate.isEmpty())
        if (auto c = of(rate_owner(s, rate)))
            return c;
    if (!blank(guarantee_rate))
        if (auto c = of(rate_owner(s, guarantee_rate)))
            return c;
    return of(category_owner(s, category()));
}

std::optional<std::pair<date, date>> datesel(const QString& control, const date& today)
{
    const QString c = control.trimmed();
    const int y = today.year(), m = today.month();
    // The empty date stands for no lower limit.
    if (c == u"*A")
        return std::pair{date(), date::from_ymd(9999, 12, 31)};
    if (c == u"*M(0)")
        return std::pair{date::from_ymd(y, m, 1), month_end(y, m)};
    if (c == u"*M(-1)") {
        // In January the previous month is December of the year before.
        const int py = m == 1 ? y - 1 : y, pm = m == 1 ? 12 : m - 1;
        return std::pair{date::from_ymd(py, pm, 1), month_end(py, pm)};
    }
    if (c == u"*Y(0)")
        return std::pair{date::from_ymd(y, 1, 1), date::from_ymd(y, 12, 31)};
    if (c == u"*Y(-1)")
        return std::pair{date::from_ymd(y - 1, 1, 1), date::from_ymd(y - 1, 12, 31)};
    // The first "#" splits the text, and either side may be blank: "#DATE()" runs from the empty
    // date to `today`. The order of the two dates is not checked, so a caller can receive a first
    // date after the last.
    const int hash = c.indexOf(u'#');
    if (hash < 0)
        return std::nullopt;
    const auto first = date_of(c.left(hash), today);
    const auto last = date_of(c.mid(hash + 1).left(160), today);
    if (!first || !last)
        return std::nullopt;
    return std::pair{*first, *last};
}

}  // namespace engines::prices::guest_prices
