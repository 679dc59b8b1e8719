/*
 * Reads and changes a day table on a PostgreSQL connection, and saves batches of days together
 * with their per-night totals. The day_rows constructor prepares its reads and the checked update
 * by name, and make_work adds the statements of a temporary table, so it has to run before
 * fill_work and work_rows. totals builds empty twins of the tables and prepares each save
 * statement for the twins and for the real tables; save picks the set by its kept flag. nights and
 * days read either side back as text lines to compare.
 */
#include "server_floor.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace bench::server {

namespace {

const char* day_cells = "_recno, org, firm, regdate, guest_r, quota, ident, position, beds";
const char* day_order = "org, firm, regdate, guest_r, quota, ident, position, _recno";
// The writer's turn of a write transaction (the store's transaction-level advisory lock).
const char* writer_turn = "SELECT pg_advisory_xact_lock(4611686018427387902)";

// The pointers lead into texts, which has to stay alive and unchanged until the statement has run.
std::vector<const char*> params_of(const std::vector<std::string>& texts)
{
    std::vector<const char*> p;
    p.reserve(texts.size());
    for (const std::string& t : texts)
        p.push_back(t.c_str());
    return p;
}

void begin_write(raw_pg& pg) { pg.exec(std::string("BEGIN; ") + writer_turn); }  // one round trip

// An array parameter of the server, "{a,b,c}", of the values' texts.
std::string array_of(const std::vector<long long>& values)
{
    std::string a = "{";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            a += ',';
        a += std::to_string(values[i]);
    }
    return a + '}';
}

}  // namespace

// Both settings last for the session: a wait for a lock fails after 10000 ms, and a plan is made
// without looking at the parameter values.
void set_up_as_the_store(raw_pg& pg) { pg.exec("SET lock_timeout = 10000; SET plan_cache_mode = force_generic_plan"); }

answer tally::as_answer() const
{
    return answer().row("rows", rows).row("beds", beds).row("allotments", allot).row("days", days).row("guests", guests).row("segments",
                                                                                                                           segments);
}

day_rows::day_rows(raw_pg& pg, const std::string& table) : pg_(pg)
{
    set_up_as_the_store(pg_);
    const std::string cells = day_cells, order = day_order;
    // The row comparison goes column by column from the left, as the order does, so a range that
    // passes the last night of a house runs on into the next house.
    pg_.prepare("range", "SELECT " + cells + " FROM " + table + " WHERE _del = 0 AND (org, firm, regdate) >= ($1, $2, $3) ORDER BY " + order
                             + " LIMIT $4");
    // With the limit written as 1 the generic plan knows that one row is enough; a limit in a
    // parameter would be unknown to it.
    pg_.prepare("seek", "SELECT " + cells + " FROM " + table + " WHERE _del = 0 AND (org, firm, regdate) >= ($1, $2, $3) ORDER BY " + order
                            + " LIMIT 1");
    pg_.prepare("key", "SELECT org, firm, regdate, guest_r, quota, ident, position FROM " + table + " WHERE _recno = $1");
    pg_.prepare("page", "SELECT " + cells + " FROM " + table + " WHERE _del = 0 AND (" + order
                            + ") >= ($1, $2, $3, $4, $5, $6, $7, $8) ORDER BY " + order + " LIMIT $9");
    pg_.prepare("count", "SELECT count(*) FROM " + table + " WHERE _del = 0");
    // The night $4 itself is left out: from 2460311 to 2460318 covers 7 nights.
    pg_.prepare("query", "SELECT firm, regdate, guest_r, beds FROM " + table
                             + " WHERE _del = 0 AND org = $1 AND firm = $2 AND regdate >= $3 AND regdate < $4 ORDER BY regdate, guest_r");
    pg_.prepare("version", "SELECT _ver FROM " + table + " WHERE _recno = $1");
    pg_.prepare("update", "UPDATE " + table + " SET beds = $1, _ver = _ver + 1 WHERE _recno = $2 AND _ver = $3");
    pg_.prepare("beds", "SELECT beds, _ver FROM " + table + " WHERE _recno = $1");
}

