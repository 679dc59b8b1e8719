#include "platform/db/cursor_page.h"

#include <algorithm>

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"

// Reading without moving: bookmarks, pages of rows for a grid, the visible count and the
// pending rows' images. None of these saves, moves the cursor or fires relations.
namespace db {

using namespace detail;
using xbase::value;

namespace {

// `before`: the key of the row read before it in the same order, whose equal texts it shares;
// `spare`: a key no bookmark holds any more, filled again in place of a new one.
std::shared_ptr<const row_key> key_of_db(const impl& d, int r, const row_key* before = nullptr,
                                         std::shared_ptr<const row_key>&& spare = {})
{
    auto k = spare && spare.use_count() == 1 ? std::const_pointer_cast<row_key>(std::move(spare)) : std::make_shared<row_key>();
    k->plan = d.plan;
    db_key(d, r, k->key, before && before->plan == d.plan ? &before->key : nullptr);
    k->ordinal = db_recno(d, r);
    return k;
}

std::shared_ptr<const row_key> key_of_pending(const impl& d, pending_row& p)
{
    ensure_key(d, p);
    auto k = std::make_shared<row_key>();
    k->plan = d.plan;
    k->key = p.key;
    k->ordinal = p.ordinal;
    return k;
}

// The cursor's window and place, kept aside while a page is read through the same
// machinery, and put back afterwards (also when the read fails).
class aside {
public:
    explicit aside(impl& d)
        : d_(d), win_(std::move(d.win)), where_(d.where), w_(d.w), p_(d.p), bof_(d.bof), found_(d.found), batch_(d.batch),
          memo_recno_(d.memo_recno), memo_(d.memo_values)
    {
        d.win = {};
        d.full_rows = true;
        d.hint_ok = false;
    }
    ~aside()
    {
        d_.win = std::move(win_);
        d_.where = where_;
        d_.w = w_;
        d_.p = p_;
        d_.bof = bof_;
        d_.found = found_;
        d_.batch = batch_;
        d_.hint_ok = false;
        d_.memo_recno = memo_recno_;
        d_.memo_values = std::move(memo_);
        d_.full_rows = false;
    }
    aside(const aside&) = delete;
    aside& operator=(const aside&) = delete;

private:
    impl& d_;
    row_window win_;
    impl::at where_;
    int w_;
    pending_row* p_;
    bool bof_, found_;
    int batch_;
    long long memo_recno_;
    std::vector<value> memo_;
};

// The fields a page read takes: nullptr every one, else their indexes, ascending (none: the
// bookmarks alone). A row's values are made for these alone, not looked at field by field.
using wanted = std::vector<int>;

// A cell of a page's row: a short text of plain characters written into the cursor's
// blocks of texts (a page of forty rows of ten texts each would allocate four hundred
// strings one by one), any other cell decoded as the cursor decodes it.
value page_value(impl& d, int field, const cell& c)
{
    if (c.len >= 0 && c.len <= text_arena::longest) {
        const char* t = cell_text(d, c);
        if (ascii::all(t, c.len)) {
            QString text = d.arena.take(t, c.len);
            return d.def().field(field).type == xbase::kind::memo ? value::memo(text) : value(std::move(text));
        }
    }
    return decode_cell(d, field, c);
}

// A row let go of, to be read into: its values' storage is kept (a row of a hundred fields
// is a block of its own). The fields the read takes are overwritten in place by the read;
// of the others, those the row held are made null again (none, where it was read with the
// same fields), and a row of unknown fields is made null whole.
row_view recycled(std::vector<row_view>& spare, const wanted* want)
{
    row_view v = std::move(spare.back());
    spare.pop_back();
    v.mark.recno = 0;  // its key is filled again by the read that takes it
    v.state = row_state::stored;
    const auto taken = [&](int f) { return want && std::binary_search(want->begin(), want->end(), f); };
    if (v.held.empty() || !want) {
        for (size_t f = 0; f < v.values.size(); ++f)
            if (!v.values[f].is_null() && !taken(int(f)))
                v.values[f] = value();
    } else if (v.held != *want) {
        for (int f : v.held)
            if (size_t(f) < v.values.size() && !taken(f))
                v.values[size_t(f)] = value();
    }
    v.unread.clear();
    v.held.clear();
    return v;
}

// `before`: the row made before it for the same page, if any; `spare`: rows whose storage
// it may take.
row_view view_here(impl& d, const wanted* want, const row_view* before = nullptr, std::vector<row_view>* spare = nullptr)
{
    const bool reused = spare && !spare->empty() && (!want || !want->empty());
    row_view v = reused ? recycled(*spare, want) : row_view{};
    if (d.where == impl::at::pend) {
        v.mark.recno = d.p->recno;
        v.mark.key = key_of_pending(d, *d.p);
        v.state = state_of(*d.p);
        if (!want || !want->empty()) {
            whole(d, *d.p);
            v.values = d.p->cur;
        }
        return v;
    }
    const long long rn = db_recno(d, d.w);
    v.mark.recno = rn;
    v.mark.key = key_of_db(d, d.w, before ? before->mark.key.get() : nullptr, std::move(v.mark.key));
    v.state = d.win.at(d.w, 1).i ? row_state::deleted : row_state::stored;
    if (want && want->empty())
        return v;
    // The page's columns only: a field it left out (a memo) would cost a read of the row
    // for each row of the page, and a grid shows few of them (read_rest reads them).
    const int nf = d.def().field_count();
    v.values.resize(size_t(nf));  // null where the page reads no field
    const auto take = [&](int f) {
        const int c = d.layout->field_cell(d.plan, f);
        if (c >= 0 && d.win.holds(c)) {
            // a recycled row's text stays as it is where the same, else is written over in
            // its own buffer: nothing let go of, nothing allocated once the row has its own
            value& into = v.values[size_t(f)];
            const cell& x = d.win.at(d.w, c);
            if (!reused || x.len < 0 || !field_codec::text_into(into, d.def().field(f), cell_text(d, x), x.len))
                into = page_value(d, f, x);
        } else {
            v.values[size_t(f)] = d.def().field(f).blank();
            v.unread.push_back(f);
        }
    };
    if (want) {
        for (int f : *want)
            take(f);
        v.held = *want;
    } else {
        for (int f = 0; f < nf; ++f)
            take(f);
    }
    return v;
}

// While a page of some fields is read: the range reads take the record number, the key
// and those fields' cells only (a projection of the read's own, with statements of its own).
class page_projection {
public:
    page_projection(impl& d, const wanted* want) : d_(d), was_(d.proj)
    {
        if (!want || !d.proj || d.show_deleted)
            return;
        const size_t n = d.layout->cell_text(d.plan).size();
        std::vector<char> take(n, 0);
        take[0] = take[1] = take[2] = 1;
        for (int kc : d.layout->key_cells(d.plan))
            take[size_t(kc)] = 1;
        for (int f : *want)
            if (const int c = d.layout->field_cell(d.plan, f); c >= 0)
                take[size_t(c)] = 1;
        auto it = std::find(d.page_takes.begin(), d.page_takes.end(), take);
        if (it == d.page_takes.end()) {
            if (d.page_takes.size() >= 63) {
                // Many different pages: their statements go, the numbers start again.
                d.page_takes.clear();
                d.stmts.clear();
            }
            d.page_takes.push_back(take);
            it = std::prev(d.page_takes.end());
        }
        proj_.used.assign(n, 0);
        proj_.take = std::move(take);
        d.proj = &proj_;
        d.full_rows = false;
        d.page_take = int(it - d.page_takes.begin()) + 1;
    }
    ~page_projection()
    {
        d_.proj = was_;
        d_.page_take = 0;
    }
    page_projection(const page_projection&) = delete;
    page_projection& operator=(const page_projection&) = delete;

private:
    impl& d_;
    impl::projection* was_;
    impl::projection proj_;
};

// Whether the cursor's window holds every cell the page takes.
bool window_holds(const impl& d, const wanted* want)
{
    if (!want)
        return d.win.have.empty();
    for (int f : *want)
        if (const int c = d.layout->field_cell(d.plan, f); c >= 0 && !d.win.holds(c))
            return false;
    return true;
}

// The window's rows `first` to `first + k - 1` as a page shows them; the cursor stays where
// it stood in the window.
void serve_window(impl& d, int first, int k, const wanted* want, std::vector<row_view>& out, std::vector<row_view>* spare)
{
    const int w = d.w;
    out.reserve(size_t(k));
    try {
        for (int i = 0; i < k; ++i) {
            d.w = first + i;
            out.push_back(view_here(d, want, out.empty() ? nullptr : &out.back(), spare));
        }
    } catch (...) {
        d.w = w;
        throw;
    }
    d.w = w;
}

// The rows after (before) the cursor's own row where its window holds them all, with every
// cell the page takes, up to n or to the end of the order the window met: the cursor's next
// steps would walk those rows without a read, and so the page is served as they show them (a
// list opened on its last row asks what follows it). No pending row may stand among them.
bool from_window(impl& d, const bookmark& b, int n, bool backward, const wanted* want, std::vector<row_view>& out,
                 std::vector<row_view>* spare)
{
    if (!d.pending.empty() || d.where != impl::at::db || d.w < 0 || d.w >= d.win.rows || !b.key || b.key->plan != d.plan
        || db_recno(d, d.w) != b.recno)
        return false;
    const int w = d.w;
    const int available = backward ? w : d.win.rows - 1 - w;
    if (available < n && !(backward ? d.win.at_start : d.win.at_end))
        return false;
    if (!window_holds(d, want))
        return false;
    const int k = std::min(n, available);
    serve_window(d, backward ? w - k : w + 1, k, want, out, spare);
    return true;
}

// The rows from the top of a work cursor just filled, where the window its fill's move to
// the top read stands as read and holds them (a short fill's every row): the list shown over
// the cursor reads no row of the fill again.
bool from_fill_top(impl& d, int n, const wanted* want, std::vector<row_view>& out, std::vector<row_view>* spare)
{
    if (!d.pending.empty() || !fill_top_stands(d) || (d.win.rows < n && !d.win.at_end) || !window_holds(d, want))
        return false;
    serve_window(d, 0, std::min(n, d.win.rows), want, out, spare);
    return true;
}

std::vector<row_view> read_rows(cursor& self, impl& d, const bookmark& from, int n, bool backward, bool include_from,
                                const wanted* want, std::vector<row_view>* spare = nullptr)
{
    std::vector<row_view> out;
    if (n <= 0)
        return out;
    // A bookmark of another order finds its row again by number.
    bookmark b = from;
    if (b.key && b.key->plan != d.plan) {
        try {
            b = self.mark_of(b.recno);
        } catch (const error&) {
            b = {};
        }
    }
    if (!include_from && from_window(d, b, n, backward, want, out, spare))
        return out;
    if (b.empty() && !backward && from_fill_top(d, n, want, out, spare))
        return out;
    aside keep(d);
    page_projection cells(d, want);
    const int first = std::clamp(n + 1, 8, max_batch);
    d.batch = first;
    out.reserve(size_t(std::min(n, max_batch)));  // a page's rows are not moved as it grows
    if (b.empty() || !b.key) {
        fetch_end(d, backward, first);
        int r = backward ? db_backward_from(d, d.win.rows - 1) : db_forward_from(d, 0);
        ensure_sorted(d);
        pending_row* p = d.sorted.empty() ? nullptr : (backward ? d.sorted.back() : d.sorted.front());
        choose(d, r, p, backward);
    } else {
        // Just before (after) the bookmarked row's place, so that the row itself comes first.
        const long long ord = include_from ? (backward ? b.key->ordinal + 1 : b.key->ordinal - 1) : b.key->ordinal;
        int r = db_after(d, b.key->key, ord, backward, first);
        pending_row* p = d.pending.empty() ? nullptr : pend_after(d, b.key->key, ord, backward);
        choose(d, r, p, backward);
    }
    while (d.where == impl::at::db || d.where == impl::at::pend) {
        out.push_back(view_here(d, want, out.empty() ? nullptr : &out.back(), spare));
        if (int(out.size()) >= n || !step(d, backward))
            break;
    }
    if (backward)
        std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

bookmark cursor::mark() const
{
    impl& d = *d_;
    bookmark b;
    if (d.where == impl::at::pend) {
        b.recno = d.p->recno;
        b.key = key_of_pending(d, *d.p);
    } else if (d.where == impl::at::db) {
        b.recno = db_recno(d, d.w);
        b.key = key_of_db(d, d.w);
    }
    return b;
}

bookmark cursor::mark_of(long long recno)
{
    impl& d = *d_;
    auto it = d.pending.find(recno < 0 ? added_base - recno : recno);
    if (it != d.pending.end())
        return {recno, key_of_pending(d, *it->second)};
    aside keep(d);
    if (recno <= 0 || !fetch_recno(d, recno))
        throw error(errc::not_found, d.alias, QString::number(recno), QStringLiteral("no such record"));
    return {recno, key_of_db(d, 0)};
}

void cursor::read_rest(row_view& v)
{
    if (v.unread.empty())
        return;
    impl& d = *d_;
    // The row read for the cursor's own lazy fields stays theirs.
    const long long recno = d.memo_recno;
    std::vector<value> kept = std::move(d.memo_values);
    d.memo_values.clear();
    d.memo_recno = 0;
    const auto restore = [&] {
        d.memo_recno = recno;
        d.memo_values = std::move(kept);
    };
    try {
        for (int f : v.unread)
            v.values[size_t(f)] = lazy_of(d, v.mark.recno, f);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    v.unread.clear();
}

std::vector<row_view> cursor::read_page(const bookmark& from, int n, bool backward, bool include_from)
{
    return read_rows(*this, *d_, from, n, backward, include_from, nullptr);
}

std::vector<row_view> read_page_of(cursor& c, const bookmark& from, int n, bool backward, bool include_from,
                                   const std::vector<int>& fields, std::vector<row_view>* spare)
{
    impl& d = access::of(c);
    wanted want;
    for (int f : fields)
        if (f >= 0 && f < d.def().field_count())
            want.push_back(f);
    std::sort(want.begin(), want.end());
    want.erase(std::unique(want.begin(), want.end()), want.end());
    return read_rows(c, d, from, n, backward, include_from, &want, spare);
}

namespace {
// The order shows every live row (no filter of its own), on the files, and the table has an
// index that leads with the deleted mark.
bool whole_count_serves(const impl& d)
{
    if (d.show_deleted || d.on_server() || d.nullable || scope_of(d) || d.cond.any())
        return false;
    if (d.plan >= 0 && (d.layout->plans()[size_t(d.plan)].never() || d.layout->sql(d.plan).where_live != "_del = 0"))
        return false;
    for (size_t i = 0; i < d.layout->plans().size(); ++i)
        if (!d.layout->sql(int(i)).index.empty())
            return true;
    return false;
}

// The stored rows of the order: one count over its index range (or the whole table's).
long long stored_count(impl& d)
{
    ++d.count_reads;
    long long n = 0;
    if (whole_count_serves(d)) {
        // SQLite counts a whole table from its smallest b-tree's page headers, without a
        // look at a row (a sixth of a count of the live rows' index entries); the deleted
        // rows are a range of any tag's index.
        read_transaction once(*d.owner);
        statement all(d.st(), cached(d, 12, 0, [&] { return "SELECT count(*) FROM " + d.qualified; }), d.alias);
        n = all.step() ? all.column_int(0) : 0;
        all.reset();
        statement gone(d.st(), cached(d, 13, 0, [&] { return "SELECT count(*) FROM " + d.qualified + " WHERE _del < 0 OR _del > 0"; }),
                       d.alias);
        n -= gone.step() ? gone.column_int(0) : 0;
    } else if (scope_of(d)) {
        n = scope_count(d);
    } else if (d.plan < 0 || !d.layout->plans()[size_t(d.plan)].never()) {
        statement st(d.st(), cached(d, 11, 0, [&] { return "SELECT count(*)" + from_clause(d) + " WHERE " + where_clause(d); }),
                     d.alias);
        int idx = 1;
        bind_condition(d, st, idx);
        n = st.step() ? st.column_int(0) : 0;
    }
    return n;
}

bool same_values(const std::vector<sql_value>& a, const std::vector<sql_value>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const sql_value& x, const sql_value& y) {
        return x.is_null == y.is_null && x.is_text == y.is_text && (x.is_text ? x.t == y.t : x.i == y.i);
    });
}

bool same_bound(const key_plan::bound& a, const key_plan::bound& b)
{
    return a.strict == b.strict && a.above_all == b.above_all && same_values(a.values, b.values);
}
}  // namespace

namespace detail {

counts_lock::counts_lock(impl& d)
{
    if (!d.on_server() && !d.work && !d.nullable && access::of(*d.owner).level == 0)
        once_.emplace(*d.owner, d.database);
}

impl::count_memo* kept_counts(impl& d)
{
    session::impl& si = access::of(*d.owner);
    // Deleted rows shown: a pack of the table takes them out for good without a write of the
    // session's counted.
    if (d.work || d.nullable || d.show_deleted || si.level > 0)
        return nullptr;
    // The table named as the statements name it ("schema.table", the table in lower case),
    // for the file's change counts.
    const std::string& q = d.sqlname;
    const std::string bare = connection::unquote(q);
    std::vector<long long> stamp = si.kept_stamp({d.schema}, false, {d.schema + '.' + QString::fromStdString(bare).toLower().toStdString()});
    impl::count_memo& m = d.counts;
    const impl::key_scope* scope = scope_of(d);
    // the condition's values as its statements bind them, the prefix's range with them
    std::vector<sql_value> bound = d.cond.values;
    if (d.cond.prefix_field >= 0) {
        bound.push_back(d.cond.prefix_low);
        if (!d.cond.prefix_open)
            bound.push_back(d.cond.prefix_high);
    }
    const bool same_rows = m.qualified == d.qualified && m.layout == d.def().serial() && m.plan == d.plan
                           && m.cond_sql == d.cond.sql && same_values(m.cond_values, bound)
                           && m.scoped == (scope != nullptr)
                           && (!scope || (m.hi_open == scope->hi_open && same_bound(m.lo, scope->lo) && same_bound(m.hi, scope->hi)));
    if (same_rows && m.stamp == stamp)
        return &m;
    // The sample's share outlives another desk's commit, not this session's own writes of
    // the table, its rollbacks or a switch of the files.
    const auto written = si.table_writes.find(d.qualified);
    std::vector<long long> own{si.swaps, si.rollbacks, written == si.table_writes.end() ? 0 : written->second};
    impl::count_memo::sample_share share = same_rows && m.sample.own == own ? std::move(m.sample) : impl::count_memo::sample_share{};
    m = impl::count_memo{};
    m.own = std::move(own);
    m.sample = std::move(share);
    m.stamp = std::move(stamp);
    m.qualified = d.qualified;
    m.layout = d.def().serial();
    m.plan = d.plan;
    m.cond_sql = d.cond.sql;
    m.cond_values = std::move(bound);
    m.scoped = scope != nullptr;
    if (scope) {
        m.lo = scope->lo;
        m.hi = scope->hi;
        m.hi_open = scope->hi_open;
    }
    return &m;
}

}  // namespace detail

long long cursor::visible_count()
{
    impl& d = *d_;
    long long n = 0;
    {
        // The stamp asked before the count: a commit between them leaves a count newer than
        // its stamp, counted again at the next call.
        counts_lock once(d);
        impl::count_memo* kept = kept_counts(d);
        if (kept && kept->exact >= 0) {
            n = kept->exact;
        } else {
            n = stored_count(d);
            if (kept)
                kept->exact = n;
        }
    }
    if (d.pending.empty())
        return n;
    complete_all(d);  // the images as stored
    ensure_sorted(d);
    n += static_cast<long long>(d.sorted.size());
    // Stored rows that have a pending image were counted as stored: once too often when
    // still visible, and wrongly when the store's row was hidden from the order.
    for (auto& [k, p] : d.pending)
        if (!p->added && (!p->old_deleted || d.show_deleted) && (d.plan < 0 || d.layout->passes(d.plan, p->old))
            && row_in_scope(d, p->old) && row_meets_condition(d, p->old))
            --n;
    return n;
}

long long cursor::rank(const bookmark& at)
{
    bookmark b = at;
    if (b.key && b.key->plan != d_->plan)
        b = mark_of(b.recno);
    if (!b.key)
        return visible_count();
    impl& d = *d_;
    const std::vector<sql_value>& key = b.key->key;
    const long long ord = b.key->ordinal;
    long long n = scope_of(d) ? scope_count_before(d, key, ord) : count_before(d, key, ord);
    if (d.pending.empty())
        return n;
    complete_all(d);  // the images as stored
    // Pending rows where their buffer puts them; the stored rows they stand for were
    // counted where the store has them, if that is before the row and visible at all.
    ensure_sorted(d);
    for (const pending_row* p : d.sorted) {
        if (cmp_keys(p->key, p->ordinal, key, ord) >= 0)
            break;
        ++n;
    }
    std::vector<sql_value> stored_key;
    for (auto& [k, p] : d.pending) {
        if (p->added || (p->old_deleted && !d.show_deleted) || (d.plan >= 0 && !d.layout->passes(d.plan, p->old))
            || !row_meets_condition(d, p->old))
            continue;
        if (d.plan >= 0)
            d.layout->key_values(d.plan, p->old, stored_key);
        else
            stored_key.clear();
        if (cmp_keys(stored_key, p->recno, key, ord) < 0 && key_in_scope(d, stored_key))
            --n;
    }
    return n;
}

void cursor::visit_pending(const std::function<void(const pending_view&)>& visit) const
{
    complete_all(*d_);
    std::vector<const pending_row*> rows;
    for (auto& [k, p] : d_->pending)
        if (p->modified())
            rows.push_back(p.get());
    std::sort(rows.begin(), rows.end(), [](const pending_row* a, const pending_row* b) { return a->ordinal < b->ordinal; });
    static const std::vector<xbase::value> none;
    for (const pending_row* p : rows)
        visit(pending_view{p->recno, state_of(*p), p->added ? none : p->old, !p->added && p->old_deleted, p->cur, p->deleted});
}

std::vector<pending_image> cursor::pending_images() const
{
    std::vector<pending_image> out;
    visit_pending([&](const pending_view& v) {
        out.push_back(pending_image{v.recno, v.state, v.stored, v.stored_deleted, v.current, v.deleted});
    });
    return out;
}

}  // namespace db
