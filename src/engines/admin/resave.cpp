/*
 * Lists one house's reservations by number through a single ordered query, whose date bound lets
 * in either every arrival or those from today's midnight on.
 */
#include "engines/admin/resave.h"

#include "platform/db/session.h"

namespace engines::admin {

std::vector<resave_entry> resave_selection(db::session& s, const framework::house_key& house, bool past_too,
                                           const xbase::date& today)
{
    const QString &org = house.org(), &firm = house.firm();
    std::vector<resave_entry> out;
    if (QStringView(org).trimmed().isEmpty() || QStringView(firm).trimmed().isEmpty())
        return out;
    // A date-time from today's midnight on is an arrival today or later.
    const xbase::datetime from = past_too ? xbase::datetime() : xbase::datetime::from_parts(today);
    // Both cases share this statement and only the bound differs; ident settles the order where
    // two rows carry the same number.
    s.read_cells(QStringLiteral("SELECT reg, ident FROM s_reser WHERE org = ? AND firm = ? AND arrival >= ? ORDER BY reg, ident"),
                 {org, firm, from}, [&](const db::session::cells& row) {
                     out.push_back({row.text(0), row.text(1)});
                     return true;
                 });
    return out;
}

}  // namespace engines::admin