tally day_rows::scan(const std::string& firm, const std::string& jdn, int limit)
{
    tally t;
    const std::string n = std::to_string(limit);
    const pg_rows r = pg_.run("range", std::vector<const char*>{"001", firm.c_str(), jdn.c_str(), n.c_str()});
    PGresult* res = r.get();
    for (int i = 0, rows = r.rows(); i < rows; ++i) {
        ++t.rows;
        t.beds += std::atoll(PQgetvalue(res, i, 8));
        if (PQgetvalue(res, i, 5)[0] == '0')
            ++t.allot;
        t.days += std::atoll(PQgetvalue(res, i, 3)) & 1;
        t.guests += PQgetvalue(res, i, 4)[1];
        t.segments += PQgetvalue(res, i, 6)[9] + std::atoll(PQgetvalue(res, i, 7));
    }
    return t;
}

long long day_rows::seek(const std::string& firm, const std::string& jdn)
{
    const pg_rows r = pg_.run("seek", std::vector<const char*>{"001", firm.c_str(), jdn.c_str()});
    // Texts are compared, so jdn has to be written as the server writes it, without leading zeros.
    // A first row of a later night is a miss, and the negative number below sets it apart from a
    // night with 0 beds.
    if (r.rows() == 1 && jdn == PQgetvalue(r.get(), 0, 3))
        return r.integer(0, 8);
    return -1000000;
}

std::vector<std::string> day_rows::key_at(long long recno)
{
    const std::string rn = std::to_string(recno);
    const pg_rows r = pg_.run("key", std::vector<const char*>{rn.c_str()});
    std::vector<std::string> k;
    for (int c = 0; c < 7; ++c)
        k.emplace_back(PQgetvalue(r.get(), 0, c));
    k.push_back(rn);
    return k;
}

long long day_rows::pages(const std::vector<std::vector<std::string>>& keys, int rows, answer* rows_read)
{
    long long with_beds = 0;
    const std::string limit = std::to_string(rows);
    QString cells[6];
    for (const auto& k : keys) {
        std::vector<const char*> p = params_of(k);
        p.push_back(limit.c_str());
        const pg_rows r = pg_.run("page", p);
        for (int i = 0, n = r.rows(); i < n; ++i) {
            for (int c = 0; c < 6; ++c)  // the cells as a grid shows them
                cells[c] = r.text(i, c + 1);
            with_beds += r.integer(i, 8) > 0;
            if (rows_read)
                rows_read->row(r.integer(i, 0), r.integer(i, 8));
        }
    }
    return with_beds;
}

long long day_rows::count() { return pg_.run("count").integer(0, 0); }

std::pair<long long, long long> day_rows::query(const std::string& firm, const std::string& from, const std::string& to)
{
    const pg_rows r = pg_.run("query", std::vector<const char*>{"001", firm.c_str(), from.c_str(), to.c_str()});
    long long sum = 0;
    for (int i = 0, n = r.rows(); i < n; ++i)
        sum += r.integer(i, 3) + PQgetvalue(r.get(), i, 2)[1];
    return {r.rows(), sum};
}

void day_rows::make_work(const std::string& columns, int values)
{
    // The copy takes columns, defaults and indexes but no rows or triggers, and goes when the
    // session ends. A second call on the same connection fails, as the name is taken.
    pg_.exec("CREATE TEMP TABLE w_days (LIKE hqvar.s_day INCLUDING ALL)");
    std::string marks;
    for (int i = 1; i <= values; ++i)
        marks += (i > 1 ? ", $" : "$") + std::to_string(i);
    pg_.prepare("work", "INSERT INTO pg_temp.w_days " + columns + " VALUES (" + marks + ")");
    // columns comes with its brackets: (a, b) is used as it is in the insert and cut to a, b here.
    pg_.prepare("work_rows", "SELECT " + columns.substr(1, columns.size() - 2) + " FROM pg_temp.w_days ORDER BY _recno");
    pg_.prepare("work_top", "SELECT _recno, beds FROM pg_temp.w_days WHERE _del = 0 ORDER BY _recno LIMIT 8");
}

