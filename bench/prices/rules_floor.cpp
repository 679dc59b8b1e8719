/*
 * Replays the inserts of a save that has been recorded as table changes. take must come first: it
 * decides which files are written, copies the added rows and prepares one insert per table on the
 * connection that writer() picks. run then binds and steps those inserts in one write transaction,
 * and tables() reads the same tables back for comparison. All of them reach the connection through
 * written_, so the statements and the transaction stay on the same one.
 */
#include "rules_floor.h"

#include <algorithm>

namespace bench {

rules_floor::rules_floor(const std::vector<std::pair<QByteArray, QString>>& files) : named_(files), files_(files) {}

raw_writer& rules_floor::writer()
{
    if (written_.empty())
        qFatal("rules floor: nothing taken");
    return written_.size() == 1 ? files_[written_.front()] : files_.joint();
}

void rules_floor::take(const std::vector<written_rows::table_changes>& changes)
{
    written_.clear();
    tables_.clear();
    for (const written_rows::table_changes& c : changes) {
        // Tables marked by_trigger are left out here and in the loop below alike; k pairs the two
        // passes only while both skip the same entries.
        if (c.t->by_trigger)
            continue;
        if (!c.changed.empty() || !c.removed.empty())
            qFatal("rules floor: the save of a new rule changed or removed rows of %s", c.t->plain.constData());
        const QByteArray schema = c.t->name.left(c.t->name.indexOf('.'));
        if (std::find(written_.begin(), written_.end(), schema) == written_.end())
            written_.push_back(schema);
        table t;
        t.schema = schema;
        t.columns = c.t->columns;
        for (const auto& [id, r] : c.added)
            t.rows.push_back(r);
        tables_.push_back(std::move(t));
    }
    if (tables_.empty())
        qFatal("rules floor: the save wrote nothing");
    // the files in the order they were named: the first is the joint connection's own
    std::vector<QByteArray> ordered;
    // Table names depend on this order: if the save touched hqfix before hqvar but hqvar was named
    // first, hqvar comes first here.
    for (const auto& [name, file] : named_)
        if (std::find(written_.begin(), written_.end(), name) != written_.end())
            ordered.push_back(name);
    written_ = ordered;
    raw_writer& w = writer();
    size_t k = 0;
    for (const written_rows::table_changes& c : changes) {
        if (c.t->by_trigger)
            continue;
        table& t = tables_[k++];
        // A table needs its schema in front only on the joint connection and outside the first
        // file.
        t.name = (written_.size() == 1 || t.schema == written_.front() ? QByteArray() : t.schema + '.') + '"' + c.t->plain + '"';
        QByteArray cols, marks;
        for (size_t i = 0; i < t.columns.size(); ++i) {
            if (t.columns[i] == "_recno")
                continue;
            // Keeps the column's place in the row, as parameters are numbered without _recno:
            // columns _recno, org, firm give bound 1, 2 for parameters 1 and 2.
            t.bound.push_back(i);
            cols += (cols.isEmpty() ? "\"" : ", \"") + t.columns[i] + '"';
            marks += marks.isEmpty() ? "?" : ", ?";
        }
        t.insert = w.statement("INSERT INTO " + t.name + " (" + cols + ") VALUES (" + marks + ")");
    }
}

long long rules_floor::rows() const
{
    long long n = 0;
    for (const table& t : tables_)
        n += (long long)t.rows.size();
    return n;
}

// Only inserts; rows already in the tables are not cleared here.
void rules_floor::run()
{
    raw_writer& w = writer();
    files_.write(written_, [&] {
        for (const table& t : tables_)
            for (const written_rows::row& r : t.rows) {
                // Each row reuses the table's statement, which must be reset before it takes new
                // values.
                sqlite3_reset(t.insert);
                int p = 0;
                for (const size_t i : t.bound)
                    written_rows::bind(t.insert, ++p, r[i]);
                if (sqlite3_step(t.insert) != SQLITE_DONE)
                    qFatal("rules floor: %s: %s", t.name.constData(), sqlite3_errmsg(w.handle()));
            }
    });
}

answer rules_floor::tables()
{
    answer a;
    raw_writer& w = writer();
    // One read transaction, so that the rows and the counts describe the same state.
    w.in_read_transaction([&] {
        for (const table& t : tables_) {
            a.append(table_rows(w, t.name));
            each_row(w.statement("SELECT COUNT(*), MAX(_recno) FROM " + t.name + " WHERE _del = 0"),
                     [&](sqlite3_stmt* st) { a.row(t.name, integer(st, 0), integer(st, 1)); });
        }
    });
    return a;
}

}  // namespace bench
