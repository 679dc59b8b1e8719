/*
 * Prices an article for a day under a rate code. on first takes the day's standard price, which
 * stands if the code is not listed, has no row in force or yields a value of 0. Otherwise the
 * row's base, weekday or special-day value is chosen, the later one winning, and applied in the
 * price mode. Code entries are kept in codes_ for the life of the object; prices and rows are read
 * at every call.
 */
#include "engines/rate_code_value.h"

#include "engines/code_slots.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines {

namespace {

const QString control_sql = QStringLiteral(
    "SELECT control, delete FROM c_code WHERE pool = ? AND form = ? AND field = ? AND code = ?");
// The reader in on picks these columns by position: 0 the base, 1 to 7 the weekdays, 8 to 13 the
// special days, 14 the mode. Descending date with LIMIT 1 gives the latest row not after the day.
const QString row_sql = QStringLiteral(
    "SELECT jdiscount, jdis1, jdis2, jdis3, jdis4, jdis5, jdis6, jdis7, jdisa, jdisb, jdisc, jdisd, jdise, jdisf, guestpr "
    "FROM s_guest_p WHERE guest = ? AND orgc = ? AND firmc = ? AND article = ? AND pricedate <= ? "
    "ORDER BY pricedate DESC LIMIT 1");

// A field that is not numeric becomes 0, which the choice of value treats as not set.
xbase::decimal number_of(const xbase::value& v) { return v.is_numeric() ? v.number() : xbase::decimal(); }

}  // namespace

rate_code_value::rate_code_value(db::session& s, QString installation_mode, int round_decimals)
    : s_(s), mode_(std::move(installation_mode)), round_(round_decimals)
{
}

QString rate_code_value::owner(const QString& code) { return xbase::padr(QStringLiteral("X$") + code.trimmed(), 10); }

// A code without an entry is remembered as not listed, so it is looked up once too. The reference
// stays valid while further codes are added, since a std::map does not move its elements.
const rate_code_value::entry& rate_code_value::code_entry(const QString& code)
{
    const QString key = code.trimmed();
    auto it = codes_.find(key);
    if (it != codes_.end())
        return it->second;
    entry e;
    s_.read_rows(control_sql,
                 {xbase::value(QString(6, u' ')), xbase::value(QString(10, u' ')), xbase::value(xbase::padr(QStringLiteral("ratecode"), 10)),
                  xbase::value(xbase::padr(key, 15))},
                 [&](const std::vector<xbase::value>& r) {
                     e.listed = !(r[1].is_text() && r[1].text() == u"Y");
                     e.control = e.listed && r[0].is_text() ? r[0].text() : QString();
                     return false;
                 });
    return codes_.emplace(key, std::move(e)).first->second;
}

rate_code_day rate_code_value::on(const QString& org, const QString& firm, const QString& code, const QString& article,
                                  const xbase::date& day)
{
    rate_code_day out;
    out.standard = dated_values::price_on(s_, org, firm, article, day);
    out.price = out.standard ? out.standard->pricea : xbase::decimal();
    const entry& e = code_entry(code);
    out.listed = e.listed;
    const QString& control = e.control;
    if (!out.listed)
        return out;
    xbase::decimal base, week[7], special[6];
    QString mode;
    s_.read_rows(row_sql, {xbase::value(owner(code)), xbase::value(org), xbase::value(firm), xbase::value(article), xbase::value(day)},
                 [&](const std::vector<xbase::value>& r) {
                     out.row = true;
                     base = number_of(r[0]);
                     for (int k = 0; k < 7; ++k)
                         week[k] = number_of(r[size_t(1 + k)]);
                     for (int k = 0; k < 6; ++k)
                         special[k] = number_of(r[size_t(8 + k)]);
                     mode = r[14].is_text() ? r[14].text() : QString();
                     return false;
                 });
    if (!out.row)
        return out;
    out.value = base;
    const int wd = dated_values::weekday(day);
    if (wd > 0 && !week[wd - 1].is_zero())
        out.value = week[wd - 1];
    const ratecode_control rc(control);
    // The day's marking is looked up only where a special value could replace the one chosen so
    // far.
    const bool any_special = std::any_of(std::begin(special), std::end(special), [](const xbase::decimal& d) { return !d.is_zero(); });
    if (any_special && !rc.blank(rc.sdays)) {
        const int k = rc.special_day_place(dated_values::marked_day(s_, org, firm, day));
        if (k >= 0 && !special[k].is_zero())
            out.value = special[k];
    }
    const QString m = mode.trimmed().isEmpty() ? mode_ : mode;
    out.mode = m.isEmpty() ? u' ' : m.at(0);
    if (out.value.is_zero())
        return out;
    const xbase::decimal list = out.standard ? out.standard->pricea : xbase::decimal();
    // With a standard price of 80 and a value of 15, "P" gives 15, "V" gives 65 and any other mode
    // 80 - 80 * 15 / 100 = 68. Only the percentage is rounded.
    switch (out.mode.unicode()) {
    case u'P': out.price = out.value; break;
    case u'V': out.price = list - out.value; break;
    default: out.price = (list - list * out.value / xbase::decimal(100)).round(round_); break;
    }
    return out;
}

}  // namespace engines
