/*
 * Runs raw SQLite statements for two separate jobs. pickup_floor keeps the groups read by its
 * constructor as a baseline, and changes() and groups() rerun the same query through each_group
 * without refreshing it. copy_floor needs learn() before run(), which replays the learnt rows.
 * Each run() inserts them again, so remove() on the target belongs between two runs.
 */
#include "propagate_floor.h"

#include <map>

#include <sqlite3.h>

namespace bench {

namespace {

// Columns 0 to 10 form the key, 11 to 15 are the sums and 16 is the MAX; the code below reads them
// by position, so moving one means changing the indexes there.
const char* const group_sql =
    "SELECT jtype, jreal_date, jben_date, article, epricea, jtax, vat, jbuilder, account_j, jsubtype, ecurrency, SUM(jquantity), "
    "SUM(eamount + eround), SUM(etaxa), SUM(arrivals), SUM(overnights * jquantity), MAX(artd1) FROM s_journal "
    "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 "
    "GROUP BY jtype, jreal_date, jben_date, article, epricea, jtax, vat, jbuilder, account_j, jsubtype, ecurrency";

}  // namespace

struct pickup_floor::impl {
    explicit impl(const QString& file) : db(file) {}
    raw_db db;
    sqlite3_stmt* lines = nullptr;
    QByteArray org, firm, ident;
    // each group's key (its first 11 columns) and figures (the sums), as read first
    std::map<QByteArray, std::vector<double>> before;

    template <class F>
    void each_group(F&& group)
    {
        db.in_read_transaction([&] {
            each_row(bind_all(lines, org, firm, ident), [&](sqlite3_stmt* st) {
                QByteArray key;
                // The separator keeps neighbouring values apart: 1 and 23 give "1|23|", 12 and 3
                // give "12|3|".
                for (int c = 0; c < 11; ++c)
                    key += bytes(st, c) + '|';
                std::vector<double> sums;
                for (int c = 11; c < 16; ++c)
                    sums.push_back(real(st, c));
                group(st, key, sums);
            });
        });
    }
};

pickup_floor::pickup_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& ident)
    : d_(std::make_unique<impl>(hqvar))
{
    d_->lines = d_->db.prepare(group_sql);
    d_->org = org, d_->firm = firm, d_->ident = ident;
    d_->each_group([&](sqlite3_stmt*, const QByteArray& key, const std::vector<double>& sums) { d_->before[key] = sums; });
}

pickup_floor::~pickup_floor() = default;

int pickup_floor::changes()
{
    int moved = 0;
    size_t seen = 0;
    d_->each_group([&](sqlite3_stmt* st, const QByteArray& key, const std::vector<double>& sums) {
        ++seen;
        const auto it = d_->before.find(key);
        // A new key or any differing sum counts the group once; the doubles are compared exactly,
        // without tolerance.
        moved += it == d_->before.end() || it->second != sums || sqlite3_column_bytes(st, 16) < 0;
    });
    // Adds the net loss of groups: five before and three unchanged now give 2. One group whose key
    // changed counts once, as new, since the totals stay equal.
    return moved + int(d_->before.size() - std::min(seen, d_->before.size()));
}

answer pickup_floor::groups()
{
    answer a;
    d_->each_group([&](sqlite3_stmt* st, const QByteArray&, const std::vector<double>&) {
        const long long day = integer(st, 1) ? integer(st, 1) : integer(st, 2);
        a.row(text(st, 0), day, text(st, 3));
    });
    return a.sorted();
}

const std::vector<QByteArray>& copy_floor::tables()
{
    static const std::vector<QByteArray> t{"s_reser", "s_reser_p", "s_reser_hq", "s_reser_bo", "s_reser_d"};
    return t;
}

struct copy_floor::impl {
    explicit impl(const QString& file) : db(file) {}
    raw_writer db;
    std::vector<row_pattern> rows;
    QByteArray target;
    sqlite3_stmt *draw = nullptr, *check = nullptr;
    std::vector<sqlite3_stmt*> selects, deletes;   // a table's rows of an identity
    long long draws = 0;
};

