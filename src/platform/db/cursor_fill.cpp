#include "platform/db/cursor.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/row_encoder.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"

// The bulk fill of a work cursor: a work table is private to its session, so its rows can
// go for good and its indexes be built once for the whole fill rather than row by row.
namespace db {

using namespace detail;
using xbase::value;

namespace {

constexpr size_t rebuild_tags_from = 2000;
// Up to this many rows a fill's move to the top reads them all, a few rows more than it
// would read anyway: a list shown over the cursor takes its rows from that window
// (fill_top_stands). A longer fill is read as its readers ask (a walk, a list's page).
constexpr size_t top_whole_most = 64;

// Whether cell `i` of the statement's current row holds `v`, a value's stored form; on the
// files through SQLite itself, since every cell of every row is asked.
bool holds(statement& st, int i, const sql_value& v)
{
    if (sqlite3_stmt* native = st.get()) {
        const int k = sqlite3_column_type(native, i);
        if (v.is_null)
            return k == SQLITE_NULL;
        if (v.is_text) {
            if (k != SQLITE_TEXT)
                return false;
            const unsigned char* t = sqlite3_column_text(native, i);
            return sqlite3_column_bytes(native, i) == v.t.size() && std::memcmp(t, v.t.constData(), size_t(v.t.size())) == 0;
        }
        return k == SQLITE_INTEGER && sqlite3_column_int64(native, i) == v.i;
    }
    const column_kind k = st.column_type(i);
    if (v.is_null)
        return k == column_kind::null;
    if (v.is_text) {
        if (k != column_kind::text)
            return false;
        const char* t = st.column_text(i);
        return st.column_bytes(i) == v.t.size() && std::memcmp(t, v.t.constData(), size_t(v.t.size())) == 0;
    }
    return k == column_kind::integer && st.column_int(i) == v.i;
}

// Each row conformed where it stands (most values are stored as given), the blank fields
// added, the record numbers given from 1.
void conform_row(const impl& d, const table_def& def, const std::vector<value>& blank, int pk, std::vector<value>& row,
                 long long recno)
{
    const int fields = def.field_count();
    if (row.size() > size_t(fields))
        row.resize(size_t(fields));
    for (int i = 0; i < int(row.size()); ++i) {
        const field_def& f = def.field(i);
        if (!f.conforms(row[size_t(i)]))
            row[size_t(i)] = f.conform(row[size_t(i)], d.alias);
    }
    row.insert(row.end(), blank.begin() + qsizetype(row.size()), blank.end());
    if (pk >= 0)
        row[size_t(pk)] = value::integer(recno);
}

void conform_rows(const impl& d, const table_def& def, const std::vector<value>& blank, int pk,
                  std::vector<std::vector<value>>& rows)
{
    long long recno = 0;
    for (std::vector<value>& row : rows)
        conform_row(d, def, blank, pk, row, ++recno);
}

// Binds a row's cells from `first` on in insert_sql's order after _recno: the live mark, the
// version, the fields, the maintained columns. Returns the next parameter.
int bind_cells(statement& st, int first, const table_layout& L, row_encoder& encode, const std::vector<value>& row,
               std::vector<sql_value>& maint)
{
    int idx = first;
    st.bind(idx++, 0);
    st.bind(idx++, 1);
    for (int i = 0; i < L.def().field_count(); ++i)
        st.bind_static(idx++, encode(i, row[size_t(i)]));
    if (!L.maintained_columns().empty()) {
        L.compute_maintained(row, maint);
        for (const sql_value& m : maint)
            st.bind(idx++, m);
    }
    return idx;
}

void run_row(statement& st, const impl& d, long long recno)
{
    try {
        st.run();
    } catch (const error& e) {
        throw error(e.code(), d.table, QString::number(recno), e.cause());
    }
    st.reset();
}

// The fill's statements, kept with the cursor's own (`cached`): a work cursor filled again and
// again (a list refreshed as the desk moves) neither builds their texts nor looks them up anew.
// They go with the table: a cursor made again under its alias names another table, and the
// store's cache dropping the old one's statements drops these too.
enum fill_kind : int { fill_stored = 3000, fill_insert, fill_replace, fill_surplus, fill_delete_all };

prepared* fill_statement(impl& d, const table_layout& L, fill_kind k)
{
    return cached(d, k, 0, [&] {
        switch (k) {
        case fill_stored:
            return L.stored_rows_sql(d.qualified);
        case fill_insert:
            return L.insert_sql(d.qualified);
        case fill_replace:
            return L.replace_row_sql(d.qualified);
        case fill_surplus:
            return "DELETE FROM " + d.qualified + " WHERE _recno < 1 OR _recno > ?";
        case fill_delete_all:
            break;
        }
        return "DELETE FROM " + d.qualified;
    });
}

// The fill written whole: the rows before deleted, the new ones inserted (the tags' indexes
// built once after them when `rebuild`).
void fill_whole(store& c, impl& d, const table_layout& L, std::vector<std::vector<value>>& rows, bool rebuild)
{
    const store_dialect dialect = c.dialect();
    const std::string on = dialect == store_dialect::sqlite ? d.sqlname : d.qualified;
    if (rebuild)
        for (const std::string& drop : L.drop_indexes(d.schema, dialect))
            c.exec(drop, d.alias);
    statement(c, fill_statement(d, L, fill_delete_all), d.alias).run();
    statement st(c, fill_statement(d, L, fill_insert), d.alias);
    // Values that repeat the row before's keep their stored form.
    row_encoder encode(L);
    std::vector<sql_value> maint;
    long long recno = 0;
    for (const std::vector<value>& row : rows) {
        st.bind(1, ++recno);
        bind_cells(st, 2, L, encode, row, maint);
        run_row(st, d, recno);
    }
    if (rebuild)
        for (int p = 0; p < int(L.plans().size()); ++p)
            for (const std::string& ddl : {L.index_ddl(p, d.schema, on, dialect), L.unique_ddl(p, d.schema, on, dialect)})
                if (!ddl.empty())
                    c.exec(ddl, d.alias);
}

// What a fill changes of the stored rows: per row of the fill whether a stored row holds it
// already, differs or is missing, and whether rows stand past the fill.
struct row_changes {
    enum : char { absent, differs, same };
    std::vector<char> state;
    bool surplus = false;
    // Of a row that differs, the cells that do (stored_cells_of's order) where the stored row
    // is known to hold the rest; none: the row is set again whole.
    std::vector<std::vector<char>> cells;

