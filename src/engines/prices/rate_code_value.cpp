/*
 * Works out what a rate code makes of an article's price on a given day. The standard price in
 * force comes first, then the code's own price row for that day changes it, by a mode taken from
 * the row or else from the installation. What is read for a house, code and article is kept in the
 * object, so asking for many days of one combination does not repeat those reads, and later
 * changes to a code entry are not seen by the same object.
 */
#include "engines/prices/rate_code_value.h"

#include "engines/common/code_slots.h"
#include "engines/prices/guest_prices.h"
#include "framework/house_key.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines::prices {

namespace {

const QString control_sql = QStringLiteral(
    "SELECT control, delete FROM c_code WHERE pool = ? AND form = ? AND field = ? AND code = ?");

}  // namespace

rate_code_value::rate_code_value(db::session& s, QString installation_mode, int round_decimals)
    : s_(s), dated_(s), mode_(std::move(installation_mode)), round_(round_decimals)
{
}

// Rate codes have their price rows under an owner key of this form: "RACK" becomes "X$RACK"
// followed by four blanks.
QString rate_code_value::owner(const QString& code) { return xbase::padr(QStringLiteral("X$") + code.trimmed(), 10); }

const rate_code_value::entry& rate_code_value::code_entry(const QString& code)
{
    // Trimmed, so that "A" and "A " share one entry and one read.
    const QString key = code.trimmed();
    auto it = codes_.find(key);
    if (it != codes_.end())
        return it->second;
    entry e;
    const QString codes = QStringLiteral("c_code");
    s_.read_rows(control_sql,
                 {xbase::value(s_.padded(codes, QStringLiteral("pool"), {})), xbase::value(s_.padded(codes, QStringLiteral("form"), {})),
                  xbase::value(s_.padded(codes, QStringLiteral("field"), QStringLiteral("ratecode"))),
                  xbase::value(s_.padded(codes, QStringLiteral("code"), key))},
                 [&](const std::vector<xbase::value>& r) {
                     // A withdrawn code counts as not listed, and its control text is dropped with
                     // it.
                     e.listed = !(r[1].is_text() && r[1].text() == u"Y");
                     e.control = e.listed && r[0].is_text() ? r[0].text() : QString();
                     return false;
                 });
    // A code that was not found is stored as well, so it is not asked for again.
    return codes_.emplace(key, std::move(e)).first->second;
}

const rate_code_value::reads& rate_code_value::reads_of(const framework::house_key& house, const QString& code,
                                                        const QString& article)
{
    // one look-up per value; the code and article as the caller gives them
    const reads_key key{house.org(), house.firm(), code, article};
    auto it = reads_.constFind(key);
    if (it != reads_.cend())
        return *it;
    reads r;
    // These are pointers into codes_ and dated_, so both must keep their entries in place as they
    // grow.
    r.code = &code_entry(code);
    r.prices = &dated_.prices_of(house, article);
    // The rows of an unlisted code are not read, as on() returns before it would use them.
    if (r.code->listed)
        r.rows = guest_prices::rows_of(s_, owner(code), house, article);
    return *reads_.emplace(key, std::move(r));
}

rate_code_day rate_code_value::on(const framework::house_key& house, const QString& code, const QString& article,
                                  const xbase::date& day)
{
    rate_code_day out;
    // Refers into reads_, so no other combination may be looked up while `r` is in use.
    const reads& r = reads_of(house, code, article);
    out.standard = common::dated_values::memo::in_force(*r.prices, day);
    // Set before the early returns: an unlisted code, or a day without a row of the code, answers
    // with the standard price, or 0 if there is none.
    out.price = out.standard ? out.standard->pricea : xbase::decimal();
    const entry& e = *r.code;
    out.listed = e.listed;
    const QString& control = e.control;
    if (!out.listed)
        return out;
    const guest_prices::price_row* row = guest_prices::valid_in(r.rows, day);
    if (!row)
        return out;
    out.row = true;
    const common::ratecode_control rc(control);
    // The day's letter is looked up only if the row has values for marked days and the code's
    // control names some; otherwise it could not matter.
    const QString marked = guest_prices::has_marked_values(*row) && !rc.blank(rc.sdays)
                               ? dated_.marked_day(house, day)
                               : QString();
    out.value = guest_prices::value_on(*row, day, rc.special_days(), marked);
    // The row's own mode goes before the installation's; a blank one falls back to it.
    const QString m = row->guestpr.trimmed().isEmpty() ? mode_ : row->guestpr;
    out.mode = m.isEmpty() ? u' ' : m.at(0);
    const xbase::decimal list = out.standard ? out.standard->pricea : xbase::decimal();
    // A value of 0 is applied too: a fixed price of 0 is no price (the plan shows none), an
    // amount or percent of 0 leaves the standard price. Only invoicing keeps the standard
    // price for a value of 0, and it has its own reader.
    const QChar kind = out.mode.toUpper();
    out.price = kind == u'P' && out.value.is_zero() ? xbase::decimal() : guest_prices::priced(kind, list, out.value, round_);
    return out;
}

}  // namespace engines::prices
