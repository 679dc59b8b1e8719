#include "platform/db/cursor.h"

#include <algorithm>
#include <cstring>

#include "platform/db/connection.h"
#include "platform/db/cursor_impl.h"
#include "platform/db/error.h"
#include "platform/db/field_codec.h"
#include "platform/db/session.h"
#include "platform/db/session_impl.h"
#include "platform/xbase/convert.h"

namespace db {

using xbase::kind;
using xbase::value;

namespace {
constexpr long long added_base = 1ll << 62;  // appended rows follow every stored row
constexpr int max_batch = 512;
// Each statement takes and drops the shared lock of its file, which costs about as much as
// reading a few dozen rows: a walk's windows grow fourfold (2, 8, 32, 128, 512).
constexpr int batch_growth = 4;

int sign(long long a, long long b) { return a < b ? -1 : (a > b ? 1 : 0); }

int cmp_text(const char* a, int alen, const char* b, int blen)
{
    int n = std::min(alen, blen);
    int c = n ? std::memcmp(a, b, size_t(n)) : 0;
    if (c)
        return c < 0 ? -1 : 1;
    return sign(alen, blen);
}

int cmp_value(const sql_value& a, const sql_value& b)
{
    if (a.is_text)
        return cmp_text(a.t.constData(), int(a.t.size()), b.t.constData(), int(b.t.size()));
    return sign(a.i, b.i);
}

int cmp_keys(const std::vector<sql_value>& a, long long ao, const std::vector<sql_value>& b, long long bo)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (int c = cmp_value(a[i], b[i]))
            return c;
    return sign(ao, bo);
}

// A row key against a seek bound: 0 when the key begins with the bound.
int cmp_bound(const std::vector<sql_value>& key, const key_plan::bound& b)
{
    for (size_t i = 0; i < b.values.size(); ++i) {
        const sql_value& k = key[i];
        const sql_value& v = b.values[i];
        if (v.is_text && i + 1 == b.values.size() && k.t.size() > v.t.size()) {
            if (int c = cmp_text(k.t.constData(), int(v.t.size()), v.t.constData(), int(v.t.size())))
                return c;
            continue;
        }
        if (int c = cmp_value(k, v))
            return c;
    }
    return 0;
}
}  // namespace

bool pending_row::modified() const
{
    if (added || deleted != old_deleted)
        return true;
    for (size_t i = 0; i < cur.size(); ++i)
        if (!(cur[i] == old[i]))
            return true;
    return false;
}

connection& cursor::impl::conn() const { return *owner->internals().conn; }

