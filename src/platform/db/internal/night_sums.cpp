#include "platform/db/internal/night_sums.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/db/internal/connection.h"
#include "platform/db/internal/sqlite_store.h"
#include "platform/db/internal/store.h"
#include "platform/db/error.h"
#include "platform/db/table_def.h"

namespace db {

namespace {

const QString nights_table = QStringLiteral("_hq_nights");

// The store keeps the totals, and the triggers of the day rows are the totals' own, which
// the save can stand in for (an older server script has no WHEN clause to stand aside by).
bool triggers_stand_aside(store& st, const std::string& schema, const QString& database)
{
    if (st.dialect() == store_dialect::sqlite) {
        const store::result r = st.rows("SELECT type, name FROM " + schema + ".sqlite_master WHERE (type = 'table'"
                                        " AND name IN ('_hq_nights', '_hq_night_holders')) OR (type = 'trigger' AND tbl_name = 's_reser_d')",
                                        {}, nights_table);
        int tables = 0;
        for (size_t i = 0; i < r.rows(); ++i) {
            if (r.at(i, 0).t == "table")
                ++tables;
            else if (!r.at(i, 1).t.startsWith("_hq_nights_") && !r.at(i, 1).t.startsWith("_hq_holders_"))
                return false;
        }
        return tables == 2;
    }
    return st.rows("SELECT count(*) FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid"
                   " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                   " WHERE n.nspname = ? AND c.relname = 's_reser_d' AND t.tgname = '_hq_nights_ins' AND t.tgqual IS NOT NULL",
                   {sql_value::text(database.toUtf8())}, nights_table)
               .at(0, 0)
               .i
           > 0;
}

}  // namespace

std::shared_ptr<night_sums> night_sums::of(store& st, const std::string& schema, const QString& database, const table_def& def)
{
    if (def.name().compare(QLatin1String("s_reser_d"), Qt::CaseInsensitive) != 0 || database == store::work_database())
        return nullptr;
    std::shared_ptr<night_sums> s(new night_sums);
    int k = 0;
    for (const char* n : {"org", "firm", "regdate", "guest_r", "quota", "reduce_q", "beds", "number"})
        s->fields_[size_t(k++)] = def.field_index(QString::fromLatin1(n));
    for (int t = 1; t <= types; ++t)
        s->fields_[size_t(k++)] = def.field_index(QStringLiteral("rt%1").arg(t));
    for (int f : s->fields_)
        if (f < 0)
            return nullptr;
    if (!triggers_stand_aside(st, schema, database))
        return nullptr;

    const std::string nights = schema + "._hq_nights", holders = schema + "._hq_night_holders";
    std::string cols = "org, firm, regdate, bg, be, pg, pe", marks = "?, ?, ?, ?, ?, ?, ?",
                set = "bg = n.bg + excluded.bg, be = n.be + excluded.be, pg = n.pg + excluded.pg, pe = n.pe + excluded.pe";
    for (const char* kind : {"g", "e"})
        for (int t = 1; t <= types; ++t) {
            const std::string c = kind + std::to_string(t);
            cols += ", " + c;
            marks += ", ?";
            set += ", " + c + " = n." + c + " + excluded." + c;
        }
    s->upsert_sql_ = "INSERT INTO " + nights + " AS n (" + cols + ") VALUES (" + marks
                     + ") ON CONFLICT (org, firm, regdate) DO UPDATE SET " + set;
    // On the server a house's nights go in one statement, each column's values an array:
    // a round trip per night would cost more than the triggers it spares.
    std::string arrays = "?::bigint[]";
    for (int i = 0; i < 4 + 2 * types; ++i)
        arrays += ", ?::bigint[]";
    s->upsert_many_sql_ = "INSERT INTO " + nights + " AS n (" + cols + ") SELECT ?, ?, * FROM unnest(" + arrays
                          + ") ON CONFLICT (org, firm, regdate) DO UPDATE SET " + set;
    s->holders_read_sql_ = "SELECT regdate, guest_r FROM " + holders + " WHERE org = ? AND firm = ? AND regdate >= ? AND regdate <= ?";
    // The same read putting the insert trigger back: a branch of no row whose condition sets
    // the transaction's setting, evaluated once whatever the holders' rows (the server runs
    // every branch of a UNION ALL), so the setting costs no round trip of its own.
    s->holders_read_back_sql_ =
        s->holders_read_sql_ + " UNION ALL SELECT NULL, NULL WHERE set_config('hq.totals_aside', 'off', true) IS NULL";
    std::string hset = "bg = bg + ?";
    for (int t = 1; t <= types; ++t)
        hset += ", g" + std::to_string(t) + " = g" + std::to_string(t) + " + ?";
    s->holder_update_sql_ = "UPDATE " + holders + " SET " + hset + " WHERE org = ? AND firm = ? AND regdate = ? AND guest_r = ?";
    if (auto* files = dynamic_cast<sqlite_store*>(&st))
        s->conn_ = &files->conn();
    return s;
}

void night_sums::reset()
{
    aside_ = false;
    houses_.clear();
    bookings_.clear();
}

void night_sums::stand_aside(store& st, bool on)
{
    if (aside_ == on)
        return;
    if (conn_) {
        // The connection's triggers off: its statements prepared meanwhile carry no trigger
        // programs (whose statement journal costs each insert as much again). Released,
        // they come back before the next statement that may fire one.
        if (on)
            conn_->hold_triggers();
        else
            conn_->release_triggers();
    } else {
        statement(st, on ? "SELECT set_config('hq.totals_aside', 'on', true)" : "SELECT set_config('hq.totals_aside', 'off', true)",
                  nights_table)
            .run();
    }
    aside_ = on;
}

std::string night_sums::aside_term(const std::vector<xbase::value>& first)
{
    // A row the triggers must take (an allotment row) puts them back at its `add`: only a
    // booking row is worth standing them aside for here. A row guessed wrong costs the
    // setting's statement back, never a total.
    if (conn_ || aside_)
        return {};
    const size_t quota = size_t(fields_[4]);
    if (quota >= first.size() || (first[quota].is_text() && first[quota].text() == QLatin1String("0")))
        return {};
    aside_ = true;
    return ", set_config('hq.totals_aside', 'on', true)";
}

void night_sums::restore(store& st) noexcept
{
    // After a failure: the rollback that follows takes back the server's setting and the
    // files' rows; the connection's switch is released to come back when a write needs it.
    if (conn_ && aside_)
        conn_->release_triggers();
    (void)st;
    aside_ = false;
    houses_.clear();
    bookings_.clear();
}

bool night_sums::add(store& st, const std::vector<const sql_value*>& row)
{
    auto at = [&](int k) -> const sql_value& { return *row[size_t(fields_[size_t(k)])]; };
    // The triggers' own rules for a row they cannot leave (or whose form is not the usual one).
    for (int k = 0; k < int(fields_.size()); ++k)
        if (at(k).is_null || at(k).is_text != (k < 6 && k != 2))
            return flush(st), false;
    if (at(4).t == "0")
        return flush(st), false;
    stand_aside(st, true);
    if (last_house_ >= houses_.size() || houses_[last_house_].org != at(0).t || houses_[last_house_].firm != at(1).t) {
        last_house_ = 0;
        while (last_house_ < houses_.size() && (houses_[last_house_].org != at(0).t || houses_[last_house_].firm != at(1).t))
            ++last_house_;
        if (last_house_ == houses_.size()) {
            houses_.emplace_back();
            houses_.back().org = at(0).t;
            houses_.back().firm = at(1).t;
        }
    }
    const bool extra = at(5).t == "N";
    sums& n = night_of(houses_[last_house_], at(2).i);
    n[extra ? 1 : 0] += at(6).i;
    n[extra ? 3 : 2] += at(7).i;
    for (int t = 0; t < types; ++t)
        n[size_t(4 + (extra ? types : 0) + t)] += at(8 + t).i;
    if (!extra) {
        booking& b = bookings_.emplace_back(booking{last_house_, at(2).i, at(3).t, {}});
        b.beds_rt[0] = at(6).i;
        for (int t = 0; t < types; ++t)
            b.beds_rt[size_t(1 + t)] = at(8 + t).i;
    }
    return true;
}

night_sums::sums& night_sums::night_of(house& h, long long night)
{
    if (h.nights.empty()) {
        h.first = night;
        h.nights.resize(1);
        h.used.resize(1);
    } else if (night < h.first) {
        const long long grow = h.first - night;
        if (grow + static_cast<long long>(h.nights.size()) > max_span)
            return h.far[night];
        h.nights.insert(h.nights.begin(), size_t(grow), sums{});
        h.used.insert(h.used.begin(), size_t(grow), 0);
        h.first = night;
    } else if (night - h.first >= static_cast<long long>(h.nights.size())) {
        if (night - h.first >= max_span)
            return h.far[night];
        h.nights.resize(size_t(night - h.first + 1));
        h.used.resize(h.nights.size());
    }
    const size_t i = size_t(night - h.first);
    h.used[i] = 1;
    return h.nights[i];
}

void night_sums::flush(store& st)
{
    for (const house& h : houses_) {
        if (h.nights.empty())
            continue;
        if (!conn_) {
            write_nights_at_once(st, h);
            continue;
        }
        // In night order, as the totals' index runs.
        statement up(st, upsert_sql_, nights_table);
        for (const auto& [night, n] : nights_in_order(h)) {
            up.bind(1, sql_value::text(h.org));
            up.bind(2, sql_value::text(h.firm));
            up.bind(3, night);
            for (size_t i = 0; i < n->size(); ++i)
                up.bind(int(i) + 4, (*n)[i]);
            up.run();
            up.reset();
        }
    }
    if (!bookings_.empty())
        write_holders(st);
    houses_.clear();
    bookings_.clear();
    last_house_ = 0;
    stand_aside(st, false);
}

std::vector<std::pair<long long, const night_sums::sums*>> night_sums::nights_in_order(const house& h)
{
    // the nights far off lie before or after the span, which is in order already
    std::vector<std::pair<long long, const sums*>> far, out;
    for (const auto& [night, n] : h.far)
        far.emplace_back(night, &n);
    std::sort(far.begin(), far.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto f = far.begin();
    for (; f != far.end() && f->first < h.first; ++f)
        out.push_back(*f);
    for (size_t i = 0; i < h.nights.size(); ++i)
        if (h.used[i])
            out.emplace_back(h.first + static_cast<long long>(i), &h.nights[i]);
    out.insert(out.end(), f, far.end());
    return out;
}

void night_sums::write_nights_at_once(store& st, const house& h)
{
    // Column by column: the nights in order, then each sum, as array texts ("{1,2,3}").
    std::vector<std::string> columns(1 + std::tuple_size_v<sums>, std::string(1, '{'));
    for (const auto& [night, n] : nights_in_order(h)) {
        const bool first = columns[0].size() == 1;
        columns[0] += (first ? "" : ",") + std::to_string(night);
        for (size_t i = 0; i < n->size(); ++i)
            columns[i + 1] += (first ? "" : ",") + std::to_string((*n)[i]);
    }
    statement up(st, upsert_many_sql_, nights_table);
    up.bind(1, sql_value::text(h.org));
    up.bind(2, sql_value::text(h.firm));
    for (size_t i = 0; i < columns.size(); ++i) {
        columns[i] += '}';
        up.bind(int(i) + 3, sql_value::text(QByteArray::fromStdString(columns[i])));
    }
    up.run();
}

void night_sums::write_holders(store& st)
{
    // The holders' nights of each house within the nights booked: few rows, read once.
    const QString holders_table = QStringLiteral("_hq_night_holders");
    std::map<std::tuple<size_t, long long, QByteArray>, std::array<long long, 1 + types>> held;
    for (size_t hi = 0; hi < houses_.size(); ++hi) {
        long long first = 0, last = -1;
        for (const booking& b : bookings_)
            if (b.house == hi) {
                first = last < first ? b.night : std::min(first, b.night);
                last = std::max(last, b.night);
            }
        if (last < first)
            continue;
        // On the server the first read puts the insert trigger back (its rows as they are).
        const bool back = !conn_ && aside_;
        statement rd(st, back ? holders_read_back_sql_ : holders_read_sql_, holders_table);
        if (back)
            aside_ = false;
        rd.bind(1, sql_value::text(houses_[hi].org));
        rd.bind(2, sql_value::text(houses_[hi].firm));
        rd.bind(3, first);
        rd.bind(4, last);
        while (rd.step())
            held.try_emplace({hi, rd.column_int(0), QByteArray(rd.column_text(1), rd.column_bytes(1))});
    }
    if (held.empty())
        return;
    for (const booking& b : bookings_) {
        auto h = held.find({b.house, b.night, b.guest});
        if (h != held.end())
            for (size_t i = 0; i < b.beds_rt.size(); ++i)
                h->second[i] += b.beds_rt[i];
    }
    for (const auto& [key, add] : held) {
        statement up(st, holder_update_sql_, holders_table);
        int idx = 1;
        for (long long v : add)
            up.bind(idx++, v);
        up.bind(idx++, sql_value::text(houses_[std::get<0>(key)].org));
        up.bind(idx++, sql_value::text(houses_[std::get<0>(key)].firm));
        up.bind(idx++, std::get<1>(key));
        up.bind(idx++, sql_value::text(std::get<2>(key)));
        up.run();
    }
}

}  // namespace db
