/*
 * Fills the letter queue, the cursor named by target, with one row per copy of a letter for a
 * reservation or an inquiry. For a reservation, newspool removes the letter's earlier rows, reads
 * the letter's rule, gathers travel paths, prices and bill lines as multi-line text columns, works
 * out the open amount the rule asks for and appends the copies. The helpers read the reservation
 * from the row s_reser stands on, so newspool has to place that cursor before it calls them.
 * newinquiry fills fewer fields and finds its letter through the inquiry's category.
 */
#include "engines/correspondence/f_spool.h"

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

#include "engines/common/code_control.h"
#include "engines/common/dated_values.h"
#include "engines/prices/article_price.h"
#include "engines/prices/cash_balance.h"
#include "engines/prices/cash_program.h"
#include "engines/prices/reser_article_price.h"
#include "engines/reminders/due_dates.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/record_fields.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::correspondence {

using xbase::decimal;
using xbase::value;

namespace {

using xbase::s;
bool blank(const QString& t) { return t.trimmed().isEmpty(); }
const QString crlf = QStringLiteral("\r\n");

// One list column: lines joined by CR LF, none after the last.
struct list {
    QString text;
    // Tells an empty first line from no line yet: adding "" and then "B" must give CR LF and "B".
    // A test on the text being empty would lose the first line and shift the column against its
    // neighbours.
    bool any = false;
    void add(const QString& line)
    {
        if (any)
            text += crlf;
        text += line;
        any = true;
    }
};

// Restores a cursor's order and row when a walk is done.
struct kept_place {
    // Declare it before changing the cursor's order or row, as the constructor records both and
    // the destructor puts them back at the end of the scope. A cursor that was on no row gets only
    // its order back.
    db::cursor& c;
    QString order;
    long long recno;
    bool on;
    explicit kept_place(db::cursor& k) : c(k), order(k.order()), recno(k.recno()), on(k.on_row()) {}
    ~kept_place()
    {
        if (c.order() != order)
            c.set_order(order);
        // a row the walk removed (an appended one reverted) is no place to return to
        if (on) {
            // Destructors are noexcept by default, so an error from go_record that left this one
            // would end the program; the first row is taken instead.
            try {
                c.go_record(recno);
            } catch (const db::error&) {
                c.go_top();
            }
        }
    }
};

// Builds the same text as key_of gives for order "lkey", so newspool can tell without a seek
// whether s_reser already stands on the reservation.
QString ident_of(const db::cursor& c) { return framework::house_key::of_row(c).key() + c.text(s("ident")); }

// Removes the rows of `out` whose key in order `tag` is that of `fields` (the tag's every
// field): an appended row is dropped, a stored one marked deleted. Gives how many.
int remove_rows(db::cursor& out, const QString& tag, const std::vector<value>& fields,
                const std::function<bool(const db::cursor&)>& taken = {})
{
    const kept_place keep(out);
    out.set_order(tag);
    // The record numbers are gathered first and the rows removed afterwards, because removing a
    // row during the scan would change the order being walked. An empty `taken` accepts each row
    // of the key.
    std::vector<long long> rows;
    out.scan_key(fields, [&](db::cursor& k) {
        if (!taken || taken(k))
            rows.push_back(k.recno());
        return true;
    });
    for (long long r : rows)
        if (out.go_record(r)) {
            // An appended row that is not stored yet has nothing to mark, so its append is undone.
            if (out.is_added())
                out.revert_row();
            else
                out.mark_deleted();
        }
    return int(rows.size());
}

}  // namespace

struct f_spool::columns {
    // Keyed by the queue's field name. A std::map does not move its entries on insertion, which
    // lets the gathering methods hold references and pointers to lists while further columns are
    // added.
    std::map<QString, list> lists;
    void add(const char* column, const QString& line) { lists[s(column)].add(line); }
    // These three come from the bill's head and keep their defaults (zero, four blanks, false)
    // when the reservation has no bill.
    decimal in_tamount;
    QString in_cur = QStringLiteral("    ");
    bool in_st_disc = false;
};

f_spool::f_spool(db::session& ss, nelv& config, const framework::house_key& house, const framework::globals& state)
    : corg(house.org()), cfirm(house.firm()), s_(ss), state_(state), config_(config)
{
}