void day_rows::fill_work(const std::vector<std::vector<std::string>>& rows)
{
    // The table is this connection's own and only this fill writes it: while the rows given
    // are those of the last fill, it holds them without a read.
    if (!work_kept_ || rows != work_last_) {
        // Reached on the first fill or when other rows are given. The table is read in _recno
        // order, so rows has to come in that order, its cells in the order of the columns, to
        // compare equal.
        const pg_rows now = pg_.run("work_rows");
        bool same = now.rows() == int(rows.size());
        for (int i = 0; same && i < now.rows(); ++i)
            for (int c = 0; same && c < now.columns(); ++c) {
                const std::string& want = rows[size_t(i)][size_t(c)];
                // A null matches no given text. The lengths are compared first, so 1 is not taken
                // for 10.
                same = now.null(i, c) ? false
                                      : PQgetlength(now.get(), i, c) == int(want.size()) && want.compare(0, want.size(), PQgetvalue(now.get(), i, c)) == 0;
            }
        // a write transaction only where a row differs
        if (!same)
            pg_.in_transaction([&] {
                pg_.exec("DELETE FROM pg_temp.w_days");
                for (const std::vector<std::string>& row : rows)
                    pg_.run("work", params_of(row));
            });
        work_last_ = rows;
        work_kept_ = true;
    }
    // the first rows read, as a list shown over the filled table takes them
    pg_.run("work_top");
}

answer day_rows::work_rows()
{
    const pg_rows r = pg_.exec("SELECT count(*), coalesce(sum(beds), 0) FROM pg_temp.w_days WHERE _del = 0");
    return answer().row("rows", r.integer(0, 0)).row("beds", r.integer(0, 1));
}

std::vector<long long> day_rows::recnos(const std::string& firm, int n)
{
    const std::string limit = std::to_string(n);
    // Night 0 starts before the house's first row. When the house has fewer than n rows, the range
    // goes on with those of the next.
    const pg_rows r = pg_.run("range", std::vector<const char*>{"001", firm.c_str(), "0", limit.c_str()});
    std::vector<long long> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(r.integer(i, 0));
    return out;
}

void day_rows::change(const std::vector<long long>& recnos, int round)
{
    // Each row's version as read when the cursor moves to it, then the checked updates, as
    // an optimistic save does.
    std::map<long long, std::string> vers;
    for (long long rn : recnos) {
        const std::string id = std::to_string(rn);
        // The version stays a text, as it goes back unchanged as a parameter. A record listed
        // twice would fail below: its first update raises _ver, and the second still asks for the
        // one read here.
        vers[rn] = pg_.run("version", std::vector<const char*>{id.c_str()}).bytes(0, 0).toStdString();
    }
    begin_write(pg_);
    for (long long rn : recnos) {
        const std::string beds = std::to_string(10 + (rn + round) % 50), id = std::to_string(rn);
        // No row updated means that the version has moved since it was read; ending the process
        // drops the connection, and the server rolls the transaction back.
        if (pg_.run("update", std::vector<const char*>{beds.c_str(), id.c_str(), vers[rn].c_str()}).affected() != 1)
            qFatal("floor: the update of row %lld found another version", rn);
    }
    pg_.exec("COMMIT");
}

answer day_rows::beds_and_versions(const std::vector<long long>& recnos)
{
    answer a;
    for (long long rn : recnos) {
        const std::string id = std::to_string(rn);
        const pg_rows r = pg_.run("beds", std::vector<const char*>{id.c_str()});
        a.row(rn, r.bytes(0, 0), r.integer(0, 1));
    }
    return a;
}

