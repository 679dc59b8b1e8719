/*
 * Lists a house's counted stock articles with their prices, works out per article the pieces a
 * shift lost without a sale, and books both the count and the shortfall at the desk. The rows of
 * goods_sheet are the base: read_back or the user fills in the counts, stock_sheet turns them into
 * shortfalls, and the two book methods write the results through the shared desk booking. Stored
 * journal heads and lines supply the beginning stock, the movements and the sales, so a sheet
 * reflects what was booked before it was computed. Articles are matched without trailing blanks
 * throughout, because stored keys are padded.
 */
#include "engines/money/stock_count.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "engines/common/code_slots.h"
#include "engines/money/desk_shift.h"
#include "engines/money/fiscal_de.h"
#include "engines/money/fiscal_de_signer.h"
#include "engines/money/journal_codes.h"
#include "engines/prices/article_price.h"
#include "engines/reservation/f_hq.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::money {

using xbase::decimal;
using xbase::value;

namespace {

using xbase::s;
// Quantities are stored as decimals but the stock sheet reckons in whole pieces, so a fraction is
// rounded here and not cut off.
long long whole(const decimal& d) { return d.round(0).to_int(); }

// Puts the booking's signer back whatever happens.
struct signer_back {
    desk_booking& b;
    desk_signer* was;
    ~signer_back() { b.set_signer(was); }
};

}  // namespace

// The same four conditions stand as SQL in articles() and goods_sheet(). They must be changed
// together, or stock_sheet would judge the sales of another house by a different rule than the one
// that chose the sheet's articles.
bool stock_count::counted(const QString& stock, const QString& st_payment, const QString& ar01, const QString& disable)
{
    return stock.trimmed() == u"1" && st_payment.trimmed() != u"Y" && ar01.trimmed().isEmpty() && disable.trimmed() != u"Y";
}

stock_count::stock_count(db::session& session, nelv& n, f_hq& hq, desk_booking& booking)
    : desk_booker(session, n, booking), hq_(hq)
{
}

int stock_count::articles()
{
    long long count = 0;
    // COUNT gives one row even for an empty table, so the callback takes it and ends the read by
    // returning false.
    s_.read_rows(s("SELECT COUNT(*) FROM s_article WHERE org = ? AND firm = ? AND stock = '1' AND st_payment <> 'Y' "
                   "AND ar01 = '' AND disable <> 'Y'"),
                 {value(n_.owner().corg), value(n_.owner().cfirm)}, [&](const std::vector<value>& r) {
                     count = r[0].number().to_int();
                     return false;
                 });
    return int(count);
}

std::vector<goods_row> stock_count::goods_sheet(const xbase::date& day)
{
    const QString org = n_.owner().corg, firm = n_.owner().cfirm;
    const QString house_currency = booking_.state().inst.g_currency;
    std::vector<goods_row> rows;
    // the articles and a price lookup for each see the files once
    const db::read_transaction reading(s_);
    // The rows are collected first and priced in a second loop, so the price lookups do not run
    // inside this read. Count and amount are left at their initial values.
    s_.read_rows(s("SELECT article, artd1, overnights, account_j, vat FROM s_article WHERE org = ? AND firm = ? "
                   "AND stock = '1' AND st_payment <> 'Y' AND ar01 = '' AND disable <> 'Y' ORDER BY article"),
                 {value(org), value(firm)}, [&](const std::vector<value>& r) {
                     goods_row g;
                     g.article = r[0].text();
                     g.artd1 = r[1].text();
                     g.overnights = r[2].number();
                     g.account_j = r[3].text();
                     g.vat = r[4].text();
                     rows.push_back(std::move(g));
                     return true;
                 });
    const prices::article_price::exchange convert = prices::article_price::through(&n_, booking_.state());
    for (goods_row& g : rows) {
        g.currency = house_currency;
        g.pricea = prices::article_price::getprice(s_, framework::house_key(org, firm), g.article, day, house_currency, convert);
        // The VAT rate is the one valid on the sheet's day, as with the price; a sheet made for
        // another day can therefore carry other rates for the same articles.
        g.jtax = hq_.getjtax(day, g.vat);
        g.jsubtype = (g.overnights.is_zero() ? journal::line_subtype::other : journal::line_subtype::overnights).toString();
    }
    return rows;
}

