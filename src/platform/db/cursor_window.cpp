#include "platform/db/cursor.h"

#include <algorithm>
#include <cstring>

#include "platform/db/data_stamp.h"
#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

// Windows of stored rows: the range statements of a cursor and the reads that fill them.
namespace db::detail {

using xbase::value;

std::string where_clause(const impl& d)
{
    if (d.plan < 0)
        return (d.show_deleted ? std::string("TRUE") : std::string("_del = 0")) + d.cond.sql;
    const auto& s = d.layout->sql(d.plan);
    return (d.show_deleted ? s.where_all : s.where_live) + d.cond.sql;
}

std::string from_clause(const impl& d)
{
    std::string f = " FROM " + d.qualified;
    // SQLite is told the tag's index (the server's planner chooses its own); in record-number
    // order the table itself, where its planner took a tag's index for `_del = 0` and sorted
    // every live row by number for each window.
    if (d.on_server() || d.show_deleted)
        return f;
    if (d.plan >= 0 && !d.layout->sql(d.plan).index.empty())
        f += " INDEXED BY " + d.layout->sql(d.plan).index;
    else if (d.plan < 0)
        f += " NOT INDEXED";
    return f;
}

namespace {
// The terms of a window's read: where_clause's, but that a read in record-number order on
// the server tests the live rows in a form no tag's index serves. Every tag's index starts
// with `_del`; a generic plan made while the planner knows nothing of the table (new, or
// filled since its statistics) takes `_del = 0` for a rare value, reads the live rows of a
// tag's index and sorts them by number for every window (4 ms a read at 80,000 rows)
// instead of stepping the record numbers' own index, as SQLite is told NOT INDEXED.
std::string range_where(const impl& d)
{
    if (d.plan < 0 && !d.show_deleted && d.on_server())
        return "(_del = 0) IS TRUE" + d.cond.sql;
    return where_clause(d);
}

const std::string& select_list(const impl& d)
{
    return d.plan < 0 ? d.layout->select_list() : d.layout->sql(d.plan).select_list;
}

// The cells a range read takes in the current order; nullptr: all of them.
const char* range_take(const impl& d)
{
    if (d.show_deleted || d.full_rows || !d.proj || d.proj->take.empty())
        return nullptr;
    return d.proj->take.data();
}

// Whether the range reads of live rows select only the cells they take, the record number
// first and then the others in cell order (the cells whose kinds are known, at most 256
// after the first three): their rows are filled by list, each cell from its column. Every
// column more costs SQLite a step of its own at every row, also a NULL in a cell's place.
bool compact_reads(const impl& d)
{
    if (d.show_deleted || d.nullable)
        return false;
    const size_t nc = d.layout->select_columns(d.plan).size();
    return d.layout->cell_text(d.plan).size() == nc && nc <= 256 + 3;
}

// Ranges of live rows leave out the deleted mark (0 there) and the change counter (-1),
// which a row's first change reads with the row itself and checks against the cells the
// cursor showed; under a projection they also leave out the cells no caller reads (not
// selected in compact reads, else NULL in their place, so that cells keep their numbers).
std::string range_list(const impl& d, size_t fixed = 0)
{
    const std::string& full = select_list(d);
    if (d.show_deleted)
        return full;
    // The key's leading columns a read keeps to (reads of known kinds, so compact ones)
    // are known as well.
    const bool compact = compact_reads(d);
    const char* take = range_take(d);
    if (compact || take) {
        const auto& cols = d.layout->select_columns(d.plan);
        const auto& kcs = d.layout->key_cells(d.plan);
        const auto known_end = kcs.begin() + std::ptrdiff_t(fixed);
        std::string s = compact ? "_recno" : "_recno, 0, -1";
        for (size_t c = 3; c < cols.size(); ++c) {
            const bool known = std::find(kcs.begin(), known_end, int(c)) != known_end;
            if ((!take || take[c]) && !known)
                s += ", " + cols[c];
            else if (!compact)
                s += ", NULL";
        }
        return s;
    }
    static const std::string head = "_recno, _del, _ver";
    return "_recno, 0, -1" + full.substr(head.size());
}

// Before the range read that starts a walk (a seek, the top, the bottom): the reads of
// this walk take what the callers read in the last few, the record number and the key.
// A walk that read no field leaves the projection as it was.
void settle_projection(impl& d)
{
    if (!d.proj)
        d.select_projection();
    impl::projection* p = d.proj;
    if (!p || d.show_deleted || d.full_rows)
        return;
    if (std::find(p->used.begin(), p->used.end(), char(1)) == p->used.end())
        return;
    if (p->idle.size() != p->used.size())
        p->idle.assign(p->used.size(), impl::never_read);
    std::vector<char> take = p->used;
    for (size_t c = 0; c < take.size(); ++c) {
        unsigned char& idle = p->idle[c];
        if (take[c])
            idle = 0;
        else if (idle < impl::kept_walks)
            take[c] = 1, ++idle;
        else
            idle = impl::never_read;
    }
    take[0] = take[1] = take[2] = 1;
    for (int kc : d.layout->key_cells(d.plan))
        take[size_t(kc)] = 1;
    std::fill(p->used.begin(), p->used.end(), char(0));
    if (take != p->take) {
        p->take = std::move(take);
        d.stmts.clear();
    }
}

// The key columns from `from` up to `n`, and the record number after them.
std::string key_list(const impl& d, size_t n, bool with_recno, size_t from = 0)
{
    std::string s;
    const auto& kc = d.layout->sql(d.plan).key_columns;
    for (size_t i = from; i < n; ++i)
        s += (i > from ? ", " : "") + kc[i];
    if (with_recno)
        s += (s.empty() ? "" : ", ") + std::string("_recno");
    return s;
}

std::string row_value(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += i ? ", ?" : "?";
    return n > 1 ? "(" + s + ")" : s;
}

// The rows past a key and record number in a walk's direction: a row value, "(k1, k2, _recno)
// > (?, ?, ?)". A query's key cells may be NULL, which a row value never passes (a walk would
// lose the rest of a run of NULLs, or the NULLs past a value), so there each column is weighed
// on its own: equal to a NULL where the key holds one, and NULL placed where the index order
// places it, before every value on SQLite and after every value on the server (the other way
// round walking backwards). Keys of more than 24 columns keep the row value.
// `from`: the scope's equal leading columns the key holds (scope_equal_held), which every row
// the statement reads holds as well: left out. `kind`: the statement's kind in the cache (the
// key's NULLs and `from` change its text); bind_read_on binds the key's values and the record
// number in the statement's order.
struct read_on {
    std::string sql;
    int kind = 0;
    std::vector<size_t> values;  // the key's values in the order bound; n: the record number
};

read_on read_on_from(const impl& d, const std::vector<sql_value>& key, bool before, size_t from)
{
    const size_t n = key.size();
    const int held = from ? 1 << 28 : 0;
    read_on r;
    if (!d.nullable || n > 24) {
        r.kind = (before ? 5 : 4) + held;
        r.sql = "(" + key_list(d, n, true, from) + ") " + (before ? "<" : ">") + " " + row_value(n + 1 - from);
        for (size_t i = from; i <= n; ++i)
            r.values.push_back(i);
        return r;
    }
    unsigned nulls = 0;
    for (size_t i = 0; i < n; ++i)
        if (key[i].is_null)
            nulls |= 1u << i;
    r.kind = (1 << 26) + int(nulls) * 2 + (before ? 1 : 0) + held;
    const auto& kc = d.layout->sql(d.plan).key_columns;
    const bool null_after = d.on_server() != before;
    const char* op = before ? " < ?" : " > ?";
    std::string equal;
    std::vector<size_t> equal_values;
    for (size_t i = from; i <= n; ++i) {
        const bool null = i < n && key[i].is_null;
        std::string past;
        if (i == n)
            past = std::string("_recno") + op;
        else if (null)
            past = null_after ? std::string() : kc[i] + " IS NOT NULL";
        else
            past = null_after ? "(" + kc[i] + op + " OR " + kc[i] + " IS NULL)" : kc[i] + op;
        if (!past.empty()) {
            r.sql += (r.sql.empty() ? "(" : " OR (") + equal + past + ")";
            r.values.insert(r.values.end(), equal_values.begin(), equal_values.end());
            if (!null)
                r.values.push_back(i);
        }
        if (i < n) {
            equal += kc[i] + (null ? " IS NULL AND " : " = ? AND ");
            if (!null)
                equal_values.push_back(i);
        }
    }
    r.sql = "(" + r.sql + ")";
    return r;
}

void bind_read_on(statement& st, int& idx, const read_on& r, const std::vector<sql_value>& key, long long ord)
{
    for (size_t i : r.values) {
        if (i < key.size())
            st.bind(idx++, key[i]);
        else
            st.bind(idx++, ord);
    }
}

// The cells of the current row, read from SQLite's own statement (the walks' loop: no
// call through the store per cell) or from any store's.
struct sqlite_cells {
    sqlite3_stmt* s;
    long long integer(int c) const { return sqlite3_column_int64(s, c); }
    column_kind type(int c) const
    {
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER: return column_kind::integer;
        case SQLITE_NULL: return column_kind::null;
        case SQLITE_FLOAT: return column_kind::real;
        default: return column_kind::text;
        }
    }
    long long real(int c) const { return static_cast<long long>(sqlite3_column_double(s, c)); }
    const char* text(int c, int& n) const
    {
        // One call for the column, then the value's text and length.
        sqlite3_value* v = sqlite3_column_value(s, c);
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        n = sqlite3_value_bytes(v);
        return t;
    }
};

struct store_cells {
    prepared& s;
    long long integer(int c) const { return s.column_int(c); }
    column_kind type(int c) const { return s.column_type(c); }
    long long real(int c) const { return s.column_int(c); }
    const char* text(int c, int& n) const
    {
        n = s.column_bytes(c);
        return s.column_text(c);
    }
};

// The rows of a forward read from a key: those of that key up to the record number are
// passed over as they come (not read and then shifted out of the window).
struct skip_until {
    const std::vector<sql_value>* key = nullptr;
    long long ord = 0;
};

// A copy of a few bytes without a call: most stored texts are short fields.
inline void copy_bytes(char* to, const char* from, size_t n)
{
    if (n >= 8 && n <= 16) {
        unsigned long long a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else if (n > 16 && n <= 32) {
        char a[16], b[16];
        std::memcpy(a, from, 16);
        std::memcpy(b, from + n - 16, 16);
        std::memcpy(to, a, 16);
        std::memcpy(to + n - 16, b, 16);
    } else if (n >= 4 && n < 8) {
        unsigned a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else if (n < 4) {
        for (size_t i = 0; i < n; ++i)
            to[i] = from[i];
    } else {
        std::memcpy(to, from, n);
    }
}

// A cell the read takes, whether it holds text (a read whose kinds are known), and the
// statement's column it comes from.
struct taken_cell {
    int c;
    bool text;
    int col = 0;
};

// The cells of the key columns a read keeps to: the same in every row it reads.
constexpr int max_fixed = 31;
struct fixed_cells {
    int n = 0;
    taken_cell at[max_fixed];
    cell value[max_fixed];
};

// `compact`: the statement selects the record number and then the listed cells alone
// (compact_reads).
template <class Cells>
int fill_rows(impl& d, statement& st, const Cells& in, int nc, int first, const char* take, bool typed,
               const std::vector<char>& kinds, skip_until skip, const fixed_cells& fixed, bool compact)
{
    int passed = 0;
    // The cells each row fills, worked out once for the read.
    taken_cell list[256];
    int listed = 0;
    if (typed && nc - first <= 256)
        for (int c = first; c < nc; ++c)
            if ((!take || take[c]) && std::none_of(fixed.at, fixed.at + fixed.n, [c](const taken_cell& f) { return f.c == c; })) {
                list[listed] = {c, kinds[size_t(c)] != 0, compact ? 1 + listed : c};
                ++listed;
            }
    const bool by_list = typed && nc - first <= 256;
    // The text bytes go into the window's buffer, grown as needed and trimmed at the end.
    // (A little ahead at a time: what is made ready is written soon after, while in cache.)
    std::string& bytes = d.win.bytes;
    size_t used = bytes.size();
    auto put_text = [&](cell& x, const char* t, int n) {
        if (used + size_t(n) > bytes.size())
            bytes.resize(used + size_t(n) + 2048);
        x.off = int(used);
        x.len = n;
        copy_bytes(bytes.data() + used, t, size_t(n));
        used += size_t(n);
    };
    bool more = st.step();
    while (more) {
        const size_t bytes_before = used;
        const size_t base = size_t(d.win.rows) * size_t(nc);
        if (base + size_t(nc) > d.win.cells.size())
            d.win.cells.resize(base + size_t(nc));
        cell* row = d.win.cells.data() + base;
        if (first) {
            row[0].i = in.integer(0);
            row[1].i = 0;
            row[2].i = -1;
        }
        if (by_list) {
            for (int k = 0; k < fixed.n; ++k)
                row[fixed.at[k].c] = fixed.value[k];
            for (int k = 0; k < listed; ++k) {
                const taken_cell& tc = list[k];
                cell& x = row[tc.c];
                if (tc.text) {
                    int n = 0;
                    const char* t = in.text(tc.col, n);
                    put_text(x, t, n);
                } else {
                    x.i = in.integer(tc.col);
                }
            }
        } else {
            for (int c = first; c < nc; ++c) {
                if (take && !take[c])
                    continue;
                cell& x = row[c];
                const column_kind type = typed ? (kinds[size_t(c)] ? column_kind::text : column_kind::integer) : in.type(c);
                switch (type) {
                case column_kind::integer: x.i = in.integer(c); break;
                case column_kind::null: x.len = -2; break;
                case column_kind::real: x.i = in.real(c); break;
                case column_kind::text: {
                    int n = 0;
                    const char* t = in.text(c, n);
                    put_text(x, t, n);
                }
                }
            }
        }
        if (skip.key && d.win.rows == 0) [[unlikely]] {
            if (cmp_db_key(d, 0, *skip.key) == 0 && db_recno(d, 0) <= skip.ord) {
                used = bytes_before;
                std::fill(row, row + nc, cell{});
                ++passed;
            } else {
                skip.key = nullptr;
                ++d.win.rows;
            }
        } else {
            ++d.win.rows;
        }
        more = st.step();
    }
    bytes.resize(used);
    return passed;
}

// `fixed`: the read keeps to the rows whose first key columns equal the key's (a read
// whose kinds are known, of at most 256 cells after the first three).
void fill_window(impl& d, statement& st, bool reverse, int limit, bool live, skip_until skip,
                 const std::vector<sql_value>* key, size_t fixed)
{
    d.win.clear();
    d.range_ran_out = false;
    ++d.row_reads;
    d.win.reading = read_transaction_number(*d.owner);
    if (d.win.reading) {
        d.win.own = own_writes(*d.owner, *d.self);
        d.win.layout = d.layout.get();
    }
    prepared& p = st.prep();
    sqlite3_stmt* s = p.native();
    p.execute(d.alias);
    // A compact read's statement holds fewer columns than its rows have cells.
    const bool compact = live && compact_reads(d);
    const int nc = compact ? int(d.layout->select_columns(d.plan).size()) : p.column_count();
    d.win.ncols = nc;
    d.win.cells.reserve(size_t(nc) * size_t(std::max(limit, 1)));
    const std::vector<char>& kinds = d.layout->cell_text(d.plan);
    const bool typed = !d.nullable && int(kinds.size()) == nc;
    // Ranges of the live rows hold no deleted mark or change counter to read.
    const int first = typed && live ? 3 : 0;
    const char* take = live ? range_take(d) : nullptr;
    if (take)
        d.win.have.assign(take, take + nc);
    d.win.bytes.reserve(size_t(std::max(limit, 1)) * 32);
    fixed_cells fx;
    if (key && fixed) {
        // Their values are the key's: their texts stand once in the window's bytes.
        const auto& kcs = d.layout->key_cells(d.plan);
        for (size_t i = 0; i < fixed && i < size_t(max_fixed); ++i) {
            const sql_value& v = (*key)[i];
            cell x;
            if (v.is_text) {
                x.off = int(d.win.bytes.size());
                x.len = int(v.t.size());
                d.win.bytes.append(v.t.constData(), size_t(v.t.size()));
            } else {
                x.i = v.i;
            }
            fx.at[fx.n] = {kcs[i], v.is_text};
            fx.value[fx.n++] = x;
        }
    }
    const int passed = s ? fill_rows(d, st, sqlite_cells{s}, nc, first, take, typed, kinds, skip, fx, compact)
                         : fill_rows(d, st, store_cells{p}, nc, first, take, typed, kinds, skip, fx, compact);
    d.win.cells.resize(size_t(d.win.rows) * size_t(nc));
    st.reset();
    const bool short_read = d.win.rows + passed < limit;
    if (reverse) {
        // Rows came in descending order; keep the window ascending.
        for (int a = 0, b = d.win.rows - 1; a < b; ++a, --b)
            for (int c = 0; c < nc; ++c)
                std::swap(d.win.cells[size_t(a) * size_t(nc) + size_t(c)], d.win.cells[size_t(b) * size_t(nc) + size_t(c)]);
    }
    if (fx.n) {
        // The end of the rows of those values is no end of the order.
        d.win.fixed_ran_out = short_read;
        d.win.fixed_backward = reverse;
    } else if (reverse) {
        d.win.at_start = short_read;
    } else {
        d.win.at_end = short_read;
    }
}

// The rows are read into a spare window, which takes the cursor's place once the read went
// through: a read that fails (a database another program holds past the busy wait) leaves
// the cursor in the window it stood in, its next step as it would have been. The window
// given up is the next read's spare, so that its storage is used again.
void fill(impl& d, statement& st, bool reverse, int limit, bool live = false, skip_until skip = {},
          const std::vector<sql_value>* key = nullptr, size_t fixed = 0)
{
    thread_local row_window spare;
    std::swap(spare, d.win);
    try {
        fill_window(d, st, reverse, limit, live, skip, key, fixed);
    } catch (...) {
        std::swap(spare, d.win);
        throw;
    }
}

// The values from `from` up to `n`.
void bind_values(impl& d, statement& st, int& idx, const std::vector<sql_value>& v, size_t n, size_t from = 0)
{
    for (size_t i = from; i < n; ++i)
        st.bind(idx++, v[i]);
}

bool never(const impl& d) { return d.plan >= 0 && d.layout->plans()[size_t(d.plan)].never(); }
}  // namespace

namespace {
void fetch_end_rows(impl& d, bool bottom, int limit, bool settle)
{
    if (never(d)) {
        d.win.clear();
        d.win.at_start = d.win.at_end = true;
        return;
    }
    if (settle)
        settle_projection(d);
    statement st(d.st(), cached(d, bottom ? 1 : 0, 0, [&] {
                     std::string order = d.plan < 0 ? std::string(bottom ? "_recno DESC" : "_recno")
                                                    : (bottom ? d.layout->sql(d.plan).order_desc : d.layout->sql(d.plan).order_asc);
                     return "SELECT " + range_list(d) + from_clause(d) + " WHERE " + range_where(d) + scope_terms(d, true, true)
                            + " ORDER BY " + order + " LIMIT ?";
                 }),
                 d.alias);
    int idx = 1;
    bind_condition(d, st, idx);
    bind_scope(d, st, idx, true, true);
    st.bind(idx, limit);
    fill(d, st, bottom, limit, !d.show_deleted);
    if (bottom)
        d.win.at_end = true;
    else
        d.win.at_start = true;
}

void fetch_bound_rows(impl& d, const key_plan::bound& seek, int limit, bool settle);

// The leading key columns a read from `key` may keep to: those in which the window's first
// and last rows both equal the key (a walk's next rows are likely to share them too), short
// of the whole key. Their equality bounds the index range on its own, unlike a row value,
// which is tested again on every row; and their cells are not read. None after a read that
// kept to them and met their end in the same direction, nor where the cells are not known
// by kind.
size_t shared_prefix(const impl& d, const std::vector<sql_value>& key, bool before)
{
    const row_window& w = d.win;
    if (d.plan < 0 || d.show_deleted || d.nullable || w.rows < 2 || key.size() < 2)
        return 0;
    if (w.fixed_ran_out && w.fixed_backward == before)
        return 0;
    const auto& kinds = d.layout->cell_text(d.plan);
    const size_t nc = d.layout->select_columns(d.plan).size();
    if (kinds.size() != nc || nc > 256 + 3 || size_t(w.ncols) != nc)
        return 0;
    const auto& kcs = d.layout->key_cells(d.plan);
    const size_t cap = std::min({key.size() - 1, kcs.size(), size_t(max_fixed)});
    auto same = [&](const cell& c, const sql_value& v) {
        if (c.len >= 0)
            return v.is_text && cmp_text(cell_text(d, c), c.len, v.t.constData(), int(v.t.size())) == 0;
        return !v.is_text && c.len == -1 && c.i == v.i;
    };
    size_t m = 0;
    while (m < cap && (kinds[size_t(kcs[m])] != 0) == key[m].is_text && same(w.at(0, kcs[m]), key[m])
           && same(w.at(w.rows - 1, kcs[m]), key[m]))
        ++m;
    return m;
}

// Whether the window's first and last rows both hold `key` in every key column, where a read
// may keep to all of them (as shared_prefix's); ended when a read that kept to them met the
// run's end in the same direction.
enum class key_run { none, open, ended };
key_run run_of_key(const impl& d, const std::vector<sql_value>& key, bool before)
{
    const row_window& w = d.win;
    if (d.plan < 0 || d.show_deleted || d.nullable || w.rows < 2 || key.size() > size_t(max_fixed))
        return key_run::none;
    const auto& kinds = d.layout->cell_text(d.plan);
    const size_t nc = d.layout->select_columns(d.plan).size();
    const auto& kcs = d.layout->key_cells(d.plan);
    if (kinds.size() != nc || nc > 256 + 3 || size_t(w.ncols) != nc || key.size() != kcs.size())
        return key_run::none;
    for (size_t i = 0; i < key.size(); ++i)
        if ((kinds[size_t(kcs[i])] != 0) != key[i].is_text)
            return key_run::none;
    if (cmp_db_key(d, 0, key) != 0 || cmp_db_key(d, w.rows - 1, key) != 0)
        return key_run::none;
    return w.fixed_ran_out && w.fixed_backward == before ? key_run::ended : key_run::open;
}

void fetch_from_rows(impl& d, const std::vector<sql_value>& key, long long ord, bool before, int limit, bool may_fix);
}  // namespace

// Rows from the top (asc) or the bottom (desc).
void fetch_end(impl& d, bool bottom, int limit) { fetch_end_rows(d, bottom, limit, true); }

namespace {
impl::seek_memo* live_memo(impl& d);
bool serve_after(impl& d, impl::seek_memo& m, const std::vector<sql_value>& key, long long ord, int limit);
void grow_kept(impl& d, impl::seek_memo& m, const std::vector<sql_value>& key, long long ord);
}  // namespace

void fetch_from(impl& d, const std::vector<sql_value>& key, long long ord, bool before, int limit)
{
    impl::seek_memo* m = before ? nullptr : live_memo(d);
    if (m && serve_after(d, *m, key, ord, limit))
        return;
    fetch_from_rows(d, key, ord, before, limit, true);
    if (m)
        grow_kept(d, *m, key, ord);
}

namespace {
// The most rows a window keeps after the rows a step back past its first row reads: a first
// window (a seek's, a move's), not a walk's grown one.
constexpr int kept_behind = 8;
void append_rows(row_window& to, const row_window& from);
}  // namespace

int fetch_before(impl& d, int limit)
{
    std::vector<sql_value> key;
    db_key(d, 0, key);
    const long long ord = db_recno(d, 0);
    if (d.win.rows > kept_behind) {
        fetch_from(d, key, ord, true, limit);
        return d.win.rows - 1;
    }
    // The memo made this read transaction's, so that the next one keeps what this one reads.
    live_memo(d);
    const row_window after = d.win;
    fetch_from(d, key, ord, true, limit);
    row_window& w = d.win;
    const int read = w.rows;
    // The rows read end right before the window's first one (a read on from its key);
    // another projection or an empty read of another width keeps them apart. So do two
    // reads of two read transactions (or one outside any): the rows read now stand as this
    // transaction's, which a later one keeps while nothing is committed, where the two
    // together would be no transaction's and be read again by the next one.
    if (w.ncols != after.ncols || w.have != after.have || (read > 0 && cmp_db(d, read - 1, key, ord) >= 0)
        || w.reading != after.reading || w.own != after.own || w.layout != after.layout)
        return read - 1;
    append_rows(w, after);
    w.at_end = after.at_end;
    if (after.fixed_ran_out && !after.fixed_backward) {
        // The end of a range read whole stays the window's end.
        w.fixed_ran_out = true;
        w.fixed_backward = false;
    }
    return read - 1;
}

namespace {
void fetch_from_rows(impl& d, const std::vector<sql_value>& key, long long ord, bool before, int limit, bool may_fix)
{
    if (never(d)) {
        d.win.clear();
        d.win.at_start = d.win.at_end = true;
        return;
    }
    // A key outside the scope reads on from the scope's end instead.
    if (const impl::key_scope* sc = scope_of(d); sc && d.plan >= 0) {
        if (!before && !meets(key, sc->lo)) {
            fetch_bound_rows(d, sc->lo, limit, false);
            return;
        }
        if (before && !sc->hi_open && meets(key, sc->hi)) {
            fetch_end_rows(d, true, limit, false);
            return;
        }
    }
    std::string cond, order;
    if (d.plan < 0) {
        cond = before ? "_recno < ?" : "_recno > ?";
        order = before ? "_recno DESC" : "_recno";
    } else {
        const size_t n = key.size();
        order = before ? d.layout->sql(d.plan).order_desc : d.layout->sql(d.plan).order_asc;
        // The index seeks on the key columns alone; the rows of an equal key up to the
        // record number are dropped here. Only when a run of equal keys fills the whole
        // window does the exact (slower) condition with the record number follow.
        //
        // A window that is one run of the key from its first row to its last (a walk
        // through many rows of one key) goes on with the rest of the run: every key column
        // equal and the record number past the key's, a range of the index alone (a read
        // from the key would pass over the whole run again, and the read over all after it
        // as well, before it met a new row); the exact condition follows at the run's end,
        // at once when the window holds the run's last rows.
        const key_run run = may_fix ? run_of_key(d, key, before) : key_run::none;
        if (run == key_run::open) {
            const bool kept = scope_end_for(d, key, n, before) == scope_end::none;
            statement st(d.st(), cached(d, (before ? 2001 : 2000) + (kept ? 2 : 0), n, [&] {
                             std::string same;
                             const auto& kc = d.layout->sql(d.plan).key_columns;
                             for (size_t i = 0; i < n; ++i)
                                 same += kc[i] + " = ? AND ";
                             return "SELECT " + range_list(d, n) + from_clause(d) + " WHERE " + where_clause(d)
                                    + scope_terms(d, before && !kept, !before && !kept) + " AND " + same
                                    + (before ? "_recno < ?" : "_recno > ?") + " ORDER BY " + order + " LIMIT ?";
                         }),
                         d.alias);
            int idx = 1;
            bind_condition(d, st, idx);
            bind_scope(d, st, idx, before && !kept, !before && !kept);
            bind_values(d, st, idx, key, n);
            st.bind(idx++, ord);
            st.bind(idx, limit);
            fill(d, st, before, limit, !d.show_deleted, {}, &key, n);
            if (d.win.rows > 0)
                return;
        } else if (run == key_run::none && !d.nullable) {
            // (A query's cells may be NULL, which no row value passes: read_on_from weighs them.)
            const size_t m = may_fix ? shared_prefix(d, key, before) : 0;
            const scope_end end = m ? scope_end_for(d, key, m, before) : scope_end::whole;
            const bool kept = end != scope_end::whole;
            {
                // The row value past the equalities: the key's own and the scope's.
                const size_t from = std::max(m, scope_equal_held(d, key, before && !kept, !before && !kept));
                const int kind = (m ? (before ? 96 : 32) + 2 * int(m) + (kept ? 1 : 0) + (end == scope_end::rest ? 1000 : 0)
                                    : (before ? 3 : 2))
                                 + (from > m ? 1 << 28 : 0);
                statement st(d.st(), cached(d, kind, n, [&] {
                                 std::string fast;
                                 const auto& kc = d.layout->sql(d.plan).key_columns;
                                 for (size_t i = 0; i < m; ++i)
                                     fast += kc[i] + " = ? AND ";
                                 const size_t r = n - from;
                                 const std::string range = key_list(d, n, false, from);
                                 fast += (r == 1 ? range : "(" + range + ")") + (before ? " <= " : " >= ") + row_value(r);
                                 return "SELECT " + range_list(d, m) + from_clause(d) + " WHERE " + where_clause(d)
                                        + scope_terms(d, before && !kept, !before && !kept)
                                        + (end == scope_end::rest ? scope_rest_term(d, m, before) : std::string()) + " AND " + fast
                                        + " ORDER BY " + order + " LIMIT ?";
                             }),
                             d.alias);
                int idx = 1;
                bind_condition(d, st, idx);
                bind_scope(d, st, idx, before && !kept, !before && !kept);
                if (end == scope_end::rest)
                    bind_scope_rest(d, st, idx, m, before);
                bind_values(d, st, idx, key, m);
                bind_values(d, st, idx, key, n, from);
                st.bind(idx, limit);
                fill(d, st, before, limit, !d.show_deleted, before ? skip_until{} : skip_until{&key, ord}, &key, m);
            }
            const size_t nc = size_t(d.win.ncols);
            if (!before) {
                int drop = 0;
                while (drop < d.win.rows && cmp_db_key(d, drop, key) == 0 && db_recno(d, drop) <= ord)
                    ++drop;
                if (drop) {
                    d.win.cells.erase(d.win.cells.begin(), d.win.cells.begin() + std::ptrdiff_t(size_t(drop) * nc));
                    d.win.rows -= drop;
                }
            } else {
                int keep = d.win.rows;
                while (keep > 0 && cmp_db_key(d, keep - 1, key) == 0 && db_recno(d, keep - 1) >= ord)
                    --keep;
                if (keep < d.win.rows) {
                    d.win.cells.resize(size_t(keep) * nc);
                    d.win.rows = keep;
                }
            }
            if (d.win.rows > 0 || (before ? d.win.at_start : d.win.at_end))
                return;
            if (m) {
                // Nothing past the key among the rows of its leading columns: the read over all.
                fetch_from_rows(d, key, ord, before, limit, false);
                return;
            }
        }
    }
    const read_on on = d.plan < 0 ? read_on{} : read_on_from(d, key, before, scope_equal_held(d, key, before, !before));
    if (d.plan >= 0)
        cond = on.sql;
    statement st(d.st(), cached(d, d.plan < 0 ? (before ? 5 : 4) : on.kind, key.size(), [&] {
                     return "SELECT " + range_list(d) + from_clause(d) + " WHERE " + range_where(d)
                            + scope_terms(d, before, !before) + " AND " + cond + " ORDER BY " + order + " LIMIT ?";
                 }),
                 d.alias);
    int idx = 1;
    bind_condition(d, st, idx);
    bind_scope(d, st, idx, before, !before);
    if (d.plan < 0)
        st.bind(idx++, ord);
    else
        bind_read_on(st, idx, on, key, ord);
    st.bind(idx, limit);
    fill(d, st, before, limit, !d.show_deleted);
}
}  // namespace

void fetch_bound(impl& d, const key_plan::bound& b, int limit) { fetch_bound_rows(d, b, limit, true); }

namespace {
void fetch_bound_rows(impl& d, const key_plan::bound& seek, int limit, bool settle)
{
    // The index range starts at the seek or at the scope's low end, whichever is higher:
    // the other one would only be tested row by row.
    const key_plan::bound& b = scope_start(d, seek);
    if (never(d) || b.above_all) {
        d.win.clear();
        d.win.at_end = true;
        return;
    }
    if (b.values.empty() && !b.strict) {
        fetch_end_rows(d, false, limit, settle);
        return;
    }
    size_t n = b.values.size();
    if (settle)
        settle_projection(d);
    const size_t from = scope_equal_held(d, b.values, false, true);
    statement st(d.st(), cached(d, (b.strict ? 7 : 6) + (from ? 1 << 28 : 0), n, [&] {
                     std::string cond = (n - from == 1 ? key_list(d, n, false, from) : "(" + key_list(d, n, false, from) + ")")
                                        + (b.strict ? " > " : " >= ") + row_value(n - from);
                     return "SELECT " + range_list(d) + from_clause(d) + " WHERE " + where_clause(d) + scope_terms(d, false, true)
                            + " AND " + cond + " ORDER BY " + d.layout->sql(d.plan).order_asc + " LIMIT ?";
                 }),
                 d.alias);
    int idx = 1;
    bind_condition(d, st, idx);
    bind_scope(d, st, idx, false, true);
    bind_values(d, st, idx, b.values, n, from);
    st.bind(idx, limit);
    fill(d, st, false, limit, !d.show_deleted);
}
}  // namespace

namespace {
// The session's read transaction, if one is open, keeps this cursor's windows (see
// impl::seek_memo): the memo made valid for it (emptied when the transaction, the session's
// writes to the file or the layout moved on), nullptr where windows are not kept.
impl::seek_memo* live_memo(impl& d)
{
    session& s = *d.owner;
    const unsigned long long reading = read_transaction_number(s);
    if (reading == 0 || d.work || d.read_only || d.nullable || d.show_deleted || d.full_rows || d.page_take != 0
        || d.plan < 0 || never(d) || scope_of(d))
        return nullptr;
    impl::seek_memo& m = d.seeks;
    const unsigned long long own = own_writes(s, *d.self);
    if (m.reading != reading || m.own != own || m.layout != d.layout.get()) {
        // A later read transaction keeps the windows of an earlier one while the table is as
        // they were read from: its change count where its file keeps one (a commit to the
        // file's other tables, a booking beside the articles, leaves it), else, on the files,
        // the file's data version (another connection's commit moves it; this transaction
        // holds it, asked once); and this session's writes to the file. On the server a
        // table without a count is read anew in each read transaction; the counts are read
        // in its snapshot, as the rows are.
        const bool counted = table_counted(s, *d.self);
        const bool keeps = counted || !access::of(s).pg;
        const unsigned long long stamp = keeps ? table_stamp(s, *d.self) : 0;
        if (keeps && m.reading != 0 && m.own == own && m.layout == d.layout.get() && m.stamp == stamp) {
            for (impl::kept_seek& k : m.kept)
                k.win.reading = reading;
            if (d.win.reading == m.reading && d.win.own == own && d.win.layout == m.layout)
                d.win.reading = reading;
        } else {
            m.clear();
        }
        m.reading = reading;
        m.own = own;
        m.layout = d.layout.get();
        m.stamp = stamp;
    }
    return &m;
}

// A kept window serves the reads now when it holds every cell they take (it may hold more).
bool holds_taken(const impl& d, const row_window& w)
{
    if (w.have.empty())
        return true;
    const char* take = range_take(d);
    if (!take)
        return false;
    for (size_t c = 0; c < w.have.size(); ++c)
        if (take[c] && !w.have[c])
            return false;
    return true;
}

// Every row that meets `b` meets the kept window's bound too: the rows `b` asks for lie
// among those the window's read began with.
bool bound_within(const impl::kept_seek& k, const key_plan::bound& b)
{
    const size_t n = std::min(k.values.size(), b.values.size());
    for (size_t i = 0; i < n; ++i) {
        if (k.values[i].is_text != b.values[i].is_text)
            return false;
        if (int c = cmp_value(k.values[i], b.values[i]))
            return c < 0;
    }
    if (k.values.size() > b.values.size())
        return false;
    // Equal over the kept bound's columns: a strict kept bound leaves out the rows equal to
    // it, which only a bound as strict over as many columns leaves out as well.
    return !k.strict || (b.strict && k.values.size() == b.values.size());
}

// A kept bound against a plan's bound, in the memo's order: by plan, then the values as the
// key orders them (a bound that begins a longer one before it), the same bound strict after
// it. Every kept bound that `b` lies within (`bound_within`) comes before it or is it.
int bound_order(const impl::kept_seek& k, int plan, const key_plan::bound& b)
{
    if (k.plan != plan)
        return k.plan < plan ? -1 : 1;
    const size_t n = std::min(k.values.size(), b.values.size());
    for (size_t i = 0; i < n; ++i) {
        if (k.values[i].is_text != b.values[i].is_text)
            return k.values[i].is_text ? 1 : -1;
        if (int c = cmp_value(k.values[i], b.values[i]))
            return c;
    }
    if (k.values.size() != b.values.size())
        return k.values.size() < b.values.size() ? -1 : 1;
    return k.strict == b.strict ? 0 : k.strict ? 1 : -1;
}

// Where the kept bounds below `b` (or at or below it) end in the memo's order.
size_t bounds_end(const impl::seek_memo& m, int plan, const key_plan::bound& b, bool at_or_below)
{
    const auto it = std::partition_point(m.order.begin(), m.order.end(), [&](unsigned char i) {
        const int c = bound_order(m.kept[i], plan, b);
        return c < 0 || (at_or_below && c == 0);
    });
    return size_t(it - m.order.begin());
}

// Row r of a window against a bound as the range statement compares them (a row value over
// the bound's columns, >= or > when strict).
bool row_meets(const impl& d, const row_window& w, int r, const key_plan::bound& b)
{
    const auto& kcs = d.layout->key_cells(d.plan);
    for (size_t i = 0; i < b.values.size(); ++i) {
        const cell& c = w.at(r, kcs[i]);
        const sql_value& v = b.values[i];
        const int x = c.len >= 0 ? cmp_text(w.bytes.data() + c.off, c.len, v.t.constData(), int(v.t.size())) : sign(c.i, v.i);
        if (x)
            return x > 0;
    }
    return !b.strict;
}

// Row r of a window against a key and ordinal, in the order.
int row_cmp(const impl& d, const row_window& w, int r, const std::vector<sql_value>& key, long long ord)
{
    const auto& kcs = d.layout->key_cells(d.plan);
    for (size_t i = 0; i < kcs.size() && i < key.size(); ++i) {
        const cell& c = w.at(r, kcs[i]);
        const sql_value& v = key[i];
        if (int x = c.len >= 0 ? cmp_text(w.bytes.data() + c.off, c.len, v.t.constData(), int(v.t.size())) : sign(c.i, v.i))
            return x;
    }
    return sign(w.at(r, 0).i, ord);
}

// The window becomes rows [r, r + limit) of a kept one, as a read of `limit` rows from row
// r would give them: the end of the kept window is the window's end only where it reaches it.
void take_kept(impl& d, const row_window& k, int r, int limit)
{
    const int n = std::min(k.rows - r, std::max(limit, 1));
    const size_t nc = size_t(k.ncols);
    row_window& w = d.win;
    w.ncols = k.ncols;
    w.rows = n;
    w.cells.assign(k.cells.begin() + std::ptrdiff_t(size_t(r) * nc), k.cells.begin() + std::ptrdiff_t(size_t(r + n) * nc));
    w.bytes = k.bytes;
    w.have = k.have;
    const bool to_end = r + n == k.rows;
    w.at_start = r == 0 && k.at_start;
    w.at_end = to_end && k.at_end;
    w.fixed_ran_out = to_end && k.fixed_ran_out;
    w.fixed_backward = k.fixed_backward;
    w.reading = k.reading;
    w.own = k.own;
    w.layout = k.layout;
    w.unmark_range();
}

// The first `n` key columns of window row r equal the bound's.
bool row_in_range(const impl& d, const row_window& w, int r, const key_plan::bound& b, size_t n)
{
    const auto& kcs = d.layout->key_cells(d.plan);
    for (size_t i = 0; i < n; ++i) {
        const cell& c = w.at(r, kcs[i]);
        const sql_value& v = b.values[i];
        if ((c.len >= 0 ? cmp_text(w.bytes.data() + c.off, c.len, v.t.constData(), int(v.t.size())) : sign(c.i, v.i)) != 0)
            return false;
    }
    return true;
}

// A seek's window from a kept window that covers its bound; false when none does. For a
// range read (`whole` > 0: the rows of the bound's first `whole` key columns, at once) only a
// kept window that holds the whole range serves: one that ends inside it would leave the
// walk to read the rest in growing windows.
// `below` is given the end of the kept bounds at or below `b` in the memo's order, for the
// window read in its stead (`keep_window`).
bool serve_bound(impl& d, impl::seek_memo& m, const key_plan::bound& b, int limit, size_t& below, size_t whole = 0)
{
    below = bounds_end(m, d.plan, b, true);
    if (b.above_all)
        return false;
    // The nearest kept bounds at or below it, nearest first.
    size_t at = below;
    for (size_t asked = 0; at > 0 && asked < impl::kept_seeks_near; ++asked) {
        impl::kept_seek& k = m.kept[m.order[--at]];
        if (k.plan != d.plan)
            break;
        if (!bound_within(k, b))
            continue;
        // Rows that all lie below the bound, with more after them: not this one.
        if (!k.win.at_end && (k.win.rows == 0 || !row_meets(d, k.win, k.win.rows - 1, b)))
            continue;
        if (!holds_taken(d, k.win))
            continue;
        // The first row that meets the bound (the rows that do are the window's last ones).
        int lo = 0, hi = k.win.rows;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (row_meets(d, k.win, mid, b))
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo == k.win.rows && !k.win.at_end)
            continue;  // the rows it asks for begin past the window
        if (whole && !k.win.at_end && !(lo < k.win.rows && !row_in_range(d, k.win, k.win.rows - 1, b, whole))
            && !(k.fixed >= whole && k.win.fixed_ran_out && row_in_range(d, k.win, 0, b, whole)))
            continue;
        take_kept(d, k.win, lo, limit);
        return true;
    }
    return false;
}

// A walk's read on from a key (forward) from a kept window whose first row is at or before
// it; false when none holds the rows that follow it.
bool serve_after(impl& d, impl::seek_memo& m, const std::vector<sql_value>& key, long long ord, int limit)
{
    for (impl::kept_seek& k : m.kept) {
        if (k.plan != d.plan || k.win.rows == 0 || row_cmp(d, k.win, 0, key, ord) > 0)
            continue;
        if ((!k.win.at_end && row_cmp(d, k.win, k.win.rows - 1, key, ord) <= 0) || !holds_taken(d, k.win))
            continue;
        int lo = 0, hi = k.win.rows;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (row_cmp(d, k.win, mid, key, ord) > 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo == k.win.rows && !k.win.at_end)
            continue;
        take_kept(d, k.win, lo, limit);
        return true;
    }
    return false;
}

// The rows of window `from` after those of `to` (same cells taken): their texts' places
// moved past the bytes `to` holds.
void append_rows(row_window& to, const row_window& from)
{
    const size_t nc = size_t(from.ncols);
    const int shift = int(to.bytes.size());
    const size_t first = to.cells.size();
    to.cells.insert(to.cells.end(), from.cells.begin(), from.cells.begin() + std::ptrdiff_t(size_t(from.rows) * nc));
    for (size_t i = first; i < to.cells.size(); ++i)
        if (to.cells[i].len >= 0)
            to.cells[i].off += shift;
    to.bytes += from.bytes;
    to.rows += from.rows;
    to.unmark_range();
}

// After a walk's read on from a key: the rows it read follow a kept window that ends on that
// key (same order, same cells), which takes them.
void grow_kept(impl& d, impl::seek_memo& m, const std::vector<sql_value>& key, long long ord)
{
    const row_window& w = d.win;
    for (impl::kept_seek& k : m.kept) {
        row_window& kw = k.win;
        if (k.plan != d.plan || kw.rows == 0 || kw.at_end || kw.at(kw.rows - 1, 0).i != ord
            || row_cmp(d, kw, kw.rows - 1, key, ord) != 0)
            continue;
        if (kw.ncols != w.ncols || kw.have != w.have || kw.rows + w.rows > impl::kept_rows_most)
            return;
        append_rows(kw, w);
        kw.at_end = w.at_end;
        kw.fixed_ran_out = w.fixed_ran_out;
        kw.fixed_backward = w.fixed_backward;
        k.fixed = 0;
        return;
    }
}

// Keeps the window just read from bound `b`, in the place of a window of the same bound;
// `below` ends the kept bounds at or below it (`serve_bound`).
void keep_window(impl& d, impl::seek_memo& m, const key_plan::bound& b, size_t below, size_t fixed = 0)
{
    if (d.win.rows > impl::kept_rows_most)
        return;
    size_t place = below > 0 ? m.order[below - 1] : 0;
    if (below == 0 || bound_order(m.kept[place], d.plan, b) != 0) {
        size_t at = below;
        if (m.kept.size() < impl::kept_seeks_most) {
            place = m.kept.size();
            m.kept.emplace_back();
        } else {
            // The places are taken in turn: the window kept first of those kept gives way.
            place = m.next;
            m.next = (m.next + 1) % impl::kept_seeks_most;
            const auto gone = std::find(m.order.begin(), m.order.end(), static_cast<unsigned char>(place));
            if (size_t(gone - m.order.begin()) < at)
                --at;
            m.order.erase(gone);
        }
        m.order.insert(m.order.begin() + std::ptrdiff_t(at), static_cast<unsigned char>(place));
        impl::kept_seek& k = m.kept[place];
        k.plan = d.plan;
        k.strict = b.strict;
        k.values = b.values;
    }
    impl::kept_seek& slot = m.kept[place];
    slot.fixed = fixed;
    slot.win = d.win;
    slot.win.unmark_range();
}

bool same_values(const std::vector<sql_value>& a, const std::vector<sql_value>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].is_text != b[i].is_text || a[i].is_null != b[i].is_null || a[i].i != b[i].i || a[i].t != b[i].t)
            return false;
    return true;
}