    bool none() const
    {
        return !surplus && std::all_of(state.begin(), state.end(), [](char k) { return k == same; });
    }
    // The statements fill_changes runs for these changes: one a row not the same, one for
    // the rows past the fill.
    size_t statements() const
    {
        return size_t(surplus) + size_t(std::count_if(state.begin(), state.end(), [](char k) { return k != same; }));
    }
};

// The stored cells of each conformed row as the fill writes them: each field's stored form,
// then the maintained columns (the live mark and the version aside).
std::vector<sql_value> stored_cells_of(const table_layout& L, row_encoder& encode, std::vector<sql_value>& maint,
                                       const std::vector<value>& row)
{
    const int fields = L.def().field_count();
    std::vector<sql_value> cells;
    cells.reserve(size_t(fields) + L.maintained_columns().size());
    for (int i = 0; i < fields; ++i)
        cells.push_back(encode(i, row[size_t(i)]));
    if (!L.maintained_columns().empty()) {
        L.compute_maintained(row, maint);
        cells.insert(cells.end(), maint.begin(), maint.end());
    }
    return cells;
}

std::vector<std::vector<sql_value>> stored_cells(const table_layout& L, const std::vector<std::vector<value>>& rows)
{
    row_encoder encode(L);
    std::vector<sql_value> maint;
    std::vector<std::vector<sql_value>> out(rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        out[r] = stored_cells_of(L, encode, maint, rows[r]);
    return out;
}

bool same_cell(const sql_value& a, const sql_value& b)
{
    if (a.is_null || b.is_null)
        return a.is_null == b.is_null;
    return a.is_text == b.is_text && (a.is_text ? a.t == b.t : a.i == b.i);
}

// The stored rows read once and compared cell by cell with the fill's. Outside the fill's
// transaction: a work table is private to its session, nobody else changes it between this
// read and the writes, and a fill that changes nothing needs no transaction.
row_changes compare_stored(store& c, impl& d, const table_layout& L, const std::vector<std::vector<sql_value>>& cells)
{
    const long long n = static_cast<long long>(cells.size());
    row_changes out;
    out.state.assign(cells.size(), row_changes::absent);
    statement st(c, fill_statement(d, L, fill_stored), d.alias);
    while (st.step()) {
        const long long recno = st.column_int(0);
        if (recno < 1 || recno > n) {
            out.surplus = true;
            continue;
        }
        const std::vector<sql_value>& row = cells[size_t(recno - 1)];
        bool equal = holds(st, 1, sql_value::integer(0)) && holds(st, 2, sql_value::integer(1));
        for (size_t i = 0; equal && i < row.size(); ++i)
            equal = holds(st, 3 + int(i), row[i]);
        out.state[size_t(recno - 1)] = equal ? row_changes::same : row_changes::differs;
    }
    return out;
}

// The same known without a read: the table holds the last fill's cells but in the rows this
// cursor saved since, which count as changed.
// A row given as the last fill gave it holds the cells kept of it: it is neither conformed nor
// encoded again (a refill after a call that changed a few rows gives most of them again). The
// rows the fill gives are left in `given`, the cells of each in `cells`.
row_changes compare_kept(impl& d, const table_layout& L, int pk, std::vector<std::vector<value>>& rows,
                         std::vector<std::vector<value>>& given, std::vector<std::vector<sql_value>>& cells)
{
    impl::last_fill& f = d.filled;
    row_changes out;
    out.state.assign(rows.size(), row_changes::absent);
    out.surplus = f.stored.size() > rows.size();
    given.resize(rows.size());
    cells.resize(rows.size());
    row_encoder encode(L);
    std::vector<sql_value> maint;
    for (size_t r = 0; r < rows.size(); ++r) {
        const bool kept = r < f.stored.size() && r < f.rows.size();
        const bool saved = std::find(f.saved.begin(), f.saved.end(), static_cast<long long>(r + 1)) != f.saved.end();
        if (kept && !saved && rows[r] == f.rows[r]) {
            given[r] = std::move(f.rows[r]);
            cells[r] = std::move(f.stored[r]);
            out.state[r] = row_changes::same;
            continue;
        }
        given[r] = rows[r];
        conform_row(d, L.def(), L.blank_row(), pk, rows[r], static_cast<long long>(r + 1));
        cells[r] = stored_cells_of(L, encode, maint, rows[r]);
        if (r >= f.stored.size())
            continue;
        const std::vector<sql_value>& was = f.stored[r];
        bool equal = !saved && was.size() == cells[r].size();
        for (size_t i = 0; equal && i < was.size(); ++i)
            equal = same_cell(was[i], cells[r][i]);
        out.state[r] = equal ? row_changes::same : row_changes::differs;
    }
    return out;
}

// The cells of a row that differs where they do, the others as they stand: only the
// indexes of a column set are written again.
void set_cells(store& c, impl& d, const table_layout& L, row_encoder& encode, const std::vector<value>& row,
               const std::vector<char>& cells, std::map<std::vector<char>, std::string>& texts, long long recno)
{
    std::string& sql = texts[cells];
    if (sql.empty())
        sql = L.set_cells_sql(d.qualified, cells);
    statement st(c, sql, d.alias);
    const int fields = L.def().field_count();
    int idx = 1;
    for (int i = 0; i < fields; ++i)
        if (cells[size_t(i)])
            st.bind_static(idx++, encode(i, row[size_t(i)]));
    for (size_t m = 0; m < L.maintained_columns().size(); ++m)
        if (cells[size_t(fields) + m])
            st.bind(idx++, L.maintained_value(m, row));
    st.bind(idx, recno);
    run_row(st, d, recno);
}

// The fill written as changes of the stored rows: a row that holds what the fill gives is
// left as it is, a row that differs is set again (whole, or in the cells known to differ),
// rows past the fill go and missing ones are added. An engine that fills its cursor again after a call that changed a few of
// its rows (the room allocation, booking after booking) rewrites those rows alone, not every
// row with its key in every tag. Only without unique tags: a row set again could meet
// another's old key on the way.
void fill_changes(store& c, impl& d, const table_layout& L, const std::vector<std::vector<value>>& rows,
                  const row_changes& changes)
{
    const long long n = static_cast<long long>(rows.size());
    row_encoder encode(L);
    std::vector<sql_value> maint;
    std::map<std::vector<char>, std::string> set_texts;
    if (changes.surplus) {
        statement gone(c, fill_statement(d, L, fill_surplus), d.alias);
        gone.bind(1, n);
        gone.run();
    }
    for (long long recno = 1; recno <= n; ++recno) {
        const char k = changes.state[size_t(recno - 1)];
        if (k == row_changes::same)
            continue;
        const std::vector<value>& row = rows[size_t(recno - 1)];
        if (k == row_changes::absent) {
            statement st(c, fill_statement(d, L, fill_insert), d.alias);
            st.bind(1, recno);
            bind_cells(st, 2, L, encode, row, maint);
            run_row(st, d, recno);
        } else if (size_t(recno) <= changes.cells.size() && !changes.cells[size_t(recno - 1)].empty()) {
            set_cells(c, d, L, encode, row, changes.cells[size_t(recno - 1)], set_texts, recno);
        } else {
            statement st(c, fill_statement(d, L, fill_replace), d.alias);
            st.bind(bind_cells(st, 1, L, encode, row, maint), recno);
            run_row(st, d, recno);
        }
    }
}

// The connection's count of changed rows (every table, the work tables among them): SQLite's
// own on the files; on the server the rows every INSERT, UPDATE and DELETE the store ran
// reported, which is every write of a temporary table, since no other connection reaches it.
long long changes_counted(impl& d) { return d.st().total_changes(); }

// Whether the table holds the last fill's rows, no rollback and no switch of databases since
// it, the same layout.
bool last_fill_stands(impl& d)
{
    const impl::last_fill& f = d.filled;
    const session::impl& si = access::of(*d.owner);
    return f.layout == d.layout && f.table == d.qualified && f.changes >= 0 && f.rollbacks == si.rollbacks && f.swaps == si.swaps;
}

// Whether the table holds the last fill and `rows` gives it again: nothing written on the
// connection since, the same rows as given.
bool holds_last_fill(impl& d, const std::vector<std::vector<value>>& rows)
{
    return last_fill_stands(d) && d.filled.changes == changes_counted(d) && d.filled.rows == rows;
}

// Whether the last fill's cells tell the stored rows: nothing but this cursor's saves of rows
// it changed wrote the table since.
bool kept_cells_tell(impl& d)
{
    if (!last_fill_stands(d) || d.filled.table_writes < 0)
        return false;
    const session::impl& si = access::of(*d.owner);
    const auto it = si.table_writes.find(d.qualified);
    return it != si.table_writes.end() && it->second == d.filled.table_writes + d.filled.saves;
}

// The record-number field of a layout, -1 when it has none.
int autoinc_field(const table_def& def)
{
    int pk = -1;
    for (int i = 0; i < def.field_count(); ++i)
        if (def.field(i).autoinc)
            pk = i;
    return pk;
}

// The writes of a fill as work rows are written: in a transaction of their own, or inside
// the read transaction the caller holds (session::impl::begin_work_writes); `statements` of
// them, a single one on its own where nothing is open (session::impl::work_write_alone).
template <class Writes>
void write_fill(session& s, impl& d, size_t statements, const Writes& writes)
{
    session::impl& si = access::of(s);
    if (statements == 1 && si.work_write_alone(d.table)) {
        try {
            writes();
        } catch (...) {
            // nothing was written, but counted as the rollback the transaction would have been
            ++si.rollbacks;
            throw;
        }
        return;
    }
    const bool inside = si.begin_work_writes(d.alias, d.table);
    try {
        writes();
        si.end_work_writes(inside, true);
    } catch (...) {
        si.end_work_writes(inside, false);
        throw;
    }
}

// Every fill of any work cursor has a number of its own.
std::atomic<long long> fills_made{0};

}  // namespace

// The buffer dropped and the place with it, before a fill: the cursor stands at the top after
// the fill, so the current row is not read back as a revert reads it (only a failed fill puts
// it back). The row it stood on.
long long cursor::drop_for_fill()
{
    impl& d = *d_;
    if (!d.work)
        throw error(errc::usage, d.alias, {}, QStringLiteral("only a work cursor is filled in one piece"));
    writable(d);
    d.filled.top = {};
    const long long was_at = d.where == impl::at::db                  ? db_recno(d, d.w)
                             : d.where == impl::at::pend && !d.p->added ? d.p->recno
                                                                      : 0;
    const bool had_pending = !d.pending.empty();
    if (had_pending)
        d.before_change();
    d.pending.clear();
    ++d.gen;
    d.win.clear();
    set_eof(d);
    if (had_pending)
        d.notify(event_kind::reverted);
    return was_at;
}

void cursor::refill(std::vector<std::vector<value>> rows)
{
    impl& d = *d_;
    const long long was_at = drop_for_fill();
    session& s = *d.owner;
    store& c = d.st();
    const table_layout& L = *d.layout;
    const table_def& def = L.def();
    const int pk = autoinc_field(def);

    // Building the tags once after the rows pays off only for a large fill: dropping and
    // making indexes is a change of the schema (statements prepared again on the files,
    // catalogue writes on the server), dearer than keeping a few hundred rows' keys.
    const bool rebuild = rows.size() >= rebuild_tags_from;
    const bool whole = rebuild || L.has_unique_tag();
    // Below the rebuild's size a fill may be kept for the next (see holds_last_fill).
    const bool keeps = !whole;
    const bool held = keeps && holds_last_fill(d, rows);
    const bool told = keeps && !held && kept_cells_tell(d);
    std::vector<std::vector<value>> given;
    if (keeps && !held && !told)
        given = rows;
    std::vector<std::vector<sql_value>> cells;
    d.filled.changes = -1;
    bool wrote = true;
    try {
        row_changes changes;
        if (held) {
            changes.state.assign(rows.size(), row_changes::same);
        } else if (told) {
            changes = compare_kept(d, L, pk, rows, given, cells);
        } else {
            conform_rows(d, def, L.blank_row(), pk, rows);
            if (!whole) {
                cells = stored_cells(L, rows);
                changes = compare_stored(c, d, L, cells);
            }
        }
        wrote = whole || !changes.none();
        if (wrote)
            write_fill(s, d, whole ? 0 : changes.statements(), [&] {
                if (whole)
                    fill_whole(c, d, L, rows, rebuild);
                else
                    fill_changes(c, d, L, rows, changes);
            });
    } catch (...) {
        // the rows before stand: the cursor on the row it stood on
        if (was_at > 0 && fetch_recno(d, was_at))
            set_db(d, 0);
        throw;
    }
    const size_t count = rows.size();
    if (keeps && !held) {
        d.filled.rows = std::move(given);
        d.filled.stored = std::move(cells);
    }
    // compared with the stored rows alone, a table written behind the listeners' back (a
    // statement of the session) may have come to hold this fill: they read it again
    after_fill(keeps, count, !wrote && (held || told));
}

bool cursor::holds_fill(long long fill) const
{
    impl& d = *d_;
    const impl::last_fill& f = d.filled;
    return d.work && fill != 0 && f.number == fill && d.pending.empty() && f.saved.empty() && !d.layout->has_unique_tag()
           && last_fill_stands(d) && (f.changes == changes_counted(d) || kept_cells_tell(d));
}

bool cursor::refill_changed(long long fill, size_t count, std::vector<std::pair<size_t, std::vector<value>>> changed)
{
    impl& d = *d_;
    impl::last_fill& f = d.filled;
    if (!d.work || fill == 0 || f.number != fill || count >= rebuild_tags_from || d.layout->has_unique_tag() || !f.saved.empty()
        || f.rows.size() != f.stored.size() || !last_fill_stands(d) || (f.changes != changes_counted(d) && !kept_cells_tell(d)))
        return false;
    const long long was_at = drop_for_fill();
    session& s = *d.owner;
    store& c = d.st();
    const table_layout& L = *d.layout;
    const int pk = autoinc_field(L.def());
    row_changes changes;
    changes.state.assign(count, row_changes::same);
    changes.cells.resize(count);
    changes.surplus = f.stored.size() > count;
    for (size_t r = f.stored.size(); r < count; ++r)
        changes.state[r] = row_changes::absent;
    // Only the rows given are conformed and encoded; the others are not read by the writes.
    std::vector<std::vector<value>> rows(count);
    std::vector<std::vector<value>> given(count);
    std::vector<std::vector<sql_value>> cells(count);
    row_encoder encode(L);
    std::vector<sql_value> maint;
    const auto take = [&](size_t r, std::vector<value> row) {
        given[r] = row;
        conform_row(d, L.def(), L.blank_row(), pk, row, static_cast<long long>(r + 1));
        cells[r] = stored_cells_of(L, encode, maint, row);
        if (r < f.stored.size()) {
            // the table holds the last fill's cells as they were written (checked above)
            const std::vector<sql_value>& was = f.stored[r];
            if (was.size() != cells[r].size()) {
                changes.state[r] = row_changes::differs;
            } else {
                std::vector<char> differ(was.size(), 0);
                bool equal = true;
                for (size_t i = 0; i < was.size(); ++i)
                    if (!same_cell(was[i], cells[r][i])) {
                        differ[i] = 1;
                        equal = false;
                    }
                if (!equal) {
                    changes.state[r] = row_changes::differs;
                    changes.cells[r] = std::move(differ);
                }
            }
        }
        rows[r] = std::move(row);
    };
    f.changes = -1;
    bool wrote = true;
    try {
        for (auto& [r, row] : changed)
            if (r < count)
                take(r, std::move(row));
        for (size_t r = 0; r < count; ++r) {
            if (!cells[r].empty())
                continue;
            if (r < f.stored.size()) {
                given[r] = std::move(f.rows[r]);
                cells[r] = std::move(f.stored[r]);
            } else {
                take(r, {});   // a row past the last fill that is not given: blank
            }
        }
        wrote = !changes.none();
        if (wrote)
            write_fill(s, d, changes.statements(), [&] { fill_changes(c, d, L, rows, changes); });
    } catch (...) {
        // the rows before stand: the cursor on the row it stood on
        if (was_at > 0 && fetch_recno(d, was_at))
            set_db(d, 0);
        throw;
    }
    f.rows = std::move(given);
    f.stored = std::move(cells);
    after_fill(true, count, !wrote);
    return true;
}

long long cursor::fill_number() const { return d_->filled.number; }

// After a fill of `rows` rows: what the next may keep of it, and the cursor at the top of its
// order, the whole of a short fill read there. With `same_rows` the fill wrote nothing and the
// table holds what its listeners last heard of (the last fill and this cursor's saves since;
// the buffer's dropped rows were told as reverted): they hear that the cursor moved to the
// top, so a grid keeps the rows it read, where a reread would make it read and lay out every
// row again.
void cursor::after_fill(bool keeps, size_t rows, bool same_rows)
{
    impl& d = *d_;
    auto& si = access::of(*d.owner);
    if (keeps) {
        d.filled.layout = d.layout;
        d.filled.table = d.qualified;
        d.filled.changes = changes_counted(d);
        d.filled.rollbacks = si.rollbacks;
        d.filled.swaps = si.swaps;
        d.filled.saves = 0;
        d.filled.saved.clear();
    }
    d.filled.number = ++fills_made;
    ++d.gen;
    si.stale(d.qualified);   // this cursor stands nowhere: nothing of it is read again here
    d.filled.table_writes = keeps ? si.table_writes[d.qualified] : -1;
    move_top(*this, d, rows <= top_whole_most ? std::max(int(rows), 8) : 8);
    d.filled.top = {d.row_reads, changes_counted(d), si.rollbacks, si.swaps};
    if (same_rows)
        d.notify(event_kind::moved, eof() ? 0 : recno());
    else
        d.notify(event_kind::reread);
}

bool detail::fill_top_stands(const impl& d)
{
    const impl::last_fill::top_read& t = d.filled.top;
    const session::impl& si = access::of(*d.owner);
    return d.work && t.changes >= 0 && t.reads == d.row_reads && d.win.at_start && t.changes == d.st().total_changes()
           && t.rollbacks == si.rollbacks && t.swaps == si.swaps;
}

}  // namespace db
