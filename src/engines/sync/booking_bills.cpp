// The first bill of a new web reservation and the price agreements of a modified one: the
// article blocks of the booking as bill lines (line import) or, through code list crsimport,
// as bill lines and price agreements (central-reservation import), written into the run's
// buffers and stored with the booking.
#include <map>

#include "engines/common/reservation_context.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/session.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "engines/sync/booking_import_impl.h"

using xbase::decimal;
using xbase::value;

namespace engines::sync {

namespace {

// Goes into the four jtax fields of each bill head created below. The parse result is dereferenced
// without a test, so the literal must stay a valid number.
const decimal empty_rate = *decimal::parse(QStringLiteral("99.99"));

}  // namespace

// Returns the crsimport entry of an article, or null when the code list has none. The result
// points into crs_cache, so the caller must not delete it.
const booking_import::impl::crs_entry* booking_import::impl::crs(const QString& article)
{
    const QString key = run.session().padded(q("s_article"), q("article"), article);
    auto it = crs_cache.find(key);
    if (it == crs_cache.end()) {
        std::optional<crs_entry> e;
        if (const std::optional<QString> c = control(q("crsimport"), key)) {
            crs_entry x;
            // Padding to 160 characters lets the fixed positions be read from a short entry too.
            // "I0YN" gives kind I, builder 0, by_rule set and locked not set; a formula may follow
            // from position 10.
            const QString t = xbase::padr(*c, 160);
            x.kind = t[0];
            x.builder = t[1];
            x.by_rule = t[2] == u'Y';
            x.locked = t[3] == u'Y';
            QString f = t.mid(10, 150).trimmed();
            if (!f.isEmpty()) {
                // The replacement names the variable that crs_value sets before each run:
                // "#val*0.9" is compiled as "(m.crsval)*0.9" and turns 100 into 90.
                f.replace(q("#val"), q("(m.crsval)"), Qt::CaseInsensitive);
                expr::syntax_error err(0, QString());
                x.formula = expr::program::try_compile(f, expr::program::mode::expression, &err);
            }
            e = std::move(x);
        }
        // An article without an entry is cached as well, so the code list is asked only once for
        // it.
        it = crs_cache.emplace(key, std::move(e)).first;
    }
    return it->second ? &*it->second : nullptr;
}

decimal booking_import::impl::crs_value(const crs_entry& e, const decimal& v)
{
    if (e.formula.empty())
        return v;
    try {
        expr::context c;
        c.set_variable(q("crsval"), value(v));
        const value r = e.formula.run(c);
        // A result that is not a number also leaves the value as sent.
        return r.is_numeric() ? r.number() : v;
    } catch (const std::exception&) {
        return v;  // a formula that fails leaves the value as sent
    }
}

// Returns the first character of the connection's is_reser entry and sets writes when bills are
// wanted. An empty mode has two meanings: with writes false the house is missing or its nelvpos_st
// is not "0", with writes true there is no entry or an empty one. Callers must therefore test
// writes first.
QString booking_import::impl::journal_mode(bool& writes)
{
    writes = false;
    db::cursor& house = ctx->s_firm();
    if (!house.seek_fields({value(org), value(firm)}, db::seek_mode::exact) || house.text(q("nelvpos_st")) != u"0")
        return {};
    const std::optional<QString> entry = control(q("is_reser"), conn_text("is_reser"));
    const QString mode = entry ? entry->left(1) : QString();
    writes = mode != u"N";
    return mode;
}

// Only CR LF pairs become a blank; a single CR or LF stays in the text.
QString booking_import::impl::line_text() { return text("name").replace(q("\r\n"), q(" ")); }

// A line of bill `jnumber` with what every imported line carries.
void booking_import::impl::bill_line(int jnumber, const QString& currency)
{
    db::cursor& j = t("s_journal");
    db::cursor& h = head();
    // The new row stays current, and the callers, line_amounts and article_fields go on filling
    // it. Another append in between would send their values to the wrong line.
    j.append();
    j.replace(q("org"), value(org));
    j.replace(q("firm"), value(firm));
    j.replace(q("ident"), h.get(q("ident")));
    j.replace(q("jnumber"), value(decimal(jnumber)));
    j.replace(q("reg"), h.get(q("reg")));
    j.replace(q("currency"), value(currency));
    j.replace(q("ecurrency"), value(state().inst.g_currency));
    j.replace(q("jselect"), value(rec().text(q("fromd"))));
    j.replace(q("jbuilder"), value(q("0")));
    j.replace(q("user"), value(state().user.g_user));
    j.replace(q("wdate"), os::clock::now_value());
}

// Stores the amounts as given, in the booking's currency and converted to the installation's
// currency. Nothing here checks that price times quantity equals the amount; the callers decide
// that.
void booking_import::impl::line_amounts(const decimal& price, const decimal& amount, const decimal& quantity, const QString& currency)
{
    db::cursor& j = t("s_journal");
    const QString home = state().inst.g_currency;
    j.replace(q("pricea"), value(price));
    j.replace(q("amount"), value(amount));
    j.replace(q("jquantity"), value(quantity));
    j.replace(q("epricea"), value(reser_cfg->exchange(price, j.padded(q("currency"), currency), home)));
    j.replace(q("eamount"), value(reser_cfg->exchange(amount, j.padded(q("currency"), currency), home)));
}

// The article's VAT, accounts and kind on the current line.
void booking_import::impl::article_fields(const QString& article)
{
    db::cursor& a = ctx->at(q("s_article"));
    // A blank or unknown article leaves the line as it is, without tax or accounts from the
    // article.
    if (article.trimmed().isEmpty() || !a.seek_fields({value(org), value(firm), value(article)}, db::seek_mode::exact))
        return;
    db::cursor& j = t("s_journal");
    // The tax rate depends on the day of the service, so callers with such a day must set
    // jben_date before this call; otherwise today's rate is used.
    const xbase::date day = j.day(q("jben_date")).empty() ? os::clock::today() : j.day(q("jben_date"));
    const decimal overnights = a.number(q("overnights"));
    j.replace(q("overnights"), value(overnights));
    j.replace(q("jtax"), value(hq->getjtax(day, a.text(q("vat")))));
    j.replace(q("account_j"), a.get(q("account_j")));
    j.replace(q("jrefno"), a.get(q("argr2")));
    j.replace(q("vat"), a.get(q("vat")));
    const bool package = !a.text(q("st_incl")).trimmed().isEmpty() && !a.text(q("ar01")).trimmed().isEmpty();
    // The package test comes first: an article with both st_incl and ar01 filled gets "3" even
    // when it has overnights. Of the others, those without overnights get "2" and the rest "1".
    j.replace(q("jsubtype"), value(package ? q("3") : overnights.is_zero() ? q("2") : q("1")));
}

// A price agreement of the reservation from a crsimport entry of kind "P".
void booking_import::impl::crs_agreement(const crs_entry& e, const QString& article, decimal total, decimal price,
                                         const QString& currency)
{
    db::cursor& pr = t("s_reser_pr");
    db::cursor& h = head();
    // The new item takes the highest number in use plus one: after 1, 2 and 5 comes 6, so gaps are
    // not filled again.
    long long next = 1;
    for (long long r : pr.records_under({value(org), value(firm), h.get(q("ident"))})) {
        pr.go_record(r);
        next = std::max(next, pr.number(q("itemid")).to_int() + 1);
    }
    // rows added in this booking are not stored yet: count them too
    for (long long r : pr.pending_rows())
        if (pr.go_record(r) && pr.text(q("ident")) == h.text(q("ident")) && framework::house_key(org, firm).holds(pr))
            next = std::max(next, pr.number(q("itemid")).to_int() + 1);
    const xbase::date uarr = booking_record::date_of(rec().value(q("uarr")));
    pr.append();
    pr.replace(q("org"), value(org));
    pr.replace(q("firm"), value(firm));
    pr.replace(q("ident"), h.get(q("ident")));
    pr.replace(q("itemid"), value(decimal(next)));
    pr.replace(q("prorder"), value(decimal(next)));
    if (e.by_rule) {
        pr.replace(q("billit"), value(q("42")));
        // With by_rule the total is spread over the price: 300 at 100 is billed 3.00 times.
        // Without a price the total itself becomes the price, billed once, which also avoids
        // dividing by zero.
        if (price.is_zero()) {
            price = total;
            pr.replace(q("billtimes"), value(decimal(1)));
        } else {
            pr.replace(q("billtimes"), value((total / price).round(2)));
        }
    }
    // Written only now because the rule above may have put the total in place of the price.
    pr.replace(q("pricea"), value(price));
    pr.replace(q("pricec"), value(currency));
    pr.replace(q("article"), value(article));
    pr.replace(q("artd1"), value(line_text()));
    pr.replace(q("info"), value(rec().text(q("fromd"))));
    if (e.locked)
        pr.replace(q("locked"), value(q("Y")));
    // A block without a date of its own is billed on the day of arrival.
    pr.replace(q("billdate"), value(uarr.empty() ? h.day(q("arrival")) : uarr));
    pr.replace(q("user"), value(state().user.g_user));
    pr.replace(q("wdate"), os::clock::now_value());
}

// One article block in central-reservation import: a line of bill `jnumber` or an agreement.
bool booking_import::impl::crs_block(int jnumber, const QString& currency, bool lines)
{
    const QString article = text("res_article").isEmpty() ? text("arnr") : text("res_article");
    const crs_entry* e = crs(article);
    // False means that nothing was written: no crsimport entry, a kind other than P or I, or a
    // bill line while lines is false.
    if (!e)
        return false;
    // The formula is applied to total and price separately, and the quantity comes from the two
    // results. A formula adding 5 turns 300 and 100 into 305 and 105, whose quotient of about 2.9
    // is rounded to 3.
    const decimal total = crs_value(*e, booking_record::decimal_of(text("summe")));
    decimal price = crs_value(*e, booking_record::decimal_of(text("preis")));
    if (e->kind == u'P') {
        crs_agreement(*e, article, total, price, currency);
        return true;
    }
    if (e->kind != u'I' || !lines)
        return false;
    decimal quantity(1);
    if (price.is_zero())
        price = total;
    else
        quantity = (total / price).round(0);
    bill_line(jnumber, currency);
    db::cursor& j = t("s_journal");
    const xbase::date uarr = booking_record::date_of(rec().value(q("uarr")));
    // Has to come before article_fields, which reads this day to choose the tax rate.
    j.replace(q("jben_date"), value(uarr.empty() ? head().day(q("arrival")) : uarr));
    j.replace(q("article"), value(article));
    j.replace(q("artd1"), value(line_text()));
    // Replaces the "0" that bill_line has just written, unless the entry asks for "0" itself.
    j.replace(q("jbuilder"), value(e->builder == u'0' ? q("0") : q("6")));
    line_amounts(price, total, quantity, currency);
    article_fields(article);
    return true;
}

// Creates bill 1 of the reservation with its head and lines. The result is true only when the
// article blocks became plain bill lines; modes "H" and "X" return false although the head has
// been written, as does a house or connection that writes no bills.
bool booking_import::create_journal()
{
    impl& d = *d_;
    bool writes = false;
    const QString mode = d.journal_mode(writes);
    if (!writes)
        return false;
    booking_record& r = d.rec();
    db::cursor& h = d.head();
    const QString currency = d.channel_currency(d.text("currency"));
    const QString home = d.state().inst.g_currency;
    const bool crs = mode == u"H" || mode == u"X";
    const decimal total = booking_record::decimal_of(d.text("total"));
    // In mode "H" the head shows what is left to pay on arrival, in the other modes the whole
    // total.
    const decimal amount = mode == u"H" ? booking_record::decimal_of(d.text("payonarrival")) : total;

    db::cursor& jh = d.t("s_jhead");
    jh.append();
    jh.replace(q("org"), value(d.org));
    jh.replace(q("firm"), value(d.firm));
    jh.replace(q("ident"), h.get(q("ident")));
    jh.replace(q("jnumber"), value(decimal(1)));
    jh.replace(q("reg"), h.get(q("reg")));
    jh.replace(q("jmatch"), value(q("*1")));
    jh.replace(q("amount"), value(amount));
    jh.replace(q("jpamount1"), value(amount));
    jh.replace(q("currency"), value(currency));
    jh.replace(q("eamount"), value(d.reser_cfg->exchange(amount, jh.padded(q("currency"), currency), home)));
    jh.replace(q("ecurrency"), value(home));
    // A reservation whose guest cursor stands on no row gets a blank guest code.
    jh.replace(q("guestcode"), d.guest().on_row() ? d.guest().get(q("guestcode")) : value(QString()));
    for (const char* f : {"jtax1", "jtax2", "jtax3", "jtax4"})
        jh.replace(q(f), value(empty_rate));
    if (!d.text("nation").isEmpty())
        jh.replace(q("nation2"), value(mapnation(d.text("nation"))));
    jh.replace(q("user"), value(d.state().user.g_user));
    jh.replace(q("wdate"), os::clock::now_value());
    d.hq->invoiceptype();
    // Follows invoiceptype so that, for server type "hoe", a filled arnr_disc is the value that
    // remains in jptype1.
    if (d.run.server_type() == u"hoe" && !d.conn_text("arnr_disc").trimmed().isEmpty())
        jh.replace(q("jptype1"), d.conn().get(q("arnr_disc")));
    // Ties the reservation to the head appended above, which has the same number 1.
    h.replace(q("jnumber"), value(decimal(1)));
    h.replace(q("billed"), value(q("O")));

    const long long nights = h.number(q("nights")).to_int();
    // These two values, like the total and the currency, belong to the whole booking and are read
    // before the loop enters the article blocks.
    const decimal uneeded = booking_record::decimal_of(r.text(q("uneeded")));
    const decimal persons = booking_record::decimal_of(r.text(q("per")));
    bool first_stay = true;
    while (r.enter_group(q("article"))) {
        // In modes "H" and "X" the crsimport entry decides what a block becomes, and the plain
        // line below is skipped.
        if (crs) {
            d.crs_block(1, currency, true);
            continue;
        }
        const decimal price = booking_record::decimal_of(d.text("preis"));
        const decimal sum = booking_record::decimal_of(d.text("summe"));
        // A sum of 240 at a price of 80 gives 3. Without a price the quantity stays 1, except for
        // org "QTW", where 2 units over 3 nights give 6.
        decimal quantity(1);
        if (!price.is_zero())
            quantity = (sum / price).round(0);
        else if (d.org.trimmed() == u"QTW")
            quantity = (uneeded * decimal(nights)).round(0);
        const QString article = d.text("res_article").isEmpty() ? d.text("arnr") : d.text("res_article");
        d.bill_line(1, currency);
        db::cursor& j = d.t("s_journal");
        j.replace(q("article"), value(article));
        j.replace(q("artd1"), value(d.line_text()));
        // Only dated blocks set jben_date, and only the first of them carries the persons: two
        // such blocks for 2 persons count 2 arrivals, not 4.
        if (r.has(q("uarr"))) {
            j.replace(q("jben_date"), value(booking_record::date_of(r.value(q("uarr")))));
            if (first_stay)
                j.replace(q("arrivals"), value(persons));
            first_stay = false;
        }
        // The sum goes in as sent, not recomputed from the rounded quantity, so the line agrees
        // with the booking.
        d.line_amounts(price, sum, quantity, currency);
        d.article_fields(article);
        const QString pack = d.text("res_package");
        if (pack.trimmed().isEmpty())
            continue;
        // The reservation has room for one package. The first one found is entered, and the same
        // one again overwrites the price with the latest sum; trailing blanks do not make a
        // difference.
        if (h.text(q("inclusive")).trimmed().isEmpty() || xbase::rtrim(h.text(q("inclusive"))) == xbase::rtrim(pack)) {
            h.replace(q("inclusive"), value(pack));
            h.replace(q("incdes"), value(d.line_text()));
            h.replace(q("incprice"), value(sum));
            h.replace(q("incpricec"), value(currency));
        } else {
            // A second, different package clears the details. The marker itself then differs from
            // further package codes, so the fields stay split for the remaining blocks.
            h.replace(q("inclusive"), value(q("*SPLIT")));
            h.replace(q("incdes"), value(QString()));
            h.replace(q("incprice"), value(decimal()));
            h.replace(q("incpricec"), value(QString()));
        }
    }
    r.leave_group();

    // the discount, or in mode "H" the deposit that closes the bill
    const bool discount = r.has(q("discount"));
    // In mode "H" a total of 300 becomes a line of 300 with quantity -1, hence -300, and a
    // discount sent along is not used as the price. In the other modes the discount keeps the sign
    // it was sent with.
    if (discount || (mode == u"H" && !total.is_zero())) {
        const decimal price = mode == u"H" ? total : booking_record::decimal_of(d.text("discount"));
        const decimal quantity(mode == u"H" ? -1 : 1);
        d.bill_line(1, currency);
        db::cursor& j = d.t("s_journal");
        j.replace(q("article"), d.conn().get(q("arnr_disc")));
        j.replace(q("artd1"), value(mode == u"H" ? q("Internet Deposit") : d.text("discount-name")));
        j.replace(q("jben_date"), value(h.day(q("arrival"))));
        d.line_amounts(price, price * quantity, quantity, currency);
    }
    return !crs;
}

// Adds price agreements for a modified booking and leaves its bill alone. Only modes "H" and "X"
// do anything here, since agreements come from crsimport entries alone.
void booking_import::create_journal_modify()
{
    impl& d = *d_;
    bool writes = false;
    const QString mode = d.journal_mode(writes);
    if (!writes || (mode != u"H" && mode != u"X"))
        return;
    const QString currency = d.channel_currency(d.text("currency"));
    booking_record& r = d.rec();
    // With lines false crs_block returns before it would append a bill line, so the bill number 0
    // is not written anywhere.
    while (r.enter_group(q("article")))
        d.crs_block(0, currency, false);
    r.leave_group();
}

}  // namespace engines::sync