// Needs rows that are already priced, since recompute() multiplies the count by the row's price: 3
// pieces at 2.50 give 7.50. Rows without a line in the last count keep the quantity they had, and
// if an article has several lines the last one wins.
bool stock_count::read_back(std::vector<goods_row>& rows, const QString& desk, const QString& journal)
{
    const std::vector<counted_line> last = desk_count::last_count(s_, desk, journal, journal::transact::goods_count);
    if (last.empty())
        return false;
    for (const counted_line& l : last)
        for (goods_row& g : rows)
            if (xbase::rtrim(g.article) == xbase::rtrim(l.article)) {
                g.jquantity = l.jquantity.round(0);
                g.recompute();
            }
    return true;
}

QString stock_count::current_shift(const QString& desk)
{
    // The lookup places the counter cursor on the desk's row and c_number() then reads from that
    // row, so no other counter lookup may come between the two.
    if (!n_.number(desk_shift::desk_row(desk.trimmed())))
        return {};
    return desk_shift::jdayno(n_.c_number().text(s("anumber")));
}

// Works in three steps: find where the current shift starts, step back through the heads to the
// newest goods count of the shift before, then read that count's lines. With heads of shifts 5, 6,
// 6, 7, 7 and current shift 7, the search begins at the second head of shift 6 and gives up on
// reaching shift 5. The map is empty when that shift has no goods count, and the sheet then begins
// from 0.
std::map<QString, long long> stock_count::beginning(const QString& desk, const QString& journal, const QString& jdayno)
{
    const value j(journal), d(desk);
    // The first head of the current shift: the step back starts below it.
    std::optional<decimal> first;
    s_.read_rows(s("SELECT MIN(journalpno) FROM s_jhead WHERE journal = ? AND jposno = ? AND jdayno = ?"),
                 {j, d, value(jdayno)}, [&](const std::vector<value>& r) {
                     // MIN over no rows yields one row holding NULL. In that case the current
                     // shift has no head yet, the bound stays empty and the search starts at the
                     // desk's newest head.
                     if (!r[0].is_null())
                         first = r[0].number();
                     return false;
                 });

    // Back through the heads in posting order, a page at a time: the shift just before the
    // current one is searched, and the step that enters any other ends the search.
    QString org, firm, ident;
    decimal jnumber;
    bool found = false, stop = false;
    // Starting with the current shift marks that no earlier shift has been entered yet, which lets
    // the first change of shift pass.
    QString previous = jdayno;
    std::optional<decimal> below = first;
    const int page = 256;
    while (!found && !stop) {
        int seen = 0;
        std::optional<decimal> last;
        const auto visit = [&](const std::vector<value>& r) {
            ++seen;
            last = r[0].number();
            const QString shift = r[1].text();
            // The first change, from the current shift to the one before, is allowed because
            // previous still equals jdayno. A second change means the shift before has been
            // searched completely.
            if (shift != previous && previous != jdayno) {
                stop = true;
                return false;
            }
            previous = shift;
            if (xbase::rtrim(r[2].text()) == journal::transact::goods_count) {
                org = r[3].text();
                firm = r[4].text();
                ident = r[5].text();
                jnumber = r[6].number();
                found = true;
                return false;
            }
            return true;
        };
        const QString head = s("SELECT journalpno, jdayno, transact, org, firm, ident, jnumber FROM s_jhead "
                               "WHERE journal = ? AND jposno = ? ");
        const QString tail = s(" ORDER BY journalpno DESC LIMIT ") + QString::number(page);
        if (below)
            s_.read_rows(head + s("AND journalpno < ?") + tail, {j, d, value(*below)}, visit);
        else
            s_.read_rows(head + tail, {j, d}, visit);
        // A page that is not full was the last one. After a hit or a stop the count may also be
        // short, which does no harm as the loop is over then anyway.
        if (seen < page)
            break;
        // The next page starts strictly below the last head seen, so no head is visited twice and
        // the loop moves on with every full page.
        below = last;
    }
    std::map<QString, long long> out;
    if (!found)
        return out;
    s_.read_rows(s("SELECT article, jquantity FROM s_journal WHERE org = ? AND firm = ? AND ident = ? AND jnumber = ?"),
                 {value(org), value(firm), value(ident), value(jnumber)}, [&](const std::vector<value>& r) {
                     out[xbase::rtrim(r[0].text())] = whole(r[1].number());
                     return true;
                 });
    return out;
}