// For cursors the work can do without: callers test the result for null and leave out the part
// that needs it, as newspool does with the price lists when s_reser_pr is not open.
db::cursor* f_spool::find(const char* alias) const { return s_.find(s(alias)); }

f_spool::letter_rule f_spool::rule_of(const QString& letter)
{
    letter_rule r;
    if (!config_.code(s("letter"), s_.padded(s("s_spool"), s("letter"), letter)))
        return r;
    // The control text is read by position, counted from 1. "12CYN" means rule "1", two copies,
    // amount kind C, summed bill lines and not filed.
    const QString control = config_.control();
    r.found = true;
    r.rule = common::code_control::mid(control, 1, 1);
    const QChar copies = common::code_control::mid(control, 2, 2).at(0);
    // Anything but a digit counts as 0 copies, and the loops that append rows then add none.
    r.copies = copies.isDigit() ? copies.digitValue() : 0;
    r.amount = common::code_control::mid(control, 3, 3).at(0);
    r.summed = common::code_control::mid(control, 4, 4) == u"Y";
    r.filed = common::code_control::mid(control, 5, 5) == u"Y";
    return r;
}

QString f_spool::three(const decimal& n) { return xbase::str(n, 3, 0); }
// The test is on the rounded text, not on the number, so 0.3 also shows as "___".
QString f_spool::three_or_fill(const decimal& n) { return xbase::str(n, 3, 0).trimmed() == u"0" ? s("___") : three(n); }

QString f_spool::date_text(const xbase::date& d) const { return xbase::dtoc(d, s_.settings()); }

QString f_spool::time_text(const xbase::datetime& t) const
{
    // Midnight cannot be told from a time that was not entered, so 00:00 shows as the blank line
    // too.
    if (t.empty() || (t.hour() == 0 && t.minute() == 0))
        return s("_____");
    if (s_.settings().hours == 12) {
        // Hours 0 and 12 both show as 12: 00:30 gives "12:30 AM", 12:00 gives "12:00 PM" and 13:05
        // gives "01:05 PM".
        const int h = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        return QStringLiteral("%1:%2 %3").arg(h, 2, 10, QChar(u'0')).arg(t.minute(), 2, 10, QChar(u'0')).arg(t.hour() < 12 ? s("AM") : s("PM"));
    }
    return QStringLiteral("%1:%2").arg(t.hour(), 2, 10, QChar(u'0')).arg(t.minute(), 2, 10, QChar(u'0'));
}

QString f_spool::code_text(const QString& list, const QString& code, const QString& language)
{
    // code_descript looks the code up itself: a code not in the list gives " ", trimmed away
    if (blank(code))
        return QString();
    return xbase::rtrim(config_.code_descript(list, code, language));
}

