/*
 * Reads the per-night totals and the day rows of one house over a window of nights, and hands them
 * on as day numbers and stored integers turned into small structs. The methods reach the attached
 * file through days_file, and the window reads share bind_window, which gives parameters 1 to 4
 * the same meaning in each text; further parameters start at 5. Texts that sql_of keeps are told
 * apart by a read number. The methods that need nothing but the totals ask present() first and do
 * nothing without them.
 */
#include "platform/db/night_totals.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    return detail::access::of(s).database(s.inst(), days_database());
}

// The database holds the totals (its script ran).
bool present(session::impl& d, const session::impl::attached& a)
{
    return d.pg ? night_totals_sql::present(*d.st, days_database()) : night_totals_sql::present(*d.conn, a.bare);
}

// Parameters 1 to 4 of the reads: the house and the first and last night. A count binds one
// house to each of its reads: its padded bytes are made again only for another house,
// installation or code page.
void bind_window(statement& st, session& s, const QString& org, const QString& firm, const xbase::date& first,
                 const xbase::date& last)
{
    struct house_bytes {
        const installation* inst = nullptr;
        const code_page_map* map = nullptr;
        QString org, firm;
        QByteArray org_bytes, firm_bytes;
    };
    // One entry per thread, so no lock is needed. The two pointers are only compared, not
    // followed.
    thread_local house_bytes last_house;
    const code_page_map& map = code_page_map::get(s.settings().code_page);
    house_bytes& h = last_house;
    if (h.inst != &s.inst() || h.map != &map || h.org != org || h.firm != firm) {
        // The entry is made invalid first and inst is set last: if padding or conversion throws
        // halfway, the null pointer matches no session, and the next call makes the bytes again
        // instead of binding a mix of two houses.
        h.inst = nullptr;
        h.org_bytes = map.to_store_utf8(s.padded(QStringLiteral("s_reser_d"), QStringLiteral("org"), org));
        h.firm_bytes = map.to_store_utf8(s.padded(QStringLiteral("s_reser_d"), QStringLiteral("firm"), firm));
        h.org = org;
        h.firm = firm;
        h.map = &map;
        h.inst = &s.inst();
    }
    st.bind(1, h.org_bytes);
    st.bind(2, h.firm_bytes);
    // Nights are bound as plain day numbers, which lets the statements compare them, subtract
    // qdays from them and count them up by one.
    st.bind(3, static_cast<long long>(first.jdn()));
    st.bind(4, static_cast<long long>(last.jdn()));
}

// The text of a read, made once for its file's schema, the types it reads and the store: a
// count asks it at every call.
template <class Make>
const std::string& sql_of(int read, const std::string& schema, int types_read, bool pg, Make&& make)
{
    struct made {
        int read;
        std::string schema;
        int types;
        bool pg;
        std::string sql;
    };
    // The key must hold everything the text depends on, since make() runs only on a miss. The read
    // numbers in use are 0 (read), 1 and 2 (holders), 3 (read_booked) and 4 (segment_nights); a
    // new text needs a number of its own, or it would be given another read's statement.
    thread_local std::vector<made> texts;
    for (const made& m : texts)
        if (m.read == read && m.types == types_read && m.pg == pg && m.schema == schema)
            return m.sql;
    // Keeps the linear search short and the memory bounded: a full list is dropped whole and fills
    // again with the texts still asked for.
    if (texts.size() >= 64)
        texts.clear();
    texts.push_back({read, schema, types_read, pg, make()});
    // The reference points into the vector. A later call that adds a text may move or clear the
    // entries, so it is good only until then.
    return texts.back().sql;
}

}  // namespace

bool night_totals::read(session& s, const QString& org, const QString& firm, const xbase::date& first,
                        const xbase::date& last, int types_read, const std::function<void(const night&)>& on_night)
{
    session::impl& d = detail::access::of(s);
    session::impl::attached& a = days_file(s);
    if (!present(d, a))
        return false;
    // The clamp keeps the column loops inside the arrays of 15: 20 becomes 15, and -3 becomes 0,
    // which reads only the fixed columns.
    const int nt = std::clamp(types_read, 0, types);
    // The column order is what the reading loop counts on: five fixed columns at 0 to 4, then all
    // g, then all e. With nt = 3 the g columns are 5 to 7 and the e columns 8 to 10. The columns
    // pg and pe hold persons and have nothing to do with d.pg, the store.
    const std::string& sql = sql_of(0, a.schema, nt, d.pg != nullptr, [&] {
        std::string cols = "regdate, bg, be, pg, pe";
        for (int t = 1; t <= nt; ++t)
            cols += ", g" + std::to_string(t);
        for (int t = 1; t <= nt; ++t)
            cols += ", e" + std::to_string(t);
        return "SELECT " + cols + " FROM " + a.schema + "._hq_nights WHERE org = ? AND firm = ? AND regdate BETWEEN ? AND ? ORDER BY regdate";
    });
    statement st(*d.st, sql, QStringLiteral("_hq_nights"));
    bind_window(st, s, org, firm, first, last);
    // One struct serves all rows. Types from nt on are never written and keep their initial 0; a
    // callback that wants to keep a night has to copy it.
    night n;
    prepared& p = st.prep();
    while (st.step()) {
        n.regdate = xbase::date::from_jdn(p.column_int(0));
        n.beds_g = p.column_int(1);
        n.beds_e = p.column_int(2);
        n.persons_g = p.column_int(3);
        n.persons_e = p.column_int(4);
        for (int t = 0; t < nt; ++t) {
            n.rt_g[size_t(t)] = p.column_int(5 + t);
            n.rt_e[size_t(t)] = p.column_int(5 + nt + t);
        }
        on_night(n);
    }
    return true;
}

