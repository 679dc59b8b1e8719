// f_hq_split: the package split of a package line into its component rows, and the component
// lines of an open invoice built from them by the house's period rule.
#include <algorithm>
#include <tuple>

#include "engines/common/row_fields.h"
#include "engines/prices/article_price.h"
#include "engines/reservation/derivation_error.h"
#include "engines/reservation/f_hq_invoice.h"
#include "engines/reservation/f_hq_run.h"
#include "engines/reservation/f_hq_split.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/record_fields.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::reservation::blank;
using engines::common::row_fields;
using xbase::date;
using xbase::decimal;

namespace {

// Subtracted by down_to_cent before rounding, which turns rounding to the nearest cent into
// cutting off: 33.339 becomes 33.334 and then 33.33, while an exact 33.33 becomes 33.325 and
// rounds back to 33.33.
const decimal half_cent = decimal::parse(std::string_view("0.005")).value();
// The limit below which invoicesplit gives what is left of the package amount to the component
// just computed, in place of a remainder row.
const decimal five_cents = decimal::parse(std::string_view("0.05")).value();

// Rounding down to the cent: half away from zero of x - 0.005.
decimal down_to_cent(const decimal& x) { return (x - half_cent).round(2); }

date from_yyyymmdd(const QString& t) { return date::from_dtos(t); }

// The cut-off rule: a day on or before the cut-off is booked the day after it and keeps
// its own day as real date.
std::pair<date, date> cut(const date& d, const date& cutoff)
{
    // A line without a benefit date stays without one; comparing an empty day with the cut-off
    // would otherwise give it a booked day.
    if (d.empty())
        return {date(), date()};
    // An empty real date tells that the booked day is the real one. With a cut-off on the 10th,
    // the 12th stays the 12th and has no real date.
    if (cutoff.empty() || d > cutoff)
        return {d, date()};
    // With a cut-off on the 10th, the 8th is booked on the 11th and keeps the 8th as real date;
    // the 10th itself also moves to the 11th.
    return {cutoff.add_days(1), d};
}

}  // namespace

// One row of the package split (w_split).
struct f_hq_split::split_row {
    // The nesting level, 1 for the parts of the journal line itself and one more for each package
    // inside a package. It is written to the line as jbuilder and is part of the key by which a
    // later rebuild finds the line again.
    int recursion = 1;
    QString arorg, article, vat, account_j, artd1, jsubtype, jrefno, room;
    // The row's place within its package: 0 takes the package itself out, 1 to 10 are the
    // component slots, 11 is what the components left over. The groups are sorted by it, so lines
    // come out in that order.
    int no = 0;
    xbase::decimal jquantity, epricea, eamount, etaxa, pricea, amount, jtax, jdiscount, overnights, mainrow, position;
    xbase::date jben_date, jreal_date;
    // Set on row 0, the one with the negated quantity and amounts, and part of the group key.
    bool jswitchcd = false;
};

// What one rebuild of component lines reads once: dated prices and VAT rates by day.
struct f_hq_split::split_batch {
    // The memo reads through the session and lives as long as the batch, so prices are read afresh
    // with the next rebuild.
    explicit split_batch(db::session& s) : dated(s) {}
    engines::common::dated_values::memo dated;
    // The day belongs to the key because the rate of one VAT code can differ between two tax days.
    std::map<std::pair<QString, int64_t>, xbase::decimal> rates;  // by VAT code and day number
    struct component {
        // Stays false for a code without an article row. Such an entry is kept too, so that a
        // missing component is sought once per rebuild and then passed over.
        bool exists = false;
        xbase::decimal overnights;
        QString vat, account_j, argr2, st_incl, ar01, text;
        // its dated prices in the house, read once when a line first prices it
        const std::vector<engines::common::dated_values::price>* prices = nullptr;
    };
    // package::part::info points at the entries, so the container must be one whose elements stay
    // in place when others are added, as a std::map's do; a vector or a rehashing flat table would
    // leave those pointers dangling.
    std::map<QString, component> components;  // by house + article
    // A package row's own fields and its ten component slots, read once per rebuild: a
    // head's lines come in runs of one package, each line split by the same row.
    struct package {
        QString st_incl, pricec, article, account_j, vat;
        xbase::decimal overnights;
        struct part {
            QString article, days;
            xbase::decimal q, price;
            QString code;                      // the article padded as the key holds it
            component* info = nullptr;         // its row in `components`, once found
        };
        // Holds ten entries, blank slots included, so that an index plus 1 is the slot's number.
        std::vector<part> parts;
    };
    // invoicesplit keeps references into an entry while it calls itself for a nested package,
    // which may add further entries. The map leaves existing entries in place, so the outer
    // level's references hold.
    std::map<long long, package> packages;  // by the package's record number
};

f_hq_split::f_hq_split(f_hq& hq) : f_hq_job(hq) {}

// Defined here because the batch is held by a unique_ptr, whose deletion needs the complete
// split_batch, and that type is completed in this source.
f_hq_split::~f_hq_split() = default;

// The dated price of `code`, or of the article the s_article cursor stands on when `code` is
// empty. The house comes from that cursor in both cases, so it must stand on a row of the right
// house. The rebuild's memo answers first, then that of a running automatic invoice, and last a
// direct read through the session.
std::optional<engines::common::dated_values::price> f_hq_split::article_price_on(const QString& pricedate, const QString& code)
{
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    const QString org = articles.text(QStringLiteral("org")), firm = articles.text(QStringLiteral("firm"));
    const QString article = code.isEmpty() ? articles.text(QStringLiteral("article")) : code;
    const date day = from_yyyymmdd(pricedate);
    if (split_batch_)
        return split_batch_->dated.price_on(framework::house_key(org, firm), article, day);
    if (hq_.run_ && hq_.run_->dated)
        return hq_.run_->dated->price_on(framework::house_key(org, firm), article, day);
    return engines::common::dated_values::price_on(s_, framework::house_key(org, firm), article, day);
}

// The current article's price in the house's currency, 0 when no dated price is found. Without
// nelv1_ there is no conversion and the price is taken as it stands.
decimal f_hq_split::invoicespliteprice(const QString& pricedate)
{
    const auto p = article_price_on(pricedate);
    if (!p)
        return decimal();
    return nelv1_ ? nelv1_->exchange(p->pricea, p->pricec, state_.inst.g_currency) : p->pricea;
}

