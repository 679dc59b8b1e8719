#include "platform/db/night_totals.h"

#include "platform/db/internal/code_page_map.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/night_totals_sql.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace db {

namespace {

const QString& days_database() { static const QString n = QStringLiteral("hqvar"); return n; }

session::impl::attached& days_file(session& s)
{
    return detail::access::of(s).attach(s.inst().database_file(days_database()));
}

}  // namespace

bool night_totals::read(session& s, const QString& org, const QString& firm, const xbase::date& first,
                        const xbase::date& last, const std::function<void(const night&)>& on_night)
{
    session::impl& d = detail::access::of(s);
    session::impl::attached& a = days_file(s);
    if (!night_totals_sql::present(*d.conn, a.schema))
        return false;
    std::string cols = "regdate, bg, be, pg, pe";
    for (int t = 1; t <= types; ++t)
        cols += ", g" + std::to_string(t);
    for (int t = 1; t <= types; ++t)
        cols += ", e" + std::to_string(t);
    statement st(*d.conn,
                 "SELECT " + cols + " FROM " + a.schema + "._hq_nights WHERE org = ? AND firm = ? AND regdate BETWEEN ? AND ? ORDER BY regdate",
                 QStringLiteral("_hq_nights"));
    const code_page_map& map = code_page_map::get(s.settings().code_page);
    st.bind(1, map.to_store_utf8(xbase::padr(org, 3)));
    st.bind(2, map.to_store_utf8(xbase::padr(firm, 3)));
    st.bind(3, static_cast<long long>(first.jdn()));
    st.bind(4, static_cast<long long>(last.jdn()));
    night n;
    sqlite3_stmt* p = st.get();
    while (st.step()) {
        n.regdate = xbase::date::from_jdn(sqlite3_column_int64(p, 0));
        n.beds_g = sqlite3_column_int64(p, 1);
        n.beds_e = sqlite3_column_int64(p, 2);
        n.persons_g = sqlite3_column_int64(p, 3);
        n.persons_e = sqlite3_column_int64(p, 4);
        for (int t = 0; t < types; ++t) {
            n.rt_g[size_t(t)] = sqlite3_column_int64(p, 5 + t);
            n.rt_e[size_t(t)] = sqlite3_column_int64(p, 5 + types + t);
        }
        on_night(n);
    }
    return true;
}

long long night_totals::check(session& s)
{
    session::impl& d = detail::access::of(s);
    session::impl::attached& a = days_file(s);
    if (!night_totals_sql::present(*d.conn, a.schema))
        return 0;
    return night_totals_sql::mismatches(*d.conn, a.schema);
}

void night_totals::rebuild(session& s)
{
    session::impl& d = detail::access::of(s);
    session::impl::attached& a = days_file(s);
    if (!night_totals_sql::present(*d.conn, a.schema))
        return;
    transaction_guard tx(s, QStringLiteral("_hq_nights"));
    night_totals_sql::rebuild(*d.conn, a.schema);
    tx.commit();
}

}  // namespace db
