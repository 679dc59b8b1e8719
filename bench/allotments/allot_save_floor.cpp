/*
 * Writes the rows of a recorded save again as plain inserts and reads back what a writer left, so
 * that two writers can be compared. take() has to come before run(): it sorts the recorded rows by
 * table, prepares an insert the first time a table appears and finds the head's columns. run()
 * then reads the guest code on the guest connection, and checks the number and inserts in one
 * write transaction on the house connection. tables() and change_counts() only read, each in a
 * read transaction of its own.
 */
#include "allot_save_floor.h"

namespace bench {

allot_save_floor::allot_save_floor(const QString& hqvar, const QString& hqshared, const QByteArray& guest_org, const QByteArray& guest_firm)
    : db_(hqvar), guests_(hqshared), guest_org_(guest_org), guest_firm_(guest_firm)
{
    number_ = db_.prepare("SELECT 1 FROM s_quota WHERE _del = 0 AND org = ?1 AND firm = ?2 AND reg = ?3 AND ident <> ?4 LIMIT 1");
    holder_ = guests_.prepare("SELECT guestcode FROM s_guest WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest = ?3");
}

allot_save_floor::table& allot_save_floor::table_of(const written_rows::table& t)
{
    auto it = tables_.find(t.plain);
    if (it != tables_.end())
        return it->second;
    table& out = tables_[t.plain];
    out.name = t.plain;
    QByteArray cols, marks;
    for (const QByteArray& c : t.columns) {
        cols += (cols.isEmpty() ? "\"" : ", \"") + c + '"';
        marks += marks.isEmpty() ? "?" : ", ?";
    }
    out.insert = db_.prepare("INSERT INTO \"" + t.plain + "\" (" + cols + ") VALUES (" + marks + ")");
    if (t.plain == "s_quota") {
        // A std::map never moves its elements, so this pointer and those in order_ stay valid
        // while further tables are added.
        head_ = &out;
        const auto at = [&](const char* name) {
            for (size_t k = 0; k < t.columns.size(); ++k)
                if (t.columns[k] == name)
                    return int(k);
            qFatal("save floor: s_quota has no %s", name);
            return -1;
        };
        c_org_ = at("org");
        c_firm_ = at("firm");
        c_ident_ = at("ident");
        c_reg_ = at("reg");
        c_guest_r_ = at("guest_r");
        c_guestcode_ = at("guestcode");
    }
    return out;
}

void allot_save_floor::take(const std::vector<written_rows::table_changes>& changes)
{
    order_.clear();
    // Tables of an earlier take() keep their prepared insert and lose their rows. head_ also stays
    // set, so it is the row count checked below that catches a later save without a head.
    for (auto& [name, t] : tables_)
        t.rows.clear();
    for (const written_rows::table_changes& c : changes) {
        // Inserts can replay added rows only; a changed or removed row would be lost without
        // notice.
        if (!c.changed.empty() || !c.removed.empty())
            qFatal("save floor: the save of a new allotment changed rows of %s", c.t->plain.constData());
        table& t = table_of(*c.t);
        for (const auto& [id, r] : c.added)
            t.rows.push_back(r);
        order_.push_back(&t);
    }
    if (!head_ || head_->rows.size() != 1)
        qFatal("save floor: the save wrote no head");
}

long long allot_save_floor::rows() const
{
    long long n = 0;
    for (const table* t : order_)
        n += (long long)t->rows.size();
    return n;
}

bool allot_save_floor::run()
{
    const written_rows::row& head = head_->rows.front();
    // the holder's code from the guest file, blank without the holder
    written_rows::cell code = head[size_t(c_guestcode_)];
    // Overwriting the recorded code in place keeps its length, so a holder who is not found leaves
    // blanks of the same width and not the code the save had written.
    code.bytes.fill(' ');
    guests_.in_read_transaction([&] {
        each_row(bind_all(holder_, guest_org_, guest_firm_, head[size_t(c_guest_r_)].bytes),
                 [&](sqlite3_stmt* st) { code = written_rows::cell_of(st, 0); });
    });
    bool refused = false;
    db_.in_write_transaction([&] {
        // A blank number is not checked, so several allotments may go without one. The query
        // leaves out the head's own ident.
        if (!head[size_t(c_reg_)].bytes.trimmed().isEmpty())
            refused = each_row(bind_all(number_, head[size_t(c_org_)].bytes, head[size_t(c_firm_)].bytes, head[size_t(c_reg_)].bytes,
                                        head[size_t(c_ident_)].bytes),
                               [](sqlite3_stmt*) {}) > 0;
        // Leaves before the first insert, so a refused run has put no row into the tables.
        if (refused)
            return false;
        for (const table* t : order_)
            for (const written_rows::row& r : t->rows) {
                // SQLite refuses new bindings on a statement that has been stepped and not reset,
                // and the same insert serves every row of its table.
                sqlite3_reset(t->insert);
                for (size_t k = 0; k < r.size(); ++k)
                    written_rows::bind(t->insert, int(k) + 1, t == head_ && int(k) == c_guestcode_ ? code : r[k]);
                if (sqlite3_step(t->insert) != SQLITE_DONE)
                    qFatal("save floor: %s: %s", t->name.constData(), sqlite3_errmsg(db_.handle()));
            }
        return true;
    });
    return !refused;
}

answer allot_save_floor::tables(const QByteArray& ident)
{
    answer a;
    db_.in_read_transaction([&] {
        for (const char* t : {"s_quota", "s_quota_d", "s_reser_d"}) {
            const QByteArray name(t);
            // Has no _del condition, so deleted rows of the allotment are listed as well; the
            // count below takes live rows only.
            each_row(bind_all(db_.statement("SELECT * FROM " + name + " WHERE ident = ?1 ORDER BY _recno"), ident),
                     [&](sqlite3_stmt* st) { a.line(name + '|' + row_text(st)); });
            each_row(db_.statement("SELECT COUNT(*), MAX(_recno) FROM " + name + " WHERE _del = 0"),
                     [&](sqlite3_stmt* st) { a.row(name, integer(st, 0), integer(st, 1)); });
        }
        // what the triggers keep of the rows written
        for (const char* t : {"_hq_nights ORDER BY 1, 2, 3", "_hq_night_holders ORDER BY 1, 2, 3, 4"}) {
            // The text carries its ORDER BY, so that equal contents give equal lines in the same
            // order; the line prefix is the part before the first blank, such as "_hq_nights".
            const QByteArray from(t);
            const QByteArray name = from.left(from.indexOf(' '));
            each_row(db_.statement("SELECT * FROM " + from), [&](sqlite3_stmt* st) { a.line(name + '|' + row_text(st)); });
        }
    });
    return a;
}

}  // namespace bench

namespace bench {

std::map<QByteArray, long long> allot_save_floor::change_counts()
{
    std::map<QByteArray, long long> out;
    db_.in_read_transaction([&] {
        each_row(db_.statement("SELECT tab, n FROM _hq_changes"), [&](sqlite3_stmt* st) { out[bytes(st, 0)] = integer(st, 1); });
    });
    return out;
}

}  // namespace bench