// Adds exactly one line per path to each of its lists, so the n-th line of each column belongs to
// the same path. A missing value therefore adds an empty or underscored line; skipping it would
// shift the rest of that column.
void f_spool::path_lists(columns& c, const std::vector<value>& reservation)
{
    db::cursor& p = s_.at(s("s_reser_p"));
    const kept_place keep(p);
    if (p.order() != u"lkey")
        p.set_order(s("lkey"));
    // newspool leaves the language under this name before the call; without it the lookup would
    // create an empty entry and the texts would be asked for with no language.
    const QString language = c.lists[s("_language")].text;
    // the weekday names once per letter, Monday 1 .. Sunday 7
    QString weekday[8];
    for (int i = 1; i <= 7; ++i)
        weekday[i] = code_text(s("weekday"), QString::number(i), language);
    // The weekday number is used as an index from 1 to 7, so an empty date is answered before the
    // lookup.
    const auto dow = [&](const xbase::date& d) { return d.empty() ? QString() : weekday[common::dated_values::weekday(d)]; };
    // the counted columns, their lists and fields found once, not per path; a path repeats
    // its counts, so each count's text is made once per letter
    struct count_column {
        list* out;
        int field;
        bool fill;  // a count of 0 shows as "___"
    };
    std::vector<count_column> counts;
    // Keeps a pointer into the map, which stays valid while later calls add their own columns.
    const auto count = [&](const QString& name, bool fill) { counts.push_back({&c.lists[name], p.index_of(name), fill}); };
    for (const char* name : {"nights", "number", "beds"})
        count(s(name), false);
    for (int i = 1; i <= 6; ++i) {
        count(u'n' + QString::number(i), true);
        count(u'b' + QString::number(i), true);
    }
    for (int i = 1; i <= 4; ++i)
        count(s("board") + QString::number(i), true);
    // Two stores, because the same number can have two texts: 0 is "  0" in a plain count and
    // "___" in a filled one.
    std::map<decimal, QString> counts_shown, fills_shown;
    const auto count_text = [&](const count_column& col, const decimal& n) -> const QString& {
        std::map<decimal, QString>& kept = col.fill ? fills_shown : counts_shown;
        auto it = kept.find(n);
        if (it == kept.end())
            it = kept.emplace(n, col.fill ? three_or_fill(n) : three(n)).first;
        return it->second;
    };
    const int boardtype = p.index_of(s("boardtype")), boardstart = p.index_of(s("boardstart"));
    list &arrivals = c.lists[s("arrival")], &departures = c.lists[s("departure")];
    list &arrival_days = c.lists[s("arrivaldow")], &departure_days = c.lists[s("departdow")];
    list &boardtypes = c.lists[s("boardtype")], &boardstarts = c.lists[s("boardstart")];
    list &asks = c.lists[s("ask")], &arrival_times = c.lists[s("atime")], &departure_times = c.lists[s("dtime")];
    p.scan_key(reservation, [&](db::cursor& k) {
        const xbase::datetime a = k.stamp(s("arrival")), d = k.stamp(s("departure"));
        arrivals.add(date_text(a.to_date()));
        departures.add(date_text(d.to_date()));
        arrival_days.add(dow(a.to_date()));
        departure_days.add(dow(d.to_date()));
        for (const count_column& col : counts)
            col.out->add(count_text(col, k.get_number(col.field)));
        boardtypes.add(code_text(s("boardtype"), k.get_text(boardtype), language));
        const QString start = code_text(s("boardstart"), k.get_text(boardstart), language);
        boardstarts.add(start.isEmpty() ? QString(10, u'_') : start);
        // No field supplies this column; the fixed line keeps it as long as the others.
        asks.add(s("______"));
        arrival_times.add(time_text(a));
        departure_times.add(time_text(d));
        return true;
    });
}

// Lists the reservation's price rows in order "prorder", one line per row in each of five columns.
// A row's own description and price stand unless the article's settings call for the article's
// name or the dated price.
void f_spool::price_lines(columns& c, const std::vector<value>& reservation)
{
    db::cursor& pr = s_.at(s("s_reser_pr"));
    db::cursor* articles = find("s_article");
    db::cursor* prices = find("s_pricelist");
    const db::cursor& head = s_.at(s("s_reser"));
    const QString language = c.lists[s("_language")].text;
    const kept_place keep(pr);
    pr.set_order(s("prorder"));
    if (articles && articles->order() != u"lkey")
        articles->set_order(s("lkey"));
    // the fields and lists found once, not per row; the house is the reservation's
    const framework::house_key house(corg, cfirm);
    const int article_field = pr.index_of(s("article")), artd1 = pr.index_of(s("artd1")), pricea = pr.index_of(s("pricea"));
    const int pricec = pr.index_of(s("pricec")), info = pr.index_of(s("info"));
    list &articles_listed = c.lists[s("pr_article")], &descriptions = c.lists[s("pr_artd1")], &prices_listed = c.lists[s("pr_pricea")];
    list &currencies = c.lists[s("pr_pricec")], &infos = c.lists[s("pr_info")];
    pr.scan_key(reservation, [&](db::cursor& k) {
        const QString article = k.get_text(article_field);
        QString description = k.get_text(artd1);
        decimal price = k.get_number(pricea);
        QString currency = k.get_text(pricec);
        bool found = false;
        QString inp_pr;
        // The seek also leaves s_article on the article's row, and getartd below reads the name
        // from that row; nothing may move the cursor in between.
        if (articles && !blank(article))
            found = articles->seek_fields({corg, cfirm, article}, db::seek_mode::exact);
        if (found) {
            inp_pr = articles->text(s("inp_pr"));
            const QString inp_de = articles->text(s("inp_de"));
            if (inp_de == u"N")
                description = getartd(language);
            // The dated price is taken when no agreement applies, or when one applies but the row
            // has neither price nor currency. An agreed price of 0 with a currency filled in is
            // kept as agreed.
            if (!prices::reser_article_price::agreement_applies({inp_pr, articles->text(s("inp_prt")), inp_de}) || (price.is_zero() && blank(currency))) {
                // the dated price valid on the row's day (the reservation's arrival without one)
                xbase::date day = k.day(s("billdate"));
                if (day.empty())
                    day = head.day(s("arrival"));
                // the list as the open cursor holds it where it has changes of its own, else
                // by one statement (the cursor's seek and step back read twice)
                const auto dated = prices && prices->has_pending() ? common::dated_values::price_on(*prices, house, article, day)
                                                                   : common::dated_values::price_on(s_, house, article, day);
                // When no price is valid on that day, the row's own price and currency are
                // cleared, not kept.
                price = dated ? dated->pricea : decimal();
                currency = dated ? dated->pricec : QString();
            }
        }
        articles_listed.add(article);
        descriptions.add(xbase::rtrim(description));
        // A zero is left empty for a known article whose inp_pr is not "0". With inp_pr "0", or an
        // article that was not found, it is printed as 0.00; a row without an article never shows
        // a price.
        const bool no_price = blank(article) || (found && inp_pr != u"0" && price.is_zero());
        prices_listed.add(no_price ? QString() : xbase::str(price, 10, 2));
        currencies.add(blank(currency) ? QString() : currency);
        infos.add(xbase::rtrim(k.get_text(info)));
        return true;
    });
}

