// f_hq: the price of a bill line: the reservation's price agreements, the dated price and
// the special prices of the guest, of rate codes and of the guest type, by weekday and
// marked day.
#include <algorithm>

#include "engines/common/code_control.h"
#include "engines/common/code_slots.h"
#include "engines/common/dated_values.h"
#include "engines/common/row_fields.h"
#include "engines/prices/guest_prices.h"
#include "engines/prices/reser_article_price.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_run.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/record_fields.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using engines::common::dated_values;
using engines::reservation::blank;
using engines::common::row_fields;
using xbase::date;
using xbase::decimal;

namespace {


// Works out the price of a journal or billing-grid line and writes it to the line's pricea.
// invoicegetprice drives the work: a fitting price agreement of the reservation comes first, then
// the article's dated price, which a special price of the guest, a rate code or the guest type may
// replace or turn into a discount. invoicegetrate has to run before the special prices are chosen,
// because the choice reads rateentry. gp_ carries the list price, the chosen owner and its row on
// to invoicegetguestdiscount. When run_ is set, dated prices, guest types and owners' rows are
// shared between the lines of the run.
QString text_of(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }

}  // namespace

namespace engines::reservation {

// Reads the records through a cursor that others may be using, so its order and its record are put
// back before the list is handed out. The result is a copy of the rows as of this call.
std::vector<f_hq_price_record> price_records_of(db::cursor& pr, const std::vector<xbase::value>& reservation)
{
    using rec = f_hq_price_record;
    // Built once, at the first call. A new member of the record has to be listed here as well, or
    // it keeps its default value.
    static const db::record_fields<rec> fields{
        {"itemid", &rec::itemid}, {"article", &rec::article}, {"billdate", &rec::billdate}, {"billit", &rec::billit},
        {"pricea", &rec::pricea}, {"billtimes", &rec::billtimes}, {"pricec", &rec::pricec}, {"info", &rec::info},
        {"locked", &rec::locked}};
    std::vector<f_hq_price_record> out;
    // Zero stands for a cursor on no row; there is then no record to go back to.
    const long long here = pr.on_row() ? pr.recno() : 0;
    db::order_guard keep(&pr, QStringLiteral("lkey"));
    pr.scan_key(reservation, [&](db::cursor& row) {
        out.push_back(fields.read(row));
        return true;
    });
    // The order comes back first and the record last, so the cursor ends on its old row under its
    // old order.
    keep.restore();
    if (here != 0)
        pr.go_record(here);
    // article order: article, billing date, then as stored (itemid)
    std::stable_sort(out.begin(), out.end(), [](const f_hq_price_record& a, const f_hq_price_record& b) {
        // The sort must be stable: rows that agree in article and date keep their scan order, and
        // price_agreement takes the first usable one.
        if (a.article != b.article)
            return a.article < b.article;
        return a.billdate < b.billdate;
    });
    return out;
}

// Searches in two passes, first the article's rows dated on the day, then its undated rows, and
// returns null when neither has a usable one. With one row for 10 May and one without a date, a
// line of 10 May gets the dated row and a line of 11 May the undated one. The pointer leads into
// records, so it holds only while that vector lives unchanged.
const f_hq_price_record* price_agreement(const std::vector<f_hq_price_record>& records, const QString& article,
                                      const xbase::date& day)
{
    for (const xbase::date& wanted : {day, xbase::date()}) {
        int examined = 0;
        for (const f_hq_price_record& r : records) {
            if (r.article != article || r.billdate != wanted)
                continue;
            // The count includes rows of this article and date that fail the test below, so a
            // usable row in 25th place is not reached; the first pass then gives way to the
            // undated rows.
            if (++examined > 24)
                break;
            // A row with billit filled or a zero pricea sets no price here, and the search goes on
            // to the next.
            if (blank(r.billit) && !r.pricea.is_zero())
                return &r;
        }
        // An empty day makes both passes the same, so one is enough.
        if (wanted.empty())
            break;
    }
    return nullptr;
}

}  // namespace engines::reservation

// Leaves in rateentry the code that the special prices are chosen by: blank at first, then the one
// named in the guarantee's control text, provided the form is s_reser.
void f_hq::invoicegetrate()
{
    rateentry = s_.padded(QStringLiteral("s_guest_p"), QStringLiteral("ratecode"), {});
    if (!ctx_->form_is("s_reser"))
        return;
    const QString guarantee = ctx_->s_reser().text(QStringLiteral("guarantee"));
    // a reservation without guarantee has no rate code from it
    if (blank(guarantee))
        return;
    const auto control = control_of(QStringLiteral("guarantee"), guarantee);
    if (!control)
        return;
    const QString candidate = engines::common::guarantee_control(*control).text(engines::common::guarantee_control::ratecode);
    // A rate code without an entry of its own in the ratecode list is ignored, and rateentry stays
    // blank.
    if (!blank(candidate) && control_of(QStringLiteral("ratecode"), candidate))
        rateentry = candidate;
}