totals::totals(raw_pg& pg, int types, int ident_width, long long beds_scale)
    : pg_(pg), types_(types), ident_width_(ident_width), beds_scale_(beds_scale)
{
    set_up_as_the_store(pg_);
    // The twins: the same columns, defaults and indexes, no triggers.
    pg_.exec("CREATE SCHEMA raw");
    // LIKE copies no rows, so the twins start empty. The schema's name has to be free: a second
    // totals on the same database fails while the schema exists.
    pg_.exec("CREATE TABLE raw.twin_days (LIKE hqvar.s_reser_d INCLUDING ALL)");
    pg_.exec("CREATE TABLE raw.twin_nights (LIKE hqvar._hq_nights INCLUDING ALL)");
    pg_.exec("CREATE TABLE raw.twin_holders (LIKE hqvar._hq_night_holders INCLUDING ALL)");
    // (the record numbers given, as the layer gives them, after the last one stored)
    std::string cols = "org, firm, ident, position, regdate, guest_r, quota, reduce_q, beds, number";
    // $1 ident, $2 night, $3 guest, $4 reduce_q, $5 beds, $6 number, then the types and the record
    // number. With 15 types rt1 is $7, rt15 $21 and _recno $22; save fills its texts in this
    // order.
    std::string marks = "'001', '002', $1, 1, $2, $3, '1', $4, $5, $6";
    for (int t = 1; t <= types; ++t) {
        cols += ", rt" + std::to_string(t);
        marks += ", $" + std::to_string(6 + t);
    }
    cols += ", _recno";
    marks += ", $" + std::to_string(7 + types);
    // Each statement twice: on the twins, and (`kept`) on the table itself and its totals.
    struct tables {
        const char *suffix, *days, *nights, *holders;
    };
    for (const tables& t : {tables{"", "raw.twin_days", "raw.twin_nights", "raw.twin_holders"},
                            tables{"_kept", "hqvar.s_reser_d", "hqvar._hq_nights", "hqvar._hq_night_holders"}}) {
        const std::string sfx = t.suffix, days = t.days, nights = t.nights, holders = t.holders;
        pg_.prepare("last" + sfx, "SELECT coalesce(max(_recno), 0) FROM " + days);
        pg_.prepare("day" + sfx, "INSERT INTO " + days + " (" + cols + ") VALUES (" + marks + ")");
        // Every night of the batch in one upsert, its sums as arrays of a column each:
        // regdate, bg, be, pg, pe, g1 .., e1 ...
        std::string sums = "org, firm, regdate, bg, be, pg, pe", arrays = "$1::bigint[]", upd;
        for (const char* k : {"g", "e"})
            for (int c = 1; c <= types; ++c)
                sums += std::string(", ") + k + std::to_string(c);
        // One array for the night, four for beds and numbers, two per type: with 15 types $1 to
        // $35.
        for (int a = 2; a <= 5 + 2 * types; ++a)
            arrays += ", $" + std::to_string(a) + "::bigint[]";
        // n is the stored night and excluded the row that was to be inserted, so a known night
        // grows by the batch's sums and a new one is stored with them.
        for (const char* k : {"bg", "be", "pg", "pe"})
            upd += std::string(upd.empty() ? "" : ", ") + k + " = n." + k + " + excluded." + k;
        for (const char* k : {"g", "e"})
            for (int c = 1; c <= types; ++c) {
                const std::string col = k + std::to_string(c);
                upd += ", " + col + " = n." + col + " + excluded." + col;
            }
        // unnest with several arrays sets them side by side, the first elements as one row, the
        // second as the next, so they have to be of one length. A night may stand in them only
        // once, as the server refuses to update a row twice in one upsert.
        pg_.prepare("nights" + sfx, "INSERT INTO " + nights + " AS n (" + sums + ") SELECT '001', '002', * FROM unnest(" + arrays
                                        + ") ON CONFLICT (org, firm, regdate) DO UPDATE SET " + upd);
        // The holder nights among the batch's nights, and a holder's sums moved by the
        // bookings of its guest and night.
        pg_.prepare("holders" + sfx, "SELECT regdate, guest_r FROM " + holders
                                         + " WHERE org = '001' AND firm = '002' AND regdate >= $1 AND regdate <= $2");
        std::string moved = "bg = h.bg + $3";
        // $1 and $2 are the night and guest, $3 the beds, so g1 takes $4.
        for (int c = 1; c <= types; ++c)
            moved += ", g" + std::to_string(c) + " = h.g" + std::to_string(c) + " + $" + std::to_string(3 + c);
        pg_.prepare("holder" + sfx, "UPDATE " + holders + " AS h SET " + moved
                                        + " WHERE org = '001' AND firm = '002' AND regdate = $1 AND guest_r = $2");
    }
}