// The counterpart of invoicespliteprice in the currency of the bill head, for which the exchange
// is given both the house's and the head's currency. invoicesplittaxr calls it while the article
// cursor stands on the component to be priced.
decimal f_hq_split::invoicesplitprice(const QString& pricedate)
{
    const auto p = article_price_on(pricedate);
    if (!p)
        return decimal();
    const QString head = (ctx_->at(QStringLiteral("s_jhead"))).text(QStringLiteral("currency"));
    return nelv1_ ? nelv1_->exchangedouble(p->pricea, p->pricec, state_.inst.g_currency, head) : p->pricea;
}

namespace {

// A package row's own fields (the current s_article record) and its ten component slots.
template <class Package>
Package package_of(const db::cursor& articles)
{
    using P = Package;
    // Static, so the list of names and members is built once for each type the template is used
    // with, not at each package read.
    static const db::record_fields<P> fields{{"st_incl", &P::st_incl}, {"pricec", &P::pricec}, {"article", &P::article},
                                             {"account_j", &P::account_j}, {"vat", &P::vat}, {"overnights", &P::overnights}};
    Package pk = fields.read(articles);
    for (int n = 1; n <= 10; ++n) {
        // The slot number in two digits, which makes the names ar01, da01, q01 and pr01 up to
        // ar10, da10, q10 and pr10.
        const QString k = QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
        typename Package::part part;
        part.article = articles.text(QStringLiteral("ar") + k), part.days = articles.text(QStringLiteral("da") + k);
        part.q = articles.number(QStringLiteral("q") + k), part.price = articles.number(QStringLiteral("pr") + k);
        // Padded to the width of the article field, so that the code can be compared with and
        // joined into keys in the form the article rows have.
        part.code = articles.padded(QStringLiteral("article"), part.article);
        pk.parts.push_back(std::move(part));
    }
    return pk;
}

// The fields of a package's component (its article row in the house): the rebuild's entry
// when `batch` keeps them, read once; else `fresh`, filled from the row.
template <class Batch, class Part, class Component, class Text>
Component* component_info(Batch* batch, Part& sl, const framework::house_key& house, Component& fresh, db::cursor& articles, Text text)
{
    const QString& code = sl.code;
    // A slot that found its component before answers at once. Without a batch the pointer is not
    // used, as there is no kept entry it could point to.
    Component* info = batch ? sl.info : nullptr;
    if (batch && !info) {
        // The same article may stand in several packages or slots; the second slot finds the entry
        // the first one made and remembers it in sl.info.
        auto it = batch->components.find(house.key() + code);
        if (it != batch->components.end())
            info = sl.info = &it->second;
    }
    if (!info) {
        // This moves the s_article cursor off the package row, which is why the package's own
        // fields and slots are copied before its components are visited.
        if (articles.seek_fields({house.org(), house.firm(), code}, db::seek_mode::exact)) {
            using C = Component;
            static const db::record_fields<C> fields{{"overnights", &C::overnights}, {"vat", &C::vat},
                                                     {"account_j", &C::account_j}, {"argr2", &C::argr2},
                                                     {"st_incl", &C::st_incl}, {"ar01", &C::ar01}};
            fields.read(articles, fresh);
            fresh.exists = true;
            // The text is made here because `text` reads the current s_article row, which at this
            // point is the component's.
            fresh.text = text();
        }
        // An entry is added even when the seek failed, with exists still false. Without a batch
        // the result points at the caller's `fresh`, which must therefore outlive the use of the
        // pointer.
        info = batch ? sl.info = &batch->components.emplace(house.key() + code, fresh).first->second : &fresh;
    }
    return info;
}

// The VAT rate of `code` on the line's tax day (`lookup` reads it): kept for the line, and
// for the rebuild when `batch` keeps rates.
template <class Batch, class Lookup>
decimal rate_on(Batch* batch, std::vector<std::pair<QString, decimal>>& line_rates, const QString& code, const date& tax_day,
                Lookup lookup)
{
    // A line has few VAT codes, so a walk over a short list answers before a key for the rebuild's
    // map has to be made.
    for (const auto& [c, rate] : line_rates)
        if (c == code)
            return rate;
    decimal rate;
    if (batch) {
        const std::pair<QString, int64_t> key{code, tax_day.jdn()};
        auto it = batch->rates.find(key);
        if (it == batch->rates.end())
            it = batch->rates.emplace(key, lookup()).first;
        rate = it->second;
    } else {
        // Without a batch the rate is looked up once per code and line; the list of the line still
        // spares the repeated lookup for further components with the same code.
        rate = lookup();
    }
    line_rates.emplace_back(code, rate);
    return rate;
}

// A group's key: the period and the row's fields that tell groups apart (see split_lines).
template <class Key, class Row>
Key group_key_of(const QString& period, const Row& r)
{
    // The order must follow the types of `Key`. When those are string views, the key refers to the
    // characters of `period` and `r`, so it holds no longer than those texts do.
    return Key{period,
               r.recursion,
               r.arorg,
               r.no,
               r.article,
               r.jsubtype,
               r.epricea.mantissa(),
               r.epricea.scale(),
               r.pricea.mantissa(),
               r.pricea.scale(),
               r.jdiscount.mantissa(),
               r.jdiscount.scale(),
               r.artd1,
               r.account_j,
               r.jswitchcd};
}

// The fields of a group's component line, in the order `put` takes them.
template <class Put, class Row>
void put_group_fields(Put& put, const Row& r, const db::cursor& reser, const db::cursor& head, const date& day, bool daily,
                      const QString& house_currency)
{
    put("org", reser.text(QStringLiteral("org")));
    put("firm", reser.text(QStringLiteral("firm")));
    put("ident", reser.text(QStringLiteral("ident")));
    put("reg", reser.text(QStringLiteral("reg")));
    put("jnumber", head.number(QStringLiteral("jnumber")));
    // Marks the line as a component line. split_lines recognises its earlier lines by this type,
    // to reuse or remove them and not to split them again.
    put("jtype", QStringLiteral("S"));
    put("article", r.article);
    put("artd1", r.artd1);
    put("jben_date", day);
    put("jdiscount", r.jdiscount);
    put("pricea", r.pricea);
    put("epricea", r.epricea);
    put("jtax", r.jtax);
    put("jrefno", r.jrefno);
    put("overnights", r.overnights);
    put("account_j", r.account_j);
    put("vat", r.vat);
    put("jswitchcd", r.jswitchcd);
    put("jsubtype", r.jsubtype);
    put("amount", r.amount);
    put("jquantity", r.jquantity);
    put("eamount", r.eamount);
    put("etaxa", r.etaxa);
    put("currency", head.text(QStringLiteral("currency")));
    put("ecurrency", house_currency);
    // Day, this level and the article form the key under which the next rebuild looks for the
    // line, so a change to what is written here must be matched where that key is built.
    put("jbuilder", QString::number(r.recursion));
    put("jinv_date", head.day(QStringLiteral("jinv_date")));
    put("jbtext", r.arorg);
    // In a daily period the group key contains the main row, so a group stems from one package
    // line and can carry its room and position. A yearly or monthly group may join several package
    // lines and has no single value for these fields.
    if (daily) {
        put("jreal_date", r.jreal_date);
        put("mainrow", r.mainrow);
        put("room", r.room);
        put("position", r.position);
    }
}

}  // namespace

