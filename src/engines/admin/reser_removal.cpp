/*
 * Marks a reservation's child rows deleted, table by table in one transaction, and leaves the head
 * itself to the caller.
 */
#include "engines/admin/reser_removal.h"

#include "platform/db/session.h"

namespace engines::admin {

long long reser_removal::children(db::session& s, const framework::house_key& house, const QString& ident)
{
    const QString &org = house.org(), &firm = house.firm();
    // One statement text serves all of these, so a table added here needs the columns org, firm
    // and ident.
    static const char* const tables[] = {"s_reser_p",  "s_reser_d",  "s_reser_bo", "s_dates", "s_reser_hq",
                                         "s_reser_pr", "s_reser_cr", "s_reser_a",  "s_reser_pa"};
    db::transaction_guard tx(s);
    long long n = 0;
    const std::vector<xbase::value> key{org, firm, ident};
    for (const char* t : tables)
        n += s.execute(QStringLiteral("DELETE FROM %1 WHERE org = ? AND firm = ? AND ident = ?").arg(QLatin1String(t)), key);
    // Kept apart from the loop because idents here count per type: without the type test, another
    // type's events under the same ident would go too.
    n += s.execute(QStringLiteral("DELETE FROM s_attrevent WHERE org = ? AND firm = ? AND type = 'R' AND ident = ?"),
                   {org, firm, ident});
    tx.commit();
    return n;
}

}  // namespace engines::admin
