/*
 * Answers a query by its first row at most: first_row hands that row back, empty when there is
 * none, and any_row only tells whether one exists.
 */
#include "engines/first_row.h"

#include "platform/db/session.h"

namespace engines {

std::optional<std::vector<xbase::value>> first_row(db::session& s, const QString& sql, const std::vector<xbase::value>& params)
{
    std::optional<std::vector<xbase::value>> out;
    s.read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
        out = r;
        // false ends the reading after this row.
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

}  // namespace engines