void f_spool::bill_lines(columns& c, const std::vector<value>& reservation, bool summed)
{
    db::cursor& heads = s_.at(s("s_jhead"));
    db::cursor& lines = s_.at(s("s_journal"));
    const kept_place keep_heads(heads);
    heads.set_order(s("isopen"));
    // Without a bill no "in_" list is created, so newspool sets none of those columns and the head
    // values keep their defaults.
    if (!heads.seek_fields(reservation))
        return;
    c.in_tamount = heads.number(s("amount"));
    c.in_cur = heads.text(s("currency"));
    c.in_st_disc = heads.logical(s("st_discount"));
    const decimal jnumber = heads.number(s("jnumber"));

    struct line {
        xbase::date day;
        QString article, artd1;
        decimal quantity, price, discount, amount;
        int days = 1;
    };
    // When lines are summed this is asked of the group's total, so "999" lines whose amounts
    // cancel out are dropped together.
    const auto skipped = [](const line& l) { return l.amount.is_zero() && l.article.startsWith(s("999")); };
    const xbase::settings& set = s_.settings();
    // Both forms are seven characters wide, five for the picture and two for " %", so the column
    // stays even where there is no discount.
    const auto disc = [&](const decimal& d) { return d.is_zero() ? QString(7, u' ') : xbase::transform(value(d), s("99.99"), set) + s(" %"); };
    // the columns found once, not per line
    list& article = c.lists[s("in_article")];
    list& artd1 = c.lists[s("in_artd1")];
    list& quantity = c.lists[s("in_jquant")];
    list& price = c.lists[s("in_pricea")];
    list& discount = c.lists[s("in_jdisc")];
    list& amount = c.lists[s("in_amount")];
    list& days = c.lists[s("in_date")];
    const QString price_picture = s("9,999,999.99"), amount_picture = s("9999,999,999.99");
    // a bill repeats its prices, amounts and days: each text is made once per letter
    std::map<decimal, QString> prices_shown, amounts_shown, quantities_shown;
    std::map<long long, QString> days_shown;
    // Makes a text the first time a value is met and hands out the stored one afterwards. Each map
    // must serve one picture only, since the key is the bare number.
    const auto shown = [](std::map<decimal, QString>& kept, const decimal& v, const auto& make) -> const QString& {
        auto it = kept.find(v);
        if (it == kept.end())
            it = kept.emplace(v, make(v)).first;
        return it->second;
    };
    // Fills six columns but not the date: whoever calls it must add one line to in_date as well,
    // or that list falls out of step.
    const auto put = [&](const line& l) {
        article.add(l.article);
        artd1.add(xbase::rtrim(l.artd1));
        quantity.add(shown(quantities_shown, l.quantity, [](const decimal& v) { return xbase::str(v, 4, 0); }));
        price.add(shown(prices_shown, l.price, [&](const decimal& v) { return xbase::transform(value(v), price_picture, set); }));
        discount.add(disc(l.discount));
        amount.add(shown(amounts_shown, l.amount, [&](const decimal& v) { return xbase::transform(value(v), amount_picture, set); }));
    };
    const auto put_dated = [&](const line& l) {
        if (skipped(l))
            return;
        put(l);
        auto it = days_shown.find(l.day.jdn());
        if (it == days_shown.end())
            it = days_shown.emplace(l.day.jdn(), date_text(l.day)).first;
        days.add(it->second);
    };
    // summed: equal article, description, price, discount and quantity make one line; the
    // sums do not hang on the order the lines come in
    using group_key = std::tuple<QString, QString, decimal, decimal, decimal>;
    // std::less<> allows a search with a tuple of references, which the std::tie below relies on.
    // The groups come out sorted by article, description, price, discount and quantity, not in the
    // order of the scan.
    std::map<group_key, line, std::less<>> groups;
    // in detail the dated lines are listed as they come, those without a day after them
    std::vector<line> undated;
    {
        const kept_place keep_lines(lines);
        lines.set_order(s("ident"));
        std::vector<value> bill = reservation;
        // The bill's number completes the key, so lines of the reservation's other bills are not
        // read.
        bill.emplace_back(jnumber);
        // the fields found once, not per line
        const int jtype = lines.index_of(s("jtype")), day = lines.index_of(s("jben_date"));
        const int article_field = lines.index_of(s("article")), artd1_field = lines.index_of(s("artd1"));
        const int quantity_field = lines.index_of(s("jquantity")), price_field = lines.index_of(s("pricea"));
        const int discount_field = lines.index_of(s("jdiscount")), amount_field = lines.index_of(s("amount"));
        lines.scan_key(bill, [&](db::cursor& k) {
            if (k.text_equals(jtype, u"S", true))
                return true;
            if (summed) {
                // a line of a group already made adds to its sums: no line and no key made
                const QString &art = k.get_text(article_field), &text = k.get_text(artd1_field);
                const decimal q = k.get_number(quantity_field), p = k.get_number(price_field), d = k.get_number(discount_field);
                const auto it = groups.find(std::tie(art, text, p, d, q));
                if (it == groups.end()) {
                    // The key holds price, discount, quantity, while the line takes quantity,
                    // price, discount. These are all decimals, so a mix-up would compile and give
                    // wrong figures.
                    groups.emplace(group_key{art, text, p, d, q}, line{k.get_date(day), art, text, q, p, d, k.get_number(amount_field)});
                } else {
                    it->second.quantity += q;
                    it->second.amount += k.get_number(amount_field);
                    ++it->second.days;
                }
                return true;
            }
            line l{k.get_date(day),          k.get_text(article_field),  k.get_text(artd1_field),  k.get_number(quantity_field),
                   k.get_number(price_field), k.get_number(discount_field), k.get_number(amount_field)};
            // Lines without a day wait in their scan order and are written after the loop.
            if (l.day.empty())
                undated.push_back(std::move(l));
            else
                put_dated(l);
            return true;
        });
    }
    if (summed) {
        for (const auto& [k, l] : groups) {
            if (skipped(l))
                continue;
            put(l);
            // An empty date per group keeps in_date level with the other columns, as a group may
            // span several days.
            days.add(QString());
            // The lines of a group share one quantity, so the division gives it back: three lines
            // of quantity 2 show 6 in in_jquant, 2 here and 3 in in_jdays. The last figure counts
            // lines, not different dates.
            c.add("in_jqperd", xbase::str(l.quantity / decimal(l.days), 4, 0));
            c.add("in_jdays", xbase::str(decimal(l.days), 4, 0));
        }
        return;
    }
    for (const line& l : undated)
        put_dated(l);
}

