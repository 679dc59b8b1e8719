/*
 * Builds the price rows of a calendar: one part from the "priceprod" code list, one from the
 * public guarantee codes. rows() runs both within one read transaction. A priceprod entry's
 * control text decides whether its cells are article prices, day counts, sums of board rows under
 * a stored condition, or results of a stored expression. A guarantee code yields restriction rows,
 * which then decide the nights on which its rate plan shows a price. The stored conditions are
 * checked by board_condition() both when a code row is committed, through verify(), and again
 * before board_sums() runs them.
 */
#include "engines/calendars/price_plan.h"

#include <array>
#include <map>
#include <set>

#include <QRegularExpression>
#include <QSet>

#include "engines/availability/f_freebeds.h"
#include "engines/calendars/day_prices.h"
#include "engines/common/dated_values.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/trigger_set.h"
#include "platform/expr/array.h"
#include "platform/expr/binding.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
#include "platform/expr/syntax_error.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"

namespace engines::calendars {

namespace {

using xbase::s;
// A value that is not text, such as a null from an outer join, reads as an empty string.
QString text(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }
// The same under another name, for expression_days(), where a local variable called text hides the
// function.
QString text_of_value(const xbase::value& v) { return text(v); }
// Gives an empty date for anything that is neither a date nor a datetime, so callers can test
// empty() instead of the value's kind.
xbase::date day_of(const xbase::value& v)
{
    return v.is_date() ? v.as_date() : v.is_datetime() ? v.as_datetime().to_date() : xbase::date();
}
constexpr long long blue = 0xFF0000, white = 0xFFFFFF;
// The step limit of each context here that runs a stored condition or expression, so that one
// entry cannot hold up the calendar without end.
constexpr int64_t step_budget = 200'000;

// The fields of a board row a "*BR" condition may name.
const char* const board_fields[] = {"ident",     "pos",       "regdate",   "position",  "boardtype", "quantity",
                                    "number",    "type1",     "type2",     "type3",     "type4",     "type5",
                                    "type6",     "quantity1", "quantity2", "quantity3", "quantity4", "quantity5",
                                    "quantity6", "lock1",     "info"};

// Copies a zero-based grid, days by room types, into a one-based array: the cell (0, 0) becomes
// element (1, 1).
void fill_array(expr::array& target, const f_freebeds::grid& g)
{
    // An empty grid becomes a single zero, so the array always has an element (1, 1).
    if (g.rows() <= 0 || g.columns() <= 0) {
        target = expr::array(1, 1);
        target.at(1, 1) = xbase::value(xbase::decimal());
        return;
    }
    target = expr::array(g.rows(), g.columns());
    for (int d = 0; d < g.rows(); ++d)
        for (int c = 0; c < g.columns(); ++c)
            target.at(d + 1, c + 1) = xbase::value(g.at(d, c));
}

}  // namespace

// The text lists threshold and colour in turn, and the first threshold at or above the value wins,
// so thresholds must ascend. With "50,255,100,65280" the value 60 passes over 50, meets 100 and
// gives 65280; the value 120 meets none and gives 0.
long long price_plan::value_colour(const QString& pairs, double value)
{
    const QStringList items = pairs.split(u',');
    // A list with a threshold lacking its colour is not used at all, nor is an empty one.
    if (items.size() < 2 || items.size() % 2 != 0)
        return 0;
    for (int i = 0; i + 1 < items.size(); i += 2)
        if (items[i].trimmed().toDouble() >= value)
            return items[i + 1].trimmed().toLongLong();
    return 0;
}

// Returns true with an empty condition when nothing is stored, which callers take as "all rows".
// On a refusal, why receives the reason if the caller passed it.
bool price_plan::board_condition(const QString& stored, QString& condition, QString* why)
{
    // The stored text continues a selection ("AND ..."): the leading connective goes.
    static const QRegularExpression lead(QStringLiteral("^\\s*(AND|OR)\\b"), QRegularExpression::CaseInsensitiveOption);
    // Only one connective is removed, and only as a whole word: "AND type1 = 'A'" becomes "type1 =
    // 'A'", while a name such as ORDERS is left as it is.
    condition = stored.trimmed();
    condition.remove(lead);
    condition = condition.trimmed();
    if (condition.isEmpty())
        return true;
    expr::syntax_error error(0, QString());
    const expr::program p = expr::program::try_compile(condition, expr::program::mode::expression, &error);
    if (p.empty()) {
        if (why)
            *why = error.message();
        return false;
    }
    // every name must be a field of the board row
    expr::context ctx;
    ctx.set_step_limit(step_budget);
    QStringList unknown;
    // The names are found by running the program once against blank values, with this resolver
    // noting those it does not know. Only the last part of a name counts, so a table prefix makes
    // no difference, nor does letter case.
    ctx.add_resolver([&unknown](const expr::name_ref& name) -> expr::binding_ptr {
        const QString field = name.parts.value(name.parts.size() - 1).toLower();
        for (const char* f : board_fields)
            if (field == QString::fromLatin1(f))
                return expr::make_binding([] { return xbase::value(); });
        unknown << name.text();
        return nullptr;
    });
    // The run's result has no meaning here, and blank values can make a valid condition fail. The
    // exception is therefore dropped, and the collected names decide.
    try {
        p.run(ctx);
    } catch (const std::exception&) {
    }
    if (!unknown.isEmpty()) {
        if (why)
            *why = QStringLiteral("unknown field %1").arg(unknown.join(QStringLiteral(", ")));
        return false;
    }
    return true;
}

const QString price_plan::rule_name = QStringLiteral("price plan rows");

// Has verify() called before a commit that writes c_code, so that a refused condition is not
// stored.
void price_plan::install(db::trigger_set& rules) { rules.add_before_commit(rule_name, {QStringLiteral("c_code")}, &verify); }

void price_plan::verify(const db::commit_event& ev)
{
    for (const db::written_row& w : ev.rows) {
        // Deleted rows have no new_row, and only rows of the "priceprod" field hold these
        // conditions.
        if (w.table != u"c_code" || !w.new_row || w.new_row->text("field").trimmed() != u"priceprod")
            continue;
        const QString control = w.new_row->text("control");
        if (!control.startsWith(u"*BR"))
            continue;
        QString condition, why;
        // The condition starts at offset 15 of the control text, the offset price_rows() reads it
        // from; the two must change together. Throwing refuses the commit and names the code row
        // with the reason.
        if (!board_condition(control.mid(15), condition, &why))
            throw db::error(db::errc::refused, QStringLiteral("c_code"), w.new_row->text("code"),
                            QStringLiteral("the board-row condition of price row %1 is not taken: %2")
                                .arg(w.new_row->text("code").trimmed(), why));
    }
}

QString price_plan::getprice(const framework::house_key& house, const xbase::date& day, const QString& article)
{
    return day_prices(s_, n_, state_).getprice(house, day, article);
}

// Tells whether the house has the article; name is set only if it does, and may be null.
bool price_plan::has_article(const framework::house_key& house, const QString& article, QString* name)
{
    bool found = false;
    // The code is padded to the column's width before the comparison, as callers pass it trimmed
    // as well as padded.
    s_.read_rows(s("SELECT artd1 FROM s_article WHERE org = ? AND firm = ? AND article = ?"),
                 {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(s_.padded(s("s_article"), s("article"), article))},
                 [&](const std::vector<xbase::value>& v) {
                     found = true;
                     if (name)
                         *name = xbase::alltrim(text(v[0]));
                     return false;
                 });
    return found;
}

// Turns an article's standard price into the price of a rate's guest entry for one day. The value
// is picked in rising precedence: the general one, the weekday's, then that of the day's mark. The
// mode then says how it acts on the standard price.
QString price_plan::getrateprice(const framework::house_key& house, const QString& guest, const QString& article,
                                 const xbase::date& day, const QString& standard)
{
    std::vector<xbase::value> row;
    // The entry in force is the latest one dated on or before the day. Without one the standard
    // price is returned unchanged.
    s_.read_rows(s("SELECT jdiscount, jdis1, jdis2, jdis3, jdis4, jdis5, jdis6, jdis7, jdisa, jdisb, jdisc, jdisd, jdise, jdisf, "
                   "guestpr FROM s_guest_p WHERE org = ? AND firm = ? AND orgc = ? AND firmc = ? AND guest = ? AND article = ? "
                   "AND pricedate <= ? ORDER BY pricedate DESC LIMIT 1"),
                 {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(house.org()), xbase::value(house.firm()), xbase::value(s_.padded(s("s_guest_p"), s("guest"), guest)),
                  xbase::value(s_.padded(s("s_guest_p"), s("article"), article)), xbase::value(day)},
                 [&](const std::vector<xbase::value>& v) {
                     row = v;
                     return false;
                 });
    if (row.empty())
        return standard;
    // Follows the select's columns: 0 is the general value, 1 to 7 the weekdays, 8 to 13 the
    // marked days, 14 the mode. A column that is not numeric reads as zero, which below means "not
    // set".
    const auto num = [&](int i) { return row[size_t(i)].is_numeric() ? row[size_t(i)].number() : xbase::decimal(); };
    xbase::decimal value = num(0);
    // The weekday number serves directly as the column index.
    if (const xbase::decimal w = num(common::dated_values::weekday(day)); !w.is_zero())
        value = w;
    bool special = false;
    // The rate code and the day's mark are looked up only if one of the six marked-day values is
    // set.
    for (int i = 8; i < 14; ++i)
        special = special || !num(i).is_zero();
    // The guest key carries a two-character prefix before the rate code, "X$" as guarantee_rows()
    // builds it.
    if (special && n_ && n_->code(s("ratecode"), xbase::value(guest.mid(2).trimmed()))) {
        const QString letters = n_->control().mid(100, 6);
        const QString mark = common::dated_values::marked_day(s_, house, day).trimmed();
        if (!letters.trimmed().isEmpty() && !mark.isEmpty()) {
            // The place of the mark's first letter among the rate code's six letters picks the
            // column. The third letter, at = 2, leads to column 10, jdisc. A letter not listed, or
            // a zero there, keeps the value found so far.
            const int at = letters.indexOf(mark.at(0));
            if (at >= 0 && !num(8 + at).is_zero())
                value = num(8 + at);
        }
    }
    // An entry without a mode of its own takes the one from the settings.
    QString mode = text(row[14]).left(1);
    if (mode.trimmed().isEmpty())
        mode = state_.inst.g_guestpr.left(1);
    const xbase::decimal p = day_prices::read_price(standard);
    xbase::decimal result;
    // With a standard price of 80 and a value of 10, "P" gives 10, "V" gives 70 and any other mode
    // takes 10 percent off, giving 72. Only the percentage is rounded to the configured places.
    if (mode == u"P")
        result = value;
    else if (mode == u"V")
        result = p - value;
    else
        result = (p * (xbase::decimal(1) - value / xbase::decimal(100))).round(int(state_.inst.g_roundd.to_int()));
    // A zero price becomes an empty text, which guarantee_rows() treats as no price.
    return result.is_zero() ? QString() : day_prices::price_text(result.round(2), state_.inst.g_point);
}

// Sums the second quantity of the board rows that meet the stored condition, a text per night.
// Whatever goes wrong with the condition is logged and leaves the cells blank, so the rest of the
// calendar still shows.
std::vector<QString> price_plan::board_sums(const framework::house_key& house, const calendar_days& days,
                                           const QString& stored)
{
    const int nights = days.nights();
    std::vector<QString> out(static_cast<size_t>(nights));
    QString condition, why;
    // Checked again here although verify() checks on commit, since this method takes whatever text
    // it is given.
    if (!board_condition(stored, condition, &why)) {
        framework::run_log::write(s("a_calendar18"), QStringLiteral("Board condition not used (%1): %2").arg(why, stored.trimmed()));
        return out;
    }
    // The day's board rows read with bound values; the condition runs on each row's values.
    // Read are the day, the summed quantity and the fields the condition's text names: it
    // reaches no other (macros and EVALUATE are off in its context).
    constexpr size_t f_regdate = 2, f_summed = 14;
    QSet<QString> named;
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    // Words inside quoted text are picked up too, which at worst reads a column more.
    for (auto m = word.globalMatch(condition); m.hasNext();)
        named.insert(m.next().captured().toLower());
    std::array<int, std::size(board_fields)> column;
    // Maps a position in board_fields to its column in the select, -1 for a field not read. For
    // "type1 = 'A'" the select is regdate, type1, quantity2, so positions 2, 7 and 14 map to 0, 1
    // and 2.
    column.fill(-1);
    QString fields;
    int read = 0;
    for (size_t i = 0; i < std::size(board_fields); ++i)
        if (i == f_regdate || i == f_summed || named.contains(QString::fromLatin1(board_fields[i]))) {
            // The column names come from board_fields and not from the stored text, so nothing of
            // the condition enters the SQL.
            fields += (fields.isEmpty() ? QString() : s(", ")) + QString::fromLatin1(board_fields[i]);
            column[i] = read++;
        }
    // the row being read: its values are the condition's fields while it runs
    const std::vector<xbase::value>* current = nullptr;
    expr::program p;
    expr::context ctx(s_.settings());
    ctx.set_step_limit(step_budget);
    if (!condition.isEmpty()) {
        // Compiled once for all rows. The bindings look up current at the time they are read, so
        // one program serves each row in turn.
        p = expr::program::compile_expression(condition);
        ctx.add_resolver([&current, &column](const expr::name_ref& name) -> expr::binding_ptr {
            const QString field = name.parts.value(name.parts.size() - 1).toLower();
            for (size_t i = 0; i < std::size(board_fields); ++i)
                if (field == QString::fromLatin1(board_fields[i])) {
                    const int at = column[i];
                    return expr::make_binding([&current, at] {
                        return current && at >= 0 && size_t(at) < current->size() ? (*current)[size_t(at)] : xbase::value();
                    });
                }
            return nullptr;
        });
    }
    std::vector<long long> sums(size_t(nights), 0);
    try {
        // The end is exclusive: day(nights) is the day after the last night.
        s_.read_rows(s("SELECT ") + fields + s(" FROM s_reser_bo WHERE org = ? AND firm = ? AND regdate >= ? AND regdate < ?"),
                     {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(days.day(0)), xbase::value(days.day(nights))},
                     [&](const std::vector<xbase::value>& v) {
                         current = &v;
                         // The day's distance from the window's start is its index; this check
                         // keeps a row outside the window from writing beyond sums.
                         const int k = int(day_of(v[size_t(column[f_regdate])]) - days.day(0));
                         if (k < 0 || k >= nights)
                             return true;
                         // An empty condition leaves p empty, and all rows are summed. Otherwise a
                         // row counts only for a logical true; a result of another type leaves it
                         // out.
                         if (!p.empty()) {
                             const xbase::value ok = p.run(ctx);
                             if (!ok.is_logical() || !ok.logical())
                                 return true;
                         }
                         const xbase::value& q = v[size_t(column[f_summed])];
                         sums[size_t(k)] += q.is_numeric() ? q.number().round(0).to_int() : 0;
                         return true;
                     });
    } catch (const std::exception& e) {
        framework::run_log::write(s("a_calendar18"), QStringLiteral("Board condition failed: %1").arg(QString::fromUtf8(e.what())));
        // A failure part way discards the sums reached so far, since partial figures would look
        // like real ones.
        return std::vector<QString>(size_t(nights));
    }
    for (int k = 0; k < nights; ++k)
        out[size_t(k)] = sums[size_t(k)] == 0 ? QString() : QString::number(sums[size_t(k)]);
    return out;
}

// Evaluates the stored expression once per night and gives the results as texts. The kind decides
// which occupancy arrays it can use: "*OC" those of the window, "*OL" those of a year before,
// "*OB" both.
std::vector<QString> price_plan::expression_days(const calendar_days& days, const framework::house_key& at,
                                                 const QString& stored, const QString& kind)
{
    const int nights = days.nights();
    std::vector<QString> out(static_cast<size_t>(nights));
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return out;
    // The expression sees values only: the day counter, the occupancy arrays, the house's
    // fields and the window's first day; nothing it names can be written.
    expr::context ctx(s_.settings());
    ctx.set_step_limit(step_budget);
    QString web;
    std::map<QString, xbase::value> house;
    s_.read_rows(s("SELECT quota_no, descript, org, firm FROM s_firm WHERE org = ? AND firm = ?"),
                 {xbase::value(at.org()), xbase::value(at.firm())}, [&](const std::vector<xbase::value>& v) {
                     web = text_of_value(v[0]);
                     house[s("quota_no")] = v[0];
                     house[s("descript")] = v[1];
                     house[s("org")] = v[2];
                     house[s("firm")] = v[3];
                     return false;
                 });
    // Computes the free, total and quota figures by room type from a given day on and stores them
    // under the three array names. It needs the tables open and s_firm standing on the house,
    // which the lines before the calculation see to.
    const auto occupancy = [&](const xbase::date& from, const char* free, const char* all, const char* open) {
        // Tables already open in the session are used as they stand; the others are opened in
        // order lkey.
        for (const char* t : {"s_room", "s_closed", "s_reser_d"})
            if (!s_.find(s(t)))
                s_.open(s(t)).set_order(s("lkey"));
        db::cursor* f = s_.find(s("s_firm"));
        if (!f) {
            f = &s_.open(s("s_firm"));
        }
        db::order_guard keep(f);
        f->set_order(s("lkey"));
        // If the house is not found the arrays are not filled.
        if (!f->seek(at.key(), db::seek_mode::exact))
            return;
        f_freebeds fb(s_, n_);
        fb.i_org = at.org();
        fb.i_firm = at.firm();
        fb.i_arrival = from;
        fb.i_nights = nights;
        fb.i_ident = s("      #*         ");
        fb.i_guest_r = s_.padded(s("s_reser"), s("guest_r"), web);
        // The choice depends on whether the house has a quota_no, read into web above.
        fb.i_quota = web.trimmed().isEmpty() ? s("1") : s("I");
        fb.i_showf_rt = 2000;
        std::fill(fb.i_rt.begin(), fb.i_rt.end(), xbase::decimal());
        // More than eight room types need the extended calculation.
        framework::room_type_count() > 8 ? fb.calcdetailex() : fb.calcdetail();
        fill_array(ctx.array_variable(s(free)), fb.o_rtypefree);
        fill_array(ctx.array_variable(s(all)), fb.o_rtypetotal);
        fill_array(ctx.array_variable(s(open)), fb.o_rtypequota);
    };
    if (kind == u"*OC" || kind == u"*OB")
        occupancy(days.day(0), "a_free", "a_all", "a_freea");
    // 364 days are exactly 52 weeks, so each night is set against the same weekday a year before.
    if (kind == u"*OL" || kind == u"*OB")
        occupancy(days.day(-364), "al_free", "al_all", "al_freea");
    // Held by reference, so that the loop below can change the counter between runs of the same
    // program.
    xbase::value& counter = ctx.variable(s("nCnt"));
    ctx.variable(s("first_day")) = xbase::value(days.day(0));
    // Answers only s_firm.quota_no, s_firm.descript, s_firm.org and s_firm.firm, from the values
    // read above; other names get no binding here.
    ctx.add_resolver([&house](const expr::name_ref& name) -> expr::binding_ptr {
        if (name.parts.size() != 2 || name.parts[0].toLower() != u"s_firm")
            return nullptr;
        auto it = house.find(name.parts[1].toLower());
        if (it == house.end())
            return nullptr;
        // The binding holds its own copy of the value and does not depend on the map.
        const xbase::value v = it->second;
        return expr::make_binding([v] { return v; });
    });
    try {
        const expr::program p = expr::program::compile_expression(text);
        for (int k = 0; k < nights; ++k) {
            // The counter runs from 2, not from 0 or 1: the first night sees 2, the third 4.
            // Stored expressions rely on this.
            counter = xbase::value(k + 2);
            const xbase::value v = p.run(ctx);
            out[size_t(k)] = xbase::to_text(v, s_.settings()).trimmed();
        }
    } catch (const std::exception& e) {
        framework::run_log::write(s("a_calendar18"), QStringLiteral("Expression failed: %1").arg(QString::fromUtf8(e.what())));
        // One failing night blanks the whole row, including nights already evaluated.
        return std::vector<QString>(size_t(nights));
    }
    return out;
}

// Returns nothing without n_, since both parts start from its code lists.
std::vector<calendar_row> price_plan::rows(const calendar_days& days, const framework::house_key& house, const QString& heading,
                                           const xbase::date& today)
{
    std::vector<calendar_row> out;
    if (!n_)
        return out;
    // the rows' price lookups, a day and an article at a time, see the files once
    const db::read_transaction reading(s_);
    const long long yellow = days.yellow();

    price_rows(out, days, house, heading, yellow);
    guarantee_rows(out, days, house, today, yellow);
    return out;
}

// The rows of the price products (list "priceprod"): articles' prices, the day counts and the
// evaluated rows, after the heading.
void price_plan::price_rows(std::vector<calendar_row>& out, const calendar_days& days, const framework::house_key& house,
                            const QString& heading, long long yellow)
{
    const int nights = days.nights();
    struct entry {
        QString code, control, title;
    };
    std::vector<entry> entries;
    // The list is read to its end before a row is built, because the loop below makes other
    // lookups through the same n_, whose control() then answers for those.
    for (bool on = n_->code_list(s("SR"), s("priceprod")); on; on = n_->code_list(s("NR"), s("priceprod")))
        entries.push_back({n_->c_code().text(s("code")), n_->control(), n_->descript().trimmed()});
    // A heading appears only when there are entries to stand under it.
    if (!entries.empty() && !heading.trimmed().isEmpty()) {
        calendar_row h;
        h.text = heading.trimmed();
        h.reg = s("pricehead");
        out.push_back(h);
    }
    // The counts of the window's days: persons in house, arrivals, departures, stay-overs.
    std::map<QString, std::array<long long, calendar_row::days>> counts;
    bool counted = false;
    // Fills all four counts in one read, and only when the first entry needing one comes up;
    // counted keeps it from running again.
    const auto count_days = [&] {
        counted = true;
        for (const char* k : {"*GH", "*CI", "*CO", "*SO"})
            counts[s(k)].fill(0);
        // Guests by reservation and position, so each is counted as arriving or departing once,
        // however many rows the joins bring.
        std::set<QString> arrived, departed;
        // The read starts a day before the window, because a departure on the first day shows only
        // in the row of the night before it.
        s_.read_rows(s("SELECT d.regdate, d.number, d.regcode, d.ident, d.position, p.arrival, p.departure, r.regcode "
                       "FROM s_reser_d d LEFT JOIN s_reser_p p ON p.org = d.org AND p.firm = d.firm AND p.ident = d.ident "
                       "AND p.position = d.position LEFT JOIN s_reser r ON r.org = d.org AND r.firm = d.firm AND r.ident = d.ident "
                       "WHERE d.org = ? AND d.firm = ? AND d.regdate >= ? AND d.regdate < ?"),
                     {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(days.day(-1)), xbase::value(days.day(nights))},
                     [&](const std::vector<xbase::value>& v) {
                         const xbase::date d = day_of(v[0]);
                         // Is -1 for that extra day, which the checks on k below keep out of the
                         // other counts.
                         const int k = int(d - days.day(0));
                         const bool stay = text(v[2]).startsWith(u'2');
                         const bool booked = text(v[7]).startsWith(u'2');
                         const QString path = text(v[3]) + text(v[4]);
                         const xbase::date arrival = day_of(v[5]), departure = day_of(v[6]);
                         // Persons in house are summed by number, while stay-overs count rows, one
                         // for each night that is not the arrival day.
                         if (k >= 0 && k < nights && stay) {
                             counts[s("*GH")][size_t(k)] += v[1].is_numeric() ? v[1].number().round(0).to_int() : 0;
                             if (arrival != d)
                                 ++counts[s("*SO")][size_t(k)];
                         }
                         // The insert stands last so that a guest is noted only when the other
                         // conditions hold; earlier, a row of another night would use up the
                         // count.
                         if (booked && k >= 0 && k < nights && arrival == d && arrived.insert(path).second)
                             ++counts[s("*CI")][size_t(k)];
                         const int dk = int(departure - days.day(0));
                         // Only the last night before the departure counts, and it is entered one
                         // day on. If the window starts on the 10th and a guest leaves that day,
                         // the row of the 9th has k = -1 and adds to cell 0.
                         if (booked && !departure.empty() && dk >= 0 && dk < nights && d.add_days(1) == departure &&
                             departed.insert(path).second)
                             ++counts[s("*CO")][size_t(k + 1)];
                         return true;
                     });
    };
    for (const entry& e : entries) {
        // The control text is read by position: the code in 0 to 7, then the colour mark at 8, the
        // title choice at 9, the mark against totals at 10, and the condition or expression from
        // 15 on.
        const QString code = e.control.left(8);
        const QString mycolor = e.control.mid(8, 1), offavg = e.control.mid(10, 1);
        calendar_row r;
        // Codes with a leading asterisk are computed rows and need no article; another entry is
        // passed over if the house lacks its article.
        const bool special = code.startsWith(u'*');
        if (special) {
            r.text = e.title;
        } else {
            QString name;
            if (!has_article(house, code, &name))
                continue;
            r.text = e.control.mid(9, 1) == u"Y" ? e.title : xbase::alltrim(code) + u'(' + name + u')';
        }
        r.org = house.org();
        r.firm = house.firm();
        r.article = special ? QString() : s_.padded(s("s_article"), s("article"), code);
        const bool plain = mycolor.trimmed().isEmpty();
        r.fgcolor = plain ? blue : 0;
        r.bgcolor = plain ? yellow : white;
        QString colours;
        // A "Y" takes its colour thresholds from the priceprod0 entry with the same code; without
        // such an entry the cells get no colour of their own.
        if (mycolor == u"Y" && n_->code(s("priceprod0"), xbase::value(e.code.left(8))))
            colours = n_->control();
        const QString kind = code.left(3);
        const bool count = kind == u"*GH" || kind == u"*CI" || kind == u"*CO" || kind == u"*SO";
        if (count && !counted)
            count_days();
        std::vector<QString> evaluated(static_cast<size_t>(nights));
        // These kinds are worked out for all nights at once, ahead of the loop that fills the
        // cells.
        if (kind == u"*BR")
            evaluated = board_sums(house, days, e.control.mid(15));
        else if (code.startsWith(u"*O"))
            evaluated = expression_days(days, house, e.control.mid(15), kind);
        xbase::decimal total;
        for (int k = 0; k < nights; ++k) {
            QString v;
            if (count) {
                const long long c = counts[kind][size_t(k)];
                v = c == 0 ? QString() : QString::number(c);
            } else if (kind == u"*BR" || code.startsWith(u"*O")) {
                v = evaluated[size_t(k)];
            } else {
                v = getprice(house, days.day(k), code);
                // Only article prices enter the total, so counts and evaluated rows never show
                // one.
                total += day_prices::read_price(v);
            }
            r.day[size_t(k)] = v.trimmed();
            if (!colours.isEmpty())
                r.daybg[size_t(k)] = value_colour(colours, calendar_days::numeric(v));
        }
        // Two cells after the last night take the total and the average, as far as the row has
        // room. The average is over all nights: 100, 100 and an empty price over three nights show
        // 200 and 66.67.
        if (!special && offavg != u"Y" && !total.is_zero()) {
            if (nights < calendar_row::days)
                r.day[size_t(nights)] = u'=' + day_prices::price_text(total, state_.inst.g_point);
            if (nights + 1 < calendar_row::days && nights != 0)
                r.day[size_t(nights + 1)] = u'=' + day_prices::price_text((total / xbase::decimal(nights)).round(2), state_.inst.g_point);
        }
        out.push_back(std::move(r));
    }

}

// Per public guarantee code: its heading, its restriction rows and the rate plan of its rate
// code within the restrictions.
void price_plan::guarantee_rows(std::vector<calendar_row>& out, const calendar_days& days, const framework::house_key& house,
                                const xbase::date& today, long long yellow)
{
    const int nights = days.nights();
    struct guarantee {
        QString code, control;
    };
    std::vector<guarantee> blocks;
    // Read to its end first, since the work on each block makes further lookups through n_.
    for (bool on = n_->code_list(s("SR"), s("guarantee")); on; on = n_->code_list(s("NR"), s("guarantee"))) {
        const db::cursor& c = n_->c_code();
        const QString code = c.text(s("code")).trimmed();
        if (code.isEmpty() || c.text(s("disable")).trimmed() == u"Y" || c.text(s("delete")).trimmed() == u"Y" ||
            c.text(s("public")).trimmed() != u"Y")
            continue;
        // The same place as "closedout" in the table below, which counts from 1. A quoted constant
        // other than zero closes the code on all days, so its whole block is left out; an article
        // there is judged day by day further down.
        const QString closed = n_->control().mid(110, 7).trimmed();
        if (closed.size() >= 2 && closed.startsWith(u'"') && closed.endsWith(u'"') &&
            calendar_days::numeric(closed.mid(1, closed.size() - 2)) != 0)
            continue;
        blocks.push_back({code, n_->control()});
    }
    // Finds a restriction's label in the user's language; without one the row has an empty text.
    const auto prompt = [&](const QString& field) {
        QString label;
        s_.read_rows(s("SELECT label FROM c_label WHERE section = 'LA' AND pool = ? AND form = ? AND field = ? AND language = ? "
                       "AND delete <> 'Y'"),
                     {xbase::value(QString()), xbase::value(s("c_code_b93")), xbase::value(field),
                      xbase::value(state_.inst.g_language)},
                     [&](const std::vector<xbase::value>& v) {
                         label = xbase::rtrim(text(v[0]));
                         return false;
                     });
        return label;
    };
    for (const guarantee& g : blocks) {
        calendar_row head;
        head.text = g.code;
        head.reg = s("pricehead");
        out.push_back(head);
        // Without limits of its own a code still has minlead 0, so days before today get no price.
        long long minlead = 0, maxlead = 999999;
        // Kept as positions because out grows while the block is built and pointers to its rows
        // would not last. -1 means the restriction is not set.
        int minstay = -1, maxstay = -1, closedout = -1;  // rows of out
        // Start and length in the control text, counted from 1, hence the "- 1" where they are
        // used.
        const std::pair<const char*, std::pair<int, int>> fields[] = {
            {"minlead", {63, 3}}, {"maxlead", {66, 3}}, {"minstay", {69, 7}}, {"minstayth", {76, 7}}, {"maxstay", {83, 7}},
            {"maxstayth", {90, 7}}, {"cta", {97, 7}}, {"ctd", {104, 7}}, {"closedout", {111, 7}}, {"maxpeople", {118, 7}},
            {"minpeople", {125, 7}}, {"termscxl", {132, 7}}};
        for (const auto& [name, place] : fields) {
            const QString field = s(name);
            const QString v = g.control.mid(place.first - 1, place.second).trimmed();
            if (v.isEmpty())
                continue;
            // The lead times hold for the whole block and get no row of their own.
            if (field == u"minlead" || field == u"maxlead") {
                (field == u"minlead" ? minlead : maxlead) = (long long)calendar_days::numeric(v);
                continue;
            }
            calendar_row r;
            r.text = prompt(field);
            r.fgcolor = blue;
            r.bgcolor = yellow;
            bool set = false;
            const bool quoted = v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"');
            // A value in quotes is a constant for every night; otherwise it names an article whose
            // daily price is the restriction's value. A text that is neither leaves a blank row
            // and sets no limit.
            if (quoted) {
                const QString constant = v.mid(1, v.size() - 2);
                set = !constant.trimmed().isEmpty();
                for (int k = 0; k < nights; ++k)
                    r.day[size_t(k)] = constant;
            } else if (has_article(house, v)) {
                set = true;
                // The empty decimals go, so a minimum stay kept as the price "3.00" shows as 3.
                for (int k = 0; k < nights; ++k)
                    r.day[size_t(k)] = getprice(house, days.day(k), v).remove(s(".00")).remove(s(",00"));
            }
            out.push_back(r);
            // Only these three restrict the rate plan below; the other rows are for display.
            if (set) {
                const int at = int(out.size()) - 1;
                if (field == u"minstay")
                    minstay = at;
                else if (field == u"maxstay")
                    maxstay = at;
                else if (field == u"closedout")
                    closedout = at;
            }
        }
        // the rate plan of the code's rate code
        const QString rate = g.control.mid(54, 8).trimmed();
        // A code without a rate code ends here, with its heading and restriction rows already in
        // place.
        if (rate.isEmpty())
            continue;
        const QString guest = s_.padded(s("s_guest_p"), s("guest"), s("X$") + rate);
        QStringList articles;
        // Articles that have at least one value other than zero, whatever its date; getrateprice()
        // then picks the entry for each day.
        s_.read_rows(s("SELECT DISTINCT article FROM s_guest_p WHERE org = ? AND firm = ? AND guest = ? AND (jdiscount <> 0 OR "
                       "jdis1 <> 0 OR jdis2 <> 0 OR jdis3 <> 0 OR jdis4 <> 0 OR jdis5 <> 0 OR jdis6 <> 0 OR jdis7 <> 0 OR "
                       "jdisa <> 0 OR jdisb <> 0 OR jdisc <> 0 OR jdisd <> 0 OR jdise <> 0 OR jdisf <> 0) ORDER BY article"),
                     {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(guest)}, [&](const std::vector<xbase::value>& v) {
                         articles << text(v[0]);
                         return true;
                     });
        for (const QString& article : articles) {
            QString name;
            if (!has_article(house, article, &name))
                continue;
            calendar_row r;
            r.text = xbase::alltrim(article) + u'(' + name + u')';
            r.org = house.org();
            r.firm = house.firm();
            r.fgcolor = blue;
            r.bgcolor = yellow;
            xbase::decimal total;
            int count = 0;
            bool kept = false;
            // Reads a restriction for one night from its row in out, or the fallback when it is
            // not set; the fallbacks are chosen so that they exclude nothing.
            const auto cell = [&](int row, int k, double fallback) {
                return row < 0 ? fallback : calendar_days::numeric(out[size_t(row)].day[size_t(k)]);
            };
            for (int k = 0; k < nights; ++k) {
                const xbase::date d = days.day(k);
                const long long lead = d - today;
                // The length of the whole window is taken as the stay. For a window of two nights
                // a minimum stay of 3 on some night leaves that night's cell empty.
                if (lead < minlead || lead > maxlead || nights < cell(minstay, k, 0) || nights > cell(maxstay, k, 999999) ||
                    cell(closedout, k, 0) != 0)
                    continue;
                const QString price = getrateprice(house, guest, article, d, getprice(house, d, article));
                total += day_prices::read_price(price);
                // Counts the nights that passed the restrictions, so the average below is over
                // those and not over the whole window as in price_rows().
                ++count;
                r.day[size_t(k)] = price;
                kept = kept || !price.isEmpty();
            }
            // An article without a price on any night is left out entirely.
            if (!kept)
                continue;
            if (nights < calendar_row::days && !total.is_zero())
                r.day[size_t(nights)] = u'=' + day_prices::price_text(total, state_.inst.g_point);
            if (nights + 1 < calendar_row::days && !total.is_zero() && count != 0)
                r.day[size_t(nights + 1)] = u'=' + day_prices::price_text((total / xbase::decimal(count)).round(2), state_.inst.g_point);
            out.push_back(std::move(r));
        }
    }
}

}  // namespace engines::calendars