// The cursor's window answers a range read as a read now would: it was filled by the same
// range read (plan, bound, leading columns) and is unchanged since, it holds the whole range
// (the read ran out of the range's rows short of a limit that this one does not go below),
// it was read under the memo's conditions now (the read transaction, the session's writes to
// the file, the layout) and it holds every cell the reads take.
bool window_answers_range(const impl& d, const impl::seek_memo& m, const key_plan::bound& b, size_t whole, int limit)
{
    const row_window& w = d.win;
    return w.range_plan == d.plan && w.range_whole == whole && w.rows > 0 && w.rows < limit && w.fixed_ran_out
           && !w.fixed_backward && w.reading == m.reading && w.own == m.own && w.layout == m.layout
           && same_values(w.range_values, b.values) && holds_taken(d, w);
}
}  // namespace

void fetch_sought(impl& d, const key_plan::bound& b, int limit)
{
    impl::seek_memo* m = live_memo(d);
    if (!m) {
        fetch_bound_rows(d, b, limit, true);
        return;
    }
    settle_projection(d);
    size_t below = 0;
    if (serve_bound(d, *m, b, limit, below))
        return;
    fetch_bound_rows(d, b, limit, false);
    keep_window(d, *m, b, below);
}

int row_by_number(impl& d, long long recno)
{
    if (recno > 0)
        if (impl::seek_memo* m = live_memo(d)) {
            auto find = [&](const row_window& w) {
                for (int r = 0; r < w.rows; ++r)
                    if (w.at(r, 0).i == recno)
                        return r;
                return -1;
            };
            if (d.win.reading == m->reading && d.win.own == m->own && d.win.layout == m->layout)
                if (const int r = find(d.win); r >= 0)
                    return r;
            for (impl::kept_seek& k : m->kept)
                if (k.plan == d.plan)
                    if (const int r = find(k.win); r >= 0) {
                        take_kept(d, k.win, 0, k.win.rows);
                        d.batch = 2;
                        return r;
                    }
        }
    return fetch_recno(d, recno) ? 0 : -1;
}