// Gives the number of copies queued. When the reservation is not found it returns 0 before
// anything is removed; with a rule of 0 copies the letter's earlier rows are gone and none replace
// them.
int f_spool::newspool(const QString& letter_in, const QString& language_in, const QString& ident, const QString& reg,
                      const QString& guest)
{
    // Letter and language are brought to their field widths first, because the letter is part of
    // the key delspool searches and of the rule's lookup.
    const QString letter = s_.padded(s("s_spool"), s("letter"), letter_in);
    const QString language = s_.padded(s("s_spool"), s("language"), language_in);
    db::cursor& head = s_.at(s("s_reser"));
    const std::vector<value> reservation{corg, cfirm, ident};
    const QString key = head.key_of(reservation, s("lkey"));
    // A seek is made only when s_reser stands elsewhere. The cursor then stays on the reservation,
    // which price_lines, pinad, credit and lastpay depend on.
    if (!head.on_row() || ident_of(head) != key) {
        if (head.order() != u"lkey")
            head.set_order(s("lkey"));
        if (!head.seek(key, db::seek_mode::exact))
            return 0;
    }
    delspool(letter, language, ident);

    letter_rule rule;
    columns c;
    {
        // the letter's rule, its lists and their codes read under one lock of the files, the
        // configuration's state asked once
        const db::read_transaction reading(s_);
        rule = rule_of(letter);
        c.lists[s("_language")].text = language;
        path_lists(c, reservation);
        if (find("s_reser_pr"))
            price_lines(c, reservation);
        if (find("s_jhead") && find("s_journal"))
            bill_lines(c, reservation, rule.summed);
        // The language was only lent to the gathering methods; left in, the loop over the lists
        // below would treat it as a queue field.
        c.lists.erase(s("_language"));
    }

    // With `reminder` set, the dates, level and amount the object already holds go into the row.
    // Otherwise they are cleared, so a second call on the same object does not carry over the
    // first letter's figures.
    if (!reminder) {
        remindd = {};
        termdate = newdate = {};
        openamount = decimal();
        openac = s("    ");
        remindl = s(" ");
    }
    // Any other kind leaves openamount and openac as they are. This runs after the read
    // transaction has ended, so the cash program is not questioned under the file lock.
    if (rule.amount == u'Y')
        pinad();
    else if (rule.amount == u'C')
        credit();
    else if (rule.amount == u'L')
        lastpay();

    db::cursor& out = s_.at(target);
    const xbase::datetime now = os::clock::now_value();
    // each copy made whole at once: a field replaced at a time would rewrite the row (its long
    // lists with it) once per field on a cursor that writes through; append pads each text
    // by its field
    std::vector<std::pair<int, value>> fields;
    const auto set = [&](const QString& name, const value& v) { fields.emplace_back(out.index_of(name), v); };
    set(s("org"), value(corg));
    set(s("firm"), value(cfirm));
    set(s("letter"), value(letter));
    set(s("language"), value(language));
    set(s("ident"), value(ident));
    set(s("reg"), value(reg));
    set(s("guest"), value(guest));
    // Each list's name must be a field of the queue, so a column added in a gathering method needs
    // its field there too.
    for (const auto& [column, l] : c.lists)
        set(column, value(l.text));
    set(s("in_tamount"), value(c.in_tamount));
    set(s("in_cur"), value(c.in_cur));
    set(s("in_st_disc"), value(c.in_st_disc));
    set(s("openamount"), value(openamount));
    set(s("openac"), value(openac));
    set(s("termdate"), value(termdate));
    set(s("newdate"), value(newdate));
    set(s("remindl"), value(remindl));
    set(s("remindd"), value(remindd));
    set(s("user"), value(state_.user.g_user));
    set(s("wdate"), value(now));
    const int copy_field = out.index_of(s("copy")), count_field = out.index_of(s("count"));
    for (int copy = 1; copy <= rule.copies; ++copy) {
        std::vector<std::pair<int, value>> row = fields;
        row.emplace_back(copy_field, value(QString::number(copy)));
        // Only the first copy counts: three copies get 1, 0, 0, so adding up the field gives one
        // per letter.
        row.emplace_back(count_field, value(copy == 1 ? 1 : 0));
        out.append(row);
    }
    return rule.copies;
}