// Takes the type from the reservation if guestcodep is filled, cut to three characters, else from
// the stored guest. That may cost a query, which is why invoicegetprice hands this method on as a
// callback instead of calling it up front.
QString f_hq::invoicegetguesttype()
{
    db::cursor& reser = ctx_->s_reser();
    const QString own = reser.text(QStringLiteral("guestcodep"));
    if (!blank(own))
        return own.left(3);
    db::cursor& house = ctx_->s_firm();
    const QString orgc = house.text(QStringLiteral("orgc")), firmc = house.text(QStringLiteral("firmc")),
                  guest = reser.text(QStringLiteral("guest_r"));
    // A run prices every line of the reservation: the stored guest's code is read once.
    const QString memo_key = framework::house_key(orgc, firmc).key() + guest;
    if (run_)
        if (auto it = run_->guest_types.find(memo_key); it != run_->guest_types.end())
            return it->second;
    QString code;
    s_.read_rows(QStringLiteral("SELECT guestcode FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"), {orgc, firmc, guest},
                 [&](const std::vector<xbase::value>& r) {
                     code = text_of(r[0]);
                     return false;
                 });
    // A guest that is not found gives a blank type; the run remembers that too, so the query is
    // not repeated.
    const QString type = reser.padded(QStringLiteral("guestcodep"), code);
    if (run_)
        run_->guest_types.emplace(memo_key, type);
    return type;
}

// Asks getartd for the text of the article's s_ptype row, in the guest's language or, when no
// s_guest row is current or its language is blank, in g_languageorg. getartd is given the alias
// and not the row, so the seek has to come first. Without a row the padded code itself is the
// answer.
QString f_hq::getptype(const QString& article)
{
    QString lang = state().inst.g_languageorg;
    if (db::cursor* guests = ctx_->find(QStringLiteral("s_guest")); guests && guests->on_row()) {
        const QString l = guests->text(QStringLiteral("language"));
        if (!blank(l))
            lang = l;
    }
    db::cursor& ptype = ctx_->at(QStringLiteral("s_ptype"));
    db::cursor& house = ctx_->s_firm();
    const QString code = ptype.padded(QStringLiteral("article"), article);
    if (ptype.seek_fields({house.get(QStringLiteral("org")), house.get(QStringLiteral("firm")), code}, db::seek_mode::exact))
        return getartd(lang, QStringLiteral("s_ptype"));
    return code;
}

namespace {

// The discount of a line, and of the journal line a billing-grid row mirrors.
void put_discount(engines::common::reservation_context& ctx, db::cursor& line, bool work, const decimal& value)
{
    row_fields::put(line, QStringLiteral("jdiscount"), value);
    if (!work)
        return;
    // jrecno is the record number of the mirrored journal line; 0 means the grid's row has none.
    const long long jrec = line.number(QStringLiteral("jrecno")).to_int();
    if (jrec == 0)
        return;
    db::cursor& journal = ctx.at(QStringLiteral("s_journal"));
    const long long here = journal.on_row() ? journal.recno() : 0;
    try {
        if (journal.go_record(jrec))
            row_fields::put(journal, QStringLiteral("jdiscount"), value);
    } catch (const db::error& e) {
        // the mirrored line is gone: only the grid's row changes; a store that failed says so
        if (e.code() != db::errc::not_found)
            throw;
    }
    if (here != 0)
        journal.go_record(here);
}

}  // namespace

