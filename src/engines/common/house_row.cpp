/*
 * Reads single fields of a house's s_firm row by organisation and house code. text(), flag() and
 * stored() all go through read() and differ only in what they make of its answers: no row, a row
 * without text, or a text. of_guest_file() goes the other way, from a guest file to its houses.
 */
#include "engines/common/house_row.h"

#include "engines/common/first_row.h"
#include "platform/db/session.h"
#include "platform/xbase/value.h"

namespace engines::common::house_row {

std::optional<QString> read(db::session& s, const framework::house_key& house, const char* field)
{
    // A column name cannot be bound as a parameter, so it enters the text through code_field(),
    // which throws on anything but a plain name.
    const auto r = first_row(s, QStringLiteral("SELECT %1 FROM s_firm WHERE org = ? AND firm = ?").arg(code_field(field)),
                             {xbase::value(house.org()), xbase::value(house.firm())});
    if (!r)
        return std::nullopt;
    return (*r)[0].is_text() ? (*r)[0].text() : QString();
}

QString text(db::session& s, const framework::house_key& house, const char* field)
{
    return read(s, house, field).value_or(QString());
}

bool flag(db::session& s, const framework::house_key& house, const char* field)
{
    // Compared exactly: a missing house, an empty field and "y" all give false.
    return text(s, house, field) == u"Y";
}

bool stored(db::session& s, const framework::house_key& house)
{
    return read(s, house, "firm").has_value();
}

std::vector<framework::house_key> of_guest_file(db::session& s, const framework::house_key& guest_file)
{
    std::vector<framework::house_key> houses;
    s.read_rows(QStringLiteral("SELECT org, firm FROM s_firm WHERE orgc = ? AND firmc = ? ORDER BY org, firm"),
                {xbase::value(guest_file.org()), xbase::value(guest_file.firm())}, [&](const std::vector<xbase::value>& r) {
                    houses.emplace_back(r[0].text(), r[1].text());
                    return true;
                });
    return houses;
}

}  // namespace engines::common::house_row