// Splits the package on which s_article stands and appends the rows to w_split_: first the package
// with negated amounts, then its components, then what they left over. Across a level's rows
// eamount and amount therefore add up to zero. With 100 split into 60 and 30 the rows are -100,
// 60, 30 and 10. s_journal must stand on the line being split, since room, nights and tax day are
// read from it. s_article may stand on another row afterwards.
void f_hq_split::invoicesplit(int level, const decimal& quantity, const decimal& epricea, const decimal& eamount_in,
                        const decimal& etaxa_in, const QString& text, const QString& pricedate, const date& benefit,
                        const decimal& discount_in, const decimal& pricea, const decimal& amount_in, const decimal& jtax,
                        const date& cutoff, const decimal& mainrow, const QString& room, const decimal& position)
{
    // Bounds the depth, so that a package which contains itself, directly or through another,
    // comes to an end. A package met as a component of level 7 stays as one row and is not divided
    // further.
    if (level > 7)
        return;
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    db::cursor& line = ctx_->at(QStringLiteral("s_journal"));
    db::cursor& house = ctx_->s_firm();
    const QString head_currency = (ctx_->at(QStringLiteral("s_jhead"))).text(QStringLiteral("currency"));
    const QString g_currency = state_.inst.g_currency;
    const int roundd = int(state_.inst.g_roundd.to_int());
    const auto read_package = [&] { return package_of<split_batch::package>(articles); };
    split_batch::package read_now;
    split_batch::package* pkg = &read_now;
    // The record number is the key of the kept packages, so without a current row the fields are
    // read into the local package instead.
    if (split_batch_ && articles.on_row()) {
        auto it = split_batch_->packages.find(articles.recno());
        if (it == split_batch_->packages.end())
            it = split_batch_->packages.emplace(articles.recno(), read_package()).first;
        pkg = &it->second;
    } else {
        read_now = read_package();
    }
    const QString& st_incl = pkg->st_incl;
    const QString& pricec = pkg->pricec;
    const QString& package = pkg->article;
    const QString& account = pkg->account_j;
    const QString& vat = pkg->vat;
    const decimal& package_nights = pkg->overnights;
    using component = split_batch::package::part;
    std::vector<component>& parts = pkg->parts;
    // The ratio of the amount to the tax in it, for giving each component its share of the
    // package's tax. With 107 and a tax of 7, a component of 50 gets 50 / (107 / 7) = 3.27. Where
    // either is zero the factor is 0, which the code below reads as no tax to share out.
    const decimal factor = !eamount_in.is_zero() && !etaxa_in.is_zero() ? eamount_in / etaxa_in : decimal();
    // What the components have not used up yet. The price rests are per unit and before discount,
    // the amount rests are for the whole quantity and after discount; a slot with the remainder
    // marker is priced from the price rests, so the order of the slots matters.
    decimal rest_eprice = epricea, rest_price = pricea, rest_eamount = eamount_in, rest_etaxa = etaxa_in, rest_amount = amount_in;

    auto base_row = [&](int no) {
        split_row r;
        r.recursion = level, r.arorg = package, r.no = no, r.mainrow = mainrow, r.room = room, r.position = position;
        r.jdiscount = discount_in;
        return r;
    };
    {
        // Takes the package out of the bill's sums, since the journal line with its full amount
        // stays beside the component lines.
        split_row r = base_row(0);
        r.article = package;
        r.jquantity = -quantity, r.epricea = epricea, r.pricea = pricea;
        r.eamount = -eamount_in, r.etaxa = -etaxa_in, r.amount = -amount_in;
        r.jswitchcd = true, r.jtax = jtax, r.account_j = account, r.vat = vat, r.artd1 = text;
        std::tie(r.jben_date, r.jreal_date) = cut(benefit, cutoff);
        // The value of st_incl decides whose nights the negated row carries: Y the package
        // article's, Z the journal line's, and otherwise none.
        r.overnights = st_incl == u"Y" ? package_nights : st_incl == u"Z" ? line.number(QStringLiteral("overnights")) : decimal();
        w_split_.push_back(r);
    }
    const framework::house_key firm_house = framework::house_key::of_row(house);
    const decimal hundred(100);
    // The line does not move while it is split: its tax day, and the rate of each VAT code
    // on it, are the same for every component.
    date tax_day = line.day(QStringLiteral("jreal_date"));
    // The rate follows the real date when the line has one, then the benefit date, and today when
    // both are empty.
    if (tax_day.empty())
        tax_day = line.day(QStringLiteral("jben_date"));
    if (tax_day.empty())
        tax_day = os::clock::today();
    std::vector<std::pair<QString, decimal>> line_rates;
    auto rate_of = [&](const QString& code) {
        return rate_on(split_batch_.get(), line_rates, code, tax_day, [&] { return hq_.invoice_lines().getjtax(tax_day, code); });
    };
    // what is the same for every component of the line
    const decimal keep = decimal(1) - discount_in / hundred;
    // Without a discount the share kept is 1, and a product with it the same number: the
    // multiplication (at the scale of a division, on 256 bits) is left out.
    const bool undiscounted = keep == decimal(1);
    const date price_day = from_yyyymmdd(pricedate);
    for (size_t si = 0; si < parts.size(); ++si) {
        component& sl = parts[si];
        decimal q = sl.q;
        if (blank(sl.article) || q.is_zero())
            continue;
        // With a text of days the quantity is the number of days, and one row is made for each;
        // without it the whole quantity falls on one day. A quantity of 3 gives three rows of 3 /
        // 3 = 1 unit, a quantity of 2 without days one row of 2 units.
        const long long days = blank(sl.days) ? 1 : q.to_int();
        const decimal p = sl.price;
        const decimal per = decimal(days);
        decimal q_per = q / per;  // the component's share of a unit each day
        decimal day_eprice, day_price;
        bool per_person = false;
        for (long long d = 0; d < days; ++d) {
            long long offset = d;
            // A digit from 1 to 9 at the place of this day gives its distance from the benefit
            // date; any other character, or a text that is too short, leaves the running number.
            // The text 135 puts three rows 1, 3 and 5 days after the benefit date.
            if (d < 9 && d < sl.days.size() && sl.days.at(int(d)) >= u'1' && sl.days.at(int(d)) <= u'9')
                offset = sl.days.at(int(d)).digitValue();
            // the component's fields, read once per rebuild (and found once by its slot)
            const QString& code = sl.code;
            split_batch::component fresh;
            split_batch::component* info = component_info(split_batch_.get(), sl, firm_house, fresh, articles,
                                                          [&] { return hq_.invoice_lines().getartd(hq_.language, QStringLiteral("s_article")); });
            if (!info->exists)
                continue;
            decimal overnights = info->overnights;
            if (engines::prices::article_price::is_remainder(p)) {
                // Computed on the first day and kept for the others, because the rest shrinks with
                // each row. With 90 left and a quantity of 3 each day costs 30; computed again on
                // the second day it would be 60 / 3 = 20. Rounding down keeps the rows from using
                // more than the rest.
                if (d == 0)
                    day_eprice = down_to_cent(rest_eprice / q), day_price = down_to_cent(rest_price / q);
            } else if (engines::prices::article_price::is_share(p)) {
                if (d == 0)
                    day_eprice = engines::prices::article_price::specialprice(p, epricea),
                    day_price = engines::prices::article_price::specialprice(p, pricea);
            } else if (!p.is_zero()) {
                // A fixed price stands in the currency of the package row. It is converted once
                // for the house's side of the row and once for the currency of the bill head.
                day_eprice = nelv1_ ? nelv1_->exchange(p, pricec, g_currency) : p;
                day_price = nelv1_ ? nelv1_->exchangedouble(p, pricec, g_currency, head_currency) : p;
            } else if (q == decimal(9000) || q == decimal(9001)) {
                // Reached when the slot has no price of its own. The three characters from index 3
                // of the room text give the persons, the number after the s the extra ones. With
                // 101003s1 and a price of 90, the quantity 9001 takes 90 * 1 / 3 = 30 and 9000
                // takes 90 * 2 / 3 = 60.
                const QString r = line.text(QStringLiteral("room"));
                const decimal persons = xbase::val(r.mid(3, 3));
                const bool surcharge = q == decimal(9001);
                // The quantity served as a marker here, so it becomes 1 before units are computed
                // from it; otherwise the row would be multiplied by 9000.
                q = 1;
                q_per = q / per;
                // Without a number of persons the price cannot be divided, so the slot gives no
                // row and its part stays in the rest.
                if (persons.is_zero())
                    continue;
                const int at = int(r.indexOf(u's'));
                const decimal extra = at >= 0 ? xbase::val(r.mid(at + 1)) : decimal();
                const decimal share = surcharge ? extra : persons - extra;
                if (share.is_zero())
                    continue;
                day_eprice = (epricea * share / persons).round(2), day_price = (pricea * share / persons).round(2);
                // The persons are carried as the row's overnights; a nested package divides by
                // them further down.
                overnights = share;
                per_person = true;
            } else {
                // The component's dated price in the house on the line's day; in a rebuild
                // its rows are read once.
                std::optional<engines::common::dated_values::price> dated;
                if (split_batch_) {
                    if (!info->prices)
                        info->prices = &split_batch_->dated.prices_of(framework::house_key::of_row(house), code);
                    dated = engines::common::dated_values::memo::in_force(*info->prices, price_day);
                } else {
                    // The article cursor stands on the component here, because without a batch
                    // component_info has just sought it, so the house is taken from the right row.
                    dated = article_price_on(pricedate, code);
                }
                day_eprice = !dated ? decimal() : nelv1_ ? nelv1_->exchange(dated->pricea, dated->pricec, g_currency) : dated->pricea;
                day_price = !dated ? decimal()
                            : nelv1_ ? nelv1_->exchangedouble(dated->pricea, dated->pricec, g_currency, head_currency)
                                     : dated->pricea;
            }
            const decimal units = q_per * quantity;
            split_row r = base_row(int(si) + 1);
            r.article = code;
            // The quantity shown is whole, but the amounts are computed from the exact units: a
            // share of 0.5 on a quantity of 3 gives 1.5 units, shown as 2, and at a price of 10 an
            // amount of 15.
            r.jquantity = units.round(0);
            r.epricea = day_eprice, r.pricea = day_price;
            r.eamount = (undiscounted ? day_eprice * units : day_eprice * units * keep).round(roundd);
            r.amount = (undiscounted ? day_price * units : day_price * units * keep).round(roundd);
            r.vat = info->vat;
            r.jtax = rate_of(r.vat);
            r.account_j = info->account_j;
            r.jrefno = info->argr2;
            // A component under the package's VAT code takes its proportional share of the tax
            // already computed for the line. Under another code the tax is taken out of its amount
            // at its own rate: 50 at 19 percent contains 50 / 119 * 19 = 7.98.
            const decimal proportional = factor.is_zero() ? decimal() : (r.eamount / factor).round(2);
            r.etaxa = r.vat == vat ? proportional : (r.eamount / (hundred + r.jtax) * r.jtax).round(2);
            r.overnights = overnights;
            r.artd1 = info->text;
            std::tie(r.jben_date, r.jreal_date) = cut(benefit.empty() ? date() : benefit.add_days(offset), cutoff);
            // The subtype is given where the package has an st_incl and the component has none: 1
            // when the row carries overnights, 2 when it carries none.
            const QString component_incl = info->st_incl;
            if (!blank(st_incl) && blank(component_incl))
                r.jsubtype = overnights.is_zero() ? QStringLiteral("2") : QStringLiteral("1");
            rest_eamount -= r.eamount;
            // The proportional share is deducted even when the component bears a different tax, so
            // that the rest keeps the package's own ratio. From 107 with a tax of 7, a component
            // of 50 leaves 57 and 3.73, whatever its own rate is.
            if (!factor.is_zero())
                rest_etaxa -= proportional;
            rest_eprice -= q_per * r.epricea;
            rest_amount -= r.amount;
            rest_price -= q_per * r.pricea;
            // Cents lost in rounding go to the row at hand. Three components of 33.33 out of 100
            // leave 0.01, so the third becomes 33.34. The rests are then set to zero, which keeps
            // a remainder row of a cent or so from being written.
            if (rest_eamount.abs() < five_cents) {
                r.eamount += rest_eamount, r.etaxa += rest_etaxa, r.amount += rest_amount;
                rest_eamount = 0, rest_etaxa = 0, rest_amount = 0;
            }
            const bool nested = !blank(info->ar01);
            // A nested row is copied because its values are still needed below. The call gets them
            // from the local `r` and not from w_split_, whose elements move when the call appends
            // more rows.
            if (nested)
                w_split_.push_back(r);
            else
                w_split_.push_back(std::move(r));
            // Sought again because the fields may have come from a kept entry, in which case the
            // cursor was not moved to the component.
            if (nested && articles.seek_fields({firm_house.org(), firm_house.firm(), code}, db::seek_mode::exact)) {
                decimal nq = r.jquantity, nep = r.epricea, np = r.pricea;
                // The row holds one unit for several persons, while the nested package is to be
                // split per person. Two persons with a quantity of 1 and a price of 60 become a
                // quantity of 2 at 30.
                if (per_person && r.overnights > decimal(1)) {
                    nq = nq * r.overnights;
                    nep = (nep / r.overnights).round(2), np = (np / r.overnights).round(2);
                }
                // The amounts are passed after the leftover cents were added, so the negated row
                // the call begins with cancels exactly the component row just stored.
                invoicesplit(level + 1, nq, nep, r.eamount, r.etaxa, r.artd1, pricedate, benefit.empty() ? date() : benefit.add_days(offset),
                             discount_in, np, r.amount, r.jtax, cutoff, mainrow, room, position);
            }
        }
    }
    // What the components did not use stays under the package's own article, VAT code and account.
    // The rest is negative when the components cost more than the package: 110 out of 100 gives a
    // row of -10.
    if (!rest_eamount.is_zero() || !rest_etaxa.is_zero()) {
        split_row r = base_row(11);
        r.article = package;
        r.jquantity = quantity, r.epricea = rest_eprice, r.pricea = rest_price;
        r.eamount = rest_eamount, r.etaxa = rest_etaxa, r.amount = rest_amount;
        r.jtax = jtax, r.account_j = account, r.vat = vat, r.artd1 = text;
        std::tie(r.jben_date, r.jreal_date) = cut(benefit, cutoff);
        r.jsubtype = blank(st_incl) ? QString() : QStringLiteral("2");
        w_split_.push_back(r);
    }
}

