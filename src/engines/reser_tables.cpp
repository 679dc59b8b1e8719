/*
 * Keeps the cursors of the tables a reservation's save works on in one fixed sequence and finds
 * them by alias. The list in aliases() gives a table its index, and order_of, the cursor array and
 * in_order go by that index. open() opens what the session lacks; the constructor then collects
 * pointers to the session's cursors, so the session has to outlive the object.
 */
#include "engines/reser_tables.h"

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"

namespace reservation {

const std::array<QString, reser_tables::count>& reser_tables::aliases()
{
    static const std::array<QString, count> names{
        QStringLiteral("s_reser"),    QStringLiteral("s_reser_p"),  QStringLiteral("s_reser_hq"),
        QStringLiteral("s_reser_bo"), QStringLiteral("s_dates"),    QStringLiteral("s_spool"),
        QStringLiteral("s_reser_d"),  QStringLiteral("s_reser_cr"), QStringLiteral("s_reser_pr"),
        QStringLiteral("s_journal"),  QStringLiteral("s_jhead"),    QStringLiteral("c_number"),
        QStringLiteral("s_reser_a"),  QStringLiteral("s_guest_st"), QStringLiteral("s_reser_pa"),
        QStringLiteral("s_attrevent")};
    return names;
}

const QString& reser_tables::order_of(int i)
{
    static const QString lkey = QStringLiteral("lkey"), ident = QStringLiteral("ident");
    const QString& a = aliases()[size_t(i)];
    return a == u"s_journal" || a == u"s_jhead" || a == u"s_guest_st" ? ident : lkey;
}

reser_tables::reser_tables(db::session& s)
{
    for (int i = 0; i < count; ++i)
        c[size_t(i)] = &s.at(aliases()[size_t(i)]);
}

void reser_tables::open(db::session& s)
{
    for (int i = 0; i < count; ++i) {
        const QString& a = aliases()[size_t(i)];
        // A table the session already has open keeps its present order and buffering; only one
        // opened here gets table buffering and the order from order_of.
        if (s.is_open(a))
            continue;
        db::cursor& k = s.open(a, a, db::buffering::table);
        k.set_order(order_of(i));
    }
}

db::cursor& reser_tables::at(const QString& alias) const
{
    for (int i = 0; i < count; ++i)
        if (aliases()[size_t(i)] == alias)
            return *c[size_t(i)];
    throw db::error(db::errc::not_found, alias, {}, QStringLiteral("not a table of the reservation's save"));
}

std::vector<db::cursor*> reser_tables::in_order() const
{
    return {c.begin(), c.end()};
}

}  // namespace reservation
