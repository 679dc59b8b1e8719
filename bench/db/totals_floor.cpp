/*
 * Clones two tables with their indexes under twin names, then replays batches of day rows into the
 * clones and dumps either pair as text rows for comparison. The constructor creates the twins and
 * prepares the two statements that save() rebinds for each row and each night. Both sides share
 * one parameter numbering, so the SQL text built in the constructor and the vector layout in
 * save() must change together.
 */
#include "totals_floor.h"

#include <map>
#include <string>

#include <sqlite3.h>

namespace bench::files {

totals::totals(raw_writer& db, int types, int ident_width, long long beds_scale)
    : db_(db), types_(types), ident_width_(ident_width), beds_scale_(beds_scale)
{
    // The twins: the table's and its indexes' own statements under other names.
    std::vector<std::string> ddl;
    // Indexes that SQLite makes itself have a null sql and are skipped. Descending type puts
    // 'table' before 'index', so each table exists before its indexes are created.
    sqlite3_stmt* st = db.prepare("SELECT sql FROM sqlite_master WHERE tbl_name IN ('s_reser_d', '_hq_nights')"
                                  " AND type IN ('table', 'index') AND sql IS NOT NULL ORDER BY type DESC");
    each_row(st, [&](sqlite3_stmt* s) {
        std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // Every occurrence is replaced, so an index whose name contains the table's name is
        // renamed too and does not clash with the original.
        for (auto [from, to] : {std::pair<std::string, std::string>{"s_reser_d", "twin_days"}, {"_hq_nights", "twin_nights"}})
            for (size_t at; (at = sql.find(from)) != std::string::npos;)
                sql.replace(at, from.size(), to);
        ddl.push_back(sql);
    });
    for (const std::string& sql : ddl)
        db.exec(sql.c_str());
    std::string cols = "org, firm, ident, position, regdate, guest_r, quota, reduce_q, beds, number";
    std::string marks = "'001', '002', ?1, 1, ?2, ?3, '1', ?4, ?5, ?6";
    for (int t = 1; t <= types; ++t) {
        cols += ", rt" + std::to_string(t);
        marks += ", ?" + std::to_string(6 + t);
    }
    insert_ = db.prepare(("INSERT INTO twin_days (" + cols + ") VALUES (" + marks + ")").c_str());
    std::string sums = "org, firm, regdate, bg, be, pg, pe", vals = "'001', '002', ?1, ?2, ?3, ?4, ?5", upd;
    // A night already in the twin keeps its sums and gains the batch's, so successive saves
    // accumulate.
    for (const char* k : {"bg", "be", "pg", "pe"})
        upd += std::string(upd.empty() ? "" : ", ") + k + " = " + k + " + excluded." + k;
    for (int t = 1; t <= types; ++t)
        for (const char* k : {"g", "e"}) {
            const std::string c = k + std::to_string(t);
            sums += ", " + c;
            // Columns alternate g1, e1, g2, e2, but the parameters run through all g first, then
            // all e. With 3 types, g1 to g3 take ?6 to ?8 and e1 to e3 take ?9 to ?11.
            vals += ", ?" + std::to_string(4 + (k[0] == 'g' ? t + 1 : types + t + 1));
            upd += ", " + c + " = " + c + " + excluded." + c;
        }
    // The conflict target needs a unique key on these three columns, which the twin has only
    // through the copied statements.
    night_ = db.prepare(("INSERT INTO twin_nights (" + sums + ") VALUES (" + vals + ") ON CONFLICT (org, firm, regdate) DO UPDATE SET " + upd)
                            .c_str());
}

void totals::save(const std::vector<server::day>& batch)
{
    const int types = types_;
    db_.in_write_transaction([&] {
        // Per night: bg, be, pg, pe, g1.., e1...
        std::map<long long, std::vector<long long>> per_night;
        for (const server::day& d : batch) {
            sqlite3_reset(insert_);
            std::string ident = d.ident;
            if (int(ident.size()) < ident_width_)
                ident.append(size_t(ident_width_) - ident.size(), ' ');
            // The padded ident dies with this iteration, so SQLite copies it; the guest's text
            // lives in the batch and is bound without a copy.
            sqlite3_bind_text(insert_, 1, ident.c_str(), int(ident.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert_, 2, d.night);
            sqlite3_bind_text(insert_, 3, d.guest.c_str(), int(d.guest.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert_, 4, d.extra ? "N" : "Y", 1, SQLITE_STATIC);
            sqlite3_bind_int64(insert_, 5, d.beds * beds_scale_);
            sqlite3_bind_int64(insert_, 6, d.number);
            // Bindings survive a reset, so the other types are set to 0 explicitly.
            for (int t = 1; t <= types; ++t)
                sqlite3_bind_int64(insert_, 6 + t, t == d.type ? d.units : 0);
            run(insert_);
            std::vector<long long>& n = per_night[d.night];
            // A night's first day gets zeroed sums; for later days the size is unchanged and the
            // sums stay.
            n.resize(size_t(4 + 2 * types));
            n[d.extra ? 1 : 0] += d.beds * beds_scale_;
            n[d.extra ? 3 : 2] += d.number;
            // Types count from 1. With 3 types, an extra day of type 2 adds to n[8], bound below
            // as ?10, which is e2.
            n[size_t(3 + (d.extra ? types : 0) + d.type)] += d.units;
        }
        for (const auto& [jdn, n] : per_night) {
            sqlite3_reset(night_);
            sqlite3_bind_int64(night_, 1, jdn);
            for (size_t i = 0; i < n.size(); ++i)
                sqlite3_bind_int64(night_, int(i) + 2, n[i]);
            run(night_);
        }
    });
}

namespace {

answer rows_of(raw_connection& db, const QByteArray& sql, const std::vector<QByteArray>& skip)
{
    answer a;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        qFatal("floor: %s", sqlite3_errmsg(db.handle()));
    while (sqlite3_step(st) == SQLITE_ROW)
        a.line(row_text(st, skip));
    sqlite3_finalize(st);
    return a;
}

}  // namespace

answer totals::nights(bool twins)
{
    return rows_of(db_, QByteArray("SELECT * FROM ") + (twins ? "twin_nights" : "_hq_nights") + " ORDER BY org, firm, regdate", {});
}

answer totals::days(bool twins)
{
    return rows_of(db_, QByteArray("SELECT * FROM ") + (twins ? "twin_days" : "s_reser_d") + " WHERE _del = 0 ORDER BY ident, regdate",
                   {"_recno", "_ver"});
}

}  // namespace bench::files