// Inside an automatic invoice it returns true unless an exception leaves it, and that run deals
// with the failure. Called by itself, the result is that of the guard, and the reads share one
// transaction.
bool f_hq_split::splitrecords()
{
    if (hq_.run_) {  // inside the automatic invoice, under its guard
        split_lines();
        return true;
    }
    return hq_.guarded(QStringLiteral("splitrecords"), [&] {
        const db::read_transaction reading(s_);
        split_lines();
    });
}

std::vector<long long> f_hq_split::head_lines()
{
    db::cursor& head = ctx_->at(QStringLiteral("s_jhead"));
    db::cursor& journal = ctx_->at(QStringLiteral("s_journal"));
    // the head's lines: the same house, reservation and bill number
    return journal.records_under({head.get(QStringLiteral("org")), head.get(QStringLiteral("firm")), head.get(QStringLiteral("ident")),
                                  head.get(QStringLiteral("jnumber"))});
}

// Rebuilds the component lines of the current bill in three steps: a walk splits the package lines
// into w_split_, the rows are summed into groups by period, and the groups are written over the
// earlier component lines. A head without a row or with a jstate is left as it is.
void f_hq_split::split_lines()
{
    db::cursor& reser = ctx_->s_reser();
    db::cursor& head = ctx_->at(QStringLiteral("s_jhead"));
    db::cursor& journal = ctx_->at(QStringLiteral("s_journal"));
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    db::cursor& house = ctx_->s_firm();
    if (!head.on_row() || !blank(head.text(QStringLiteral("jstate"))))
        return;
    // invoicetotal reports a failure in last_error_; raising it as an exception ends the rebuild
    // at that point, at the first call before split_lines has itself touched a line.
    auto totals = [&] {
        hq_.invoice_lines().invoicetotal(QStringLiteral("s_journal"));
        if (!hq_.last_error_.isEmpty())
            throw engines::reservation::derivation_error(QStringLiteral("invoicetotal"), hq_.last_error_);
    };
    totals();
    split_batch_ = std::make_unique<split_batch>(s_);
    // Drops the batch also when an exception ends the rebuild. Being a member, it would otherwise
    // outlive it, and article_price_on would go on answering from its prices.
    struct end_batch {
        std::unique_ptr<split_batch>& b;
        ~end_batch() { b.reset(); }
    } ending{split_batch_};
    w_split_.clear();
    // Component lines that may be reused: by benefit date, level and article.
    std::multimap<QString, long long> reusable;
    const framework::house_key firm_house = framework::house_key::of_row(house);
    const bool split_discount = house.text(QStringLiteral("splitdisc")) == u"Y";
    QString package_code;
    long long package_recno = 0;
    // The head's lines are split as the walk over them meets them: a package line's main-row
    // mark is put on the row the walk stands on, which reads it no second time.
    const QString head_org = head.text(QStringLiteral("org")), head_firm = head.text(QStringLiteral("firm"));
    const QString head_ident = head.text(QStringLiteral("ident"));
    const decimal head_jnumber = head.number(QStringLiteral("jnumber"));
    const QString prefix = journal.key_of({xbase::value(head_org), xbase::value(head_firm), xbase::value(head_ident),
                                           xbase::value(head_jnumber)},
                                          QStringLiteral("ident"));
    const int f_journal = journal.index_of(QStringLiteral("journal")), f_jtype = journal.index_of(QStringLiteral("jtype"));
    const int f_article = journal.index_of(QStringLiteral("article")), f_jbuilder = journal.index_of(QStringLiteral("jbuilder"));
    const int f_jben_date = journal.index_of(QStringLiteral("jben_date")), f_jreal_date = journal.index_of(QStringLiteral("jreal_date"));
    const int f_mainrow = journal.index_of(QStringLiteral("mainrow")), f_pkey = journal.index_of(QStringLiteral("pkey"));
    const int f_jquantity = journal.index_of(QStringLiteral("jquantity")), f_epricea = journal.index_of(QStringLiteral("epricea"));
    const int f_eamount = journal.index_of(QStringLiteral("eamount")), f_eround = journal.index_of(QStringLiteral("eround"));
    const int f_etaxa = journal.index_of(QStringLiteral("etaxa")), f_artd1 = journal.index_of(QStringLiteral("artd1"));
    const int f_jdiscount = journal.index_of(QStringLiteral("jdiscount")), f_pricea = journal.index_of(QStringLiteral("pricea"));
    const int f_amount = journal.index_of(QStringLiteral("amount")), f_jtax = journal.index_of(QStringLiteral("jtax"));
    const int f_room = journal.index_of(QStringLiteral("room")), f_position = journal.index_of(QStringLiteral("position"));
    journal.scan_under(prefix, [&](db::cursor&) {
        // Lines with a value in this field take no part: they are not split, not offered for reuse
        // and so not removed at the end.
        if (!blank(journal.get_text(f_journal)))
            return true;
        if (journal.text_equals(f_jtype, u"S")) {
            reusable.emplace(row_fields::dtos(journal.get_date(f_jben_date)) + journal.get_text(f_jbuilder) + journal.get_text(f_article),
                             journal.recno());
            return true;
        }
        if (!journal.text_equals(f_jtype, u" "))
            return true;
        const QString art = journal.get_text(f_article);
        // Lines come in runs of one package: while the article cursor still stands on the
        // row the last seek of this code found, that row is the answer again.
        const bool again = art == package_code && package_recno != 0 && articles.on_row() && articles.recno() == package_recno;
        if (!again) {
            package_code = art;
            package_recno = articles.seek_fields({firm_house.org(), firm_house.firm(), art}, db::seek_mode::exact) ? articles.recno() : 0;
        }
        if (package_recno == 0 || blank(articles.text(QStringLiteral("ar01")))) {
            // Clears the mark of a line whose article is not, or no longer, a package, so that it
            // does not pass for the main row of component lines.
            row_fields::put(journal, f_mainrow, decimal());
            return true;
        }
        // The line's fields are read before its mark: a row first changed during the walk
        // holds the fields the walk read, and one read after would read the row again.
        const decimal pkey = journal.get_number(f_pkey);
        const date real = journal.get_date(f_jreal_date);
        const date ben = journal.get_date(f_jben_date);
        // Prices are looked up for the real date, else the benefit date, else the day of arrival,
        // so that a line without dates can be priced too.
        const date price_day = !real.empty() ? real : !ben.empty() ? ben : reser.day(QStringLiteral("arrival"));
        const decimal quantity = journal.get_number(f_jquantity), eprice = journal.get_number(f_epricea);
        // The rounding amount of the line is included, so the negated row takes out the full
        // amount the line stands for.
        const decimal eamount = journal.get_number(f_eamount) + journal.get_number(f_eround), etaxa = journal.get_number(f_etaxa);
        const QString text = journal.get_text(f_artd1);
        // When the house does not split discounts, the components are computed at full price and
        // the difference ends in the remainder. A line of 90 after discount with components of 100
        // gets a remainder row of -10.
        const decimal discount = split_discount ? journal.get_number(f_jdiscount) : decimal();
        const decimal price = journal.get_number(f_pricea), amount = journal.get_number(f_amount), jtax = journal.get_number(f_jtax);
        const QString room = journal.get_text(f_room);
        const decimal position = journal.get_number(f_position);
        // A package line names its own key as main row, and the same key goes into the split, so
        // that daily component lines point back to it.
        row_fields::put(journal, f_mainrow, pkey);
        // The empty cut-off makes `cut` leave the days alone, so the rows carry the real date, if
        // there is one, as their benefit date and have no real date of their own.
        invoicesplit(1, quantity, eprice, eamount, etaxa, text, row_fields::dtos(price_day), !real.empty() ? real : ben, discount, price,
                     amount, jtax, date(), pkey, room, position);
        return true;
    });

    // Groups by the period rule, in the order they are written.
    const QString per = house.text(QStringLiteral("splitper")).trimmed();
    const bool daily = per == u"Y" || house.text(QStringLiteral("sigcreate")) == u"6";
    // A group's key: the period and the row's fields that tell groups apart, the amounts as
    // written (digits and decimals, so that 1.1 and 1.10 stay apart as their texts did).
    // The texts are views: of the row asked about, and in the table of the group's own row
    // and period (their characters stay where they are when the groups move).
    using group_key = std::tuple<QStringView, int, QStringView, int, QStringView, QStringView, decimal::mantissa_t, int,
                                 decimal::mantissa_t, int, decimal::mantissa_t, int, QStringView, QStringView, bool>;
    auto key_of = [](const QString& period, const split_row& r) { return group_key_of<group_key>(period, r); };
    struct group {
        QString period;
        split_row row;
        date first;
        group_key key;
    };
    std::vector<group> groups;
    std::map<group_key, size_t> by_key;
    // The group the last row of each slot went to: the lines of a package split into the
    // same groups slot by slot, so a row is tried against it before the keys are searched.
    std::vector<size_t> last_of_slot;
    // the yearly and monthly periods' texts, made once per year or month
    long long last_number = -1;
    QString last_period;
    // Keeps the last number alone, since the rows of neighbouring lines mostly fall into one year
    // or month and a change merely makes the text anew.
    auto period_text = [&](long long number) {
        if (number != last_number)
            last_number = number, last_period = QString::number(number);
        return last_period;
    };
    // Daily rows are kept apart by main row and dates. An empty rule groups by year, M by year and
    // month as year * 100 + month, so month 3 of 2000 is 200003. Under another rule the period
    // stays empty and the whole bill is one period.
    for (const split_row& r : w_split_) {
        QString period;
        if (daily)
            period = row_fields::str(r.mainrow, 10) + row_fields::dtos(r.jben_date) + row_fields::dtos(r.jreal_date);
        else if (per.isEmpty())
            period = r.jben_date.empty() ? QString() : period_text(r.jben_date.year());
        else if (per == u"M")
            period = r.jben_date.empty() ? QString() : period_text(r.jben_date.year() * 100 + r.jben_date.month());
        const group_key key = key_of(period, r);
        const size_t slot = size_t(r.no);
        // The fill value is beyond any number of groups, so the test below treats the slot as
        // having no group yet and searches the map.
        if (last_of_slot.size() <= slot)
            last_of_slot.resize(slot + 1, groups.max_size());
        size_t at = last_of_slot[slot];
        if (at >= groups.size() || groups[at].key != key) {
            auto it = by_key.find(key);
            if (it == by_key.end()) {
                group& added = groups.emplace_back(group{period, r, r.jben_date, {}});
                // Made from the group's own texts once it is stored, because the views in `key`
                // refer to the loop's `period`, which ends with this pass, while the map keeps its
                // keys until the end.
                added.key = key_of(added.period, added.row);
                by_key.emplace(added.key, groups.size() - 1);
                last_of_slot[slot] = groups.size() - 1;
                continue;
            }
            at = it->second;
        }
        last_of_slot[slot] = at;
        group& g = groups[at];
        // Amounts, tax and quantity add up. Nights, rate, VAT code and reference are those of the
        // last row; none of them is viewed by the group's key, so replacing these texts leaves the
        // keys in the map intact.
        g.row.eamount += r.eamount, g.row.etaxa += r.etaxa, g.row.jquantity += r.jquantity, g.row.amount += r.amount;
        g.row.overnights = r.overnights, g.row.jtax = r.jtax, g.row.vat = r.vat, g.row.jrefno = r.jrefno;
        // The earliest day of the group becomes the benefit date of a yearly or monthly line.
        if (!r.jben_date.empty() && (g.first.empty() || r.jben_date < g.first))
            g.first = r.jben_date;
    }
    // By period, level, package and slot, then by price, discount and text; groups equal in all of
    // these keep the order in which they arose. The numbers in by_key and last_of_slot refer to
    // the order before the sort and must not be used after it.
    std::stable_sort(groups.begin(), groups.end(), [](const group& a, const group& b) {
        return std::tie(a.period, a.row.recursion, a.row.arorg, a.row.no) < std::tie(b.period, b.row.recursion, b.row.arorg, b.row.no)
               || (std::tie(a.period, a.row.recursion, a.row.arorg, a.row.no) == std::tie(b.period, b.row.recursion, b.row.arorg, b.row.no)
                   && std::tie(a.row.epricea, a.row.jdiscount, a.row.artd1) < std::tie(b.row.epricea, b.row.jdiscount, b.row.artd1));
    });

    const xbase::datetime now = os::clock::now_value();
    // The fields every group's line is given, by number: found at the first group, in the
    // order the puts below name them.
    std::vector<std::pair<const char*, int>> put_fields;
    for (const group& g : groups) {
        const split_row& r = g.row;
        // A daily line has its own day, a yearly or monthly one the first day of its group, and a
        // line for the whole bill no day.
        const date day = daily ? r.jben_date : (per.isEmpty() || per == u"M") ? g.first : date();
        // Must have the same form as the key built in the walk: day, level, padded article. The
        // level is a single digit, as the split stops after 7.
        const QString k = row_fields::dtos(day) + QString::number(r.recursion) + journal.padded(QStringLiteral("article"), r.article);
        bool changed = false;
        if (auto it = reusable.find(k); it != reusable.end()) {
            journal.go_record(it->second);
            // Taken out at once, so that a second group with the same key gets another line or a
            // new one, and the line is not removed below.
            reusable.erase(it);
        } else {
            journal.append();
            changed = true;
        }
        size_t next_field = 0;
        auto put = [&](const char* f, const xbase::value& v) {
            // Compares the addresses of the names, not their letters. The same put statement
            // passes the same literal for every group, so from the second group on the numbers are
            // found in place; a name that does not fit cuts the list there and it is filled anew.
            if (next_field == put_fields.size() || put_fields[next_field].first != f) {
                put_fields.resize(next_field);
                put_fields.emplace_back(f, journal.index_of(QString::fromLatin1(f)));
            }
            // The combined assignment performs the write in any case; a short-circuit `||` would
            // leave out the remaining fields after the first change.
            changed |= row_fields::put(journal, put_fields[next_field++].second, v);
        };
        put_group_fields(put, r, reser, head, day, daily, state_.inst.g_currency);
        // stamps move only with a real change, so that a rebuild without one leaves nothing
        if (changed) {
            row_fields::put(journal, QStringLiteral("user"), state_.user.g_user);
            row_fields::put(journal, QStringLiteral("wdate"), now);
        }
    }
    // What is left was claimed by no group: component lines of an earlier split that the present
    // one does not produce.
    for (const auto& [k, recno] : reusable) {
        journal.go_record(recno);
        row_fields::remove(journal);
    }
    w_split_.clear();
    // Released before the steps below, so that they do not get prices from the rebuild's memo.
    split_batch_.reset();
    // Both kinds of tax line come after the component lines are complete and before the closing
    // totals, which then take them in.
    if (hq_.control_of(QStringLiteral("tax"), QStringLiteral("3")))
        discount_lines();
    if (hq_.control_of(QStringLiteral("tax"), QStringLiteral("1")))
        tourist_tax_lines();
    totals();
}

