// f_hq_split: the lines of an open invoice whose price follows its other lines: discount and
// surcharge lines (article code ending in "%" or "#") and the tourist tax.
#include <map>
#include <optional>
#include <vector>

#include "engines/common/code_control.h"
#include "engines/common/reservation_context.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/derivation_error.h"
#include "engines/reservation/f_hq_invoice.h"
#include "engines/reservation/f_hq_run.h"
#include "engines/reservation/f_hq_split.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/expr/array.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
#include "platform/expr/runtime_error.h"
#include "platform/expr/syntax_error.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::reservation::blank;
using engines::common::row_fields;
using xbase::date;
using xbase::decimal;

namespace {

// The line's key without its head: type, benefit date, builder, article.
QString line_key(const db::cursor& j)
{
    // Two lines with the same key are one line to discount_lines: they share a single rule entry,
    // and each of them is priced from it.
    return j.text(QStringLiteral("jtype")) + row_fields::dtos(j.day(QStringLiteral("jben_date"))) + j.text(QStringLiteral("jbuilder"))
           + j.text(QStringLiteral("article"));
}

// A price that STR() writes in ten places as a whole number.
bool fits(const decimal& price)
{
    // Both limits are exclusive because STR() rounds first: 9999999999.5 would become 10000000000
    // and -999999999.5 would become -1000000000, eleven characters each.
    static const decimal limit = decimal::parse(std::string_view("9999999999.5")).value();
    static const decimal low = decimal::parse(std::string_view("-999999999.5")).value();
    return price < limit && price > low;
}

// Writes price and amount of a line; the change stamp moves only with a change.
bool price_line(db::cursor& j, const decimal& price, const decimal& amount, const xbase::datetime& now)
{
    // put tells whether the stored value differed. The second call uses |= and not ||, so the
    // amount is written even when the price has already changed.
    bool changed = row_fields::put(j, QStringLiteral("pricea"), price);
    changed |= row_fields::put(j, QStringLiteral("amount"), amount);
    if (changed)
        row_fields::put(j, QStringLiteral("cdate"), now);
    return changed;
}

}  // namespace

