/*
 * Applies the guest file's numbering, match code, salutation and address rules to suppliers, and
 * adds the rules for bank data. Numbering works through the caller's counter access and check
 * cursor, while the two match code lookups run their own queries limited to one house. The bank
 * functions first bring numbers into the form payment orders keep, so spacing never decides a
 * comparison or a mask. No supplier row is written here.
 */
#include "engines/accounting/supplier_store.h"

#include "data/schema_loader.h"
#include "engines/accounting/payment_orders.h"
#include "engines/calendars/day_prices.h"
#include "engines/common/first_row.h"
#include "engines/guests/block_numbers.h"
#include "engines/guests/guest_rules.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"

namespace engines::accounting {

namespace {

using xbase::s;
// Shared by increment, draw_number and copy_number. They have to name the same counter and table,
// or copies and new suppliers would be numbered from different series.
const engines::guests::numbered_table suppliers_table{QStringLiteral("suppli"), QStringLiteral("suppli")};

}  // namespace

std::optional<long long> supplier_store::increment(nelv& n) { return engines::guests::counter_increment(n, suppliers_table.counter); }

supplier_store::drawn supplier_store::draw_number(nelv& n, db::cursor& check, const framework::house_key& house)
{
    return engines::guests::draw_free_number(n, check, suppliers_table, house);
}

std::optional<QString> supplier_store::copy_number(nelv& n, db::cursor& check, const framework::house_key& house,
                                                   const QString& current)
{
    return engines::guests::next_in_block(n, check, suppliers_table, house, current);
}

// --- address entry --------------------------------------------------------------------

QString supplier_store::match_default(const QString& text) { return xbase::rtrim(text).toUpper(); }

bool supplier_store::city_sets_match(const QString& matchdef)
{
    // Only these two values stop the city; a blank setting or "1" lets it fill the match code.
    const QString m = matchdef.trimmed();
    return m != u"2" && m != u"3";
}

QStringList supplier_store::match_candidates(const QString& name1, const QString& name2, const QString& city)
{
    // The last two arguments have no supplier counterpart and go in empty, so the suggestions come
    // from the name lines and the city alone.
    return engines::guests::match_suggestions(name1, name2, city, QString(), QString());
}

QString supplier_store::salutation(const QString& descript, const QString& abbr, const QString& name2)
{
    // "Hr" inserts the name; "Fa", "fa" and a blank abbreviation do not, since the test ignores
    // case.
    const QString a = abbr.trimmed();
    // the guests' rule, with the second name line as the only name a supplier has
    const bool inserts = !a.isEmpty() && !a.startsWith(u'F', Qt::CaseInsensitive);
    // "M" serves as the switch that makes the guest rule insert a name. It is passed for every
    // inserting abbreviation, whatever the abbreviation says.
    return engines::guests::build_salutation(descript, inserts ? s("M") : QString(), name2, QString(), QString(), QString());
}

QString supplier_store::country_of(const QString& nation, const QString& home, const QString& descript)
{
    // nations compare as the supplier's nation1 stores them
    static const int nation_w = data::schema_loader::declared_width(s("s_suppli"), s("nation1"));
    // Both sides are padded to the same width, so a home nation given as "D" matches a stored "D
    // ".
    if (xbase::padr(nation, nation_w) == xbase::padr(home, nation_w))
        return {};
    return descript.trimmed().toUpper();
}

std::optional<QString> supplier_store::address_line(const QString& code, const QString& nation, const QString& home,
                                                    const QString& zip, const QString& city, const QString& state)
{
    // The code is trimmed once and passed on in that form. nullopt lets the caller tell "this code
    // composes no line" from a composed line that is empty.
    const QString k = code.trimmed();
    if (k != u"01" && k != u"02" && k != u"03" && k != u"04")
        return std::nullopt;
    return engines::guests::one_line_address(k, nation, home, zip, city, state);
}

QString supplier_store::zip_from_city_row(const QString& nation, const QString& shown, const QString& row_zip)
{
    return engines::guests::zip_of_city_row(nation, shown, row_zip);
}

// --- bank data --------------------------------------------------------------------------

const QStringList& supplier_store::bank_fields()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const QStringList f{s("bank"), s("bankcode"), s("account"), s("accountn"), s("iban"), s("bic")};
    return f;
}

bool supplier_store::bank_right(nelv& n, const QString& user)
{
    // The lookup must precede control(), which reads the row it found. When no row is found the
    // right is granted to every user.
    if (!n.code_list(s("SR"), s("bankright")))
        return true;
    return calendars::day_prices::may_change(n.control(), user);
}

bool supplier_store::iban_changed(const QString& before, const QString& after)
{
    // Letter case is ignored as well: "de12 3456" and "DE123456" are no change and give no reason
    // for a log line.
    return payment_orders::compact(before).toUpper() != payment_orders::compact(after).toUpper();
}

QString supplier_store::masked(const QString& bank_field)
{
    // "DE12 3456 7890" has 12 characters without blanks and shows as eight stars followed by
    // "7890". A number of four characters or fewer becomes all stars, so a short one is not shown
    // whole; an empty one stays empty.
    const QString t = payment_orders::compact(bank_field);
    if (t.size() <= 4)
        return QString(t.size(), u'*');
    return QString(t.size() - 4, u'*') + t.right(4);
}

QString supplier_store::iban_note(const framework::house_key& house, const QString& suppli, const QString& before,
                                  const QString& after, const QString& user)
{
    const QString &org = house.org(), &firm = house.firm();
    // All six texts go into a single arg call, which substitutes in one pass. With chained calls a
    // "%1" inside a supplier number or user name would itself be replaced.
    return s("IBAN of supplier %1/%2 %3 changed by %4: %5 -> %6")
        .arg(org.trimmed(), firm.trimmed(), suppli.trimmed(), user.trimmed(), masked(before), masked(after));
}

std::vector<std::pair<QString, QString>> supplier_store::match_codes(db::session& s, const framework::house_key& house)
{
    const QString &org = house.org(), &firm = house.firm();
    std::vector<std::pair<QString, QString>> out;
    s.read_rows(QStringLiteral("SELECT suppli, match1 FROM s_suppli WHERE org = ? AND firm = ? ORDER BY suppli"),
                {xbase::value(org), xbase::value(firm)}, [&](const std::vector<xbase::value>& v) {
                    // v follows the column order of the SELECT: 0 is the number, 1 the match code.
                    // Returning true asks for the next row.
                    out.emplace_back(v[0].text(), v[1].text());
                    return true;
                });
    return out;
}

QString supplier_store::match_of(db::session& s, const framework::house_key& house, const QString& suppli)
{
    const QString &org = house.org(), &firm = house.firm();
    const auto r = common::first_row(s, QStringLiteral("SELECT match1 FROM s_suppli WHERE org = ? AND firm = ? AND suppli = ?"),
                             {xbase::value(org), xbase::value(firm), xbase::value(suppli)});
    // An empty result means either no such supplier or one with a blank match code; callers cannot
    // tell the two apart.
    return r ? (*r)[0].text().trimmed() : QString();
}

}  // namespace engines::accounting