void totals::save(const std::vector<day>& batch, size_t from, size_t n, bool kept)
{
    const size_t to = std::min(batch.size(), from + n);
    // An empty piece opens no transaction, and the first and last night taken further down need at
    // least one row.
    if (from >= to)
        return;
    const std::string sfx = kept ? "_kept" : "";
    // One write transaction; on the table itself its insert trigger stood aside for the
    // transaction (the setting is the transaction's own), as the store's save stands it.
    pg_.exec(std::string("BEGIN; ") + writer_turn + (kept ? "; SELECT set_config('hq.totals_aside', 'on', true)" : ""));
    // Read after the writer's turn is taken, so another writer that takes turns cannot give the
    // same numbers.
    long long recno = pg_.run("last" + sfx).integer(0, 0);
    // Per night: bg, be, pg, pe, g1 .., e1 ..
    std::map<long long, std::vector<long long>> per_night;
    std::vector<std::string> t(size_t(7 + types_));
    for (size_t i = from; i < to; ++i) {
        const day& d = batch[i];
        t[0] = d.ident;
        // With a width of 10, B12 gets 7 spaces; a longer ident is left whole.
        if (int(t[0].size()) < ident_width_)
            t[0].append(size_t(ident_width_) - t[0].size(), ' ');
        t[1] = std::to_string(d.night);
        t[2] = d.guest;
        t[3] = d.extra ? "N" : "Y";
        t[4] = std::to_string(d.beds * beds_scale_);
        t[5] = std::to_string(d.number);
        // Units go to the row's own type and 0 to the others: type 3 fills t[8], which is $9 and
        // so rt3.
        for (int k = 1; k <= types_; ++k)
            t[size_t(5 + k)] = k == d.type ? std::to_string(d.units) : "0";
        t.back() = std::to_string(++recno);
        pg_.run("day" + sfx, params_of(t));
        std::vector<long long>& s = per_night[d.night];
        s.resize(size_t(4 + 2 * types_));
        // Slots 0 to 3 are bg, be, pg and pe, then come g1 on and e1 on. With 15 types, type 3
        // goes to slot 6 for a booking and to slot 21 for an extra one; the type has to be from 1
        // to types_.
        s[d.extra ? 1 : 0] += d.beds * beds_scale_;
        s[d.extra ? 3 : 2] += d.number;
        s[size_t(3 + (d.extra ? types_ : 0) + d.type)] += d.units;
    }
    // each night's change once
    std::vector<std::vector<long long>> columns(size_t(5 + 2 * types_));
    // Turns the nights' sums into one list per column, slot k in columns[k + 1] behind the nights.
    // The map holds each night once, as the upsert needs.
    for (const auto& [jdn, s] : per_night) {
        columns[0].push_back(jdn);
        for (size_t k = 0; k < s.size(); ++k)
            columns[k + 1].push_back(s[k]);
    }
    std::vector<std::string> arrays;
    for (const std::vector<long long>& c : columns)
        arrays.push_back(array_of(c));
    pg_.run("nights" + sfx, params_of(arrays));
    // The holders of the nights: a booking (not an extra one) adds its beds and units to its
    // guest's holder night where there is one.
    const std::string lo = std::to_string(per_night.begin()->first), hi = std::to_string(per_night.rbegin()->first);
    // The range may bring holders of nights that the batch lacks; they match no booking below.
    const pg_rows held = pg_.run("holders" + sfx, std::vector<const char*>{lo.c_str(), hi.c_str()});
    if (held.rows() > 0) {
        std::set<std::pair<long long, std::string>> holders;
        for (int i = 0; i < held.rows(); ++i)
            holders.emplace(held.integer(i, 0), held.bytes(i, 1).toStdString());
        std::map<std::pair<long long, std::string>, std::vector<long long>> shares;   // beds, g1 ..
        for (size_t i = from; i < to; ++i) {
            const day& d = batch[i];
            const auto key = std::make_pair(d.night, d.guest);
            if (d.extra || !holders.count(key))
                continue;
            std::vector<long long>& s = shares[key];
            s.resize(size_t(1 + types_));
            s[0] += d.beds * beds_scale_;
            s[size_t(d.type)] += d.units;
        }
        std::vector<std::string> p;
        // One update per holder night, its bookings summed; p follows $1 night, $2 guest, $3 beds,
        // $4 g1.
        for (const auto& [key, s] : shares) {
            p.assign({std::to_string(key.first), key.second});
            for (long long x : s)
                p.push_back(std::to_string(x));
            pg_.run("holder" + sfx, params_of(p));
        }
    }
    // Days, nights and holders become visible together, and the writer's turn is given back.
    pg_.exec("COMMIT");
}