// Works in three passes over the same record list: collect one entry per rule line, sum the lines
// each rule applies to, then price the rule lines. No price is written before all sums are
// complete, so the order of the lines does not affect a rule's base.
void f_hq_split::discount_lines()
{
    db::cursor& journal = ctx_->at(QStringLiteral("s_journal"));
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    db::cursor& head = ctx_->at(QStringLiteral("s_jhead"));
    const framework::house_key house = framework::house_key::of_row(head);
    const std::vector<long long> lines = head_lines();
    // A configured rule never stops the rebuild: a condition that fails does not match,
    // a calculation that fails gives 0. Both see the line they are asked about, read-only.
    struct entry {
        // The condition has three states: no value means every line matches, an empty program
        // means the text did not compile and no line matches, anything else is run per line. The
        // calculation always has a value, but it may be an empty program.
        QString article, key;
        QChar mode;
        date day;
        std::optional<expr::program> condition, calculation;
        std::unique_ptr<expr::context> run;
        // All sums start at 0, and so does largest. Lines with quantities -2 and -1 therefore
        // leave largest at 0, not at -1.
        decimal amount, quantity, arrivals, largest;
    };
    std::vector<entry> entries;
    std::map<QString, size_t> by_key;
    for (long long recno : lines) {
        journal.go_record(recno);
        if (journal.text(QStringLiteral("jtype")) != u" ")
            continue;
        const QString code = journal.text(QStringLiteral("article")).trimmed();
        if (!code.endsWith(u'%') && !code.endsWith(u'#'))
            continue;
        const QString k = line_key(journal);
        // Later lines with the same key need no entry of their own; the last pass finds them by
        // key and prices them too.
        if (by_key.count(k))
            continue;
        // the rule's article: the code with a "C", cut to the article's width as its key is
        if (!articles.seek_fields({house.org(), house.firm(), code + u'C'}, db::seek_mode::exact) || blank(articles.text(QStringLiteral("artd1"))))
            continue;
        entry e;
        e.article = journal.text(QStringLiteral("article"));
        e.key = k;
        // The last character decides which lines feed the amount and quantities: "%" takes
        // matching lines of any date, "#" only those with the rule line's own benefit date.
        e.mode = code.back();
        e.day = journal.day(QStringLiteral("jben_date"));
        // The expression is spread over two article fields. The space between them keeps the end
        // of one from running into the start of the other.
        const QString condition = (articles.text(QStringLiteral("artd3")) + u' ' + articles.text(QStringLiteral("artd4"))).trimmed();
        const QString calculation = (articles.text(QStringLiteral("artd1")) + u' ' + articles.text(QStringLiteral("artd2"))).trimmed();
        expr::syntax_error error(0, QString());
        if (!condition.isEmpty())
            e.condition = expr::program::try_compile(condition, expr::program::mode::expression, &error);
        e.calculation = expr::program::try_compile(calculation, expr::program::mode::expression, &error);
        // Each rule gets its own context, so the totals set as variables for one rule are not seen
        // by another.
        e.run = std::make_unique<expr::context>(s_.settings());
        engines::reservation::read_only_rows(*e.run, *ctx_, {QStringLiteral("s_journal")}, true);
        by_key.emplace(k, entries.size());
        entries.push_back(std::move(e));
    }
    if (entries.empty())
        return;
    auto matches = [&](entry& e) {
        if (!e.condition)
            return true;
        if (e.condition->empty())
            return false;  // did not compile
        try {
            const xbase::value v = e.condition->run(*e.run);
            // A condition that yields something other than a logical value counts as no match;
            // tourist_tax_lines is stricter and throws in that case.
            return v.is_logical() && v.logical();
        } catch (const expr::runtime_error&) {
            return false;
        }
    };
    for (long long recno : lines) {
        journal.go_record(recno);
        const QString art = journal.text(QStringLiteral("article"));
        for (entry& e : entries) {
            // Lines of the rule's own article are left out whatever their date, otherwise a
            // discount would feed on its own earlier amount. Lines of other articles, including
            // other discounts, count if the condition accepts them.
            if (e.article == art || !matches(e))
                continue;
            // Arrivals are added before the date test, so even a "#" rule gets the arrivals of
            // matching lines of all dates.
            e.arrivals += journal.number(QStringLiteral("arrivals"));
            if (e.mode == u'%' || e.day == journal.day(QStringLiteral("jben_date"))) {
                const decimal q = journal.number(QStringLiteral("jquantity"));
                e.amount += journal.number(QStringLiteral("amount"));
                e.quantity += q;
                if (q > e.largest)
                    e.largest = q;
            }
        }
    }
    const xbase::datetime now = os::clock::now_value();
    for (entry& e : entries) {
        // The calculation reads its totals under these names; they must be set before it is run
        // for the entry's lines.
        e.run->set_variable(QStringLiteral("xamount"), e.amount);
        e.run->set_variable(QStringLiteral("xquantity"), e.quantity);
        e.run->set_variable(QStringLiteral("xarrivals"), e.arrivals);
        e.run->set_variable(QStringLiteral("mquantity"), e.largest);
        for (long long recno : lines) {
            journal.go_record(recno);
            if (line_key(journal) != e.key)
                continue;
            const decimal q = journal.number(QStringLiteral("jquantity"));
            decimal price;
            // Price stays 0 when the quantity is 0, which also avoids the division, or when the
            // calculation did not compile.
            if (!q.is_zero() && !e.calculation->empty()) {
                try {
                    const xbase::value v = e.calculation->run(*e.run);
                    // The calculation gives the total for the line, not the unit price. A result
                    // of -25 with quantity 3 gives price -8.33, and the amount is then written as
                    // -24.99.
                    if (v.is_numeric())
                        price = (v.number() / q).round(2);
                } catch (const expr::runtime_error&) {
                }
                if (!fits(price))
                    price = decimal();
            }
            price_line(journal, price, price * q, now);
        }
    }
}

