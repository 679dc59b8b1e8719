/*
 * Runs a SELECT only as far as its first row, either to keep the values or to learn that a row
 * exists, and vets field names before they are put into SQL text.
 */
#include "engines/common/first_row.h"

#include <algorithm>
#include <stdexcept>

#include "platform/db/session.h"

namespace engines::common {

std::optional<std::vector<xbase::value>> first_row(db::session& s, const QString& sql, const std::vector<xbase::value>& params)
{
    std::optional<std::vector<xbase::value>> out;
    s.read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
        out = r;
        // Returning false ends the read after one row.
        return false;
    });
    return out;
}

bool any_row(db::session& s, const QString& sql, const std::vector<xbase::value>& params)
{
    bool found = false;
    s.read_rows(sql, params, [&](const std::vector<xbase::value>&) {
        found = true;
        return false;
    });
    return found;
}

QString code_field(const char* field)
{
    const QString name = QString::fromLatin1(field ? field : "");
    // std::all_of is true for an empty range, so the empty name, which a null pointer also
    // becomes, needs its own test; "Org" fails on its capital.
    const bool plain = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
    if (!plain)
        throw std::invalid_argument("not a field name");
    return name;
}

}  // namespace engines::common
