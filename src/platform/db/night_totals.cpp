#include "platform/db/night_totals.h"

#include <algorithm>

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

// Parameters 1 to 4 of the reads: the house and the first and last night.
void bind_window(statement& st, session& s, const QString& org, const QString& firm, const xbase::date& first,
                 const xbase::date& last)
{
    const code_page_map& map = code_page_map::get(s.settings().code_page);
    st.bind(1, map.to_store_utf8(xbase::padr(org, 3)));
    st.bind(2, map.to_store_utf8(xbase::padr(firm, 3)));
    st.bind(3, static_cast<long long>(first.jdn()));
    st.bind(4, static_cast<long long>(last.jdn()));
}

}  // namespace

bool night_totals::read(session& s, const QString& org, const QString& firm, const xbase::date& first,
                        const xbase::date& last, int types_read, const std::function<void(const night&)>& on_night)
{
    session::impl& d = detail::access::of(s);
    session::impl::attached& a = days_file(s);
    if (!night_totals_sql::present(*d.conn, a.schema))
        return false;
    const int nt = std::clamp(types_read, 0, types);
    std::string cols = "regdate, bg, be, pg, pe";
    for (int t = 1; t <= nt; ++t)
        cols += ", g" + std::to_string(t);
    for (int t = 1; t <= nt; ++t)
        cols += ", e" + std::to_string(t);
    statement st(*d.conn,
                 "SELECT " + cols + " FROM " + a.schema + "._hq_nights WHERE org = ? AND firm = ? AND regdate BETWEEN ? AND ? ORDER BY regdate",
                 QStringLiteral("_hq_nights"));
    bind_window(st, s, org, firm, first, last);
    night n;
    sqlite3_stmt* p = st.get();
    while (st.step()) {
        n.regdate = xbase::date::from_jdn(sqlite3_column_int64(p, 0));
        n.beds_g = sqlite3_column_int64(p, 1);
        n.beds_e = sqlite3_column_int64(p, 2);
        n.persons_g = sqlite3_column_int64(p, 3);
        n.persons_e = sqlite3_column_int64(p, 4);
        for (int t = 0; t < nt; ++t) {
            n.rt_g[size_t(t)] = sqlite3_column_int64(p, 5 + t);
            n.rt_e[size_t(t)] = sqlite3_column_int64(p, 5 + nt + t);
        }
        on_night(n);
    }
    return true;
}

void night_totals::holders(session& s, const QString& org, const QString& firm, const xbase::date& first,
                           const xbase::date& last, const xbase::date& today, int hour, int types_read,
                           const std::function<void(const holder&)>& on_holder)
{
    session::impl& d = detail::access::of(s);
    session::impl::attached& a = days_file(s);
    std::string allot = "SUM(beds) AS q0", outer = "a.regdate, a.guest_r, a.q0", booked = "h.bg";
    const int nt = std::clamp(types_read, 0, types);
    for (int c = 1; c <= nt; ++c) {
        const std::string n = std::to_string(c);
        allot += ", SUM(rt" + n + ") AS q" + n;
        outer += ", a.q" + n;
        booked += ", h.g" + n;
    }
    // The allotment rows come through the partial index of the allotment rows, each
    // holder's bookings of the night from their sums kept with the totals.
    const std::string t = a.schema + ".s_reser_d";
    statement st(*d.conn,
                 "SELECT " + outer + ", " + booked + " FROM (SELECT regdate, guest_r, " + allot + " FROM " + t
                     + " INDEXED BY s_reser_d__allot WHERE quota = '0' AND _del = 0 AND org = ?1 AND firm = ?2"
                       " AND regdate BETWEEN ?3 AND ?4"
                       " AND NOT ((qdays <> 0 OR qhours <> 0) AND (regdate - qdays < ?5 OR (regdate - qdays = ?5 AND qhours <= ?6)))"
                       " GROUP BY regdate, guest_r) a JOIN " + a.schema + "._hq_night_holders h ON h.org = ?1 AND h.firm = ?2"
                       " AND h.regdate = a.regdate AND h.guest_r = a.guest_r ORDER BY a.regdate, a.guest_r",
                 QStringLiteral("s_reser_d"));
    bind_window(st, s, org, firm, first, last);
    st.bind(5, static_cast<long long>(today.jdn()));
    st.bind(6, static_cast<long long>(hour));
    holder h;
    sqlite3_stmt* p = st.get();
    while (st.step()) {
        h.regdate = xbase::date::from_jdn(sqlite3_column_int64(p, 0));
        h.guest_r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(p, 1)), sqlite3_column_bytes(p, 1));
        h.allot_beds = sqlite3_column_int64(p, 2);
        for (int c = 0; c < nt; ++c)
            h.allot_rt[size_t(c)] = sqlite3_column_int64(p, 3 + c);
        h.booked_beds = sqlite3_column_int64(p, 3 + nt);
        for (int c = 0; c < nt; ++c)
            h.booked_rt[size_t(c)] = sqlite3_column_int64(p, 4 + nt + c);
        on_holder(h);
    }
}

std::vector<xbase::date> night_totals::nights_of(session& s, const QString& org, const QString& firm, const xbase::date& first,
                                                 const xbase::date& last, const QString& guest_r)
{
    session::impl& d = detail::access::of(s);
    session::impl::attached& a = days_file(s);
    statement st(*d.conn,
                 "WITH RECURSIVE n(d) AS (SELECT ?3 UNION ALL SELECT d + 1 FROM n WHERE d < ?4) SELECT d FROM n WHERE EXISTS "
                 "(SELECT 1 FROM " + a.schema + ".s_reser_d WHERE _del = 0 AND org = ?1 AND firm = ?2 AND regdate = n.d AND guest_r = ?5)",
                 QStringLiteral("s_reser_d"));
    bind_window(st, s, org, firm, first, last);
    st.bind(5, code_page_map::get(s.settings().code_page).to_store_utf8(xbase::padr(guest_r, 10)));
    std::vector<xbase::date> out;
    while (st.step())
        out.push_back(xbase::date::from_jdn(sqlite3_column_int64(st.get(), 0)));
    return out;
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