// Takes the house from the row s_reser stands on, so that cursor must be on a row of the
// reservation's house before the call. The object lives for this one letter.
void f_spool::queue(db::session& ss, nelv& config, const framework::globals& state, const QString& letter,
                    const QString& language, const QString& ident, const QString& reg, const QString& guest)
{
    const db::cursor& head = ss.at(s("s_reser"));
    f_spool spool(ss, config, framework::house_key::of_row(head), state);
    spool.newspool(letter, language, ident, reg, guest);
}

// The language is deliberately not part of the key: queueing a letter in another language replaces
// the one already waiting.
int f_spool::delspool(const QString& letter, const QString&, const QString& ident)
{
    return remove_rows(s_.at(target), s("letter"), {corg, cfirm, letter, ident});
}

int f_spool::delinquiry()
{
    const db::cursor& inquiry = s_.at(s("s_inquiry"));
    if (!inquiry.on_row())
        return 0;
    // an inquiry's rows carry its category; a reservation's rows of the same number do not
    return remove_rows(s_.at(target), s("reg"), {inquiry.get(s("org")), inquiry.get(s("firm")), inquiry.get(s("reg"))},
                       [](const db::cursor& k) { return !blank(k.text(s("catcode"))); });
}

int f_spool::newinquiry()
{
    db::cursor& inquiry = s_.at(s("s_inquiry"));
    if (!inquiry.on_row())
        return 0;
    db::cursor& out = s_.at(target);
    const QString number = inquiry.text(s("reg"));
    // The old rows go before the category is looked up, so an inquiry whose category or letter is
    // not found ends with no row in the queue.
    delinquiry();
    const QString catcode = inquiry.text(s("catcode"));
    if (!config_.code(s("catcode"), catcode))
        return 0;
    // Must be read before rule_of, which looks up another code in the same configuration object
    // and so replaces its control text.
    const QString letter = common::code_control::mid(config_.control(), 11, 13);
    const letter_rule rule = rule_of(letter);
    if (!rule.found)
        return 0;
    const db::cursor* guests = find("s_guest");
    // The language is that of the row s_guest stands on; no seek for the inquiry's guest is made
    // here.
    const QString language = guests && guests->on_row() ? guests->text(s("language")) : QString();
    const xbase::datetime now = os::clock::now_value();
    for (int copy = 1; copy <= rule.copies; ++copy) {
        out.append();
        out.replace(s("org"), corg);
        out.replace(s("firm"), cfirm);
        out.replace(s("letter"), letter);
        out.replace(s("language"), language);
        out.replace(s("ident"), number);
        out.replace(s("reg"), number);
        out.replace(s("copy"), QString::number(copy));
        out.replace(s("guest"), inquiry.text(s("guest")));
        out.replace(s("count"), value(copy == 1 ? 1 : 0));
        // delinquiry recognises an inquiry's rows by a filled category and finds them by reg; a
        // row written without either would not be removed by the next call.
        out.replace(s("catcode"), catcode);
        out.replace(s("openac"), s("    "));
        out.replace(s("remindl"), s(" "));
        out.replace(s("in_cur"), s("    "));
        out.replace(s("user"), state_.user.g_user);
        out.replace(s("wdate"), now);
    }
    return rule.copies;
}

