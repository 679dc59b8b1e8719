#include "engines/sync/price_upload.h"

#include <map>
#include <vector>

#include "engines/common/code_slots.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/channel_request.h"
#include "engines/sync/house_prices.h"
#include "engines/sync/rate_plans.h"
#include "engines/sync/run_context.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/upload_fields.h"

namespace engines::sync {

namespace {

using xbase::s;

// Article codes travel with "*" for "+" and "_" for "-".
QString sent_code(const QString& article) { return upload_fields::cleaned(xbase::rtrim(article), u"+-", u"*_", u'%'); }

// Whether a row of `table` of the house was written or changed since `since` less `slack`
// seconds.
bool changed_since(db::session& look, run_context& run, const char* table, const xbase::datetime& since, int slack)
{
    db::cursor& c = run.connection();
    const std::vector<xbase::value> params{xbase::value(c.text(s("org"))), xbase::value(c.text(s("firm"))),
                                           xbase::value(since.add_seconds(-slack)), xbase::value(since.add_seconds(-slack))};
    bool found = false;
    look.read_cells(s("SELECT org FROM ") + s(table) + s(" WHERE org = ? AND firm = ? AND (wdate >= ? OR cdate >= ?) LIMIT 1"),
                    params, [&](const db::session::cells&) {
                        found = true;
                        return false;
                    });
    return found;
}

// Whether the house's prices or closing periods changed since the stamp. A price row deleted
// since counts too (its deletion stamps it): it is sought in a session of its own that shows
// deleted rows, since showing them in the run's would move the run's cursors.
bool prices_changed(run_context& run, const xbase::datetime& since)
{
    if (since.empty())
        return true;
    db::session_options o = run.session().options();
    o.show_deleted = true;
    db::session look(run.session().inst_ptr(), o);
    if (changed_since(look, run, "s_pricelist", since, 900) || changed_since(look, run, "s_closed", since, 240))
        return true;
    // a price row deleted since: the queries leave deleted rows out, a cursor that shows them
    // walks the house's rows
    db::cursor& c = look.open(s("s_pricelist"), s("s_pricelist"));
    c.set_order(s("lkey"));
    const xbase::datetime from = since.add_seconds(-900);
    const int wdate = c.field_index(s("wdate")), cdate = c.field_index(s("cdate"));
    bool found = false;
    c.scan_key({xbase::value(run.connection().text(s("org"))), xbase::value(run.connection().text(s("firm")))}, [&](db::cursor& r) {
        found = r.is_deleted() && (r.get_datetime(cdate) >= from || r.get_datetime(wdate) >= from);
        return !found;
    });
    return found;
}

QString closing_periods(run_context& run)
{
    db::cursor& c = run.connection();
    const xbase::date today = os::clock::hotel_day(framework::g().inst.g_hotelday);
    QStringList out;
    run.session().read_cells(s("SELECT dfrom, dto FROM s_closed WHERE org = ? AND firm = ? AND dfrom >= ? ORDER BY dfrom"),
                             {xbase::value(c.text(s("org"))), xbase::value(c.text(s("firm"))),
                              xbase::value(xbase::date::from_ymd(today.year() - 1, 1, 1))},
                             [&](const db::session::cells& r) {
                                 out << xbase::dtos(r.date(0)) + u'-' + xbase::dtos(r.date(1));
                                 return true;
                             });
    return out.join(u';');
}

// The guarantee codes' restrictions, taken by their slots from a copy of the control string
// in which "&", ";" and "!" (and what else a raw body cannot carry) are "?" and the characters
// 166 and 215 are left out, so the positions after them move forward.
QString restrictions(run_context& run)
{
    using g = engines::common::guarantee_control;
    static const engines::common::control_slot* sent[] = {&g::ratecode,  &g::minlead,   &g::maxlead,   &g::minstay,  &g::minstayth,
                                                  &g::maxstay,   &g::maxstayth, &g::cta,       &g::ctd,      &g::closedout,
                                                  &g::maxpeople, &g::minpeople, &g::termscxl,  &g::canceld1, &g::cancelp1,
                                                  &g::canceld2,  &g::cancelp2,  &g::canceld3,  &g::cancelp3, &g::canceld4,
                                                  &g::cancelp4};
    nelv& config = run.config();
    QStringList records;
    for (bool on = config.code_list(s("SR"), s("guarantee")); on; on = config.code_list(s("NR"), s("guarantee"))) {
        const db::cursor& code = config.c_code();
        const QString name = code.text(s("code")).trimmed();
        if (name.isEmpty() || code.text(s("disable")) == u"Y" || code.text(s("delete")) == u"Y")
            continue;
        QString copy = upload_fields::cleaned(config.control(), u"&;!", u"???", u'?');
        copy.remove(QChar(166)).remove(QChar(215));
        const g control(copy);
        QStringList fields{name};
        for (const engines::common::control_slot* slot : sent)
            fields << control.trimmed(*slot);
        records << fields.join(u';');
    }
    return records.join(u'!');
}

}  // namespace

// The house's price rows not marked deleted (formula prices from this year on), in article and
// day order, with the rate-plan series after them; the articles with their names.
price_lists price_upload_lists(run_context& run, house_prices& prices)
{
    db::cursor& c = run.connection();
    const QString org = c.text(s("org")), firm = c.text(s("firm"));
    std::map<QString, QString> names;
    run.session().read_cells(s("SELECT article, artd1 FROM s_article WHERE org = ? AND firm = ?"),
                             {xbase::value(org), xbase::value(firm)}, [&](const db::session::cells& r) {
                                 names.emplace(r.text(0), r.text(1, true));
                                 return true;
                             });
    const xbase::date today = os::clock::hotel_day(framework::g().inst.g_hotelday);
    const xbase::date this_year = xbase::date::from_ymd(today.year(), 1, 1);
    price_lists out;
    QStringList entries, articles;
    std::map<QString, std::vector<xbase::date>> days;
    QString last_article;
    bool any = false;
    run.session().read_cells(s("SELECT article, pricedate, pricea, pricec, pfunction FROM s_pricelist "
                               "WHERE org = ? AND firm = ? AND delete <> 'Y' ORDER BY article, pricedate"),
                             {xbase::value(org), xbase::value(firm)}, [&](const db::session::cells& r) {
        const QString article = r.text(0);
        const xbase::date day = r.date(1);
        if (!r.text(4, true).isEmpty() && day < this_year)
            return true;  // a formula of an earlier year
        const QString code = sent_code(article);
        entries << code + u'!' + xbase::dtos(day) + upload_fields::cents(prices.in_house_currency(r.number(2), r.text(3)));
        days[article].push_back(day);
        if (!any || article != last_article) {
            const auto it = names.find(article);
            articles << code + u'!' + (it == names.end() ? QString() : upload_fields::cleaned(it->second, u";&", u",X"));
            last_article = article;
            any = true;
        }
        return true;
    });
    rate_plans plans(run, prices, days);
    for (const rate_plans::row& p : plans.getrateplans())
        entries << sent_code(p.article) + u'!' + xbase::dtos(p.pricedate) + upload_fields::cents(p.pricea);
    out.prices = entries.join(u';');
    out.articles = articles.join(u';');
    return out;
}


int internet_one_upload_prices(run_context& run)
{
    const xbase::datetime begun = os::clock::now_value();
    const xbase::datetime last = run.connection().get_datetime(run.connection().field_index(s("lastpdate")));
    if (!prices_changed(run, last))
        return 1;
    run.status(status_line(run, s("7")));

    house_prices prices(run);
    const price_lists lists = price_upload_lists(run, prices);
    channel_request fields;
    if (!upload_fields::add_login(run, fields))
        return -1;
    fields.add(s("prices"), lists.prices);
    fields.add(s("articles"), lists.articles);
    fields.add(s("closedt"), closing_periods(run));
    fields.add(s("restrictions"), restrictions(run));
    fields.add(s("endofdata"), s("YES"), false);
    if (!post_form(run, fields, {s("in_path_pr"), QByteArrayLiteral("UTF-8"), in_error::no_bookings, {}}))
        return -1;
    if (!upload_fields::stamp_connection(run, s("lastpdate"), begun))
        return -1;
    run.status_line(s(" ok."), 1);
    return 1;
}

}  // namespace engines::sync