// --- printed VAT breakdown of package lines ---------------------------------------------------

void f_hq_split::add_taxsplit(const QString& vat, const decimal& rate, const decimal& amount)
{
    // The rate is written with two decimals and the point of the settings, so that rates which
    // print alike share a key: 7 and 7.00 both give 7.00.
    QString r = xbase::str(rate, 5, 2);
    r.replace(u'.', s_.settings().point);
    const QString key = vat.trimmed() + u' ' + r;
    for (auto& [k, sum] : taxsplit_)
        if (k == key) {
            sum += amount;
            return;
        }
    // At most five keys are kept, as many as there are taxsplit fields on a line; an amount under
    // a sixth key is not recorded.
    if (taxsplit_.size() < 5)
        taxsplit_.emplace_back(key, amount);
}

// Fills taxsplit1 to taxsplit5 of the w_journal lines that are packages, from a split that adds up
// amounts by VAT code and rate and writes no component rows. Without w_journal nothing is done.
void f_hq_split::invoicesplittax()
{
    db::cursor* lines = ctx_->find(QStringLiteral("w_journal"));
    if (!lines)
        return;
    db::cursor& w = *lines;
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    db::cursor& head = ctx_->at(QStringLiteral("s_jhead"));
    db::cursor& house = ctx_->s_firm();
    const framework::house_key firm_house = framework::house_key::of_row(house);
    const bool split_discount = house.text(QStringLiteral("splitdisc")) == u"Y";
    const bool booked = !head.number(QStringLiteral("jinvno")).is_zero();
    static const QString picture = QStringLiteral("9,999,999,999.99");
    for (bool ok = w.go_top(); ok && w.on_row(); ok = w.skip()) {
        if (!articles.seek_fields({firm_house.org(), firm_house.firm(), w.get(QStringLiteral("article"))}, db::seek_mode::exact) || blank(articles.text(QStringLiteral("ar01"))))
            continue;
        // room-split lines are not broken down
        if (w.text(QStringLiteral("room")).contains(u's'))
            continue;
        // a booked invoice keeps the breakdown of the package as it was when it was booked
        if (booked) {
            date changed = articles.day(QStringLiteral("cdate"));
            if (articles.stamp(QStringLiteral("wdate")) > articles.stamp(QStringLiteral("cdate")))
                changed = articles.day(QStringLiteral("wdate"));
            // Compared by day with the later of the article's two stamps. An invoice dated on the
            // day of the change is still broken down; an earlier one keeps the texts the line
            // already has.
            if (head.day(QStringLiteral("jinv_date")) < changed)
                continue;
        }
        taxsplit_.clear();
        const date ben = w.day(QStringLiteral("jben_date"));
        const date price_day = ben.empty() ? ctx_->s_reser().day(QStringLiteral("arrival")) : ben;
        // The article cursor still stands on the package found above, which is where the first
        // level reads its slots from.
        invoicesplittaxr(1, w.number(QStringLiteral("jquantity")), row_fields::dtos(price_day), ben,
                         split_discount ? w.number(QStringLiteral("jdiscount")) : decimal(), w.number(QStringLiteral("pricea")),
                         w.number(QStringLiteral("amount")), w.number(QStringLiteral("jtax")));
        // With a single code and rate there is nothing to break down, and the line's fields are
        // left as they are.
        if (taxsplit_.size() < 2)
            continue;
        // The places beyond the last key are written as empty texts, so a shorter breakdown leaves
        // nothing of a longer one behind.
        for (size_t k = 0; k < 5; ++k) {
            QString text;
            if (k < taxsplit_.size())
                text = taxsplit_[k].first + QStringLiteral(" %: ")
                       + xbase::transform(xbase::value(taxsplit_[k].second), picture, s_.settings()).trimmed();
            row_fields::put(w, QStringLiteral("taxsplit%1").arg(k + 1), text);
        }
    }
    taxsplit_.clear();
    w.go_top();
}