// Any alias but w_journal, whatever its case or outer spaces, means s_journal. The sources are
// read inside the transaction and the line is written after it; whichever branch is taken at the
// end, pricea is written once.
void f_hq::invoicegetprice(const QString& alias_in)
{
    namespace gp = engines::prices::guest_prices;
    const bool work = alias_in.trimmed().compare(QLatin1String("w_journal"), Qt::CaseInsensitive) == 0;
    db::cursor& line = ctx_->at(work ? QStringLiteral("w_journal") : QStringLiteral("s_journal"));
    db::cursor& reser = ctx_->s_reser();
    db::cursor& head = ctx_->at(QStringLiteral("s_jhead"));
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    // The row is emptied for each pricing, so that a list price or owner left from the line before
    // cannot reach invoicegetguestdiscount.
    if (!gp_)
        gp_ = std::make_unique<gp_row>();
    *gp_ = gp_row{};

    // The configuration (hqfix: the guarantee's rate code, the exchange rates, the owners'
    // marked days) is asked before and after the read transaction of the data, never inside
    // it: hqfix comes before hqvar in the order the files are locked.
    invoicegetrate();
    const framework::house_key house = framework::house_key::of_row(reser);
    const QString &org = house.org(), &firm = house.firm();
    const QString art = line.text(QStringLiteral("article"));
    const date own_day = line.day(QStringLiteral("jben_date"));
    // A line without jben_date is priced as of the arrival, but own_day stays empty for the
    // agreement search, which then looks at undated records alone. With an arrival on 10 May, such
    // a line gets the dated price of 10 May but no agreement dated 10 May.
    const date day = own_day.empty() ? reser.day(QStringLiteral("arrival")) : own_day;
    QString guestp, inp_di;
    const f_hq_price_record* agreement = nullptr;
    std::optional<gp::chosen> chosen;
    {
        // The article, the reservation's price agreements, the dated price and the special
        // prices (hqvar), the guest's category only when it comes to that (hqshared).
        const db::read_transaction reading(s_, QStringLiteral("hqvar,hqshared"));
        // The seek is spared when the cursor already stands on this article of this house.
        if (!articles.on_row() || articles.text(QStringLiteral("article")) != art
            || framework::house_key::of_row(articles) != house)
            articles.seek_fields({org, firm, art}, db::seek_mode::exact);
        const bool have_article = articles.on_row() && articles.found();
        // A missing article gives empty flags, so guestp is not Y and the special prices are left
        // out.
        auto flag = [&](const char* f) { return have_article ? articles.text(QString::fromLatin1(f)) : QString(); };
        guestp = flag("guestp");
        inp_di = flag("inp_di");

        // The reservation's price agreement for the line's day, else one without a day.
        agreement = engines::reservation::price_agreement(price_records(), art, own_day);
        // An agreement that the article's flags rule out is dropped as if there were none, and the
        // dated price takes over.
        if (agreement && !engines::prices::reser_article_price::agreement_applies({flag("inp_pr"), flag("inp_prt"), flag("inp_de")}))
            agreement = nullptr;
        if (!agreement) {
            // The dated price.
            gp_->list = run_ ? run_->dated->price_on(house, art, day) : dated_values::price_on(s_, house, art, day);
            // Special prices build on a dated price: without one the line ends at zero, even if
            // the guest has a price for the article.
            if (gp_->list && guestp == u"Y" && !ctx_->form_is("s_cash")) {
                // The owner's row for the article valid on the day; within a run the owner's rows
                // of the article are read once.
                const gp::lookup valid = [&](const QString& owner, const QString& article_in) -> std::optional<gp::price_row> {
                    const QString article = s_.padded(QStringLiteral("s_article"), QStringLiteral("article"), article_in);
                    if (!run_)
                        return gp::valid_row(s_, owner, house, article, day);
                    // The day is left out of the key: the rows are kept for the owner and article
                    // as a whole, and valid_in picks the one for this line's day. Seven nights of
                    // one article thus share one read.
                    const QString key = owner + house.key() + article;
                    auto it = run_->guest_rows.find(key);
                    if (it == run_->guest_rows.end())
                        it = run_->guest_rows.emplace(key, gp::rows_of(s_, owner, house, article)).first;
                    if (const gp::price_row* r = gp::valid_in(it->second, day))
                        return *r;
                    return std::nullopt;
                };
                // the guest category only when no owner before it prices the article
                chosen = gp::choose(s_, valid, reser.text(QStringLiteral("guest_r")), art, rateentry,
                                    [this] { return invoicegetguesttype(); });
            }
        }
    }

    const QString bill = head.text(QStringLiteral("currency"));
    const QString base = state().inst.g_currency;
    // Without nelv1_ amounts pass through unconverted.
    auto convert = [&](const decimal& amount, const QString& from) {
        return nelv1_ ? nelv1_->exchangedouble(amount, from, base, bill) : amount;
    };
    // An agreed price is final: no special price is applied, and jdiscount is left as it was.
    if (agreement) {
        row_fields::put(line, QStringLiteral("pricea"), convert(agreement->pricea, agreement->pricec));
        return;
    }
    if (!gp_->list) {
        row_fields::put(line, QStringLiteral("pricea"), decimal());
        return;
    }
    decimal price = convert(gp_->list->pricea, gp_->list->pricec);
    // gp_ has to hold the owner and row before the call, since invoicegetguestdiscount reads them
    // from there.
    if (chosen) {
        gp_->owner = chosen->owner;
        gp_->row = chosen->row;
        price = invoicegetguestdiscount(day, price, alias_in);
    } else if (guestp == u"Y" && !ctx_->form_is("s_cash") && inp_di == u"N" && state().inst.g_guestpr.startsWith(u'D')) {
        // No owner prices the article, so a discount left from an earlier pricing of this line is
        // set to zero.
        put_discount(*ctx_, line, work, decimal());
    }
    row_fields::put(line, QStringLiteral("pricea"), price);
}