namespace {

// The house's balance from the cash program, when the house is linked to it and the
// program is there; nothing otherwise (or when it cannot answer).
struct cash_answer {
    // Kept apart from the balance because a linked house that gives no answer must not fall back
    // to the reservation's own figures.
    bool linked = false;
    std::optional<prices::balance_answer> balance;
};

cash_answer ask_cash(db::session& ss, const framework::globals& g, bool prepayment)
{
    cash_answer a;
    db::cursor* house = ss.find(QStringLiteral("s_firm"));
    if (!house || !house->on_row() || house->text(QStringLiteral("nelvpos_st")) != u"1")
        return a;
    // Set before the program's setting is tested, so a linked house without that setting counts as
    // linked but unanswered.
    a.linked = true;
    if (g.inst.g_nelvpos_pa.trimmed().isEmpty())
        return a;
    prices::cash_program& program = prices::cash_program_for(ss.inst().root());
    const db::cursor& head = ss.at(QStringLiteral("s_reser"));
    // The prepayment flag chooses the account asked about, account_p or account_c, and is passed
    // on with the question.
    a.balance = prices::ask_balance(program,
                            {g.user.g_user, g.user.g_seclevel, house->text(QStringLiteral("nelvpos_no")), house->text(QStringLiteral("nelvpos_dr")),
                             house->text(prepayment ? QStringLiteral("account_p") : QStringLiteral("account_c")), prepayment,
                             head.text(QStringLiteral("reg")), ss.inst().root()},
                            QStringLiteral("f_spool"));
    return a;
}

}  // namespace