// The rows of a key range whose leading `whole` key columns the bound gives in full (the
// rest of the bound, if any, read from on): a walk its caller declared to go through them
// (db::seek_range). One statement keeps to those columns, whose cells it does not read,
// and takes up to `limit` rows; it gets no nearer row outside them, so a read that finds
// none leaves the window empty and returns false. False too where the cells are not known
// by kind, and nothing is read then.
bool fetch_range(impl& d, const key_plan::bound& b, size_t whole, int limit, bool* read_empty)
{
    if (read_empty)
        *read_empty = false;
    if (never(d) || d.plan < 0 || b.strict || b.above_all || whole == 0 || whole > b.values.size()
        || whole > size_t(max_fixed) || !compact_reads(d))
        return false;
    const auto& kinds = d.layout->cell_text(d.plan);
    const auto& kcs = d.layout->key_cells(d.plan);
    if (whole > kcs.size())
        return false;
    for (size_t i = 0; i < whole; ++i)
        if ((kinds[size_t(kcs[i])] != 0) != b.values[i].is_text)
            return false;
    settle_projection(d);
    impl::seek_memo* m = live_memo(d);
    if (m && window_answers_range(d, *m, b, whole, limit)) {
        d.range_ran_out = false;
        return true;
    }
    size_t below = 0;
    if (m && serve_bound(d, *m, b, limit, below, whole)) {
        if (read_empty)
            *read_empty = d.win.rows == 0;
        return d.win.rows > 0;
    }
    const size_t n = b.values.size();
    const size_t from = std::max(whole, scope_equal_held(d, b.values, true, true));
    statement st(d.st(), cached(d, 192 + int(whole) + (from > whole ? 1 << 28 : 0), n, [&] {
                     const auto& kc = d.layout->sql(d.plan).key_columns;
                     std::string cond;
                     for (size_t i = 0; i < whole; ++i)
                         cond += (i ? " AND " : "") + kc[i] + " = ?";
                     if (n > from) {
                         const std::string rest = key_list(d, n, false, from);
                         cond += " AND " + (n - from == 1 ? rest : "(" + rest + ")") + " >= " + row_value(n - from);
                     }
                     return "SELECT " + range_list(d, whole) + from_clause(d) + " WHERE " + where_clause(d)
                            + scope_terms(d, true, true) + " AND " + cond + " ORDER BY " + d.layout->sql(d.plan).order_asc
                            + " LIMIT ?";
                 }),
                 d.alias);
    int idx = 1;
    bind_condition(d, st, idx);
    bind_scope(d, st, idx, true, true);
    bind_values(d, st, idx, b.values, whole);
    bind_values(d, st, idx, b.values, n, from);
    st.bind(idx, limit);
    fill(d, st, false, limit, true, {}, &b.values, whole);
    if (m)
        keep_window(d, *m, b, below, whole);
    d.win.range_plan = d.plan;
    d.win.range_whole = whole;
    d.win.range_values = b.values;
    if (read_empty)
        *read_empty = d.win.rows == 0;
    return d.win.rows > 0;
}