// Applies the row in gp_ to the line. The result is either the price handed in, which
// invoicegetprice has already converted, or a new one built from the list price and converted
// here, so the caller must not convert it again.
decimal f_hq::invoicegetguestdiscount(const date& day, const decimal& price, const QString& alias_in)
{
    if (!gp_)
        return price;
    const bool work = alias_in.trimmed().compare(QLatin1String("w_journal"), Qt::CaseInsensitive) == 0;
    db::cursor& line = ctx_->at(work ? QStringLiteral("w_journal") : QStringLiteral("s_journal"));
    db::cursor& house = ctx_->s_firm();
    db::cursor& head = ctx_->at(QStringLiteral("s_jhead"));
    namespace gp = engines::prices::guest_prices;
    const gp::price_row& row = gp_->row;
    QString letters, marked;
    // The letters and the day's mark matter only to a row with marked-day values; for other rows
    // the lookups are spared and value_on gets empty texts.
    if (gp::has_marked_values(row)) {
        const QString& owner = gp_->owner;
        // The owner's prefix tells where its letters are kept: X#XABC leads to guest type ABC, X$
        // with up to eight more characters to a rate code, and anything else is taken as a guest
        // number.
        if (owner.startsWith(QLatin1String("X#X"))) {
            if (auto c = control_of(QStringLiteral("guestcode"), owner.mid(3, 3)))
                letters = engines::common::guestcode_control(*c).text(engines::common::guestcode_control::sdays);
        } else if (owner.startsWith(QLatin1String("X$"))) {
            if (auto c = control_of(QStringLiteral("ratecode"), owner.mid(2, 8)))
                letters = engines::common::ratecode_control(*c).special_days();
        } else {
            s_.read_rows(QStringLiteral("SELECT sdays FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"),
                         {house.text(QStringLiteral("orgc")), house.text(QStringLiteral("firmc")), owner},
                         [&](const std::vector<xbase::value>& r) {
                             letters = text_of(r[0]);
                             return false;
                         });
        }
        // Without letters from the owner a mark could not count, so the day is not looked up.
        if (!blank(letters))
            marked = run_ ? run_->dated->marked_day(framework::house_key::of_row(house), day)
                          : dated_values::marked_day(s_, framework::house_key::of_row(house), day);
    }
    const decimal v = gp::value_on(row, day, letters, marked);
    // In mode D the special value goes to jdiscount and the price stays; in the other modes it
    // changes the price.
    const QChar mode = gp::mode_of(row.guestpr, state().inst.g_guestpr).kind;
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    if (v.is_zero()) {
        // A zero value leaves the price alone. In mode D the discount is also set to zero, but
        // inp_di is read only when the cursor stands on the line's own article, or the flag would
        // belong to another one.
        if (mode == u'D' && articles.on_row()
            && articles.text(QStringLiteral("article")) == line.text(QStringLiteral("article"))
            && articles.text(QStringLiteral("inp_di")) == u"N")
            put_discount(*ctx_, line, work, decimal());
        return price;
    }
    // The calculation starts from the unconverted list price, not from price, because
    // list_currency belongs to it; converting price would apply the rate twice.
    const decimal list = gp_->list ? gp_->list->pricea : decimal();
    const QString list_currency = gp_->list ? gp_->list->pricec : QString();
    const QString bill = head.text(QStringLiteral("currency"));
    auto convert = [&](const decimal& amount) {
        return nelv1_ ? nelv1_->exchangedouble(amount, list_currency, state().inst.g_currency, bill) : amount;
    };
    const gp::line_effect e = gp::on_line(mode, list, v, int(state().inst.g_roundd.to_int()));
    // Without a discount in e, jdiscount stays untouched.
    if (mode == u'D') {
        if (e.discount)
            put_discount(*ctx_, line, work, *e.discount);
        return price;
    }
    return convert(e.price);
}