// The count of each goods row becomes the end stock, and jquantity takes on a new meaning in the
// result: the shortfall, no longer the pieces counted. The rows keep the order of the sheet passed
// in.
std::vector<stock_row> stock_count::stock_sheet(const std::vector<goods_row>& rows, const QString& desk, const QString& journal,
                                                const QString& jdayno)
{
    std::vector<stock_row> out;
    out.reserve(rows.size());
    std::map<QString, size_t> at;  // article without trailing blanks -> row
    for (const goods_row& g : rows) {
        stock_row r;
        // Copies just the article part that both row types share; the counted quantity goes into
        // stockend and the value of the count is left behind.
        static_cast<stock_article&>(r) = g;
        r.stockend = whole(g.jquantity);
        at.emplace(xbase::rtrim(g.article), out.size());
        out.push_back(std::move(r));
    }
    // Articles that were counted last time but are not on today's sheet are passed over, and sheet
    // articles missing from the last count keep a beginning of 0.
    for (const auto& [article, count] : beginning(desk, journal, jdayno))
        if (const auto it = at.find(article); it != at.end())
            out[it->second].stockbeg = count;

    const value j(journal), d(desk), shift(jdayno);
    // One pass over the shift's lines, by house and article: goods moved in and out
    // (movements, receipts and returns: type "M") and the pieces on article and split
    // lines, in the order of journal code, desk and shift (also where the planner has no
    // statistics yet). Lines of a house the installation does not hold are left out.
    std::set<std::pair<QString, QString>> houses;
    s_.read_rows(s("SELECT org, firm FROM s_firm"), {}, [&](const std::vector<value>& r) {
        houses.emplace(xbase::rtrim(r[0].text()), xbase::rtrim(r[1].text()));
        return true;
    });
    struct sold {
        QString org, firm;
        size_t row;
        long long pieces;
    };
    std::vector<sold> sales;
    // INDEXED BY makes SQLite refuse the statement if the index jdayno is gone or unusable, so the
    // index has to be kept along with this query. Outgoing movements are stored negative and
    // turned positive here: -4 adds 4 to the pieces moved out.
    s_.read_rows(s("SELECT j.org, j.firm, j.article, "
                   "SUM(CASE WHEN j.jtype = 'M' AND j.jquantity < 0 THEN 0 - j.jquantity ELSE 0 END), "
                   "SUM(CASE WHEN j.jtype = 'M' AND j.jquantity >= 0 THEN j.jquantity ELSE 0 END), "
                   "SUM(CASE WHEN j.jtype = ' ' OR j.jtype = 'S' THEN j.jquantity ELSE 0 END) "
                   "FROM s_journal j INDEXED BY jdayno WHERE j.journal = ? AND j.jposno = ? AND j.jdayno = ? "
                   "GROUP BY j.article, j.org, j.firm"),
                 {j, d, shift}, [&](const std::vector<value>& r) {
                     if (!houses.contains({xbase::rtrim(r[0].text()), xbase::rtrim(r[1].text())}))
                         return true;
                     if (const auto it = at.find(xbase::rtrim(r[2].text())); it != at.end()) {
                         stock_row& row = out[it->second];
                         // Added and not assigned, because the grouping also splits by house and
                         // several groups can belong to one row.
                         row.stocksub += whole(r[3].number());
                         row.stockadd += whole(r[4].number());
                         // Sales are set aside with their row index, since whether they count may
                         // need a further query, which is made after this pass. Groups that add up
                         // to 0 pieces need no such query.
                         if (const long long pieces = whole(r[5].number()))
                             sales.push_back({r[0].text(), r[1].text(), it->second, pieces});
                     }
                     return true;
                 });
    // The pieces sold count where the article is a counted stock article of the line's
    // house: the sheet's articles are the form's house's; a line of another house asks.
    const QString org = xbase::rtrim(n_.owner().corg), firm = xbase::rtrim(n_.owner().cfirm);
    for (const sold& x : sales) {
        bool counted_there = xbase::rtrim(x.org) == org && xbase::rtrim(x.firm) == firm;
        // If the other house does not have the article, the callback never runs and the pieces
        // stay out of the sales.
        if (!counted_there)
            s_.read_rows(s("SELECT stock, st_payment, ar01, disable FROM s_article WHERE org = ? AND firm = ? AND article = ?"),
                         {value(x.org), value(x.firm), value(out[x.row].article)}, [&](const std::vector<value>& r) {
                             counted_there = counted(r[0].text(), r[1].text(), r[2].text(), r[3].text());
                             return false;
                         });
        if (counted_there)
            out[x.row].stocksales += x.pieces;
    }
    for (stock_row& r : out) {
        // With 20 at the beginning, 10 moved in, 2 moved out and 15 counted, 13 pieces were
        // consumed; if 11 were sold, the shortfall is 2, and at 3.50 the amount is 7.00. More
        // pieces on hand than expected give a negative shortfall and amount.
        r.stockcalc = r.stockbeg + r.stockadd - r.stocksub - r.stockend;
        r.jquantity = decimal(r.stockcalc - r.stocksales);
        r.amount = (r.jquantity * r.pricea).round(2);
    }
    return out;
}

