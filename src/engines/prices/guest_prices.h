// guest_prices: the rules of the guest special prices (s_guest_p), for every reader alike:
// the invoice prices a bill line by them, the guest form's price grid shows them. Which row
// of an owner, price house and article is valid on a day, what the row gives on that day
// (weekday and marked-day values over the base value), how its mode reads against the
// installation default, what price a value makes of a base price, and the order in which
// the invoice asks the owners (the guest's rate code, the guest, the rate code of the
// guarantee, the guest category).
//
// Owners are a guest number, "X#X" + guest category or "X$" + rate code, as wide as
// s_guest_p's guest.
// A row is found by the newest valid-from date not after the day; no row before the day
// is no agreement.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::prices::guest_prices {

// The article of a rate-code row, as s_guest_p stores it.
QString rate_article(const db::session& s);
// The pseudo guests of a guest category and of a rate code, as s_guest_p stores them.
QString category_owner(const db::session& s, const QString& code);
QString rate_owner(const db::session& s, const QString& code);

struct price_row {
    xbase::date pricedate;
    xbase::decimal jdiscount;
    std::array<xbase::decimal, 7> jdis{};   // Monday .. Sunday
    std::array<xbase::decimal, 6> jdisx{};  // marked-day types 1..6 of the owner's letters
    QString guestpr, ratecode;
};

// The rows of owner + price house (`guest_file`) + article, oldest valid-from date first (deleted rows
// left out).
std::vector<price_row> rows_of(db::session& s, const QString& owner, const framework::house_key& guest_file,
                               const QString& article);
// The articles of `house` that take guest prices (guestp "Y"), neither payments nor
// deleted nor disabled, in article order: the number, the first description (right-trimmed)
// and the VAT code.
struct priced_article {
    QString article, name, vat;
};
std::vector<priced_article> priced_articles(db::session& s, const framework::house_key& house);
// Article `article` (8 characters) of `house` takes guest prices.
bool takes_guest_prices(db::session& s, const framework::house_key& house, const QString& article);

// The row of `rows` (oldest first) valid on `day`, nullptr when none.
const price_row* valid_in(const std::vector<price_row>& rows, const xbase::date& day);
// The row valid on `day`, read with one query.
std::optional<price_row> valid_row(db::session& s, const QString& owner, const framework::house_key& guest_file,
                                   const QString& article, const xbase::date& day);

// What a row gives on `day`: the base value, replaced by a non-zero weekday value, that by
// the non-zero value of the marked day's type. `letters` are the owner's special-day
// letters, `marked` the day type of the price house on that day (blank: no marked day).
xbase::decimal value_on(const price_row& row, const xbase::date& day, const QString& letters, const QString& marked);
// Whether the value of a marked day can matter (one of jdisa .. jdisf is not 0).
bool has_marked_values(const price_row& row);

// A row's mode read against the default (g_guestpr): kind 'P' price, 'V' amount off, 'D'
// line discount, '%' percent off; net: the grid shows net list prices (kind 'P' only).
struct mode {
    QChar kind = u'%';
    bool net = false;
};
mode mode_of(const QString& guestpr, const QString& default_mode);

// The price a value makes of the base price: 0 leaves the base price; 'P' the value; 'V'
// the base less the value; any other kind (line discount 'D' included, which the grid shows
// as a percentage) the base less the percentage, rounded to `roundd` decimals.
xbase::decimal priced(QChar kind, const xbase::decimal& base, const xbase::decimal& value, int roundd);
// A list price without its VAT at `rate` percent (0: unchanged).
xbase::decimal net_of(const xbase::decimal& price, const xbase::decimal& rate);
// What a bill line takes from a value: its price, and the line discount in mode 'D' (a
// value from -9.99 to 99.99; beyond that none).
struct line_effect {
    xbase::decimal price;
    std::optional<xbase::decimal> discount;
};
line_effect on_line(QChar kind, const xbase::decimal& list, const xbase::decimal& value, int roundd);

// The row that prices an article for reservation guest `guest` (the invoice's order):
// the guest's rate-code assignment, the guest's own row (a non-zero base value, newer than
// the assignment), the assigned rate code's row, the guarantee's rate code's row, the guest
// category's row. `valid` answers the valid row of an owner and article on the service day;
// `guest` is the reservation's guest as stored, the owners are padded as `s` declares them.
// `category` gives the guest category, asked only when every owner before it has no row
// (finding it may read the guest).
struct chosen {
    QString owner;
    price_row row;
};
using lookup = std::function<std::optional<price_row>(const QString& owner, const QString& article)>;
std::optional<chosen> choose(const db::session& s, const lookup& valid, const QString& guest, const QString& article,
                             const QString& guarantee_rate, const std::function<QString()>& category);

// The period a date selection's control text names (code list "datesel"): "*A" every
// date, "*M(0)" / "*M(-1)" this or the previous month, "*Y(0)" / "*Y(-1)" this or the
// previous year, otherwise two date expressions around "#". nullopt when the text names
// none (no "#", an expression that gives no date).
std::optional<std::pair<xbase::date, xbase::date>> datesel(const QString& control, const xbase::date& today);

}  // namespace engines::prices::guest_prices
