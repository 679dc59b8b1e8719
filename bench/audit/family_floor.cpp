/*
 * Turns the row differences of one recorded save into a set of prepared inserts, then replays them
 * for other families. Learning sorts each cell into one of four kinds, and saving walks the same
 * cells in the same order, binding either the stored value or its replacement. Learning has to
 * come first, because it prepares the statements that draw the log numbers and fills the tables
 * that saving loops over.
 */
#include "family_floor.h"

namespace bench::audit {

family_floor::family_floor(const QString& folder, const QString& hqvar, const QString& hqfix)
    : raw_(folder, {{"hqvar", hqvar}, {"hqfix", hqfix}})
{
}

void family_floor::learn(const written_rows& w, const QByteArray& ident, const std::vector<QByteArray>& memos)
{
    ident_ = ident;
    tables_.clear();
    long long first_key = -1;
    // The lowest log key over the added rows of every table must be known before any offset is
    // taken, hence a pass of its own. Keys 41, 42, 43 give offsets 0, 1, 2.
    for (const written_rows::table_changes& c : w.changes())
        for (const auto& [id, r] : c.added)
            for (size_t k = 0; k < r.size(); ++k)
                if (c.t->columns[k] == "ilog_key" && (first_key < 0 || r[k].i < first_key))
                    first_key = r[k].i;
    for (const written_rows::table_changes& c : w.changes()) {
        const QByteArray name = c.t->name;  // schema.table, as the copies are attached
        if (c.t->plain.endsWith("_k") && c.added.empty() && c.removed.empty()) {
            // the log's key row: its numbers drawn, as many as the log's rows
            draw_ = raw_.prepare("UPDATE " + name + " SET inextkey = inextkey + ?, _ver = _ver + 1");
            drawn_ = raw_.prepare("SELECT MIN(inextkey) FROM " + name);
            continue;
        }
        if (!c.changed.empty() || !c.removed.empty())
            qFatal("family floor: the save changed rows of %s; the floor adds rows only", name.constData());
        table t;
        QByteArray cols, params;
        // _recno is left out of the statement and pkey is computed inside it, so neither has a
        // parameter. The loop over the row's cells below skips the same two, which keeps cells and
        // question marks in step.
        for (const QByteArray& n : c.t->columns) {
            if (n == "_recno")
                continue;
            cols += (cols.isEmpty() ? "" : ", ") + ('"' + n + '"');
            // a record key the store gives a new row: its record number
            params += QByteArray(params.isEmpty() ? "" : ", ") + (n == "pkey" ? "(SELECT coalesce(max(_recno), 0) + 1 FROM " + name + ")" : "?");
        }
        t.insert = raw_.prepare("INSERT INTO " + name + " (" + cols + ") VALUES (" + params + ")");
        for (const auto& [id, r] : c.added) {
            std::vector<cell> row;
            for (size_t k = 0; k < r.size(); ++k) {
                const QByteArray& n = c.t->columns[k];
                if (n == "_recno" || n == "pkey")
                    continue;
                cell x;
                x.v = r[k];
                if (n == "ilog_key") {
                    x.k = kind::log_key;
                    x.offset = r[k].i - first_key;
                } else if (r[k].type == SQLITE_TEXT) {
                    // A memo is matched by its whole text and tried before the ident, so a memo
                    // that contains the ident is still written from the memos passed to save.
                    for (size_t m = 0; m < memos.size(); ++m)
                        if (r[k].bytes == memos[m])
                            x.k = kind::memo, x.memo = int(m);
                    if (x.k == kind::stored && r[k].bytes.contains(ident))
                        x.k = kind::ident;
                }
                row.push_back(std::move(x));
            }
            t.rows.push_back(std::move(row));
            if (c.t->plain.endsWith("_log"))
                ++log_rows_;
        }
        tables_.push_back(std::move(t));
    }
    if (!draw_ || tables_.empty())
        qFatal("family floor: the save wrote no log");
}

void family_floor::save(const QByteArray& ident, const std::vector<QByteArray>& memos)
{
    raw_.exec_kept("BEGIN");
    long long first = 0;
    run(bind_all(draw_, log_rows_));
    // The row already holds the raised number, so the count is taken off again: at 50 with 3 log
    // rows it becomes 53, first is 50, and offsets 0 to 2 give keys 50 to 52.
    each_row(drawn_, [&](sqlite3_stmt* st) { first = integer(st, 0) - log_rows_; });
    QByteArray text;
    for (const table& t : tables_)
        for (const std::vector<cell>& row : t.rows) {
            // SQLite refuses to bind to a statement that has been stepped and not reset.
            sqlite3_reset(t.insert);
            int i = 0;
            for (const cell& x : row) {
                ++i;
                switch (x.k) {
                case kind::stored:
                    written_rows::bind(t.insert, i, x.v);
                    break;
                case kind::ident:
                    // The replacement works in place, so it is done on a copy; the learnt text
                    // must keep the old ident for the next family.
                    text = x.v.bytes;
                    bind(t.insert, i, text.replace(ident_, ident));
                    break;
                case kind::memo:
                    bind(t.insert, i, memos[size_t(x.memo)]);
                    break;
                case kind::log_key:
                    bind(t.insert, i, first + x.offset);
                    break;
                }
            }
            run(t.insert);
        }
    raw_.exec_kept("COMMIT");
}

}  // namespace bench::audit
