// The per-night totals of the day rows a cursor's save appends, summed by the save and
// written once per night (and per allotment holder's night), while the database's triggers
// of the totals stand aside for those rows. The triggers keep every other write: changed and
// deleted rows, allotment rows, and whatever SQL other callers run.
//
// Standing aside: on the files the save's connection runs with its triggers switched off
// while it inserts those rows (the switch is the connection's own; other connections keep
// theirs; they come back on before the next statement that may fire one, see
// connection::hold_triggers), on the server the insert trigger's WHEN clause reads the transaction's setting
// hq.totals_aside, which the save sets. A failed save's rollback takes the rows back and
// its guard switches the triggers on again.
#pragma once

#include <array>
#include <unordered_map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/db/internal/key_plan.h"
#include "platform/xbase/value.h"


namespace db {

class connection;
class store;

class night_sums {
public:
    // Fewer new rows are left to the triggers: on the files, switching them off and on makes
    // the connection prepare its statements again, which costs more than a few rows' triggers.
    static constexpr int least_rows = 32;
    // On the server the triggers cost each row two statements of their own, the sums two
    // round trips a save (one write of the nights, the holders' read), the setting on and off
    // travelling with the record number's read and the holders' read.
    static constexpr int least_rows_on_server = 4;

    // For the day rows' table of a store whose triggers can stand aside; nullptr otherwise
    // (another table, an installation not yet updated).
    // `schema`: the quoted name the session gives the table's database.
    static std::shared_ptr<night_sums> of(store& st, const std::string& schema, const QString& database, const table_def& def);

    // Before a save: nothing summed, the triggers in place (as the save's level begins).
    void reset();
    // After a failed save: the triggers in place again, the sums dropped.
    void restore(store& st) noexcept;
    // Before the insert of a new row, its fields in stored form (one per field): true when the save sums it
    // (the triggers are then standing aside); false when the triggers must take it (an
    // allotment row, whose holder's night reads the stored rows): the sums so far are then
    // written and the triggers are back.
    bool add(store& st, const std::vector<const sql_value*>& row);
    // Writes the sums so far and puts the triggers back: before any write the triggers keep,
    // and at the end of the save's writes. On the server the setting goes back with the
    // holders' read where the save makes one (and is then in place before the flush ends).
    void flush(store& st);
    // On the server, a term of a select list that stands the insert trigger aside, for the
    // read the save makes anyway before its first insert (the next record number), when
    // `first` (the first new row as the cursor holds it) looks like a row the save sums;
    // empty otherwise (the files; a row the triggers take). The caller runs that read with
    // the term: the triggers then stand aside as `add` would have stood them.
    std::string aside_term(const std::vector<xbase::value>& first);

private:
    night_sums() = default;
    void stand_aside(store& st, bool on);

    static constexpr int types = 15;
    connection* conn_ = nullptr;   // the files' connection; nullptr on the server
    // Field indexes: org, firm, regdate, guest_r, quota, reduce_q, beds, number, rt1..rt15.
    std::array<int, 8 + types> fields_{};
    bool aside_ = false;
    // bg, be, pg, pe, g1..g15, e1..e15 (the columns of _hq_nights after the key) per night.
    using sums = std::array<long long, 4 + 2 * types>;
    // The nights of a house by their distance from its first one (a lookup by index, where
    // a hash map's division and its nodes cost each row more than its sums), up to a span
    // of max_span nights; a night farther off goes to `far`.
    static constexpr long long max_span = 1 << 14;
    struct house {
        QByteArray org, firm;
        long long first = 0;
        std::vector<sums> nights;
        std::vector<char> used;
        std::unordered_map<long long, sums> far;
    };
    static sums& night_of(house& h, long long night);
    // The house's nights with sums, in night order.
    static std::vector<std::pair<long long, const sums*>> nights_in_order(const house& h);
    std::vector<house> houses_;
    size_t last_house_ = 0;
    // The bookings summed (extra bookings left out), for the holders' nights among them,
    // which are few and found at the flush.
    struct booking {
        size_t house;
        long long night;
        QByteArray guest;
        std::array<long long, 1 + types> beds_rt;   // beds, rt1..rt15
    };
    std::vector<booking> bookings_;
    void write_holders(store& st);
    void write_nights_at_once(store& st, const house& h);
    std::string upsert_many_sql_;
    std::string upsert_sql_, holders_read_sql_, holders_read_back_sql_, holder_update_sql_;
};

}  // namespace db
