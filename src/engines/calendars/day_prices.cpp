/*
 * Builds the price grid of a house from the articles of a code list and stores a price typed into
 * one of its cells. Cell text runs both ways through one pair of functions: price_text writes what
 * a cell shows, and read_price turns shown and typed text back into numbers rounded to two
 * decimals. set_price depends on that pair, since it detects an unchanged cell and another desk's
 * change by comparing such numbers. Who may edit is decided apart from the write: allowed answers
 * from the access rule, and set_price itself does not ask it.
 */
#include "engines/calendars/day_prices.h"

#include <memory>

#include <QHash>

#include "engines/common/dated_values.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/data_stamp.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"

namespace engines::calendars {

namespace {

using xbase::s;

// The controls of the code list "priceprod2" (the grid's articles), asked once per
// configuration state (nelv::config_state) and kept with the session's connection: the page
// makes a grid for every house of every fill, and each asked the list's rule and codes again.
const QStringList& listed_articles(db::session& session, nelv& n)
{
    // Held through a shared_ptr<void> in the connection's slot, so the cast below relies on
    // nothing else storing another type under the same slot name.
    struct kept {
        unsigned long long state = 0;
        QStringList controls;
    };
    std::shared_ptr<void>& slot = db::connection_kept(session, "price grid articles");
    if (!slot)
        slot = std::make_shared<kept>();
    kept& k = *static_cast<kept*>(slot.get());
    const unsigned long long state = n.config_state();
    // State 0 means the configuration offers no state to compare, so the list is then asked on
    // every call. Otherwise it is asked only when the state has moved. The returned reference
    // points into the kept object and changes content at the next refill.
    if (state == 0 || state != k.state) {
        k.controls = n.code_list_controls(s("priceprod2"));
        // what the lookups read is of the state after them; 0 keeps nothing
        k.state = state == 0 ? 0 : n.config_state();
    }
    return k.controls;
}

}  // namespace

// Works on its own copy of the text and brings every separator to a comma, so that may_change has
// one character to split at: "anna;ben:carl" becomes "anna,ben,carl".
QString day_prices::prepareuserlist(QString list)
{
    for (QChar c : {u';', u'-', u':'})
        list.replace(c, u',');
    return list;
}

// The prefix is matched without regard to case, and so are the names. With "deny:anna;ben" the
// user "Ben" is named and gets false, while "carl" gets true; with "allow:anna;ben" the two
// answers swap.
bool day_prices::may_change(const QString& control, const QString& user)
{
    const QString lower = control.toLower();
    bool deny;
    QString list;
    if (lower.startsWith(u"deny:")) {
        deny = true;
        list = control.mid(5);
    } else if (lower.startsWith(u"allow:")) {
        deny = false;
        list = control.mid(6);
    } else {
        return false;
    }
    list = prepareuserlist(list.trimmed());
    // An empty list must end here: further down, "deny:" with nobody named would let everyone in.
    if (list.isEmpty())
        return false;
    const QString me = user.trimmed();
    bool named = false;
    for (const QString& entry : list.split(u','))
        if (!entry.trimmed().isEmpty() && entry.trimmed().compare(me, Qt::CaseInsensitive) == 0)
            named = true;
    return deny ? !named : named;
}

bool day_prices::allowed(const QString& user)
{
    // The lookup has to come first, because control() is read from the row it found. Without a
    // configuration object or a matching row nobody may change prices.
    if (!n_ || !n_->code_list(s("SR"), s("prseclevel")))
        return false;
    return may_change(n_->control(), user);
}

QString day_prices::price_text(const xbase::decimal& price, const QString& point)
{
    // The number is formatted right-aligned in 20 places with a "." and two decimals, so the
    // padding is stripped before the decimal sign is exchanged. Only the first character of the
    // point setting is used.
    QString t = xbase::alltrim(xbase::str(price, 20, 2));
    if (!point.isEmpty() && point != u".")
        t.replace(u'.', point.at(0));
    return t;
}

// Collects the characters that form a number and parses them at the end: "12,5 x" gives 12.50,
// "7." loses its point and gives 7. A minus counts only as the first character. Text that yields
// no number gives 0, the same value as an empty cell.
xbase::decimal day_prices::read_price(const QString& text)
{
    const QString t = text.trimmed();
    QString n;
    bool separator = false;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit())
            n += c;
        else if ((c == u'.' || c == u',') && !separator) {
            separator = true;
            n += u'.';
        } else if (c == u'-' && i == 0)
            n += c;
        else
            break;
    }
    if (n.endsWith(u'.'))
        n.chop(1);
    const std::optional<xbase::decimal> d = xbase::decimal::parse(n);
    return d ? d->round(2) : xbase::decimal();
}