bool stock_count::zero_count_without_question(const QString& desk)
{
    // The control is read from the desk definition that code() has just found, so the order of the
    // two conditions matters; an unknown desk gives false.
    return n_.code(s("posd"), value(desk.trimmed())) && common::posd_control(n_.control()).zero_count_without_question();
}

// Uses the amounts as they stand in the rows, so recompute() must have run after the last change
// of a count.
desk_outcome stock_count::book_goods_count(const QString& desk, const std::vector<goods_row>& rows)
{
    desk_count::request r;
    r.desk = desk;
    r.transact = journal::transact::goods_count.toString();
    r.process_data = s("Warenzaehlung^");
    std::vector<desk_count::currency_amount> amounts;
    for (const goods_row& g : rows) {
        amounts.push_back({g.currency, g.amount});
        // An article without price or count gets no line: the next shift starts it from 0.
        if (!g.amount.is_zero())
            r.lines.push_back({g.article, g.artd1, g.currency, g.jquantity, g.pricea, g.amount});
    }
    r.total = desk_count::sum(n_, booking_.state(), amounts).amount;
    desk_count count(s_, n_, booking_);
    return count.book(r);
}

long long stock_count::dated_by_shift()
{
    // Falls back to 0 when the setting is missing, and book_stock_sale then leaves the ledger
    // cut-off unread.
    return n_.default_value(s("jdayno"), value(decimal())).number().to_int();
}

xbase::date stock_count::ledger_cutoff()
{
    if (!n_.number(desk_shift::ledger_row()))
        return {};
    // The first eight characters of the counter text hold the date as year, month and day; a blank
    // text gives an empty date, the same as a missing row.
    const QString t = n_.c_number().text(s("anumber")).left(8);
    return t.trimmed().isEmpty() ? xbase::date() : xbase::date::from_dtos(t);
}

decimal stock_count::vat_threshold() { return receipt_vat_threshold(n_); }

QString stock_count::sale_process_data(const vat_slot (&rates)[4], const decimal& threshold, const decimal& cash)
{
    return receipt_process_data(rates, threshold, cash);
}