// Adds the amounts of the current article's components to taxsplit_, level by level. `amount` is
// what the package stands for in the line and `jtax` its rate; after each level the sums under the
// keys still make up the amount of the first, as long as no key beyond the fifth is needed.
void f_hq_split::invoicesplittaxr(int level, const decimal& quantity, const QString& pricedate, const date& benefit,
                            const decimal& discount, const decimal& pricea, const decimal& amount, const decimal& jtax)
{
    if (level > 7)
        return;
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    db::cursor& house = ctx_->s_firm();
    const framework::house_key firm_house = framework::house_key::of_row(house);
    const QString head_currency = (ctx_->at(QStringLiteral("s_jhead"))).text(QStringLiteral("currency"));
    const QString g_currency = state_.inst.g_currency;
    const int roundd = int(state_.inst.g_roundd.to_int());
    const QString pricec = articles.text(QStringLiteral("pricec"));
    const QString vat = articles.text(QStringLiteral("vat"));
    struct slot {
        QString article;
        decimal q, price;
    };
    // The slots are copied first, because seeking the components and splitting nested packages
    // move the cursor they are read from.
    std::vector<slot> parts;
    for (int n = 1; n <= 10; ++n) {
        const QString k = QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
        parts.push_back({articles.text(QStringLiteral("ar") + k), articles.number(QStringLiteral("q") + k),
                         articles.number(QStringLiteral("pr") + k)});
    }
    // The caller has already added this nested package under its own code and rate. The amount is
    // taken back under the same key before its parts replace it: 30 is added, -30 here, then for
    // example 20 and 10.
    if (level > 1)
        add_taxsplit(vat, jtax, -amount);
    date tax_day = ctx_->at(QStringLiteral("w_journal")).day(QStringLiteral("jben_date"));
    if (tax_day.empty())
        tax_day = os::clock::today();
    const decimal hundred(100);
    const decimal keep = decimal(1) - discount / hundred;
    // `rest` is the amount after discount not yet assigned to a code, `rest_price` the price per
    // unit before discount, from which a remainder slot is priced.
    decimal rest = amount, rest_price = pricea;
    for (const slot& sl : parts) {
        if (blank(sl.article) || !articles.seek_fields({firm_house.org(), firm_house.firm(), sl.article}, db::seek_mode::exact))
            continue;
        // The remainder and percentage markers share the package's price as the stored
        // component rows do; any other price is fixed, 0 the component's dated price.
        decimal price;
        if (engines::prices::article_price::is_remainder(sl.price))
            price = sl.q.is_zero() ? decimal() : down_to_cent(rest_price / sl.q);
        else if (engines::prices::article_price::is_share(sl.price))
            price = engines::prices::article_price::specialprice(sl.price, pricea);
        else if (!sl.price.is_zero())
            price = nelv1_ ? nelv1_->exchangedouble(sl.price, pricec, g_currency, head_currency) : sl.price;
        else
            price = invoicesplitprice(pricedate);
        const QString component_vat = articles.text(QStringLiteral("vat"));
        const decimal rate = hq_.invoice_lines().getjtax(tax_day, component_vat);
        const decimal part = (sl.q * quantity * price * keep).round(roundd);
        add_taxsplit(component_vat, rate, part);
        // The amount falls by the rounded part, so that the parts and the rest add up exactly; the
        // price falls by the exact product.
        rest -= part;
        rest_price -= sl.q * price;
        // The cursor must still stand on the component here, as the nested call reads its slots
        // from it. Where the call leaves the cursor does not matter, because the next slot seeks
        // its own article.
        if (!blank(articles.text(QStringLiteral("ar01"))))
            invoicesplittaxr(level + 1, sl.q * quantity, pricedate, benefit, discount, price, part, rate);
    }
    // What the components do not cover is taxed as the package itself: parts of 60 and 30 out of
    // 100 leave 10 under its code and rate.
    if (!rest.is_zero())
        add_taxsplit(vat, jtax, rest);
}