// SQLite keeps the written order of a CROSS JOIN, so the check starts from the copy's few
// bookings. The copy's own booking matches as well: two nights in a room that one other booking
// holds on both nights give four rows.
copy_floor::copy_floor(const QString& hqvar) : d_(std::make_unique<impl>(hqvar))
{
    impl& d = *d_;
    // the identity's counter raised, as the copy's draw raises it (the text it keeps)
    d.draw = d.db.prepare("UPDATE c_number SET anumber = ?1 WHERE _del = 0 AND field IN ('ident', 'ident     ')");
    // What the room check reads inside the save's transaction: for each room booking of the
    // copy, the room's beds and every booking of that room on each of the booking's nights.
    d.check = d.db.prepare(
        "SELECT c.room, n.regdate, s.bed, s.sparebed, h.beds, h.bfill, h.info FROM s_reser_hq c "
        "CROSS JOIN s_room s ON s._del = 0 AND s.org = c.org AND s.firm = c.firm AND s.room = c.room "
        "CROSS JOIN s_reser_d n ON n._del = 0 AND n.org = c.org AND n.firm = c.firm AND n.ident = c.ident AND n.position = c.position "
        "AND n.quota <> '0' AND n.reduce_q <> 'U' "
        "CROSS JOIN s_reser_hq h ON h._del = 0 AND h.org = c.org AND h.firm = c.firm AND h.room = c.room "
        "CROSS JOIN s_reser_d d ON d._del = 0 AND d.org = h.org AND d.firm = h.firm AND d.ident = h.ident AND d.position = h.position "
        "AND d.regdate = n.regdate AND d.quota <> '0' AND d.reduce_q <> 'U' "
        "WHERE c._del = 0 AND c.org = '001' AND c.firm = '001' AND c.ident = ?1");
    for (const QByteArray& t : tables()) {
        d.selects.push_back(d.db.prepare("SELECT * FROM " + t + " WHERE _del = 0 AND ident = ?1 ORDER BY _recno"));
        d.deletes.push_back(d.db.prepare("DELETE FROM " + t + " WHERE ident = ?1"));
    }
}

copy_floor::~copy_floor() = default;

long long copy_floor::draws() const { return d_->draws; }

void copy_floor::learn(const QByteArray& made, const QByteArray& target)
{
    impl& d = *d_;
    d.target = target;
    d.rows.clear();
    d.rows.resize(tables().size());
    // Index k ties a table to its select and its pattern, so all follow the order of tables().
    for (size_t k = 0; k < tables().size(); ++k)
        d.rows[k].learn(d.db, tables()[k].constData(), bind_all(d.selects[k], made), true);
}

int copy_floor::run()
{
    impl& d = *d_;
    d.db.in_write_transaction([&] {
        // Qualified because a plain run would find the member function instead.
        bench::run(bind_all(d.draw, d.target));
        d.draws += sqlite3_changes(d.db.handle());
    });
    long long checked = 0;
    d.db.in_write_transaction([&] {
        for (row_pattern& p : d.rows)
            p.insert_all([&](const QByteArray& name, sqlite3_stmt* st, int i) {
                if (name != "ident")
                    return false;
                bind(st, i, d.target);
                return true;
            });
        // Read after the inserts and inside their transaction, so the check sees the new rows
        // before they are committed.
        raw_db::read_all(bind_all(d.check, d.target), checked);
    });
    return int(checked);
}

answer copy_floor::rows(const QByteArray& ident)
{
    answer a;
    // Lines come by table, then by _recno, and are not sorted, so two copies match only if their
    // rows were stored in the same order. _ver is left out too.
    for (size_t k = 0; k < tables().size(); ++k)
        each_row(bind_all(d_->selects[k], ident), [&](sqlite3_stmt* r) { a.line(tables()[k] + '|' + drawn_row_text(r, {"ident", "_ver"})); });
    return a;
}

void copy_floor::remove(const QByteArray& ident)
{
    // One transaction covers all five tables; unlike the selects, the deletes ignore _del.
    d_->db.in_write_transaction([&] {
        for (sqlite3_stmt* st : d_->deletes)
            bench::run(bind_all(st, ident));
    });
}

}  // namespace bench