// Everything that can be read beforehand is fetched first; head and lines are written in the step
// handed to the booking, and the receipt data are formed from the finished head. The callbacks
// hold references to locals of this method, so they must not be used after it returns.
desk_outcome stock_count::book_stock_sale(const QString& desk, const std::vector<stock_row>& rows)
{
    db::cursor& h = s_.at(s("s_jhead"));
    db::cursor& j = s_.at(s("s_journal"));
    const QString currency = booking_.state().inst.g_currency;
    const QString user = booking_.state().user.g_user;

    std::vector<desk_count::currency_amount> amounts;
    for (const stock_row& r : rows)
        amounts.push_back({r.currency, r.amount});
    const decimal total = desk_count::sum(n_, booking_.state(), amounts).amount;
    // The payment article of stock sales: the description of code "*STOCK" of the payment
    // types' list.
    const QString payment = s_.padded(s("s_jhead"), s("jptype1"), n_.code_descript(s("jptype1"), value(s("*STOCK"))).trimmed());
    const QString cash_account = house_field(s_, "account_ca");
    // Read before the step: the cut-off moves only by its own form, and the counter cursor
    // must stay where the step leaves it.
    const long long by_shift = dated_by_shift();
    const xbase::date cutoff = by_shift > 0 ? ledger_cutoff() : xbase::date();
    const decimal threshold = vat_threshold();

    desk_event e = house_event(s_, desk, journal::transact::stock_sale.toString(), desk_event::closed_desk::as_is);
    e.tables = {&h, &j};

    signer_back back{booking_, booking_.signer()};
    // Declared outside the condition because the booking holds a bare pointer to the signer, which
    // has to live until book() has returned.
    std::unique_ptr<fiscal_de_signer> device;
    std::unique_ptr<receipt_signer> receipt;
    if (house_field(s_, "sigcreate").trimmed() == u"6") {
        desk_signer* inner = booking_.signer();
        // A signer already set on the booking is wrapped and used further; otherwise one is made
        // for this sale alone.
        if (!inner) {
            device = std::make_unique<fiscal_de_signer>(n_, booking_.state());
            inner = device.get();
        }
        e.process_type = s("Kassenbeleg-V1");
        e.process_data = s("Beleg^");
        // The rates and gross amounts are read when the data are asked for. At this point the head
        // does not exist yet, and its VAT fields are filled by the invoicing engine during the
        // write step.
        receipt = std::make_unique<receipt_signer>(*inner, [&h, &threshold] {
            vat_slot rates[4];
            for (int k = 0; k < 4; ++k)
                rates[k] = {h.number(QStringLiteral("jtax%1").arg(k + 1)), h.number(QStringLiteral("jgross%1").arg(k + 1))};
            return sale_process_data(rates, threshold, h.number(QStringLiteral("jpamount1")));
        });
        booking_.set_signer(receipt.get());
    }

    e.write = [&](const desk_numbers& nb) {
        const value benefit = value(desk_shift::benefit_date(by_shift, nb.jdayno, cutoff, nb.at));
        append_desk_head(h, nb, n_.owner().house(), e.transact, currency, user);
        h.replace(s("amount"), total);
        h.replace(s("eamount"), total);
        h.replace(s("jpamount1"), total);
        h.replace(s("jptype1"), payment);
        // Remembered because h can be moved by the steps that follow, while lines and totals must
        // refer to this head.
        const long long head = h.recno();
        const auto line = [&] {
            append_line_of_head(j, h);
            j.replace(s("jben_date"), benefit);
        };
        for (const stock_row& r : rows) {
            // Skips rows without a shortfall and those without a price. Negative amounts pass and
            // are booked as negative lines.
            if (r.amount.is_zero())
                continue;
            line();
            j.replace(s("jtype"), journal::line_type::article.toString());
            j.replace(s("currency"), r.currency);
            j.replace(s("ecurrency"), currency);
            j.replace(s("amount"), r.amount);
            const QString cur = xbase::rtrim(r.currency);
            // The exchange is called just for a foreign currency; an amount already in the house
            // currency is taken over unchanged.
            j.replace(s("eamount"), cur == xbase::rtrim(currency) ? r.amount : n_.exchange(r.amount, r.currency, currency));
            j.replace(s("pricea"), r.pricea);
            j.replace(s("jquantity"), r.jquantity);
            j.replace(s("article"), r.article);
            j.replace(s("artd1"), r.artd1);
            j.replace(s("overnights"), r.overnights);
            j.replace(s("jtax"), r.jtax);
            j.replace(s("account_j"), r.account_j);
            j.replace(s("vat"), r.vat);
            j.replace(s("jsubtype"), r.jsubtype);
        }
        // The invoicing engine totals the head: line values, VAT lines and rates, the
        // payment moved with the total.
        h.go_record(head);
        {
            db::order_guard keep(j);
            j.set_order(s("ident"));
            hq_.invoicetotal(s("s_journal"), true);
        }
        // The payment line copies from the head's current row, so the cursor must be back on it
        // after the totalling.
        h.go_record(head);
        line();
        j.replace(s("jtype"), journal::line_type::payment.toString());
        j.replace(s("article"), h.text(s("jptype1")));
        // Taken from the head and not from the total computed above, so that the payment equals
        // what the invoicing engine arrived at.
        j.replace(s("amount"), h.number(s("eamount")));
        j.replace(s("eamount"), h.number(s("eamount")));
        j.replace(s("currency"), h.text(s("ecurrency")));
        j.replace(s("ecurrency"), h.text(s("ecurrency")));
        j.replace(s("account_j"), cash_account);
        // Leaves h on the new head, because the receipt callback reads its fields without
        // positioning the cursor itself.
        h.go_record(head);
        return QString();
    };
    return booking_.book(e);
}

}  // namespace engines::money