// ---------------------------------------------------------------------------------------
// Internal helpers, as free functions over the impl.
namespace {

using impl = cursor::impl;

[[noreturn]] void usage(const impl& d, const QString& why) { throw error(errc::usage, d.alias, {}, why); }

const char* cell_text(const impl& d, const cell& c) { return d.win.bytes.data() + c.off; }

long long db_recno(const impl& d, int r) { return d.win.at(r, 0).i; }

sql_value cell_value(const impl& d, const cell& c)
{
    if (c.len >= 0)
        return sql_value::text(QByteArray(cell_text(d, c), c.len));
    return sql_value::integer(c.i);
}

value decode_cell(const impl& d, int field, const cell& c)
{
    const field_def& f = d.def().field(field);
    if (c.len == -2)
        return value::null();
    if (c.len >= 0)
        return field_codec::decode_text(f, cell_text(d, c), c.len, d.layout->map());
    return field_codec::decode_int(f, c.i);
}

// Key of stored row r in the current order.
void db_key(const impl& d, int r, std::vector<sql_value>& out)
{
    out.clear();
    if (d.plan < 0)
        return;
    for (int kc : d.layout->sql(d.plan).key_cells)
        out.push_back(cell_value(d, d.win.at(r, kc)));
}

// Stored row r against a key: compares cells without copying them.
int cmp_db(const impl& d, int r, const std::vector<sql_value>& key, long long ord)
{
    if (d.plan >= 0) {
        const auto& kcs = d.layout->sql(d.plan).key_cells;
        for (size_t i = 0; i < kcs.size(); ++i) {
            const cell& c = d.win.at(r, kcs[i]);
            const sql_value& v = key[i];
            int x = c.len >= 0 ? cmp_text(cell_text(d, c), c.len, v.t.constData(), int(v.t.size())) : sign(c.i, v.i);
            if (x)
                return x;
        }
    }
    return sign(db_recno(d, r), ord);
}

// Stored row r against a seek bound, on the cells: 0 when its key begins with the bound.
int cmp_db_to_bound(const impl& d, int r, const key_plan::bound& b)
{
    const auto& kcs = d.layout->sql(d.plan).key_cells;
    for (size_t i = 0; i < b.values.size(); ++i) {
        const cell& c = d.win.at(r, kcs[i]);
        const sql_value& v = b.values[i];
        int x;
        if (c.len >= 0) {
            int len = c.len;
            if (i + 1 == b.values.size() && len > int(v.t.size()))
                len = int(v.t.size());
            x = cmp_text(cell_text(d, c), len, v.t.constData(), int(v.t.size()));
        } else {
            x = sign(c.i, v.i);
        }
        if (x)
            return x;
    }
    return 0;
}

bool shadowed(const impl& d, int r)
{
    return !d.pending.empty() && d.pending.count(db_recno(d, r)) != 0;
}

void ensure_key(const impl& d, pending_row& p)
{
    if (p.key_gen == d.gen && d.sorted_plan == d.plan)
        return;
    if (d.plan >= 0)
        d.layout->key_values(d.plan, p.cur, p.key);
    else
        p.key.clear();
    p.key_gen = d.gen;
}

void ensure_sorted(impl& d)
{
    if (d.sorted_gen == d.gen && d.sorted_plan == d.plan)
        return;
    d.sorted.clear();
    d.hint_ok = false;
    d.sorted_plan = d.plan;  // ensure_key compares against this
    for (auto& [k, p] : d.pending) {
        p->key_gen = 0;
        bool vis = (!p->deleted || d.show_deleted) && (d.plan < 0 || d.layout->passes(d.plan, p->cur));
        p->visible = vis;
        if (!vis)
            continue;
        ensure_key(d, *p);
        d.sorted.push_back(p.get());
    }
    std::sort(d.sorted.begin(), d.sorted.end(), [](const pending_row* a, const pending_row* b) {
        return cmp_keys(a->key, a->ordinal, b->key, b->ordinal) < 0;
    });
    d.sorted_gen = d.gen;
}

// Keeps the sorted pending rows in order when row p changed or became pending, instead of
// sorting them all again: loops that change row after row stay linear.
void place_pending(impl& d, pending_row* p)
{
    if (d.sorted_gen != d.gen || d.sorted_plan != d.plan) {
        ++d.gen;  // sorted in full at the next move anyway
        return;
    }
    auto& v = d.sorted;
    auto before = [](const pending_row* a, const pending_row* b) { return cmp_keys(a->key, a->ordinal, b->key, b->ordinal) < 0; };
    if (p->visible && p->key_gen == d.gen) {
        auto it = std::lower_bound(v.begin(), v.end(), p, before);  // by its key as listed
        while (it != v.end() && *it != p)
            ++it;
        if (it != v.end())
            v.erase(it);
    }
    p->visible = (!p->deleted || d.show_deleted) && (d.plan < 0 || d.layout->passes(d.plan, p->cur));
    if (d.plan >= 0)
        d.layout->key_values(d.plan, p->cur, p->key);
    else
        p->key.clear();
    p->key_gen = d.gen;
    if (p->visible)
        v.insert(std::lower_bound(v.begin(), v.end(), p, before), p);
    d.hint_ok = false;
}

// --- reading windows ---------------------------------------------------------------------

// A read statement of the cursor, prepared once per kind.
template <class F>
sqlite3_stmt* cached(impl& d, int kind, size_t n, F build)
{
    connection& c = d.conn();
    if (d.stmts_gen != c.cache_generation()) {
        d.stmts.clear();
        d.stmts_gen = c.cache_generation();
    }
    const long long key = ((static_cast<long long>(kind) * 256 + static_cast<long long>(n)) * 4096 + (d.plan + 1)) * 2
                          + (d.show_deleted ? 1 : 0);
    auto it = d.stmts.find(key);
    if (it != d.stmts.end())
        return it->second;
    sqlite3_stmt* s = c.prepare(build(), d.alias);
    d.stmts.emplace(key, s);
    return s;
}

std::string where_clause(const impl& d)
{
    if (d.plan < 0)
        return d.show_deleted ? std::string("1") : std::string("_del = 0");
    const auto& s = d.layout->sql(d.plan);
    return d.show_deleted ? s.where_all : s.where_live;
}

std::string from_clause(const impl& d)
{
    std::string f = " FROM " + d.qualified;
    if (d.plan >= 0 && !d.show_deleted && !d.layout->sql(d.plan).index.empty())
        f += " INDEXED BY " + d.layout->sql(d.plan).index;
    return f;
}

const std::string& select_list(const impl& d)
{
    return d.plan < 0 ? d.layout->select_list() : d.layout->sql(d.plan).select_list;
}

// The cells a range read takes in the current order; nullptr: all of them.
const char* range_take(const impl& d)
{
    if (d.show_deleted || !d.proj || d.proj->take.empty())
        return nullptr;
    return d.proj->take.data();
}

// Ranges of live rows leave out the deleted mark (0 there) and the change counter, which
// a row's first change reads with the row itself; under a projection they also leave out
// the cells no caller reads (NULL in their place, so that cells keep their numbers).
std::string range_list(const impl& d)
{
    const std::string& full = select_list(d);
    if (d.show_deleted)
        return full;
    if (const char* take = range_take(d)) {
        const auto& cols = d.layout->sql(d.plan).select_columns;
        std::string s = "_recno, 0, -1";
        for (size_t c = 3; c < cols.size(); ++c)
            s += ", " + (take[c] ? cols[c] : std::string("NULL"));
        return s;
    }
    static const std::string head = "_recno, _del, _ver";
    return "_recno, 0, -1" + full.substr(head.size());
}

// Before the range read that starts a walk (a seek, the top, the bottom): the reads of
// this walk take what the caller read in the last one, the record number and the key.
// A walk that read no field leaves the projection as it was.
void settle_projection(impl& d)
{
    impl::projection* p = d.proj;
    if (!p || d.show_deleted)
        return;
    if (std::find(p->used.begin(), p->used.end(), char(1)) == p->used.end())
        return;
    std::vector<char> take = p->used;
    take[0] = take[1] = take[2] = 1;
    for (int kc : d.layout->sql(d.plan).key_cells)
        take[size_t(kc)] = 1;
    std::fill(p->used.begin(), p->used.end(), char(0));
    if (take != p->take) {
        p->take = std::move(take);
        d.stmts.clear();
    }
}

std::string key_list(const impl& d, size_t n, bool with_recno)
{
    std::string s;
    const auto& kc = d.layout->sql(d.plan).key_columns;
    for (size_t i = 0; i < n; ++i)
        s += (i ? ", " : "") + kc[i];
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

void fill(impl& d, statement& st, bool reverse, int limit, bool live = false)
{
    d.win.clear();
    sqlite3_stmt* s = st.get();
    const int nc = sqlite3_column_count(s);
    d.win.ncols = nc;
    d.win.cells.reserve(size_t(nc) * size_t(std::max(limit, 1)));
    const std::vector<char>& kinds = d.layout->cell_text(d.plan);
    const bool typed = !d.nullable && int(kinds.size()) == nc;
    // Ranges of the live rows hold no deleted mark to read.
    const int first = typed && live ? 3 : 0;
    const char* take = live ? range_take(d) : nullptr;
    if (take)
        d.win.have.assign(take, take + nc);
    d.win.bytes.reserve(size_t(std::max(limit, 1)) * 32);
    // Cells for the whole read at once; trimmed to the rows read afterwards.
    d.win.cells.resize(size_t(nc) * size_t(std::max(limit, 1)));
    while (st.step()) {
        const size_t base = size_t(d.win.rows) * size_t(nc);
        if (base + size_t(nc) > d.win.cells.size())
            d.win.cells.resize(base + size_t(nc));
        cell* row = d.win.cells.data() + base;
        if (first) {
            row[0].i = sqlite3_column_int64(s, 0);
            row[1].i = 0;
            row[2].i = -1;
        }
        for (int c = first; c < nc; ++c) {
            if (take && !take[c])
                continue;
            cell& x = row[c];
            int type = typed ? (kinds[size_t(c)] ? SQLITE_TEXT : SQLITE_INTEGER) : sqlite3_column_type(s, c);
            switch (type) {
            case SQLITE_INTEGER: x.i = sqlite3_value_int64(sqlite3_column_value(s, c)); break;
            case SQLITE_NULL: x.len = -2; break;
            case SQLITE_FLOAT: x.i = static_cast<long long>(sqlite3_column_double(s, c)); break;
            default: {
                // One call for the column, then the value's text and length.
                sqlite3_value* v = sqlite3_column_value(s, c);
                const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
                int n = sqlite3_value_bytes(v);
                x.off = int(d.win.bytes.size());
                x.len = n;
                d.win.bytes.append(t, size_t(n));
            }
            }
        }
        ++d.win.rows;
    }
    d.win.cells.resize(size_t(d.win.rows) * size_t(nc));
    st.reset();
    const bool short_read = d.win.rows < limit;
    if (reverse) {
        // Rows came in descending order; keep the window ascending.
        for (int a = 0, b = d.win.rows - 1; a < b; ++a, --b)
            for (int c = 0; c < nc; ++c)
                std::swap(d.win.cells[size_t(a) * size_t(nc) + size_t(c)], d.win.cells[size_t(b) * size_t(nc) + size_t(c)]);
        d.win.at_start = short_read;
    } else {
        d.win.at_end = short_read;
    }
}

void bind_values(impl& d, statement& st, int& idx, const std::vector<sql_value>& v, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        d.conn().check(field_codec::bind(st.get(), idx++, v[i]), d.alias);
}

bool never(const impl& d) { return d.plan >= 0 && d.layout->plans()[size_t(d.plan)].never(); }

// Rows from the top (asc) or the bottom (desc).
void fetch_end(impl& d, bool bottom, int limit)
{
    if (never(d)) {
        d.win.clear();
        d.win.at_start = d.win.at_end = true;
        return;
    }
    settle_projection(d);
    statement st(d.conn(), cached(d, bottom ? 1 : 0, 0, [&] {
                     std::string order = d.plan < 0 ? std::string(bottom ? "_recno DESC" : "_recno")
                                                    : (bottom ? d.layout->sql(d.plan).order_desc : d.layout->sql(d.plan).order_asc);
                     return "SELECT " + range_list(d) + from_clause(d) + " WHERE " + where_clause(d) + " ORDER BY " + order
                            + " LIMIT ?";
                 }),
                 d.alias);
    st.bind(1, limit);
    fill(d, st, bottom, limit, !d.show_deleted);
    if (bottom)
        d.win.at_end = true;
    else
        d.win.at_start = true;
}

// Rows after (or before) a key and ordinal.
// Key columns of stored row r against a key (the record number aside).
int cmp_db_key(const impl& d, int r, const std::vector<sql_value>& key)
{
    const auto& kcs = d.layout->sql(d.plan).key_cells;
    for (size_t i = 0; i < kcs.size(); ++i) {
        const cell& c = d.win.at(r, kcs[i]);
        const sql_value& v = key[i];
        int x = c.len >= 0 ? cmp_text(cell_text(d, c), c.len, v.t.constData(), int(v.t.size())) : sign(c.i, v.i);
        if (x)
            return x;
    }
    return 0;
}

void fetch_from(impl& d, const std::vector<sql_value>& key, long long ord, bool before, int limit)
{
    if (never(d)) {
        d.win.clear();
        d.win.at_start = d.win.at_end = true;
        return;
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
        std::string fast = (n == 1 ? key_list(d, 1, false) : "(" + key_list(d, n, false) + ")") + (before ? " <= " : " >= ")
                           + row_value(n);
        {
            statement st(d.conn(), cached(d, before ? 3 : 2, n, [&] {
                             return "SELECT " + range_list(d) + from_clause(d) + " WHERE " + where_clause(d) + " AND " + fast
                                    + " ORDER BY " + order + " LIMIT ?";
                         }),
                         d.alias);
            int idx = 1;
            bind_values(d, st, idx, key, n);
            st.bind(idx, limit);
            fill(d, st, before, limit, !d.show_deleted);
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
        cond = "(" + key_list(d, n, true) + ") " + (before ? "<" : ">") + " " + row_value(n + 1);
    }
    statement st(d.conn(), cached(d, before ? 5 : 4, key.size(), [&] {
                     return "SELECT " + range_list(d) + from_clause(d) + " WHERE " + where_clause(d) + " AND " + cond
                            + " ORDER BY " + order + " LIMIT ?";
                 }),
                 d.alias);
    int idx = 1;
    bind_values(d, st, idx, key, key.size());
    st.bind(idx++, ord);
    st.bind(idx, limit);
    fill(d, st, before, limit, !d.show_deleted);
}

void fetch_bound(impl& d, const key_plan::bound& b, int limit)
{
    if (never(d) || b.above_all) {
        d.win.clear();
        d.win.at_end = true;
        return;
    }
    if (b.values.empty() && !b.strict) {
        fetch_end(d, false, limit);
        return;
    }
    size_t n = b.values.size();
    settle_projection(d);
    statement st(d.conn(), cached(d, b.strict ? 7 : 6, n, [&] {
                     std::string cond = (n == 1 ? key_list(d, 1, false) : "(" + key_list(d, n, false) + ")")
                                        + (b.strict ? " > " : " >= ") + row_value(n);
                     return "SELECT " + range_list(d) + from_clause(d) + " WHERE " + where_clause(d) + " AND " + cond
                            + " ORDER BY " + d.layout->sql(d.plan).order_asc + " LIMIT ?";
                 }),
                 d.alias);
    int idx = 1;
    bind_values(d, st, idx, b.values, n);
    st.bind(idx, limit);
    fill(d, st, false, limit, !d.show_deleted);
}

// One stored row by number, deleted or not, in or out of the order's filter.
bool fetch_recno(impl& d, long long recno)
{
    statement st(d.conn(), cached(d, 8, 0, [&] { return "SELECT " + select_list(d) + " FROM " + d.qualified + " WHERE _recno = ?"; }),
                 d.alias);
    st.bind(1, recno);
    fill(d, st, false, 2);
    d.win.at_end = false;
    d.win.at_start = false;
    return d.win.rows == 1;
}

// --- position ----------------------------------------------------------------------------

// The key and ordinal of the current row.
void current_key(impl& d, std::vector<sql_value>& key, long long& ord)
{
    if (d.where == impl::at::pend) {
        ensure_key(d, *d.p);
        key = d.p->key;
        ord = d.p->ordinal;
    } else {
        db_key(d, d.w, key);
        ord = db_recno(d, d.w);
    }
}

void set_db(impl& d, int r)
{
    d.hint_ok = false;
    d.where = impl::at::db;
    d.w = r;
    d.p = nullptr;
}

void set_pend(impl& d, pending_row* p)
{
    d.hint_ok = false;
    d.where = impl::at::pend;
    d.p = p;
    d.w = -1;
}

void set_eof(impl& d)
{
    d.hint_ok = false;
    d.where = impl::at::eof;
    d.p = nullptr;
    d.w = -1;
}

// First stored row at or after window row r that no pending row stands in for, reading
// further windows forward as needed; -1 when none.
int db_forward_from(impl& d, int r)
{
    for (;;) {
        while (r < d.win.rows && shadowed(d, r))
            ++r;
        if (r < d.win.rows)
            return r;
        if (d.win.at_end || d.win.rows == 0)
            return -1;
        std::vector<sql_value> k;
        db_key(d, d.win.rows - 1, k);
        long long ord = db_recno(d, d.win.rows - 1);
        d.batch = std::min(d.batch * batch_growth, max_batch);
        fetch_from(d, k, ord, false, d.batch);
        r = 0;
    }
}

int db_backward_from(impl& d, int r)
{
    for (;;) {
        while (r >= 0 && shadowed(d, r))
            --r;
        if (r >= 0)
            return r;
        if (d.win.at_start || d.win.rows == 0)
            return -1;
        std::vector<sql_value> k;
        db_key(d, 0, k);
        long long ord = db_recno(d, 0);
        d.batch = std::min(d.batch * batch_growth, max_batch);
        fetch_from(d, k, ord, true, d.batch);
        r = d.win.rows - 1;
    }
}

// The stored row that follows (or precedes) a key: in the window when it holds that
// place, else read from the store.
int db_after(impl& d, const std::vector<sql_value>& key, long long ord, bool before)
{
    const int n = d.win.rows;
    if (n > 0) {
        bool covers_from = before ? (cmp_db(d, n - 1, key, ord) >= 0 || d.win.at_end) && (cmp_db(d, 0, key, ord) < 0 || d.win.at_start)
                                  : (cmp_db(d, 0, key, ord) <= 0 || d.win.at_start) && (cmp_db(d, n - 1, key, ord) > 0 || d.win.at_end);
        if (covers_from) {
            if (!before) {
                int a = 0, b = n;
                while (a < b) {
                    int m = (a + b) / 2;
                    if (cmp_db(d, m, key, ord) > 0)
                        b = m;
                    else
                        a = m + 1;
                }
                return db_forward_from(d, a);
            }
            int a = 0, b = n;
            while (a < b) {
                int m = (a + b) / 2;
                if (cmp_db(d, m, key, ord) >= 0)
                    b = m;
                else
                    a = m + 1;
            }
            return db_backward_from(d, a - 1);
        }
    }
    d.batch = 8;
    fetch_from(d, key, ord, before, d.batch);
    return before ? db_backward_from(d, d.win.rows - 1) : db_forward_from(d, 0);
}

pending_row* pend_after(impl& d, const std::vector<sql_value>& key, long long ord, bool before)
{
    ensure_sorted(d);
    if (d.sorted.empty())
        return nullptr;
    if (!before) {
        auto it = std::upper_bound(d.sorted.begin(), d.sorted.end(), 0, [&](int, const pending_row* p) {
            return cmp_keys(key, ord, p->key, p->ordinal) < 0;
        });
        return it == d.sorted.end() ? nullptr : *it;
    }
    auto it = std::lower_bound(d.sorted.begin(), d.sorted.end(), 0, [&](const pending_row* p, int) {
        return cmp_keys(p->key, p->ordinal, key, ord) < 0;
    });
    return it == d.sorted.begin() ? nullptr : *(it - 1);
}

// Chooses between a stored and a pending candidate (the lower one going forward).
void choose(impl& d, int r, pending_row* p, bool backward)
{
    if (r < 0 && !p) {
        set_eof(d);
        return;
    }
    if (r < 0) {
        set_pend(d, p);
        return;
    }
    if (!p) {
        set_db(d, r);
        return;
    }
    ensure_key(d, *p);
    int c = cmp_db(d, r, p->key, p->ordinal);
    if ((c < 0) != backward)
        set_db(d, r);
    else
        set_pend(d, p);
}

// The pending row that follows (precedes) stored row r, compared on the window's cells.
int pend_index_after_row(impl& d, int r, bool before)
{
    auto& v = d.sorted;
    if (!before) {
        int a = 0, b = int(v.size());
        while (a < b) {
            int m = (a + b) / 2;
            if (cmp_db(d, r, v[size_t(m)]->key, v[size_t(m)]->ordinal) < 0)
                b = m;
            else
                a = m + 1;
        }
        return a;  // == size: none
    }
    int a = 0, b = int(v.size());
    while (a < b) {
        int m = (a + b) / 2;
        if (cmp_db(d, r, v[size_t(m)]->key, v[size_t(m)]->ordinal) > 0)
            a = m + 1;
        else
            b = m;
    }
    return a - 1;  // -1: none
}

bool step(impl& d, bool backward)
{
    if (d.where == impl::at::none || d.where == impl::at::eof) {
        if (!backward)
            return false;
        // Back from the end: the last row.
        d.hint_ok = false;
        d.batch = 8;
        fetch_end(d, true, d.batch);
        int r = db_backward_from(d, d.win.rows - 1);
        ensure_sorted(d);
        choose(d, r, d.sorted.empty() ? nullptr : d.sorted.back(), true);
        return d.where != impl::at::eof;
    }
    // The pending candidate first: reading further stored rows replaces the window.
    pending_row* p = nullptr;
    int pi = -1;
    std::vector<sql_value> key;
    long long ord = 0;
    if (d.where == impl::at::pend)
        current_key(d, key, ord);
    if (!d.pending.empty()) {
        ensure_sorted(d);
        if (d.where == impl::at::db) {
            if (!backward && d.hint_ok)
                pi = d.hint;
            else
                pi = pend_index_after_row(d, d.w, backward);
        } else {
            pending_row* x = pend_after(d, key, ord, backward);
            pi = -1;
            if (x)
                pi = int(std::find(d.sorted.begin(), d.sorted.end(), x) - d.sorted.begin());
            else if (!backward)
                pi = int(d.sorted.size());
        }
        if (pi >= 0 && pi < int(d.sorted.size()))
            p = d.sorted[size_t(pi)];
    }
    const long long here = d.where == impl::at::db ? db_recno(d, d.w) : 0;
    int r;
    if (d.where == impl::at::db)
        r = backward ? db_backward_from(d, d.w - 1) : db_forward_from(d, d.w + 1);
    else
        r = db_after(d, key, ord, backward);
    if (backward && r < 0 && !p) {
        // Stays on the first row (bof); the window may have been read anew.
        if (here && fetch_recno(d, here))
            set_db(d, 0);
        d.hint_ok = false;
        return false;
    }
    choose(d, r, p, backward);
    if (backward) {
        d.hint_ok = false;
    } else if (!d.pending.empty()) {
        d.hint = (d.where == impl::at::pend) ? pi + 1 : pi;
        d.hint_ok = pi >= 0;
    }
    return d.where != impl::at::eof;
}

}  // namespace

// ---------------------------------------------------------------------------------------

cursor::cursor(std::unique_ptr<impl> d) : d_(std::move(d)) { d_->self = this; }
cursor::~cursor() = default;

const QString& cursor::alias() const { return d_->alias; }
const QString& cursor::table() const { return d_->table; }
const table_def& cursor::def() const { return d_->def(); }
session& cursor::owner() const { return *d_->owner; }
bool cursor::is_work() const { return d_->work; }
bool cursor::is_read_only() const { return d_->read_only; }
buffering cursor::buffer_mode() const { return d_->mode; }

void cursor::set_buffering(buffering b)
{
    if (b == d_->mode)
        return;
    if (has_pending())
        usage(*d_, QStringLiteral("pending changes must be saved or reverted before the buffering changes"));
    d_->mode = b;
}

// --- order -------------------------------------------------------------------------------

namespace {
// Moving off a row under row buffering saves it.
void leave_row(cursor& c, impl& d)
{
    if (d.mode == buffering::row && d.where == impl::at::pend && d.p->modified())
        c.save_row();
}

void after_move(cursor& c, impl& d)
{
    if (d.relations.empty() || d.in_relations)
        return;
    d.in_relations = true;
    try {
        for (auto& r : d.relations) {
            if (c.eof()) {
                set_eof(r.child->internals());
                continue;
            }
            value k = r.key(c);
            bool hit = k.is_text() ? r.child->seek(k.text()) : r.child->seek(k);
            if (!hit)
                set_eof(r.child->internals());  // no related record: the child is at its end
        }
    } catch (...) {
        d.in_relations = false;
        throw;
    }
    d.in_relations = false;
}
}  // namespace

void cursor::set_order(const QString& tag)
{
    int plan = -1;
    if (!tag.isEmpty()) {
        plan = d_->layout->plan_index(tag);
        if (plan < 0)
            throw error(errc::not_found, d_->alias, {}, QStringLiteral("no tag %1").arg(tag));
    }
    if (plan == d_->plan)
        return;
    // Keep the record: remember where we stand, switch, find it again.
    long long recno = 0;
    pending_row* p = nullptr;
    impl::at where = d_->where;
    if (where == impl::at::db)
        recno = db_recno(*d_, d_->w);
    else if (where == impl::at::pend)
        p = d_->p;
    d_->plan = plan;
    d_->select_projection();
    d_->order_name = plan < 0 ? QString() : d_->layout->plans()[size_t(plan)].tag().name;
    d_->win.clear();
    d_->sorted_gen = 0;
    if (where == impl::at::db) {
        if (fetch_recno(*d_, recno))
            set_db(*d_, 0);
        else
            set_eof(*d_);
    } else if (where != impl::at::pend) {
        d_->where = where;
    }
    (void)p;
}

const QString& cursor::order() const { return d_->order_name; }

QString cursor::key_expression(const QString& tag) const
{
    if (tag.isEmpty())
        return d_->plan < 0 ? QString() : d_->layout->plans()[size_t(d_->plan)].tag().key;
    const tag_def* t = d_->def().tag(tag);
    if (!t)
        throw error(errc::not_found, d_->alias, {}, QStringLiteral("no tag %1").arg(tag));
    return t->key;
}

QString cursor::filter_expression(const QString& tag) const
{
    if (tag.isEmpty())
        return d_->plan < 0 ? QString() : d_->def().tags()[size_t(d_->plan)].filter;
    const tag_def* t = d_->def().tag(tag);
    if (!t)
        throw error(errc::not_found, d_->alias, {}, QStringLiteral("no tag %1").arg(tag));
    return t->filter;
}

namespace {
std::vector<value> row_values(const cursor& c)
{
    std::vector<value> v;
    v.reserve(size_t(c.field_count()));
    for (int i = 0; i < c.field_count(); ++i)
        v.push_back(c.get(i));
    return v;
}
}  // namespace

value cursor::key_value() const
{
    if (d_->plan < 0 || d_->where == impl::at::eof || d_->where == impl::at::none)
        return {};
    const key_plan& kp = d_->layout->plans()[size_t(d_->plan)];
    std::vector<value> row = row_values(*this);
    if (!kp.text_key())
        return row[size_t(kp.parts()[0].field)];
    std::vector<sql_value> k;
    d_->layout->key_values(d_->plan, row, k);
    return value(d_->layout->key_text(d_->plan, k));
}

bool cursor::filter_value() const
{
    if (d_->plan < 0 || d_->where == impl::at::eof || d_->where == impl::at::none)
        return true;
    return d_->layout->passes(d_->plan, row_values(*this));
}

void cursor::add_tag(const tag_def& t)
{
    if (!d_->work)
        usage(*d_, QStringLiteral("tags of a stored table come from its declaration"));
    table_def def = d_->def();
    def.add_tag(t);
    auto layout = std::make_shared<table_layout>(def, d_->owner->settings().code_page);
    const int pi = layout->plan_index(t.name);
    if (layout->plans()[size_t(pi)].has_computed() || layout->plans()[size_t(pi)].has_filter())
        usage(*d_, QStringLiteral("a tag added to a work cursor takes fields and plain key parts only"));
    std::string ddl = layout->index_ddl(pi, d_->schema, d_->sqlname);
    if (!ddl.empty())
        d_->conn().exec(ddl, d_->alias);
    ddl = layout->unique_ddl(pi, d_->schema, d_->sqlname);
    if (!ddl.empty())
        d_->conn().exec(ddl, d_->alias);
    d_->layout = layout;
    d_->stmts.clear();
    d_->projections.clear();
    d_->select_projection();
    d_->sorted_gen = 0;
}

// --- moving ------------------------------------------------------------------------------

bool cursor::go_top()
{
    d_->hint_ok = false;
    leave_row(*this, *d_);
    d_->bof = false;
    d_->found = false;
    d_->batch = 8;
    fetch_end(*d_, false, d_->batch);
    int r = db_forward_from(*d_, 0);
    ensure_sorted(*d_);
    choose(*d_, r, d_->sorted.empty() ? nullptr : d_->sorted.front(), false);
    if (d_->where == impl::at::eof)
        d_->bof = true;  // an empty order is at both ends
    after_move(*this, *d_);
    return !eof();
}

bool cursor::go_bottom()
{
    d_->hint_ok = false;
    leave_row(*this, *d_);
    d_->bof = false;
    d_->found = false;
    d_->batch = 8;
    fetch_end(*d_, true, d_->batch);
    int r = db_backward_from(*d_, d_->win.rows - 1);
    ensure_sorted(*d_);
    choose(*d_, r, d_->sorted.empty() ? nullptr : d_->sorted.back(), true);
    if (d_->where == impl::at::eof)
        d_->bof = true;
    after_move(*this, *d_);
    return !eof();
}

bool cursor::go_record(long long recno)
{
    d_->hint_ok = false;
    leave_row(*this, *d_);
    d_->bof = false;
    d_->found = false;
    auto it = d_->pending.find(recno < 0 ? added_base - recno : recno);
    if (it != d_->pending.end()) {
        set_pend(*d_, it->second.get());
    } else if (recno > 0 && fetch_recno(*d_, recno)) {
        set_db(*d_, 0);
    } else {
        throw error(errc::not_found, d_->alias, QString::number(recno), QStringLiteral("no such record"));
    }
    after_move(*this, *d_);
    return true;
}

bool cursor::skip(long long n)
{
    leave_row(*this, *d_);
    d_->found = false;
    if (n == 0)
        return !eof();
    const bool backward = n < 0;
    if (!backward)
        d_->bof = false;
    long long steps = backward ? -n : n;
    if (backward && d_->where == impl::at::eof) {
        --steps;
        if (!step(*d_, true)) {
            d_->bof = true;
            after_move(*this, *d_);
            return false;
        }
    }
    while (steps-- > 0) {
        if (d_->where == impl::at::eof)
            break;
        if (d_->where == impl::at::none) {
            set_eof(*d_);
            break;
        }
        if (!step(*d_, backward)) {
            if (backward) {
                d_->bof = true;
                break;
            }
        }
    }
    after_move(*this, *d_);
    return !eof() && !d_->bof;
}

bool cursor::bof() const { return d_->bof; }
bool cursor::eof() const { return d_->where == impl::at::eof || d_->where == impl::at::none; }

long long cursor::recno() const
{
    if (d_->where == impl::at::pend)
        return d_->p->recno;
    if (d_->where == impl::at::db)
        return db_recno(*d_, d_->w);
    return reccount() + 1;
}

long long cursor::reccount() const
{
    statement st(d_->conn(), "SELECT coalesce(max(_recno), 0) FROM " + d_->qualified, d_->alias);
    long long n = st.step() ? st.column_int(0) : 0;
    long long added = 0;
    for (auto& [k, p] : d_->pending)
        if (p->added)
            ++added;
    return n + added;
}

namespace {
// Where the cursor stands, to come back after a walk.
struct place {
    impl::at where;
    long long recno = 0;
    pending_row* p = nullptr;
    bool bof;
};
place remember(impl& d)
{
    place pl{d.where, 0, d.p, d.bof};
    if (d.where == impl::at::db)
        pl.recno = db_recno(d, d.w);
    return pl;
}
void restore(impl& d, const place& pl)
{
    d.bof = pl.bof;
    if (pl.where == impl::at::db && fetch_recno(d, pl.recno))
        set_db(d, 0);
    else if (pl.where == impl::at::pend)
        set_pend(d, pl.p);
    else if (pl.where == impl::at::db)
        set_eof(d);
    else
        d.where = pl.where;
}
}  // namespace

long long cursor::count(const predicate& cond)
{
    leave_row(*this, *d_);
    place pl = remember(*d_);
    auto rel = std::move(d_->relations);
    d_->relations.clear();
    long long n = 0;
    try {
        for (bool ok = go_top(); ok && !eof(); ok = skip(1))
            if (!cond || cond(*this))
                ++n;
    } catch (...) {
        d_->relations = std::move(rel);
        throw;
    }
    d_->relations = std::move(rel);
    restore(*d_, pl);
    return n;
}

bool cursor::seek(const QString& key, seek_mode mode)
{
    if (d_->plan < 0)
        usage(*d_, QStringLiteral("seek without an order"));
    leave_row(*this, *d_);
    d_->bof = false;
    const key_plan& kp = d_->layout->plans()[size_t(d_->plan)];
    if (!kp.text_key()) {
        return seek(value(key), mode);
    }
    QString stored = d_->layout->map().to_store(key);
    // Blanks beyond the key's width search nothing more.
    if (stored.size() > kp.key_width() && xbase::rtrim(stored).size() <= kp.key_width())
        stored.truncate(kp.key_width());
    key_plan::bound b = kp.seek_bound(stored);
    d_->batch = 2;
    fetch_bound(*d_, b, d_->batch);
    int r = db_forward_from(*d_, 0);
    pending_row* p = nullptr;
    if (!d_->pending.empty()) {
        ensure_sorted(*d_);
        auto it = std::lower_bound(d_->sorted.begin(), d_->sorted.end(), 0, [&](const pending_row* x, int) {
            int c = cmp_bound(x->key, b);
            return b.above_all || c < 0 || (c == 0 && b.strict);
        });
        p = it == d_->sorted.end() ? nullptr : *it;
    }
    choose(*d_, r, p, false);
    bool f = false;
    if (d_->where != impl::at::eof) {
        if (b.exact && mode == seek_mode::prefix) {
            // Matched part by part: the key columns tell, without the key's text.
            f = d_->where == impl::at::db ? cmp_db_to_bound(*d_, d_->w, b) == 0 : cmp_bound(d_->p->key, b) == 0;
        } else {
            std::vector<sql_value> k;
            long long ord;
            current_key(*d_, k, ord);
            QString text = kp.key_text(k, {});
            f = mode == seek_mode::exact ? xbase::rtrim(text) == xbase::rtrim(stored) : text.startsWith(stored);
        }
    }
    d_->found = f;
    after_move(*this, *d_);
    return f;
}

bool cursor::seek(const value& key, seek_mode mode)
{
    if (d_->plan < 0)
        usage(*d_, QStringLiteral("seek without an order"));
    const key_plan& kp = d_->layout->plans()[size_t(d_->plan)];
    if (kp.text_key()) {
        if (!key.is_text())
            throw error(errc::value, d_->alias, {}, QStringLiteral("the key of tag %1 is text").arg(kp.tag().name));
        return seek(key.text(), mode);
    }
    leave_row(*this, *d_);
    d_->bof = false;
    const field_def& f = d_->def().field(kp.parts()[0].field);
    sql_value v = field_codec::encode(f, f.conform(key, d_->alias), d_->layout->map());
    key_plan::bound b = kp.seek_bound(v);
    d_->batch = 4;
    fetch_bound(*d_, b, d_->batch);
    int r = db_forward_from(*d_, 0);
    pending_row* p = nullptr;
    if (!d_->pending.empty()) {
        ensure_sorted(*d_);
        auto it = std::lower_bound(d_->sorted.begin(), d_->sorted.end(), 0,
                                   [&](const pending_row* x, int) { return cmp_bound(x->key, b) < 0; });
        p = it == d_->sorted.end() ? nullptr : *it;
    }
    choose(*d_, r, p, false);
    bool found = false;
    if (d_->where != impl::at::eof) {
        std::vector<sql_value> k;
        long long ord;
        current_key(*d_, k, ord);
        found = cmp_value(k[0], v) == 0;
    }
    d_->found = found;
    after_move(*this, *d_);
    return found;
}

bool cursor::found() const { return d_->found; }

bool cursor::locate(const predicate& cond)
{
    d_->locate_cond = cond;
    for (bool ok = go_top(); ok && !eof(); ok = skip(1))
        if (cond(*this)) {
            d_->found = true;
            return true;
        }
    d_->found = false;
    return false;
}

bool cursor::continue_locate()
{
    if (!d_->locate_cond)
        usage(*d_, QStringLiteral("continue without locate"));
    while (!eof() && skip(1))
        if (d_->locate_cond(*this)) {
            d_->found = true;
            return true;
        }
    d_->found = false;
    return false;
}

long long cursor::scan(const predicate& cond, const std::function<bool(cursor&)>& body)
{
    long long n = 0;
    for (go_top(); !eof(); skip(1)) {
        if (cond && !cond(*this))
            continue;
        ++n;
        if (!body(*this))
            break;
    }
    return n;
}

long long cursor::scan_while(const predicate& cond, const std::function<bool(cursor&)>& body)
{
    long long n = 0;
    for (; !eof() && !bof() && cond(*this); skip(1)) {
        ++n;
        if (!body(*this))
            break;
    }
    return n;
}

// --- fields ------------------------------------------------------------------------------

int cursor::field_index(const QString& name) const { return d_->def().field_index(name); }
int cursor::field_count() const { return d_->def().field_count(); }

namespace {
[[noreturn]] [[gnu::noinline, gnu::cold]] void no_row(const impl& d)
{
    throw error(errc::usage, d.alias, {}, QStringLiteral("no current record (end of file)"));
}
[[noreturn]] [[gnu::noinline, gnu::cold]] void no_field(const impl& d, int field)
{
    throw error(errc::not_found, d.alias, {}, QStringLiteral("no field number %1").arg(field));
}
// Checks of every field read, kept small so that they inline.
inline void need_row(const impl& d)
{
    if (d.where != impl::at::db && d.where != impl::at::pend) [[unlikely]]
        no_row(d);
}
inline void need_field(const impl& d, int field)
{
    if (field < 0 || field >= d.def().field_count()) [[unlikely]]
        no_field(d, field);
}
int field_or_throw(const impl& d, const QString& name)
{
    int i = d.def().field_index(name);
    if (i < 0)
        throw error(errc::not_found, d.alias, {}, QStringLiteral("no field %1").arg(name));
    return i;
}

// Fields that a read left out (memos, fields outside the order's COVER list): the
// whole row read on demand, once per record.
const value& lazy_of(impl& d, long long recno, int field)
{
    if (d.memo_recno != recno) {
        statement st(d.conn(), cached(d, 10, 0, [&] {
                         std::string cols;
                         for (const field_def& f : d.def().fields())
                             cols += (cols.empty() ? "" : ", ") + connection::quote(f.name);
                         return "SELECT " + cols + " FROM " + d.qualified + " WHERE _recno = ?";
                     }),
                     d.alias);
        st.bind(1, recno);
        d.memo_values.clear();
        if (st.step()) {
            for (int i = 0; i < d.def().field_count(); ++i)
                d.memo_values.push_back(field_codec::column(st.get(), i, d.def().field(i), d.layout->map()));
        } else {
            for (const field_def& f : d.def().fields())
                d.memo_values.push_back(f.blank());
        }
        d.memo_recno = recno;
    }
    return d.memo_values[size_t(field)];
}

int widen_window(impl& d, int c);

// The window cell of a field of the current stored row, noted as read; -1 when the read
// left the field out (it is then read on demand, and the next range reads take it).
inline int read_cell(impl& d, int field)
{
    const int c = d.layout->field_cell(d.plan, field);
    if (c < 0 || !d.proj)
        return c;
    d.proj->used[size_t(c)] = 1;
    if (d.win.holds(c)) [[likely]]
        return c;
    return widen_window(d, c);
}

[[gnu::noinline]] int widen_window(impl& d, int c)
{
    impl::projection& p = *d.proj;
    // The walk reads more than the last one did: the rest of it reads whole rows (the
    // next walk takes what this one read), from the current row on.
    p.take.clear();
    d.stmts.clear();
    const long long rn = db_recno(d, d.w);
    std::vector<sql_value> k;
    db_key(d, d.w, k);
    const int rest = d.win.rows - d.w;
    row_window old = std::move(d.win);
    d.win = {};
    fetch_from(d, k, rn - 1, false, rest + 1);
    if (d.win.rows > 0 && db_recno(d, 0) == rn) {
        set_db(d, 0);
        return c;
    }
    // The row changed meanwhile: keep the window, the field is read on demand.
    d.win = std::move(old);
    return -1;
}

value db_field(impl& d, int field)
{
    int c = read_cell(d, field);
    if (c < 0)
        return lazy_of(d, db_recno(d, d.w), field);
    return decode_cell(d, field, d.win.at(d.w, c));
}
}  // namespace

value cursor::get(int field) const
{
    need_row(*d_);
    need_field(*d_, field);
    if (d_->where == impl::at::pend)
        return d_->p->cur[size_t(field)];
    return db_field(*d_, field);
}

value cursor::get(const QString& field) const { return get(field_or_throw(*d_, field)); }

namespace {
[[noreturn]] void wrong_kind(const impl& d, int field)
{
    throw error(errc::usage, d.alias, {}, QStringLiteral("field %1 is of another kind").arg(d.def().field(field).name));
}
}  // namespace

QString cursor::get_text(int field) const
{
    need_row(*d_);
    need_field(*d_, field);
    const field_def& f = d_->def().field(field);
    if (f.type != kind::text && f.type != kind::memo)
        wrong_kind(*d_, field);
    if (d_->where == impl::at::pend)
        return d_->p->cur[size_t(field)].text();
    int c = read_cell(*d_, field);
    if (c < 0)
        return lazy_of(*d_, db_recno(*d_, d_->w), field).text();
    const cell& x = d_->win.at(d_->w, c);
    if (x.len < 0)
        return {};
    return d_->layout->map().from_store(cell_text(*d_, x), x.len);
}

xbase::decimal cursor::get_number(int field) const
{
    need_row(*d_);
    need_field(*d_, field);
    const field_def& f = d_->def().field(field);
    if (f.type != kind::number && f.type != kind::integer && f.type != kind::currency)
        wrong_kind(*d_, field);
    if (d_->where == impl::at::pend)
        return d_->p->cur[size_t(field)].number();
    const int c = read_cell(*d_, field);
    if (c < 0)
        return lazy_of(*d_, db_recno(*d_, d_->w), field).number();
    const cell& x = d_->win.at(d_->w, c);
    int scale = f.type == kind::number ? f.decimals : (f.type == kind::currency ? 4 : 0);
    return xbase::decimal::from_raw(x.i, scale);
}

long long cursor::get_integer(int field) const
{
    need_row(*d_);
    need_field(*d_, field);
    const field_def& f = d_->def().field(field);
    if (!(f.type == kind::integer || (f.type == kind::number && f.decimals == 0)))
        wrong_kind(*d_, field);
    if (d_->where == impl::at::pend)
        return d_->p->cur[size_t(field)].number().to_int();
    const int c = read_cell(*d_, field);
    if (c < 0)
        return lazy_of(*d_, db_recno(*d_, d_->w), field).number().to_int();
    return d_->win.at(d_->w, c).i;
}

xbase::date cursor::get_date(int field) const
{
    need_row(*d_);
    need_field(*d_, field);
    if (d_->def().field(field).type != kind::date)
        wrong_kind(*d_, field);
    if (d_->where == impl::at::pend)
        return d_->p->cur[size_t(field)].as_date();
    const int c = read_cell(*d_, field);
    if (c < 0)
        return lazy_of(*d_, db_recno(*d_, d_->w), field).as_date();
    return xbase::date::from_jdn(d_->win.at(d_->w, c).i);
}

xbase::datetime cursor::get_datetime(int field) const
{
    need_row(*d_);
    need_field(*d_, field);
    if (d_->def().field(field).type != kind::datetime)
        wrong_kind(*d_, field);
    if (d_->where == impl::at::pend)
        return d_->p->cur[size_t(field)].as_datetime();
    const int c = read_cell(*d_, field);
    if (c < 0)
        return lazy_of(*d_, db_recno(*d_, d_->w), field).as_datetime();
    return xbase::datetime::from_seconds(d_->win.at(d_->w, c).i);
}

bool cursor::get_logical(int field) const
{
    need_row(*d_);
    need_field(*d_, field);
    if (d_->def().field(field).type != kind::logical)
        wrong_kind(*d_, field);
    if (d_->where == impl::at::pend)
        return d_->p->cur[size_t(field)].logical();
    const int c = read_cell(*d_, field);
    if (c < 0)
        return lazy_of(*d_, db_recno(*d_, d_->w), field).logical();
    return d_->win.at(d_->w, c).i != 0;
}

value cursor::old_value(int field) const
{
    need_row(*d_);
    need_field(*d_, field);
    if (d_->where == impl::at::pend)
        return d_->p->added ? value::null() : d_->p->old[size_t(field)];
    return db_field(*d_, field);
}

value cursor::stored_value(int field) const
{
    need_row(*d_);
    need_field(*d_, field);
    long long rn = recno();
    if (rn <= 0)
        return value::null();
    const field_def& f = d_->def().field(field);
    statement st(d_->conn(), "SELECT " + connection::quote(f.name) + " FROM " + d_->qualified + " WHERE _recno = ?",
                 d_->alias);
    st.bind(1, rn);
    if (!st.step())
        return value::null();
    if (sqlite3_column_type(st.get(), 0) == SQLITE_INTEGER)
        return field_codec::decode_int(f, sqlite3_column_int64(st.get(), 0));
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    return field_codec::decode_text(f, t ? t : "", sqlite3_column_bytes(st.get(), 0), d_->layout->map());
}

bool cursor::field_changed(int field) const
{
    need_row(*d_);
    need_field(*d_, field);
    if (d_->where != impl::at::pend)
        return false;
    if (d_->p->added)
        return true;
    return !(d_->p->cur[size_t(field)] == d_->p->old[size_t(field)]);
}

namespace {
// The current stored row becomes a pending row (its values copied from the window).
pending_row& make_pending(impl& d)
{
    if (d.where == impl::at::pend)
        return *d.p;
    need_row(d);
    auto p = std::make_unique<pending_row>();
    p->recno = db_recno(d, d.w);
    p->ordinal = p->recno;
    bool fresh = false;
    if (d.win.at(d.w, 2).i < 0) {
        // Read in a range, without its change counter: the row's first change starts
        // from the row as it is stored now (the window stays as it is).
        statement st(d.conn(), cached(d, 9, 0, [&] {
                         std::string cols = "_ver, _del";
                         for (const field_def& f : d.def().fields())
                             cols += ", " + connection::quote(f.name);
                         return "SELECT " + cols + " FROM " + d.qualified + " WHERE _recno = ?";
                     }),
                     d.alias);
        st.bind(1, p->recno);
        if (st.step()) {
            p->ver = st.column_int(0);
            p->deleted = p->old_deleted = st.column_int(1) != 0;
            for (int i = 0; i < d.def().field_count(); ++i)
                p->cur.push_back(field_codec::column(st.get(), i + 2, d.def().field(i), d.layout->map()));
            fresh = true;
        } else {
            p->ver = -1;  // gone meanwhile: its save reports the conflict
        }
    }
    if (!fresh) {
        if (p->ver == 0)
            p->ver = d.win.at(d.w, 2).i;
        p->deleted = p->old_deleted = d.win.at(d.w, 1).i != 0;
        for (int i = 0; i < d.def().field_count(); ++i)
            p->cur.push_back(db_field(d, i));
    }
    p->old = p->cur;
    pending_row* raw = p.get();
    d.pending[p->recno] = std::move(p);
    place_pending(d, raw);
    set_pend(d, raw);
    return *raw;
}

void changed(cursor& c, impl& d)
{
    if (d.where == impl::at::pend)
        place_pending(d, d.p);
    else
        ++d.gen;
    if (d.mode == buffering::none)
        c.save_row();
}

void writable(const impl& d)
{
    if (d.read_only)
        throw error(errc::usage, d.alias, {}, QStringLiteral("the cursor is read-only"));
}
}  // namespace

void cursor::replace(int field, const value& v)
{
    writable(*d_);
    need_row(*d_);
    need_field(*d_, field);
    value conformed = d_->def().field(field).conform(v, d_->alias);
    pending_row& p = make_pending(*d_);
    p.cur[size_t(field)] = std::move(conformed);
    changed(*this, *d_);
}

void cursor::replace(const QString& field, const value& v) { replace(field_or_throw(*d_, field), v); }

// --- rows --------------------------------------------------------------------------------

void cursor::append()
{
    writable(*d_);
    leave_row(*this, *d_);
    auto p = std::make_unique<pending_row>();
    long long seq = ++d_->added_seq;
    p->recno = -seq;
    p->ordinal = added_base + seq;
    p->added = true;
    for (const field_def& f : d_->def().fields())
        p->cur.push_back(f.blank());
    p->old = p->cur;
    pending_row* raw = p.get();
    d_->pending[p->ordinal] = std::move(p);
    d_->bof = false;
    set_pend(*d_, raw);
    changed(*this, *d_);
}

void cursor::mark_deleted()
{
    writable(*d_);
    pending_row& p = make_pending(*d_);
    p.deleted = true;
    changed(*this, *d_);
}

void cursor::recall()
{
    writable(*d_);
    pending_row& p = make_pending(*d_);
    p.deleted = false;
    changed(*this, *d_);
}

bool cursor::is_deleted() const
{
    need_row(*d_);
    if (d_->where == impl::at::pend)
        return d_->p->deleted;
    return d_->win.at(d_->w, 1).i != 0;
}

void cursor::set_show_deleted(bool on)
{
    if (on == d_->show_deleted)
        return;
    d_->show_deleted = on;
    d_->sorted_gen = 0;
    d_->win.clear();
    if (d_->where == impl::at::db)
        set_eof(*d_);
}

row_state cursor::state() const
{
    need_row(*d_);
    if (d_->where == impl::at::pend) {
        if (d_->p->deleted)
            return row_state::deleted;
        if (d_->p->added)
            return row_state::added;
        return d_->p->modified() ? row_state::changed : row_state::stored;
    }
    return d_->win.at(d_->w, 1).i ? row_state::deleted : row_state::stored;
}

bool cursor::has_pending() const
{
    for (auto& [k, p] : d_->pending)
        if (p->modified())
            return true;
    return false;
}

std::vector<long long> cursor::pending_rows() const
{
    std::vector<long long> out;
    for (auto& [k, p] : d_->pending)
        if (p->modified())
            out.push_back(p->recno);
    std::sort(out.begin(), out.end());
    return out;
}

void cursor::revert_row()
{
    if (d_->where != impl::at::pend)
        return;
    pending_row* p = d_->p;
    long long recno = p->recno;
    bool added = p->added;
    d_->pending.erase(added ? p->ordinal : p->recno);
    ++d_->gen;
    if (added || !fetch_recno(*d_, recno))
        set_eof(*d_);
    else
        set_db(*d_, 0);
}

void cursor::revert_all()
{
    long long recno = 0;
    bool on_stored = false;
    if (d_->where == impl::at::pend && !d_->p->added) {
        recno = d_->p->recno;
        on_stored = true;
    } else if (d_->where == impl::at::db) {
        recno = db_recno(*d_, d_->w);
        on_stored = true;
    }
    bool was_added = d_->where == impl::at::pend && d_->p->added;
    d_->pending.clear();
    ++d_->gen;
    d_->win.clear();
    if (on_stored && fetch_recno(*d_, recno))
        set_db(*d_, 0);
    else if (was_added || on_stored)
        set_eof(*d_);
    else if (d_->where == impl::at::db)
        set_eof(*d_);
}

void cursor::refresh_row()
{
    if (d_->where == impl::at::pend) {
        if (d_->p->added)
            return;
        long long rn = d_->p->recno;
        d_->pending.erase(rn);
        ++d_->gen;
        if (fetch_recno(*d_, rn))
            set_db(*d_, 0);
        else
            set_eof(*d_);
        return;
    }
    if (d_->where == impl::at::db) {
        long long rn = db_recno(*d_, d_->w);
        d_->memo_recno = 0;
        if (fetch_recno(*d_, rn))
            set_db(*d_, 0);
        else
            set_eof(*d_);
    }
}

// --- saving ------------------------------------------------------------------------------

namespace {

QString row_key_text(const impl& d, const pending_row& p)
{
    // The key of the first unique tag names the row in messages, else the record number.
    const auto& plans = d.layout->plans();
    for (size_t i = 0; i < plans.size(); ++i)
        if (plans[i].tag().unique && plans[i].text_key()) {
            std::vector<sql_value> k;
            d.layout->key_values(int(i), p.cur, k);
            return xbase::rtrim(d.layout->key_text(int(i), k));
        }
    if (!plans.empty() && plans[0].text_key()) {
        std::vector<sql_value> k;
        d.layout->key_values(0, p.cur, k);
        return xbase::rtrim(d.layout->key_text(0, k));
    }
    return p.added ? QString() : QString::number(p.recno);
}

QString unique_key_text(const impl& d, const pending_row& p, const QString& message)
{
    // The engine names the columns of the violated index; find the tag with those columns.
    const auto& plans = d.layout->plans();
    for (size_t i = 0; i < plans.size(); ++i) {
        if (!plans[i].tag().unique)
            continue;
        bool all = true;
        for (int ci : plans[i].column_parts())
            if (!message.contains(d.def().name() + u'.' + plans[i].parts()[size_t(ci)].column))
                all = false;
        if (all) {
            std::vector<sql_value> k;
            d.layout->key_values(int(i), p.cur, k);
            return QStringLiteral("%1 (tag %2)").arg(xbase::rtrim(d.layout->key_text(int(i), k)), plans[i].tag().name);
        }
    }
    return row_key_text(d, p);
}

struct saved {
    pending_row* p;
    long long new_recno;
};

[[noreturn]] void write_failed(impl& d, const pending_row& p, int rc)
{
    connection& c = d.conn();
    if (rc == SQLITE_CONSTRAINT_UNIQUE)
        throw error(errc::unique, d.table, unique_key_text(d, p, QString::fromUtf8(sqlite3_errmsg(c.handle()))),
                    QStringLiteral("the key exists already"), rc);
    c.fail(rc, d.table, row_key_text(d, p));
}

// Writes the rows; throws on the first failure. `rows` in the order they are written.
std::vector<saved> write_rows(impl& d, const std::vector<pending_row*>& rows, bool force)
{
    std::vector<saved> out;
    out.reserve(rows.size());
    connection& c = d.conn();
    const table_layout& L = *d.layout;
    const table_def& def = L.def();
    const trigger_set* triggers = d.owner->options().triggers.get();
    const bool run_triggers = triggers && !triggers->empty();
    const bool maintained = !L.maintained_columns().empty();
    int pk = -1;
    for (int i = 0; i < def.field_count(); ++i)
        if (def.field(i).autoinc)
            pk = i;
    long long next_recno = 0;
    std::vector<sql_value> maint;
    std::string insert_sql;
    // UPDATE statements by the set of fields they write.
    std::map<std::vector<bool>, std::string> update_sql;
    std::vector<bool> mask(size_t(def.field_count()) + 1);
    for (pending_row* p : rows) {
        if (p->added && p->deleted)
            continue;  // appended and deleted again: nothing to store
        long long rn = p->recno;
        if (p->added) {
            // The record number (and pkey) first, so that the insert hook sees them.
            if (next_recno == 0) {
                statement st(c, "SELECT coalesce(max(_recno), 0) FROM " + d.qualified, d.alias);
                next_recno = (st.step() ? st.column_int(0) : 0) + 1;
                insert_sql = L.insert_sql(d.qualified);
            }
            rn = next_recno++;
            if (pk >= 0)
                p->cur[size_t(pk)] = value::integer(rn);  // taken back if the save fails
        }
        if (run_triggers) {
            row_image now(def, p->cur, rn);
            row_image before(def, p->old, p->recno);
            trigger_kind k = p->added ? trigger_kind::insert
                                      : (p->deleted && !p->old_deleted ? trigger_kind::remove : trigger_kind::update);
            trigger_event ev{k, d.table, p->added ? nullptr : &before, k == trigger_kind::remove ? nullptr : &now, *d.owner};
            if (!triggers->run(ev))
                throw error(errc::refused, d.table, row_key_text(d, *p), QStringLiteral("the change was refused by a table trigger"));
        }
        if (p->added) {
            if (maintained)
                L.compute_maintained(p->cur, maint);
            statement st(c, insert_sql, d.alias);
            int idx = 1;
            st.bind(idx++, rn);
            st.bind(idx++, 0);
            st.bind(idx++, 1);
            for (int i = 0; i < def.field_count(); ++i)
                c.check(field_codec::bind(st.get(), idx++, field_codec::encode(def.field(i), p->cur[size_t(i)], L.map())), d.alias);
            if (maintained)
                for (const sql_value& m : maint)
                    c.check(field_codec::bind(st.get(), idx++, m), d.alias);
            int rc = sqlite3_step(st.get());
            if (rc != SQLITE_DONE)
                write_failed(d, *p, rc);
            out.push_back({p, rn});
            continue;
        }
        // Only the fields that changed are written: the indexes of the others stay as they are,
        // and a forced save leaves other users' fields alone.
        mask[0] = p->deleted != p->old_deleted;
        for (int i = 0; i < def.field_count(); ++i)
            mask[size_t(i) + 1] = !(p->cur[size_t(i)] == p->old[size_t(i)]);
        std::string& sql = update_sql[mask];
        if (sql.empty()) {
            sql = "UPDATE " + d.qualified + " SET _ver = _ver + 1";
            if (mask[0])
                sql += ", _del = ?";
            for (int i = 0; i < def.field_count(); ++i)
                if (mask[size_t(i) + 1])
                    sql += ", " + connection::quote(def.field(i).name) + " = ?";
            for (const auto& m : L.maintained_columns())
                sql += ", " + connection::quote(m.column) + " = ?";
            sql += " WHERE _recno = ?";
            if (!force)
                sql += " AND _ver = ?";
        }
        if (maintained)
            L.compute_maintained(p->cur, maint);
        statement st(c, sql, d.alias);
        int idx = 1;
        if (mask[0])
            st.bind(idx++, p->deleted ? 1 : 0);
        for (int i = 0; i < def.field_count(); ++i)
            if (mask[size_t(i) + 1])
                c.check(field_codec::bind(st.get(), idx++, field_codec::encode(def.field(i), p->cur[size_t(i)], L.map())), d.alias);
        if (maintained)
            for (const sql_value& m : maint)
                c.check(field_codec::bind(st.get(), idx++, m), d.alias);
        st.bind(idx++, p->recno);
        if (!force)
            st.bind(idx++, p->ver);
        int rc = sqlite3_step(st.get());
        if (rc != SQLITE_DONE)
            write_failed(d, *p, rc);
        if (c.changes() == 0)
            throw error(errc::conflict, d.table, row_key_text(d, *p),
                        force ? QStringLiteral("the record no longer exists")
                              : QStringLiteral("the record was changed by another user since it was read"));
        out.push_back({p, p->recno});
    }
    return out;
}

// The buffer becomes what was stored.
void finalize(impl& d, const std::vector<pending_row*>& rows, const std::vector<saved>& done)
{
    pending_row* current = d.where == impl::at::pend ? d.p : nullptr;
    long long current_recno = 0;
    for (const saved& sv : done)
        if (sv.p == current)
            current_recno = sv.new_recno;
    for (pending_row* p : rows) {
        if (p == current && p->added && p->deleted)
            current = nullptr;
        d.pending.erase(p->added ? p->ordinal : p->recno);
    }
    ++d.gen;
    d.owner->internals().stale(d.qualified);
    if (current && current_recno && fetch_recno(d, current_recno))
        set_db(d, 0);
    else if (current)
        set_eof(d);
}

void forget_numbers(impl& d, const std::vector<pending_row*>& rows)
{
    // The pkey values given to appended rows go with the failed attempt.
    for (pending_row* p : rows)
        if (p->added)
            for (int i = 0; i < d.def().field_count(); ++i)
                if (d.def().field(i).autoinc)
                    p->cur[size_t(i)] = value::integer(0);
}

void save_rows(cursor& self, impl& d, const std::vector<pending_row*>& rows, bool force)
{
    if (rows.empty())
        return;
    writable(d);
    session& s = *d.owner;
    auto& si = s.internals();
    if (s.transaction_level() == 0) {
        // A transaction of its own: the buffer changes only once it is committed.
        si.begin(d.work, d.alias);
        std::vector<saved> done;
        try {
            done = write_rows(d, rows, force);
            s.commit();
        } catch (...) {
            if (s.transaction_level() > 0)
                s.rollback();
            forget_numbers(d, rows);
            throw;
        }
        finalize(d, rows, done);
        return;
    }
    si.begin(d.work, d.alias);
    try {
        // A savepoint of its own, so that a failure here undoes only this cursor's rows.
        si.conn->exec("SAVEPOINT cursor_save", d.alias);
        std::vector<saved> done;
        try {
            done = write_rows(d, rows, force);
        } catch (...) {
            si.conn->exec("ROLLBACK TO cursor_save; RELEASE cursor_save", d.alias);
            forget_numbers(d, rows);
            throw;
        }
        si.conn->exec("RELEASE cursor_save", d.alias);
        // A rollback of the enclosing transaction puts the buffer back.
        si.push_backup(self);
        finalize(d, rows, done);
        s.commit();
    } catch (...) {
        if (s.transaction_level() > 0)
            s.rollback();
        throw;
    }
}

std::vector<pending_row*> rows_to_save(impl& d, bool current_only)
{
    std::vector<pending_row*> rows;
    if (current_only) {
        if (d.where == impl::at::pend && d.p->modified())
            rows.push_back(d.p);
        return rows;
    }
    for (auto& [k, p] : d.pending)
        if (p->modified())
            rows.push_back(p.get());
    std::sort(rows.begin(), rows.end(), [](const pending_row* a, const pending_row* b) { return a->ordinal < b->ordinal; });
    return rows;
}
}  // namespace

void cursor::save(bool force) { save_rows(*this, *d_, rows_to_save(*d_, false), force); }
void cursor::save_row(bool force) { save_rows(*this, *d_, rows_to_save(*d_, true), force); }

// --- locks -------------------------------------------------------------------------------

bool cursor::lock()
{
    need_row(*d_);
    return lock(recno());
}

bool cursor::lock(long long recno)
{
    if (recno <= 0 || !d_->locks)
        return true;
    if (d_->locks->holds(d_->table, recno))
        return true;
    bool ok = d_->locks->lock(d_->table, recno, d_->owner->lock_timeout());
    if (ok)
        d_->my_locks.push_back(recno);
    return ok;
}

void cursor::unlock()
{
    if (d_->where == impl::at::db || d_->where == impl::at::pend)
        unlock(recno());
}

void cursor::unlock(long long recno)
{
    if (!d_->locks)
        return;
    auto it = std::find(d_->my_locks.begin(), d_->my_locks.end(), recno);
    if (it == d_->my_locks.end())
        return;
    d_->my_locks.erase(it);
    // Another alias of the same table in this session may hold it too.
    for (cursor* other : d_->owner->cursors())
        if (other != this && other->d_->locks == d_->locks && other->d_->table == d_->table) {
            auto& ol = other->d_->my_locks;
            if (std::find(ol.begin(), ol.end(), recno) != ol.end())
                return;
        }
    d_->locks->unlock(d_->table, recno);
}

void cursor::unlock_all()
{
    std::vector<long long> held = d_->my_locks;
    for (long long r : held)
        unlock(r);
}

bool cursor::is_locked(long long recno) const
{
    if (recno == 0)
        recno = (d_->where == impl::at::db || d_->where == impl::at::pend) ? this->recno() : 0;
    return std::find(d_->my_locks.begin(), d_->my_locks.end(), recno) != d_->my_locks.end();
}

// --- relations ---------------------------------------------------------------------------

void cursor::set_relation(cursor& child, std::function<value(const cursor&)> key)
{
    if (&child == this)
        usage(*d_, QStringLiteral("a cursor cannot relate to itself"));
    clear_relation(child);
    d_->relations.push_back({&child, std::move(key)});
}

void cursor::clear_relation(cursor& child)
{
    std::erase_if(d_->relations, [&](const impl::relation& r) { return r.child == &child; });
}

void cursor::clear_relations() { d_->relations.clear(); }

}  // namespace db

namespace db {

void cursor::impl::reload()
{
    memo_recno = 0;
    if (where == at::db) {
        long long rn = db_recno(*this, w);
        if (fetch_recno(*this, rn))
            set_db(*this, 0);
        else
            set_eof(*this);
    } else {
        win.clear();
    }
}

void cursor::impl::select_projection()
{
    proj = nullptr;
    if (plan < 0 || nullable)
        return;
    if (projections.size() < layout->plans().size())
        projections.resize(layout->plans().size());
    projection& p = projections[size_t(plan)];
    const size_t n = layout->cell_text(plan).size();
    if (p.used.size() != n) {
        p.used.assign(n, 0);
        p.take.clear();
    }
    proj = &p;
}

void cursor::impl::reset()
{
    stmts.clear();
    projections.clear();
    proj = nullptr;
    self->unlock_all();
    pending.clear();
    sorted.clear();
    ++gen;
    win.clear();
    where = at::none;
    p = nullptr;
    w = -1;
    bof = false;
    found = false;
    memo_recno = 0;
}

void cursor::impl::snapshot(std::vector<pending_row>& rows, long long& pos_key, bool& pos_pending) const
{
    rows.clear();
    for (auto& [k, r] : pending)
        rows.push_back(*r);
    pos_pending = where == at::pend;
    pos_key = where == at::pend ? p->ordinal : (where == at::db ? db_recno(*this, w) : 0);
}

void cursor::impl::put_back(std::vector<pending_row>& rows, long long added, long long pos_key, bool pos_pending)
{
    pending.clear();
    for (pending_row& r : rows) {
        auto up = std::make_unique<pending_row>(std::move(r));
        long long k = up->added ? up->ordinal : up->recno;
        pending[k] = std::move(up);
    }
    added_seq = added;
    ++gen;
    win.clear();
    memo_recno = 0;
    if (pos_pending) {
        pending_row* found_row = nullptr;
        for (auto& [k, r] : pending)
            if (r->ordinal == pos_key)
                found_row = r.get();
        if (found_row)
            set_pend(*this, found_row);
        else
            set_eof(*this);
    } else if (pos_key > 0 && fetch_recno(*this, pos_key)) {
        set_db(*this, 0);
    } else if (where == at::db || where == at::pend) {
        set_eof(*this);
    }
}

}  // namespace db

#include "platform/db/cursor_expression.h"

namespace db {

bool cursor::locate(const QString& condition)
{
    auto e = std::make_shared<cursor_expression>(*this, condition);
    return locate([e](const cursor&) { return e->test(); });
}

void cursor::set_relation(cursor& child, const QString& key_expression)
{
    auto e = std::make_shared<cursor_expression>(*this, key_expression);
    set_relation(child, [e](const cursor&) { return e->eval(); });
}

}  // namespace db