void f_spool::pinad()
{
    const db::cursor& head = s_.at(s("s_reser"));
    const cash_answer cash = ask_cash(s_, state_, true);
    if (cash.linked) {
        // Without an answer the amount and currency keep what they held before the call, whereas
        // credit sets them to zero and blanks.
        if (cash.balance) {
            openamount = cash.balance->amount;
            openac = cash.balance->currency;
        }
        return;
    }
    // what is still to be paid of the three prepayments, in the first one's currency
    using am = reminders::due_dates::amounts;
    static const db::record_fields<am> prepayments{
        {"pinad", &am::pinad}, {"pinadc", &am::pinadc}, {"pinad1", &am::pinad1}, {"pinad2", &am::pinad2},
        {"pinad3", &am::pinad3}, {"pinad1c", &am::pinad1c}, {"pinad2c", &am::pinad2c}, {"pinad3c", &am::pinad3c}};
    const am a = prepayments.read(head);
    const auto exchange = [&](const decimal& v, const QString& from, const QString& to) { return config_.exchange(v, from, to); };
    decimal open;
    for (int kind = 1; kind <= 3; ++kind) {
        const QString currency = kind == 1 ? a.pinad1c : kind == 2 ? a.pinad2c : a.pinad3c;
        // Each open part is converted from its own currency before it is added: 100 open in the
        // first currency and a second part worth 55 in it give 155.
        open += exchange(reminders::due_dates::open_prepayment(kind, a, a.pinad, a.pinadc, exchange), currency, a.pinad1c);
    }
    openamount = open;
    openac = blank(a.pinad1c) ? a.pinadc : a.pinad1c;
}

void f_spool::credit()
{
    const db::cursor& head = s_.at(s("s_reser"));
    const cash_answer cash = ask_cash(s_, state_, false);
    if (cash.linked) {
        openamount = cash.balance ? cash.balance->amount : decimal();
        openac = cash.balance ? cash.balance->currency : s("    ");
        return;
    }
    // A house that is not linked uses the open credit stored with the reservation, in its own
    // currency.
    openamount = head.number(s("creditopen"));
    openac = head.text(s("creditc"));
}

void f_spool::lastpay()
{
    openamount = decimal();
    openac = QString();
    db::cursor* heads = find("s_jhead");
    if (!heads)
        return;
    const db::cursor& head = s_.at(s("s_reser"));
    const kept_place keep(*heads);
    heads->set_order(s("ident"));
    long long last = 0;
    // Starting at -1 lets a bill numbered 0 be found; on equal numbers the first one met stays.
    decimal highest(-1);
    heads->scan_key({head.get(s("org")), head.get(s("firm")), head.get(s("ident"))}, [&](db::cursor& k) {
        if (k.number(s("jnumber")) > highest) {
            highest = k.number(s("jnumber"));
            last = k.recno();
        }
        return true;
    });
    // Only the highest-numbered bill is considered. If its state is not "2", the amount stays zero
    // and no earlier bill is tried.
    if (last && heads->go_record(last) && heads->text(s("jstate")) == u"2") {
        openamount = heads->number(s("jpamount1"));
        openac = heads->text(s("currency"));
    }
}

QString f_spool::getprice(const framework::house_key& house, const QString& article, const value& day) const
{
    const QString &org = house.org(), &firm = house.firm();
    // Accepts a date or a datetime; a value of any other kind becomes an empty date.
    const xbase::date d = day.is_datetime() ? day.as_datetime().to_date() : day.is_date() ? day.as_date() : xbase::date();
    const auto dated = common::dated_values::price_on(s_, framework::house_key(org, firm), article, d);
    if (!dated)
        return QString();
    // The picture pads the number on the left, so it is trimmed to give a text such as "EUR
    // 85.00".
    return xbase::rtrim(dated->pricec) + u' ' + xbase::transform(value(dated->pricea), s("9999,999.99"), s_.settings()).trimmed();
}

QString f_spool::getartd(const QString& language) const
{
    const db::cursor* a = find("s_article");
    // Reads the name from the article row that is current, so the caller has to seek the article
    // first; without s_article the name is empty.
    return a ? prices::article_price::name_in(*a, language) : QString();
}

}  // namespace engines::correspondence