QString day_prices::getprice(const framework::house_key& house, const xbase::date& day, const QString& article)
{
    const std::optional<common::dated_values::price> p =
        common::dated_values::price_on(s_, house, article, day);
    return p && !p->pricea.is_zero() ? price_text(p->pricea, state_.inst.g_point) : QString();
}

std::vector<calendar_row> day_prices::rows(const calendar_days& days, const framework::house_key& here,
                                           const QString& descript)
{
    std::vector<calendar_row> out;
    const QString prices_table = s("s_pricelist");
    // Code list, article table and price table may hold the article at different widths. Each is
    // padded to the width of the price table, otherwise equal articles would miss each other in
    // the hash and in the price lookup.
    const QString &o = here.org(), &f = here.firm();
    // the articles of the code list, of the house and of the prices meet as the prices store them
    const int article_width = s_.width_of(prices_table, s("article"));
    calendar_row house;
    house.text = xbase::rtrim(descript);
    house.reg = s("firm");
    house.org = o;
    house.firm = f;
    house.bgcolor = days.green();
    house.fgcolor = 0xFF0000;
    out.push_back(std::move(house));
    // Without a configuration object there is no article list, so the page gets the house row
    // alone.
    if (!n_)
        return out;
    const long long yellow = days.yellow();
    QStringList articles;
    for (const QString& control : listed_articles(s_, *n_))
        articles << xbase::padr(control.left(8), article_width);
    common::dated_values::memo prices(s_);
    const int nights = days.nights();
    // the house's articles once: name, and whether it is a payment type
    QHash<QString, std::pair<QString, bool>> house_articles;
    if (!articles.isEmpty())
        s_.read_rows(s("SELECT article, artd1, st_payment FROM s_article WHERE org = ? AND firm = ?"),
                     {xbase::value(o), xbase::value(f)}, [&](const std::vector<xbase::value>& v) {
                         house_articles.insert(xbase::padr(v[0].is_text() ? v[0].text() : QString(), article_width),
                                               {v[1].is_text() ? v[1].text() : QString(),
                                                v[2].is_text() && v[2].text().trimmed() == u"Y"});
                         return true;
                     });
    {
        // Prices are read ahead for the articles that will get a row, in one call before the loop.
        // The filter must stay the same as the one in the row loop below.
        QStringList priced;
        for (const QString& article : articles) {
            const auto known = house_articles.constFind(article);
            if (known != house_articles.constEnd() && !known->second)
                priced << article;
        }
        prices.read_ahead(here, priced);
    }
    for (const QString& article : articles) {
        // An article the house does not have, or one marked as a payment type, gets no row.
        const auto known = house_articles.constFind(article);
        if (known == house_articles.constEnd() || known->second)
            continue;
        const std::vector<common::dated_values::price>& dated = prices.prices_of(here, article);
        const QString name = known->first;
        calendar_row r;
        r.text = xbase::alltrim(article) + u'(' + xbase::alltrim(name) + u')';
        r.org = o;
        r.firm = f;
        r.article = article;
        r.bgcolor = yellow;
        r.fgcolor = 0xFF0000;
        xbase::decimal total;
        // a price stays in force for days on end: its text is made once for them
        std::optional<xbase::decimal> shown_price;
        QString shown_text;
        for (int k = 0; k < calendar_row::days; ++k) {
            if (k < nights) {
                const std::optional<common::dated_values::price> p = common::dated_values::memo::in_force(dated, days.day(k));
                // A price of zero is treated like no price: the cell stays empty.
                if (p && !p->pricea.is_zero()) {
                    if (!shown_price || *shown_price != p->pricea) {
                        shown_text = price_text(p->pricea, state_.inst.g_point);
                        shown_price = p->pricea;
                    }
                    r.day[size_t(k)] = shown_text;
                    total += p->pricea;
                }
            } else if (k == nights && !total.is_zero()) {
                // The total takes the first cell after the window and the average the one after
                // it. With 7 days of which 5 are priced at 100.00, cell 7 shows "=500.00" and cell
                // 8 "=71.43": the average divides by all days of the window, not by the priced
                // ones. A window of 30 days leaves room for the total only, one of 31 for neither.
                r.day[size_t(k)] = u'=' + price_text(total, state_.inst.g_point);
            } else if (k == nights + 1 && !total.is_zero() && nights != 0) {
                r.day[size_t(k)] = u'=' + price_text((total / xbase::decimal(nights)).round(2), state_.inst.g_point);
            }
        }
        out.push_back(std::move(r));
    }
    return out;
}