// Stored rows of the order before a key and ordinal, in the walks' order: for each key
// column, the rows equal in the columns before it and below it there, then the rows of an
// equal key below the record number. Each is a range of the order's index whose bound the
// index checks itself; one row value over all the columns would be tested again on every
// row (measured on the files: half as slow again over 500,000 entries).
long long count_before(impl& d, const std::vector<sql_value>& key, long long ord)
{
    if (never(d))
        return 0;
    const size_t n = d.plan < 0 ? 0 : key.size();
    statement st(d.st(), cached(d, 14, n, [&] {
                     const auto& kc = n ? d.layout->sql(d.plan).key_columns : std::vector<std::string>{};
                     std::string sum = "SELECT ";
                     for (size_t i = 0; i <= n; ++i) {
                         std::string cond = where_clause(d);
                         for (size_t j = 0; j < i; ++j)
                             cond += " AND " + kc[j] + " = ?";
                         cond += " AND " + (i < n ? kc[i] : std::string("_recno")) + " < ?";
                         sum += (i ? " + (" : "(") + std::string("SELECT count(*)") + from_clause(d) + " WHERE " + cond + ")";
                     }
                     return sum;
                 }),
                 d.alias);
    int idx = 1;
    for (size_t i = 0; i <= n; ++i) {
        bind_condition(d, st, idx);
        bind_values(d, st, idx, key, i);
        if (i < n)
            st.bind(idx++, key[i]);
        else
            st.bind(idx++, ord);
    }
    return st.step() ? st.column_int(0) : 0;
}