// Groups the lines accepted by the tax condition into periods, works out a tax for each and writes
// it to tax lines that already exist; it creates none. Unlike the discounts, a faulty rule stops
// with a derivation_error.
void f_hq_split::tourist_tax_lines()
{
    const auto rule = hq_.control_of(QStringLiteral("tax"), QStringLiteral("1"));
    if (!rule)
        return;
    const auto formula = hq_.control_of(QStringLiteral("tax"), QStringLiteral("2"));
    const QString tax_article = engines::common::code_control::mid(*rule, 1, 8);
    if (blank(tax_article))
        return;
    const QChar mode = engines::common::code_control::mid(*rule, 11, 11).at(0);
    // H and L use the fixed scales below, with a separate period per base article. Other modes use
    // the configured calculation, or 5 percent of the base if there is none.
    const bool tariff = mode == u'H' || mode == u'L';
    const QString second = engines::common::code_control::mid(*rule, 12, 19);
    const QString condition = rule->mid(20).trimmed();
    const QString calculation = formula ? formula->trimmed() : QString();
    if (condition.isEmpty())
        throw engines::reservation::derivation_error(QStringLiteral("tax"), QStringLiteral("The tourist tax has no condition (code 1 of list tax)."));
    db::cursor& journal = ctx_->at(QStringLiteral("s_journal"));
    const std::vector<long long> lines = head_lines();

    expr::context run(s_.settings());
    engines::reservation::read_only_rows(run, *ctx_, {QStringLiteral("s_journal")}, true);
    // Only builds the exception; the caller has to throw it.
    auto failed = [](const QString& what, const QString& text, const QString& why) {
        return engines::reservation::derivation_error(QStringLiteral("tax"), QStringLiteral("The tourist tax's %1 \"%2\" cannot be evaluated: %3")
                                                                    .arg(what, text, why));
    };
    auto evaluate_as = [&](const expr::program& prog, const QString& what, const QString& text) {
        try {
            return prog.run(run);
        } catch (const expr::runtime_error& e) {
            throw failed(what, text, QString::fromStdString(e.what()));
        }
    };
    auto compiled = [&](const QString& what, const QString& text) {
        expr::syntax_error error(0, QString());
        expr::program prog = expr::program::try_compile(text, expr::program::mode::expression, &error);
        if (prog.empty())
            throw failed(what, text, error.message());
        return prog;
    };
    // Compiled once, ahead of the loop, so a malformed condition is reported before any line is
    // touched.
    const expr::program selects = compiled(QStringLiteral("condition"), condition);

    struct period {
        QString key, article, last;
        date day;
        decimal base, count;
    };
    std::vector<period> periods;
    std::map<QString, size_t> by_key;
    for (long long recno : lines) {
        journal.go_record(recno);
        const xbase::value v = evaluate_as(selects, QStringLiteral("condition"), condition);
        if (!v.is_logical())
            throw failed(QStringLiteral("condition"), condition, QStringLiteral("it gives no logical value"));
        if (!v.logical())
            continue;
        // With a blank mode all dates fall into one period with an empty date, and tax_line then
        // looks for a tax line whose benefit date is empty as well.
        const date day = mode.isSpace() ? date() : journal.day(QStringLiteral("jben_date"));
        const QString art = journal.text(QStringLiteral("article"));
        // In mode L, two base articles on two dates make four periods; in a mode that is neither
        // blank nor H or L, the same lines make two.
        const QString k = tax_article + row_fields::dtos(day) + (tariff ? art : QString()) + u'!';
        auto it = by_key.find(k);
        if (it == by_key.end()) {
            it = by_key.emplace(k, periods.size()).first;
            periods.push_back({k, tax_article, QString(), day, decimal(), decimal()});
        }
        period& p = periods[it->second];
        p.base += journal.number(QStringLiteral("amount"));
        const decimal q = journal.number(QStringLiteral("jquantity"));
        // The scales work per night: quantity 2 with 3 overnights counts 6, where the other modes
        // count 2.
        p.count += tariff ? q * journal.number(QStringLiteral("overnights")) : q;
        p.last = art;
    }
    if (periods.empty())
        return;

    // The first generated visible line of a date and article, when its quantity is not 0.
    auto tax_line = [&](const date& day, const QString& art) -> long long {
        if (blank(art))
            return 0;
        for (long long recno : lines) {
            // The search moves the journal, so callers must go to their record again before
            // reading or writing it. Returning 0 for a zero quantity is what lets the later
            // divisions by quantity go unchecked.
            journal.go_record(recno);
            if (journal.text(QStringLiteral("jtype")) == u" " && journal.text(QStringLiteral("jbuilder")) == u"1"
                && journal.day(QStringLiteral("jben_date")) == day && journal.text(QStringLiteral("article")) == art)
                return journal.number(QStringLiteral("jquantity")).is_zero() ? 0 : recno;
        }
        return 0;
    };
    const xbase::datetime now = os::clock::now_value();
    bool changed = false;
    auto write = [&](long long recno, const decimal& amount) {
        journal.go_record(recno);
        const decimal q = journal.number(QStringLiteral("jquantity"));
        // The amount is stored as computed, not as price times quantity: 10 over quantity 3 gives
        // price 3.33 and amount 10.
        changed |= price_line(journal, (amount / q).round(2), amount, now);
    };
    const decimal hundred(100);
    if (tariff) {
        static const decimal factor = decimal::parse(std::string_view("1.07")).value();
        static const decimal step_base = decimal::parse(std::string_view("150.01")).value();
        // Several periods of one date (one per base article) add up on the date's lines.
        std::map<long long, decimal> amounts;
        // Holds each record once, in the order first met. Writing waits until all periods are
        // added: taxes of 3 and 5 on one date give 8 on the main line and -8 on the second.
        std::vector<long long> order;
        for (const period& p : periods) {
            const long long main = tax_line(p.day, tax_article);
            const long long other = tax_line(p.day, journal.padded(QStringLiteral("article"), second));
            for (long long r : {main, other})
                if (r != 0 && amounts.emplace(r, decimal()).second)
                    order.push_back(r);
            const decimal& n = p.count;
            decimal t;
            if (mode == u'H') {
                // Base 428 over 4 nights gives 107, divided by the factor 100.00, hence 2 steps
                // and a tax of 2 * 4 * 1.07 = 8.56. A count of 0 gives no tax.
                const decimal per = n.is_zero() ? decimal() : (p.base / n / factor).round(2);
                const decimal a = per.abs();
                decimal steps;
                if (a <= decimal(10))
                    steps = decimal();
                else if (a <= decimal(25))
                    steps = decimal::parse(std::string_view("0.5")).value();
                else if (a <= decimal(50))
                    steps = decimal(1);
                else if (a <= decimal(100))
                    steps = decimal(2);
                else if (a <= decimal(150))
                    steps = decimal(3);
                else if (a <= decimal(200))
                    steps = decimal(4);
                else
                    steps = decimal(4) + ((per - step_base) / decimal(50)).truncate(0);
                t = (steps * n * factor).round(2);
            } else {
                // Up to and including 30 a night the tax is 1 per night, above that 3: base 160
                // over 4 nights is 40 a night, so 12.
                const decimal per = n.is_zero() ? decimal() : (p.base / n).round(2);
                t = per.abs() <= decimal(30) ? n : n * decimal(3);
            }
            if (main != 0)
                amounts[main] += t;
            if (other != 0)
                amounts[other] -= t;
        }
        for (long long r : order)
            write(r, amounts[r]);
    } else {
        // The whole table is filled before the first calculation runs, so a formula can look at
        // all periods, not just its own.
        expr::array& list = run.array_variable(QStringLiteral("a_nettax"));
        list = expr::array(int(periods.size()), 6);
        for (size_t i = 0; i < periods.size(); ++i) {
            const period& p = periods[i];
            const int row = int(i) + 1;
            list.at(row, 1) = p.key;
            list.at(row, 2) = p.base;
            list.at(row, 3) = p.article;
            list.at(row, 4) = p.day;
            list.at(row, 5) = p.last;
            list.at(row, 6) = p.count;
        }
        std::optional<expr::program> calc;
        if (!calculation.isEmpty())
            calc = compiled(QStringLiteral("calculation"), calculation);
        for (size_t i = 0; i < periods.size(); ++i) {
            const period& p = periods[i];
            const long long main = tax_line(p.day, tax_article);
            const long long other = tax_line(p.day, journal.padded(QStringLiteral("article"), second));
            // A period without a usable tax line is skipped before its calculation runs, so an
            // evaluation error there cannot stop the run.
            if (main == 0 && other == 0)
                continue;
            decimal value = p.base * decimal(5) / hundred;
            if (calc) {
                // Rows of a_nettax count from 1, so the first period has index 1. The journal is
                // placed on the tax line because the formula may read its fields.
                run.set_variable(QStringLiteral("w_rowidx"), decimal(int(i) + 1));
                journal.go_record(main != 0 ? main : other);
                const xbase::value v = evaluate_as(*calc, QStringLiteral("calculation"), calculation);
                if (!v.is_numeric())
                    throw failed(QStringLiteral("calculation"), calculation, QStringLiteral("it gives no number"));
                value = v.number();
            }
            for (long long r : {main, other}) {
                if (r == 0)
                    continue;
                journal.go_record(r);
                const decimal q = journal.number(QStringLiteral("jquantity"));
                // The second line takes the negated value. Here the amount follows the rounded
                // price: value 10 with quantity 3 gives 3.33 and 9.99.
                const decimal price = ((r == main ? value : -value) / q).round(2);
                changed |= price_line(journal, price, price * q, now);
            }
        }
    }
    // Totals are redone only if a price, or an amount, really changed. invoicetotal's failure is
    // read from last_error_ and turned into an exception here.
    if (changed) {
        hq_.invoice_lines().invoicetotal(QStringLiteral("s_journal"));
        if (!hq_.last_error_.isEmpty())
            throw engines::reservation::derivation_error(QStringLiteral("invoicetotal"), hq_.last_error_);
    }
}