day_prices::outcome day_prices::set_price(const edit& e, const std::function<bool()>& keep_formula)
{
    failure_.clear();
    const xbase::decimal number = read_price(e.typed);
    // Compared as numbers, so retyping "5" over "5.00" takes no lock and writes nothing.
    if (number == read_price(e.shown))
        return outcome::unchanged;
    const QString prices_table = s("s_pricelist");
    const framework::house_key& house = e.house;
    const QString &org = house.org(), &firm = house.firm();
    // The padded article is part of the lock name, so the same article gives the same name however
    // the caller passed it.
    const QString article = s_.padded(prices_table, s("article"), e.article);
    const QString hqvar = s("hqvar");
    const QString lock = s("s_pricelist ") + house.key() + article;
    if (!s_.lock_name(hqvar, lock))
        return outcome::locked;
    // Created only once the lock is held, so a refused lock is never released here. It frees the
    // name on every later return, and as it is declared before the cursor's close guard, the
    // cursor is closed first.
    struct release {
        db::session& s;
        QString db, name;
        ~release() { s.unlock_name(db, name); }
    } unlock{s_, hqvar, lock};

    // What is in force now, read under the lock: another desk's change since the fill wins.
    const std::optional<common::dated_values::price> before = common::dated_values::price_on(s_, house, article, e.day);
    // No price in force counts as 0, which is also what read_price makes of the empty cell such a
    // day shows, so the two compare equal.
    const xbase::decimal old = before ? before->pricea : xbase::decimal();
    if (old != read_price(e.shown))
        return outcome::changed_meanwhile;
    const QString currency = state_.inst.g_currency;

    const QString alias = s("w_dayprice_edit");
    if (s_.is_open(alias))
        s_.close(alias);
    db::cursor& c = s_.open(s("s_pricelist"), alias, db::buffering::row);
    const db::close_guard close_after(s_, {alias});
    c.set_order(s("lkey"));
    const bool own = c.seek_fields({org, firm, article, e.day}, db::seek_mode::exact);
    // Only a row dated on this very day can hold a formula that the edit would overwrite; a price
    // carried over from an earlier day raises no question. Without a callback the formula is
    // dropped unasked. The question is put while the lock is held and before the transaction
    // starts.
    const bool formula = own && !c.text(s("pfunction")).trimmed().isEmpty();
    if (formula && keep_formula && keep_formula())
        return outcome::formula_kept;
    const xbase::value now(os::clock::now_value());
    const xbase::value user(c.padded(s("user"), e.user));
    const auto new_row = [&](const xbase::date& day, const xbase::decimal& price, const QString& pricec) {
        c.append();
        c.replace(s("org"), org);
        c.replace(s("firm"), firm);
        c.replace(s("article"), article);
        c.replace(s("pricedate"), day);
        c.replace(s("pricea"), price);
        c.replace(s("pricec"), pricec);
        c.replace(s("user"), user);
        c.replace(s("wdate"), now);
        c.save_row();
    };
    try {
        // the prices and their log lie in one file: its commit syncs that file alone
        db::transaction_guard tx(s_, prices_table, {prices_table, s("s_pricelog")});
        if (own) {
            if (formula)
                c.replace(s("pfunction"), xbase::value::memo(QString()));
            // A row marked as deleted is taken back into use by the new price.
            if (c.text(s("delete")).trimmed() == u"Y")
                c.replace(s("delete"), s(" "));
            c.replace(s("pricea"), number);
            c.replace(s("user"), user);
            c.replace(s("cdate"), now);
            c.save_row();
        } else {
            new_row(e.day, number, currency);
        }
        // A dated price holds until the next dated row, so the old one has to be set again a day
        // later. With 100 in force since the 1st and 120 typed on the 10th, the 10th gets 120 and
        // the 11th a new row with 100. If nothing was in force, that row carries 0 and its cell
        // stays empty.
        const xbase::date next = e.day.add_days(1);
        if (!c.seek_fields({org, firm, article, next}, db::seek_mode::exact))
            // the day after keeps what was in force, in that price's own currency
            new_row(next, old, before ? before->pricec : currency);
        s_.execute(s("INSERT INTO s_pricelog (org, firm, article, pricedate, oldprice, newprice, pricec, user, wdate) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {xbase::value(org), xbase::value(firm), xbase::value(article), xbase::value(e.day), xbase::value(old),
                    xbase::value(number), xbase::value(before ? before->pricec : currency), user, now});
        tx.commit();
    } catch (const db::error& err) {
        // The transaction guard has already gone out of scope uncommitted at this point; what
        // remains is to discard the cursor's buffered changes before it is closed.
        c.revert_all();
        failure_ = err.cause().isEmpty() ? QString::fromUtf8(err.what()) : err.cause();
        // A conflicting or duplicate row means somebody else wrote the same prices in between, so
        // it is reported like a changed price. The message is kept in failure_ in both cases.
        return err.code() == db::errc::conflict || err.code() == db::errc::unique ? outcome::changed_meanwhile
                                                                                   : outcome::failed;
    }
    return outcome::written;
}

}  // namespace engines::calendars