// One stored row by number, deleted or not, in or out of the order's filter.
bool fetch_recno(impl& d, long long recno)
{
    if (!d.work)
        access::of(*d.owner).hold_reads();
    statement st(d.st(), cached(d, 8, 0, [&] { return "SELECT " + select_list(d) + " FROM " + d.qualified + " WHERE _recno = ?"; }),
                 d.alias);
    st.bind(1, recno);
    fill(d, st, false, 2);
    d.win.at_end = false;
    d.win.at_start = false;
    // A walk on from a row read alone starts with small windows again: a loop that writes
    // every row it passes (the write reads its row back alone) reads a few rows per step,
    // not the largest window a walk had grown to.
    d.batch = 2;
    return d.win.rows == 1;
}

// A row saved in an enclosing transaction, which the order lists (`key` its key there), read
// back with the row after it, from its key on: a walk that saves each row it passes steps on
// without a read of its own. The transaction holds the saved row (the file's write lock, the
// server's row lock), so its cells are the ones saved. On the files the lock holds the next
// row as well: it is read whole with its counter, and its change is saved without being read
// again. On the server the transaction holds no lock of a row it has not written: the next
// row is read as the walk reads its rows, and its change checked against the fields shown. Where the order does not give
// the row first from its key after all, it is read alone, as fetch_recno reads it.
bool fetch_saved(impl& d, const std::vector<sql_value>& key, long long recno)
{
    const size_t n = key.size();
    if (recno <= 0 || never(d) || (d.plan < 0 ? n != 0 : n != d.layout->sql(d.plan).key_cells.size()))
        return fetch_recno(d, recno);
    if (d.on_server()) {
        fetch_from(d, key, recno - 1, false, 2);
    } else {
        const size_t from = scope_equal_held(d, key, false, true);
        statement st(d.st(), cached(d, 16 + (from ? 1 << 28 : 0), n, [&] {
                         const bool by_number = d.plan < 0;
                         return "SELECT " + select_list(d) + from_clause(d) + " WHERE " + where_clause(d) + scope_terms(d, false, true)
                                + " AND " + (by_number ? std::string("_recno") : "(" + key_list(d, n, true, from) + ")") + " >= "
                                + (by_number ? std::string("?") : row_value(n + 1 - from)) + " ORDER BY "
                                + (by_number ? std::string("_recno") : d.layout->sql(d.plan).order_asc) + " LIMIT 2";
                     }),
                     d.alias);
        int idx = 1;
        bind_condition(d, st, idx);
        bind_scope(d, st, idx, false, true);
        bind_values(d, st, idx, key, n, from);
        st.bind(idx, recno);
        fill(d, st, false, 2);
    }
    d.win.at_start = false;
    if (d.win.rows > 0 && db_recno(d, 0) == recno) {
        d.batch = 2;
        return true;
    }
    return fetch_recno(d, recno);
}

}  // namespace db::detail