bool night_totals::read_booked(session& s, const QString& org, const QString& firm, const xbase::date& first,
                               const xbase::date& last, int types_read, const std::function<void(const booked&)>& on_night)
{
    session::impl& d = detail::access::of(s);
    session::impl::attached& a = days_file(s);
    if (!present(d, a))
        return false;
    const int nt = std::clamp(types_read, 0, types);
    // the sums in the statement: half the columns stepped and handed over
    const std::string& sql = sql_of(3, a.schema, nt, d.pg != nullptr, [&] {
        // With nt = 2 the columns are regdate, beds, type 1 and type 2, at 0 to 3; the loop below
        // reads type t at 2 + t.
        std::string cols = "regdate, bg + be";
        for (int t = 1; t <= nt; ++t)
            cols += ", g" + std::to_string(t) + " + e" + std::to_string(t);
        return "SELECT " + cols + " FROM " + a.schema + "._hq_nights WHERE org = ? AND firm = ? AND regdate BETWEEN ? AND ? ORDER BY regdate";
    });
    statement st(*d.st, sql, QStringLiteral("_hq_nights"));
    bind_window(st, s, org, firm, first, last);
    booked n;
    prepared& p = st.prep();
    while (st.step()) {
        n.regdate = xbase::date::from_jdn(p.column_int(0));
        n.beds = p.column_int(1);
        for (int t = 0; t < nt; ++t)
            n.rt[size_t(t)] = p.column_int(2 + t);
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
    const int nt = std::clamp(types_read, 0, types);
    // Two range reads in the same order, merged here: the allotment rows through their
    // partial index, each holder's bookings of the night from their sums kept with the
    // totals. (A join would descend the holders' table once per holder night.)
    statement q(*d.st, sql_of(1, a.schema, nt, d.pg != nullptr, [&] {
                    std::string allot = "SUM(beds)";
                    for (int c = 1; c <= nt; ++c)
                        allot += ", SUM(rt" + std::to_string(c) + ")";
                    // The NOT term drops released rows. For night 100 with qdays 3 the release day
                    // is 97: on day 97 with qhours 18 the row still counts at hour 17 and is gone
                    // at hour 18, and from day 98 on it is gone at any hour. With qdays and qhours
                    // both 0 the first part is false, so the row stays. GROUP BY leaves one row
                    // per night and guest, which the merge needs.
                    return "SELECT regdate, guest_r, " + allot + " FROM " + a.schema + ".s_reser_d"
                           + (d.pg ? "" : " INDEXED BY s_reser_d__allot")
                           + " WHERE quota = '0' AND _del = 0 AND org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4"
                             " AND NOT ((qdays <> 0 OR qhours <> 0) AND (regdate - qdays < ?5 OR (regdate - qdays = ?5 AND qhours <= ?6)))"
                             " GROUP BY regdate, guest_r ORDER BY regdate, guest_r";
                }),
                QStringLiteral("s_reser_d"));
    bind_window(q, s, org, firm, first, last);
    q.bind(5, static_cast<long long>(today.jdn()));
    q.bind(6, static_cast<long long>(hour));
    statement g(*d.st, sql_of(2, a.schema, nt, d.pg != nullptr, [&] {
                    std::string booked = "bg";
                    for (int c = 1; c <= nt; ++c)
                        booked += ", g" + std::to_string(c);
                    return "SELECT regdate, guest_r, " + booked + " FROM " + a.schema + "._hq_night_holders"
                           " WHERE org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4 ORDER BY regdate, guest_r";
                }),
                QStringLiteral("_hq_night_holders"));
    bind_window(g, s, org, firm, first, last);
    prepared& p = q.prep();
    prepared& b = g.prep();
    auto guest_of = [](prepared& st) { return std::string_view(st.column_text(1), size_t(st.column_bytes(1))); };
    // Where the holders' read stands against an allotment row: <0 before it, 0 on it. It
    // starts at the first allotment row: a window without open allotment (most) reads no
    // holder.
    bool started = false, more = false;
    // Compares the night first, then the guest number byte by byte. The merge holds only while
    // both statements sort in this same order, so a change to either ORDER BY has to be made here
    // too.
    auto against = [&](long long night, std::string_view guest) {
        const long long bn = b.column_int(0);
        if (bn != night)
            return bn < night ? -1 : 1;
        const int c = guest_of(b).compare(guest);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    };
    holder h;
    while (q.step()) {
        const long long night = p.column_int(0);
        // A view into the current row of q, good until q steps again; stepping g in between does
        // not touch it.
        const std::string_view guest = guest_of(p);
        if (!std::exchange(started, true))
            more = g.step();
        // Skips holders without an allotment row and stops on or past the wanted one. With
        // allotments A and C and holders B and C of one night, A stops at B and gets no bookings;
        // C then steps over B and matches. A holder past the row is kept for the next one, and
        // once g has run out it is not stepped again.
        while (more && against(night, guest) < 0)
            more = g.step();
        const bool kept = more && against(night, guest) == 0;
        h.regdate = xbase::date::from_jdn(night);
        h.guest_r = QString::fromUtf8(guest.data(), qsizetype(guest.size()));
        h.allot_beds = p.column_int(2);
        // The zeros must be written, here and for the types: h is reused, and without them a
        // holder without bookings would show those of the row before.
        h.booked_beds = kept ? b.column_int(2) : 0;
        for (int c = 0; c < nt; ++c) {
            h.allot_rt[size_t(c)] = p.column_int(3 + c);
            h.booked_rt[size_t(c)] = kept ? b.column_int(3 + c) : 0;
        }
        on_holder(h);
    }
}

void night_totals::segment_nights(session& s, const QString& org, const QString& firm, const QString& ident, int position,
                                  const xbase::date& first, const xbase::date& last,
                                  const std::function<void(const xbase::date&, const QString&)>& on_row)
{
    session::impl& d = detail::access::of(s);
    session::impl::attached& a = days_file(s);
    // The type count in the key is 0, as this text has no type columns. Its parameters go by
    // number, not by place, so ?5 and ?6 may stand before ?3 and ?4.
    statement st(*d.st, sql_of(4, a.schema, 0, d.pg != nullptr, [&] {
                     return "SELECT regdate, guest_r FROM " + a.schema + ".s_reser_d WHERE _del = 0 AND org = ?1 AND firm = ?2"
                            " AND ident = ?5 AND position = ?6 AND regdate BETWEEN ?3 AND ?4";
                 }),
                 QStringLiteral("s_reser_d"));
    bind_window(st, s, org, firm, first, last);
    const code_page_map& map = code_page_map::get(s.settings().code_page);
    // Padded and converted like the house in bind_window, so that the comparison is made with the
    // bytes as they are stored.
    st.bind(5, map.to_store_utf8(s.padded(QStringLiteral("s_reser_d"), QStringLiteral("ident"), ident)));
    st.bind(6, static_cast<long long>(position));
    prepared& p = st.prep();
    while (st.step())
        on_row(xbase::date::from_jdn(p.column_int(0)), map.from_store(p.column_text(1), p.column_bytes(1)));
}

std::vector<xbase::date> night_totals::nights_of(session& s, const QString& org, const QString& firm, const xbase::date& first,
                                                 const xbase::date& last, const QString& guest_r)
{
    session::impl& d = detail::access::of(s);
    session::impl::attached& a = days_file(s);
    // The recursive part lists the window's nights, 100, 101, 102 for a window from 100 to 102,
    // and EXISTS probes each one. A night therefore comes out once, however many day rows the
    // guest has on it.
    statement st(*d.st,
                 "WITH RECURSIVE n(d) AS (SELECT ?3 UNION ALL SELECT d + 1 FROM n WHERE d < ?4) SELECT d FROM n WHERE EXISTS "
                 "(SELECT 1 FROM " + a.schema + ".s_reser_d WHERE _del = 0 AND org = ?1 AND firm = ?2 AND regdate = n.d AND guest_r = ?5)",
                 QStringLiteral("s_reser_d"));
    bind_window(st, s, org, firm, first, last);
    st.bind(5, code_page_map::get(s.settings().code_page).to_store_utf8(s.padded(QStringLiteral("s_reser_d"), QStringLiteral("guest_r"), guest_r)));
    std::vector<xbase::date> out;
    while (st.step())
        out.push_back(xbase::date::from_jdn(st.column_int(0)));
    return out;
}

long long night_totals::check(session& s)
{
    session::impl& d = detail::access::of(s);
    session::impl::attached& a = days_file(s);
    // A result of 0 thus also comes back where there are no totals to compare.
    if (!present(d, a))
        return 0;
    return d.pg ? night_totals_sql::mismatches(*d.st, days_database()) : night_totals_sql::mismatches(*d.conn, a.schema);
}

void night_totals::rebuild(session& s)
{
    session::impl& d = detail::access::of(s);
    session::impl::attached& a = days_file(s);
    if (!present(d, a))
        return;
    // Opened only once the totals are known to be there. The commit below is reached only if the
    // rebuild did not throw.
    transaction_guard tx(s, QStringLiteral("_hq_nights"));
    if (d.pg)
        night_totals_sql::rebuild(*d.st, days_database());
    else
        night_totals_sql::rebuild(*d.conn, a.schema);
    tx.commit();
}

}  // namespace db