namespace {

answer rows_of(raw_pg& pg, const std::string& sql, const std::vector<std::string>& skip = {})
{
    answer a;
    const pg_rows r = pg.exec(sql);
    for (int i = 0; i < r.rows(); ++i) {
        QByteArray line;
        for (int c = 0; c < r.columns(); ++c) {
            const std::string name = PQfname(r.get(), c);
            if (std::find(skip.begin(), skip.end(), name) != skip.end())
                continue;
            line += (line.isEmpty() ? "" : "|") + QByteArray(name.c_str()) + '=' + (r.null(i, c) ? QByteArray("NULL") : r.bytes(i, c));
        }
        a.line(line);
    }
    return a;
}

}  // namespace

answer totals::nights(bool twins)
{
    const std::string where = " WHERE org = '001' AND firm = '002' ORDER BY regdate";
    answer a = rows_of(pg_, std::string("SELECT * FROM ") + (twins ? "raw.twin_nights" : "hqvar._hq_nights") + where);
    // Parts the two tables, so that a night's line cannot be taken for a holder's.
    a.line("holders");
    return a.append(rows_of(pg_, std::string("SELECT * FROM ") + (twins ? "raw.twin_holders" : "hqvar._hq_night_holders") + where + ", guest_r"));
}

answer totals::days(bool twins, const std::string& prefix)
{
    // every column, the ident without its prefix in place of its own
    const std::string table = twins ? "raw.twin_days" : "hqvar.s_reser_d";
    // With the prefix S, S12 becomes 12, so saves under different prefixes can give equal lines.
    // _recno is left out as well, since each save numbers its rows further on.
    return rows_of(pg_, "SELECT substr(ident, " + std::to_string(prefix.size() + 1) + ") AS ident_of_prefix, * FROM " + table
                            + " WHERE _del = 0 AND org = '001' AND firm = '002' AND ident LIKE '" + prefix + "%' ORDER BY ident, regdate",
                   {"_recno", "ident"});
}

}  // namespace bench::server
