#include "platform/db/cursor.h"

#include <QHash>
#include <QPair>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/literal_memo.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"
#include "platform/db/cursor_expression.h"
#include "platform/db/key_range.h"
#include "platform/xbase/convert.h"

namespace db {

using namespace detail;
using xbase::kind;
using xbase::value;

store& cursor::impl::st() const { return *owner->internals().st; }
bool cursor::impl::on_server() const { return owner->internals().pg != nullptr; }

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

namespace detail {

void run_relations(cursor& c, impl& d)
{
    if (d.relations.empty() || d.in_relations)
        return;
    d.in_relations = true;
    try {
        for (auto& r : d.relations) {
            impl& child = access::of(*r.child);
            if (c.eof()) {
                set_eof(child);
                child.notify(event_kind::moved);
                continue;
            }
            value k = r.key(c);
            bool hit = k.is_text() ? r.child->seek(k.text()) : r.child->seek(k);
            if (!hit) {
                set_eof(child);  // no related record: the child is at its end
                child.notify(event_kind::moved);
            }
        }
    } catch (...) {
        d.in_relations = false;
        throw;
    }
    d.in_relations = false;
}

void after_move(cursor& c, impl& d)
{
    run_relations(c, d);
    if (!d.listeners.empty() && !d.muted)
        d.notify(event_kind::moved, c.eof() ? 0 : c.recno());
}

}  // namespace detail

namespace {
// Moving off a row under row buffering saves it.
void leave_row(cursor& c, impl& d)
{
    if (d.mode == buffering::row && d.where == impl::at::pend && d.p->modified())
        c.save_row();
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
    impl::at where = d_->where;
    if (where == impl::at::db)
        recno = db_recno(*d_, d_->w);
    d_->plan = plan;
    d_->select_projection();
    d_->order_name = plan < 0 ? QString() : d_->layout->plans()[size_t(plan)].tag().name;
    d_->win.clear();
    d_->sorted_gen = 0;
    if (where == impl::at::db) {
        if (const int r = row_by_number(*d_, recno); r >= 0)
            set_db(*d_, r);
        else
            set_eof(*d_);
    } else if (where != impl::at::pend) {
        d_->where = where;
    }
    d_->notify(event_kind::order_changed, eof() ? 0 : this->recno());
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

QString cursor::stored_key() const
{
    if (d_->plan < 0 || d_->where == impl::at::eof || d_->where == impl::at::none)
        return {};
    const key_plan& kp = d_->layout->plans()[size_t(d_->plan)];
    if (d_->where == impl::at::db && kp.text_key() && !d_->nullable) {
        const auto& kcs = d_->layout->key_cells(d_->plan);
        if (std::all_of(kcs.begin(), kcs.end(), [&](int kc) { return d_->win.holds(kc); })) {
            std::vector<sql_value> k;
            db_key(*d_, d_->w, k);
            return d_->layout->key_text(d_->plan, k);
        }
    }
    const value v = key_value();
    return v.is_text() ? v.text() : QString();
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
    const store_dialect dialect = d_->st().dialect();
    const std::string on = dialect == store_dialect::sqlite ? d_->sqlname : d_->qualified;
    std::string ddl = layout->index_ddl(pi, d_->schema, on, dialect);
    if (!ddl.empty())
        d_->st().exec(ddl, d_->alias);
    ddl = layout->unique_ddl(pi, d_->schema, on, dialect);
    if (!ddl.empty())
        d_->st().exec(ddl, d_->alias);
    d_->layout = layout;
    d_->stmts.clear();
    d_->projections.clear();
    d_->select_projection();
    d_->sorted_gen = 0;
}

// --- moving ------------------------------------------------------------------------------

namespace detail {
// The top of the order, its first read `first` rows (and one more); the walk's next windows
// grow from there.
bool move_top(cursor& self, impl& d, int first)
{
    d.hint_ok = false;
    leave_row(self, d);
    d.bof = false;
    d.found = false;
    d.batch = first;
    // one row more than the batch: a short list (a code list's few rows) is known whole with
    // its first read, where a walk to its end would read again to meet the end
    fetch_end(d, false, d.batch + 1);
    int r = db_forward_from(d, 0);
    ensure_sorted(d);
    choose(d, r, d.sorted.empty() ? nullptr : d.sorted.front(), false);
    if (d.where == impl::at::eof)
        d.bof = true;  // an empty order is at both ends
    after_move(self, d);
    return !self.eof();
}
}  // namespace detail

bool cursor::go_top() { return move_top(*this, *d_, 8); }

bool walk_scope(cursor& c) { return move_top(c, access::of(c), scope_prefix(c).isEmpty() ? 8 : batch_limit(access::of(c))); }

bool cursor::go_bottom()
{
    d_->hint_ok = false;
    leave_row(*this, *d_);
    d_->bof = false;
    d_->found = false;
    // Two rows, as a seek reads: a list placed on its last row (a journal opened on its last
    // head) reads the rows it shows above it through its own page, and a walk up from here
    // grows its windows as a walk from a seek does.
    d_->batch = 2;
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
    } else if (const int r = recno > 0 ? row_by_number(*d_, recno) : -1; r >= 0) {
        set_db(*d_, r);
    } else {
        throw error(errc::not_found, d_->alias, QString::number(recno), QStringLiteral("no such record"));
    }
    after_move(*this, *d_);
    return true;
}

bool cursor::skip(long long n)
{
    impl& d = *d_;
    // A walk's usual step: on to the next stored row of the window, with no pending row to
    // merge in, nothing related to move and nobody to tell.
    if (n == 1 && d.where == impl::at::db && d.w + 1 < d.win.rows && d.pending.empty() && d.relations.empty()
        && (d.listeners.empty() || d.muted)) {
        d.found = false;
        d.bof = false;
        set_db(d, d.w + 1);
        return true;
    }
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
    statement st(d_->st(), "SELECT coalesce(max(_recno), 0) FROM " + d_->qualified, d_->alias);
    long long n = st.step() ? st.column_int(0) : 0;
    long long added = 0;
    for (auto& [k, p] : d_->pending)
        if (p->added)
            ++added;
    return n + added;
}


long long cursor::count(const predicate& cond)
{
    leave_row(*this, *d_);
    place pl = remember(*d_);
    auto rel = std::move(d_->relations);
    d_->relations.clear();
    ++d_->muted;
    long long n = 0;
    try {
        for (bool ok = go_top(); ok && !eof(); ok = skip(1))
            if (!cond || cond(*this))
                ++n;
    } catch (...) {
        d_->relations = std::move(rel);
        --d_->muted;
        throw;
    }
    d_->relations = std::move(rel);
    --d_->muted;
    restore(*d_, pl);
    return n;
}

namespace {
// How a seek goes on: a seek alone, a seek for a walk through the key's range, or such a walk
// that leaves an empty range at the end of the table (its one read found no row of it).
enum class seek_for { row, range, walk };
bool seek_text(cursor& self, impl& d, const QString& key, seek_mode mode, seek_for purpose);
}

bool cursor::seek(const QString& key, seek_mode mode) { return seek_text(*this, *d_, key, mode, seek_for::row); }

bool seek_range(cursor& c, const QString& key) { return seek_text(c, access::of(c), key, seek_mode::prefix, seek_for::range); }

bool seek_walk(cursor& c, const QString& key) { return seek_text(c, access::of(c), key, seek_mode::prefix, seek_for::walk); }

namespace {
bool seek_text(cursor& self, impl& d, const QString& key, seek_mode mode, seek_for purpose)
{
    const bool range = purpose != seek_for::row;
    impl* const d_ = &d;
    if (d_->plan < 0)
        usage(*d_, QStringLiteral("seek without an order"));
    leave_row(self, *d_);
    d_->bof = false;
    const key_plan& kp = d_->layout->plans()[size_t(d_->plan)];
    if (!kp.text_key()) {
        return self.seek(value(key), mode);
    }
    QString stored = d_->layout->map().to_store(key);
    // Blanks beyond the key's width search nothing more.
    if (stored.size() > kp.key_width() && xbase::rtrim(stored).size() <= kp.key_width())
        stored.truncate(kp.key_width());
    key_plan::bound b = kp.seek_bound(stored);
    const size_t whole = range && b.exact && !b.strict ? kp.whole_columns(stored) : 0;
    bool read_empty = false;
    if (whole && fetch_range(*d_, b, whole, batch_limit(*d_), &read_empty)) {
        // With the range read whole, the read past it (which ends the walk) takes a few rows;
        // a larger range goes on in the largest windows.
        d_->batch = d_->win.fixed_ran_out ? 2 : batch_limit(*d_);
        d_->range_ran_out = d_->win.fixed_ran_out && !d_->win.fixed_backward;
    } else if (!(read_empty && purpose == seek_for::walk)) {
        d_->batch = 2;
        fetch_sought(*d_, b, d_->batch);
        read_empty = false;
    }
    pending_row* p = nullptr;
    if (!d_->pending.empty()) {
        ensure_sorted(*d_);
        auto it = std::lower_bound(d_->sorted.begin(), d_->sorted.end(), 0, [&](const pending_row* x, int) {
            int c = cmp_bound(x->key, b);
            return b.above_all || c < 0 || (c == 0 && b.strict);
        });
        p = it == d_->sorted.end() ? nullptr : *it;
    }
    if (read_empty) {
        if (!p || cmp_bound(p->key, b) != 0) {
            // No stored row and no pending one in the range: the walk visits none, and the
            // row after the range, which a seek would stand on, is not read for it.
            set_eof(*d_);
            d_->found = false;
            after_move(self, *d_);
            return false;
        }
        // Pending rows alone in the range: read on from it as a seek does.
        d_->batch = 2;
        fetch_sought(*d_, b, d_->batch);
    }
    // A range whose stored rows are all stood in for by pending rows is not read past the
    // first of them: the stored rows after it follow that row.
    const int r = db_forward_from(*d_, 0, p);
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
    after_move(self, *d_);
    return f;
}
}  // namespace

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
    fetch_sought(*d_, b, d_->batch);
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

namespace detail {
// Fields that a read left out (memos, fields outside the order's COVER list): the
// whole row read on demand, once per record.
const value& lazy_of(impl& d, long long recno, int field)
{
    if (d.memo_recno != recno) {
        statement st(d.st(), cached(d, 10, 0, [&] {
                         std::string cols;
                         for (const field_def& f : d.def().fields())
                             cols += (cols.empty() ? "" : ", ") + connection::quote(f.name);
                         return "SELECT " + cols + " FROM " + d.qualified + " WHERE _recno = ?";
                     }),
                     d.alias);
        st.bind(1, recno);
        if (st.step()) {
            // Into the last row's values: a text the next record holds as well (most of a
            // wide row's fields, blank in both) is kept rather than decoded again, a short
            // other one goes into the arena.
            const int nf = d.def().field_count();
            d.memo_values.resize(size_t(nf));
            for (int i = 0; i < nf; ++i)
                field_codec::column_into(st.prep(), i, d.def().field(i), d.layout->map(), d.memo_values[size_t(i)], &d.arena);
        } else {
            d.memo_values.clear();
            for (const field_def& f : d.def().fields())
                d.memo_values.push_back(f.blank());
        }
        d.memo_recno = recno;
    }
    return d.memo_values[size_t(field)];
}

void stored_row_values(impl& d, std::vector<value>& out)
{
    const long long rn = db_recno(d, d.w);
    const int nf = d.def().field_count();
    out.clear();
    out.reserve(size_t(nf));
    for (int f = 0; f < nf; ++f) {
        const int c = d.layout->field_cell(d.plan, f);
        if (c >= 0 && d.win.holds(c))
            out.push_back(decode_cell(d, f, d.win.at(d.w, c)));
        else
            out.push_back(lazy_of(d, rn, f));
    }
}

namespace {
// The columns the completion of a partial row reads: the counter, the mark, every field.
std::string completion_columns(const impl& d)
{
    std::string cols = "_ver, _del";
    for (const field_def& f : d.def().fields())
        cols += ", " + connection::quote(f.name);
    return cols;
}

// A partial row made whole from the stored row on the statement's current result (columns
// from `first` on: the counter, the mark, every field), or from nothing when the row is gone.
void complete_from(impl& d, pending_row& p, prepared* row, int first)
{
    const int nf = d.def().field_count();
    if (row) {
        const long long ver = row->column_int(first);
        const bool del = row->column_int(first + 1) != 0;
        // Short plain texts go into the cursor's arena: no allocation of their own.
        std::vector<value> stored(static_cast<size_t>(nf));
        for (int i = 0; i < nf; ++i)
            field_codec::column_into(*row, first + 2 + i, d.def().field(i), d.layout->map(), stored[size_t(i)], &d.arena);
        bool same = !p.moved_on && del == p.old_deleted && (p.read_ver < 0 || ver == p.read_ver);
        for (int f = 0; same && f < nf; ++f)
            if (!p.unread[size_t(f)] && !(p.old[size_t(f)] == stored[size_t(f)]))
                same = false;
        for (int f = 0; f < nf; ++f)
            if (p.unread[size_t(f)])
                p.cur[size_t(f)] = stored[size_t(f)];
        if (same) {
            p.ver = ver;
            p.old = std::move(stored);
        } else {
            // The buffer keeps what the cursor showed; the save reports the conflict.
            p.ver = -1;
            for (int f = 0; f < nf; ++f)
                if (p.unread[size_t(f)])
                    p.old[size_t(f)] = p.cur[size_t(f)];
        }
    } else {
        p.ver = -1;  // gone meanwhile: its save reports the conflict
        for (int f = 0; f < nf; ++f)
            if (p.unread[size_t(f)])
                p.cur[size_t(f)] = p.old[size_t(f)] = d.def().field(f).blank();
    }
    p.partial = false;
    p.unread.clear();
}
}  // namespace

void complete(impl& d, pending_row& p)
{
    if (!p.partial)
        return;
    statement st(d.st(), cached(d, 9, 0, [&] { return "SELECT " + completion_columns(d) + " FROM " + d.qualified + " WHERE _recno = ?"; }),
                 d.alias);
    st.bind(1, p.recno);
    complete_from(d, p, st.step() ? &st.prep() : nullptr, 0);
}

void complete_rows(impl& d, const std::vector<pending_row*>& rows)
{
    // Record numbers in groups of a fixed size (the last one padded with its first number),
    // so that one prepared statement serves every group.
    constexpr size_t group = 64;
    std::vector<pending_row*> partial;
    for (pending_row* p : rows)
        if (p->partial)
            partial.push_back(p);
    if (partial.size() < 2) {
        for (pending_row* p : partial)
            complete(d, *p);
        return;
    }
    std::sort(partial.begin(), partial.end(), [](const pending_row* a, const pending_row* b) { return a->recno < b->recno; });
    prepared* ps = cached(d, 15, 0, [&] {
        std::string in;
        for (size_t i = 0; i < group; ++i)
            in += i ? ", ?" : "?";
        return "SELECT _recno, " + completion_columns(d) + " FROM " + d.qualified + " WHERE _recno IN (" + in + ") ORDER BY _recno";
    });
    for (size_t at = 0; at < partial.size(); at += group) {
        const size_t n = std::min(group, partial.size() - at);
        statement st(ps, d.alias);
        for (size_t i = 0; i < group; ++i)
            st.bind(int(i) + 1, partial[at + (i < n ? i : 0)]->recno);
        size_t k = 0;
        while (st.step()) {
            const long long rn = st.column_int(0);
            // a pending row of the same number once (two rows of one number do not occur)
            while (k < n && partial[at + k]->recno < rn)
                complete_from(d, *partial[at + k++], nullptr, 1);
            if (k < n && partial[at + k]->recno == rn)
                complete_from(d, *partial[at + k++], &st.prep(), 1);
        }
        while (k < n)
            complete_from(d, *partial[at + k++], nullptr, 1);
    }
}

void complete_all(impl& d)
{
    for (auto& [k, p] : d.pending)
        whole(d, *p);
}

}  // namespace detail

namespace {
// A field of a stored row read from the buffer is noted as read in the order, as a read of
// the window's cell is: a walk that changes the rows it passes reads most of their fields
// after their first change, and the next range reads take those fields too. Were only the
// fields a row lacked noted, a walk would learn one of them (the first asked of its rows,
// each row of the walk then read again whole for the others), and drop each again a few
// walks after, when its reads came from the buffer only.
inline void note_read(impl& d, int field)
{
    if (!d.proj)
        return;
    const int c = d.layout->field_cell(d.plan, field);
    if (c >= 0 && size_t(c) < d.proj->used.size())
        d.proj->used[size_t(c)] = 1;
}
// A field of the current pending row; one its row has not read yet is read with the rest
// of the row, and the next range reads of the order take it (noted above).
[[gnu::noinline]] void read_unread(impl& d)
{
    complete(d, *d.p);
}
inline const value& pending_value(impl& d, int field)
{
    pending_row& p = *d.p;
    if (!p.added)
        note_read(d, field);
    if (p.partial && p.unread[size_t(field)]) [[unlikely]]
        read_unread(d);
    return p.cur[size_t(field)];
}
}  // namespace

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
    // Most names are literals: the per-thread table by the layout's serial and the
    // characters' address answers those (a literal's characters cannot change, so it is
    // taken as it stands; any other name is compared with the field's); any other name
    // goes to the layout's own index of its names.
    const table_def& def = d.def();
    const std::uint64_t serial = def.serial();
    auto& r = literal_memo<int, 512>::of(serial, name);
    if (r.known(serial, name))
        return r.value;
    if (r.holds(serial, name) && r.value < def.field_count() && r.same(def.field(r.value).name, name))
        return r.value;
    const int i = def.field_index(name);
    if (i < 0)
        throw error(errc::not_found, d.table, {}, QStringLiteral("no field %1 in table %2").arg(name, d.table));
    r.keep(serial, name, i);
    return i;
}

int widen_window(impl& d, int c);

// The window cell of a field of the current stored row, noted as read; -1 when the read
// left the field out (it is then read on demand, and the next range reads take it).
[[gnu::always_inline]] inline int read_cell(impl& d, int field)
{
    const int c = d.layout->field_cell(d.plan, field);
    if (c < 0)
        return c;
    if (!d.proj) [[unlikely]] {
        d.select_projection();
        if (!d.proj)
            return c;
    }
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
    const int old_w = d.w;
    row_window old = std::move(d.win);
    d.win = {};
    fetch_from(d, k, rn - 1, false, rest + 1);
    if (d.win.rows > 0 && db_recno(d, 0) == rn) {
        // The caller may have read the row's other cells before: when the row moved on
        // since, a change based on them is a conflict.
        for (int k = 3; k < old.ncols; ++k)
            if (old.holds(k) && !same_cell(old, old.at(old_w, k), d.win, d.win.at(0, k)))
                d.win.cells[2].i = ver_moved_on;
        if (old.at(old_w, 2).i == ver_moved_on)
            d.win.cells[2].i = ver_moved_on;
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
    return cell_field_value(d, field, d.win.at(d.w, c));
}
}  // namespace

namespace detail {
value cell_field_value(impl& d, int field, const cell& x)
{
    if (x.len >= 0 && d.def().field(field).type == kind::text)
        return value(cell_qstring(d, field, x));
    return decode_cell(d, field, x);
}

void read_fields(impl& d, const int* fields, int n, int* cells, const value** values)
{
    need_row(d);
    if (d.where == impl::at::pend) {
        for (int i = 0; i < n; ++i)
            pending_value(d, fields[i]);
        for (int i = 0; i < n; ++i) {
            cells[i] = -1;
            values[i] = &d.p->cur[size_t(fields[i])];
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const int c = read_cell(d, fields[i]);
        cells[i] = c;
        values[i] = c < 0 ? &lazy_of(d, db_recno(d, d.w), fields[i]) : nullptr;
    }
}
}  // namespace detail

value cursor::get(int field) const
{
    need_row(*d_);
    need_field(*d_, field);
    if (d_->where == impl::at::pend)
        return pending_value(*d_, field);
    return db_field(*d_, field);
}

value cursor::get(const QString& field) const { return get(field_or_throw(*d_, field)); }

int cursor::index_of(const QString& field) const { return field_or_throw(*d_, field); }

namespace {
// The window cell of a field of the current stored row when the read by name can take it
// as it is (a text held as text, a number or a day held as an integer); else none, and the
// read goes through the field's value.
const cell* plain_cell(impl& d, int field)
{
    need_row(d);
    need_field(d, field);
    if (d.where != impl::at::db)
        return nullptr;
    const int c = read_cell(d, field);
    return c < 0 ? nullptr : &d.win.at(d.w, c);
}
// The buffer's value of a field of the current pending row, read where it is held; none on
// a stored row.
const value* pending_held(impl& d, int field)
{
    need_row(d);
    return d.where == impl::at::pend ? &pending_value(d, field) : nullptr;
}
}  // namespace

QString cursor::text(const QString& field) const { return text(field_or_throw(*d_, field)); }

QString cursor::text(int field) const
{
    need_field(*d_, field);
    const kind k = d_->def().field(field).type;
    if (k == kind::text || k == kind::memo)
        if (const cell* x = plain_cell(*d_, field); x && x->len >= 0)
            return cell_qstring(*d_, field, *x);
    if (const value* v = pending_held(*d_, field))
        return v->is_text() ? v->text() : QString();
    const value v = get(field);
    return v.is_text() ? v.text() : QString();
}

xbase::decimal cursor::number(const QString& field) const { return number(field_or_throw(*d_, field)); }

xbase::decimal cursor::number(int field) const
{
    need_field(*d_, field);
    const field_def& f = d_->def().field(field);
    if (f.type == kind::number || f.type == kind::integer || f.type == kind::currency)
        if (const cell* x = plain_cell(*d_, field); x && x->len == -1)
            return xbase::decimal::from_raw(x->i, f.type == kind::number ? f.decimals : f.type == kind::currency ? 4 : 0);
    if (const value* v = pending_held(*d_, field))
        return v->is_numeric() ? v->number() : xbase::decimal();
    const value v = get(field);
    return v.is_numeric() ? v.number() : xbase::decimal();
}

xbase::date cursor::day(const QString& field) const
{
    const int i = field_or_throw(*d_, field);
    if (d_->def().field(i).type == kind::date)
        if (const cell* x = plain_cell(*d_, i); x && x->len == -1)
            return xbase::date::from_jdn(x->i);
    return get(i).day();
}

xbase::datetime cursor::stamp(const QString& field) const
{
    const value v = get(field_or_throw(*d_, field));
    if (v.is_datetime())
        return v.as_datetime();
    if (v.is_date())
        return xbase::datetime::from_parts(v.as_date());
    return {};
}

bool cursor::logical(const QString& field) const { return logical(field_or_throw(*d_, field)); }

bool cursor::logical(int field) const
{
    need_field(*d_, field);
    if (const value* v = pending_held(*d_, field))
        return v->is_logical() && v->logical();
    const value v = get(field);
    return v.is_logical() && v.logical();
}

namespace {
[[noreturn]] void wrong_kind(const impl& d, int field)
{
    throw error(errc::usage, d.alias, {}, QStringLiteral("field %1 is of another kind").arg(d.def().field(field).name));
}
}  // namespace

namespace {
// The typed reads share their checks and their three sources: the buffer of a pending row,
// the window's cell, or the row read on demand.
template <class Ok, class FromValue, class FromCell>
decltype(auto) typed_get(impl& d, int field, Ok kind_ok, FromValue from_value, FromCell from_cell)
{
    need_row(d);
    need_field(d, field);
    const field_def& f = d.def().field(field);
    if (!kind_ok(f))
        wrong_kind(d, field);
    if (d.where == impl::at::pend)
        return from_value(pending_value(d, field));
    const int c = read_cell(d, field);
    if (c < 0)
        return from_value(lazy_of(d, db_recno(d, d.w), field));
    return from_cell(d.win.at(d.w, c), f);
}

bool of_kind(const field_def& f, kind k) { return f.type == k; }
}  // namespace

const QString& cursor::get_text(int field) const
{
    static const QString none;
    return typed_get(
        *d_, field, [](const field_def& f) { return f.type == kind::text || f.type == kind::memo; },
        [](const value& v) -> const QString& { return v.text(); },
        [this, field](const cell& x, const field_def&) -> const QString& {
            return x.len < 0 ? none : cell_qstring(*d_, field, x);
        });
}

namespace {
QStringView without_trailing_blanks(QStringView s)
{
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}
}  // namespace

namespace detail {
bool value_text_equals(const value& v, QStringView text, bool ignore_trailing_blanks)
{
    if (ignore_trailing_blanks)
        text = without_trailing_blanks(text);
    const QString& t = v.text();
    return (ignore_trailing_blanks ? without_trailing_blanks(t) : QStringView(t)) == text;
}

bool cell_text_equals(impl& d, int field, const cell& x, QStringView text, bool ignore_trailing_blanks)
{
    if (ignore_trailing_blanks)
        text = without_trailing_blanks(text);
    if (x.len < 0)
        return text.isEmpty();
    const char* t = cell_text(d, x);
    int n = x.len;
    if (ignore_trailing_blanks)
        while (n > 0 && t[n - 1] == ' ')
            --n;
    // Bytes below 0x80 are their own characters in every code page of the store, and any
    // other character takes more than one byte: fewer bytes than characters is no match,
    // and bytes below 0x80 tell until the first one that is not.
    auto decoded = [&] {
        const QString& v = cell_qstring(d, field, x);
        return (ignore_trailing_blanks ? without_trailing_blanks(v) : QStringView(v)) == text;
    };
    if (n < text.size())
        return false;
    if (n > text.size()) {
        if (ascii::all(t, n)) [[likely]]
            return false;
        return decoded();
    }
    const char16_t* c = text.utf16();
    for (int i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(t[i]);
        if (b >= 0x80) [[unlikely]]
            return decoded();
        if (c[i] != char16_t(b))
            return false;
    }
    return true;
}
}  // namespace detail

bool cursor::text_equals(int field, QStringView text, bool ignore_trailing_blanks) const
{
    return typed_get(
        *d_, field, [](const field_def& f) { return f.type == kind::text || f.type == kind::memo; },
        [&](const value& v) { return value_text_equals(v, text, ignore_trailing_blanks); },
        [&](const cell& x, const field_def&) { return cell_text_equals(*d_, field, x, text, ignore_trailing_blanks); });
}

xbase::decimal cursor::get_number(int field) const
{
    return typed_get(
        *d_, field,
        [](const field_def& f) { return f.type == kind::number || f.type == kind::integer || f.type == kind::currency; },
        [](const value& v) { return v.number(); },
        [](const cell& x, const field_def& f) {
            const int scale = f.type == kind::number ? f.decimals : (f.type == kind::currency ? 4 : 0);
            return xbase::decimal::from_raw(x.i, scale);
        });
}

long long cursor::get_integer(int field) const
{
    return typed_get(
        *d_, field, [](const field_def& f) { return f.type == kind::integer || (f.type == kind::number && f.decimals == 0); },
        [](const value& v) { return static_cast<long long>(v.number().to_int()); }, [](const cell& x, const field_def&) { return x.i; });
}

xbase::date cursor::get_date(int field) const
{
    return typed_get(
        *d_, field, [](const field_def& f) { return of_kind(f, kind::date); }, [](const value& v) { return v.as_date(); },
        [](const cell& x, const field_def&) { return xbase::date::from_jdn(x.i); });
}

xbase::datetime cursor::get_datetime(int field) const
{
    return typed_get(
        *d_, field, [](const field_def& f) { return of_kind(f, kind::datetime); }, [](const value& v) { return v.as_datetime(); },
        [](const cell& x, const field_def&) { return xbase::datetime::from_seconds(x.i); });
}

bool cursor::get_logical(int field) const
{
    return typed_get(
        *d_, field, [](const field_def& f) { return of_kind(f, kind::logical); }, [](const value& v) { return v.logical(); },
        [](const cell& x, const field_def&) { return x.i != 0; });
}

value cursor::old_value(int field) const
{
    need_row(*d_);
    need_field(*d_, field);
    if (d_->where == impl::at::pend) {
        whole(*d_, *d_->p);
        return d_->p->added ? value::null() : d_->p->old[size_t(field)];
    }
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
    statement st(d_->st(), "SELECT " + connection::quote(f.name) + " FROM " + d_->qualified + " WHERE _recno = ?",
                 d_->alias);
    st.bind(1, rn);
    if (!st.step())
        return value::null();
    if (st.column_type(0) == column_kind::integer)
        return field_codec::decode_int(f, st.column_int(0));
    return field_codec::decode_text(f, st.column_text(0), st.column_bytes(0), d_->layout->map());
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
    d.before_change();
    if (d.where == impl::at::pend)
        return *d.p;
    need_row(d);
    auto p = std::make_unique<pending_row>();
    p->recno = db_recno(d, d.w);
    p->ordinal = p->recno;
    const long long seen = d.win.at(d.w, 2).i;
    // A row read with its counter and all its cells (or whose whole row was read on demand)
    // is copied whole; one that lacks cells waits for them as a range read's row does, so
    // that a loop changing the rows it reaches by their records reads each once (the save
    // completes them together).
    const int nf = d.def().field_count();
    bool all_held = d.memo_recno == p->recno;
    for (int f = 0; !all_held && f < nf; ++f) {
        const int c = d.layout->field_cell(d.plan, f);
        if (c < 0 || !d.win.holds(c))
            break;
        all_held = f + 1 == nf;
    }
    if (seen >= 0 && all_held) {
        // Read whole with its change counter: the save checks the store against that.
        p->ver = seen;
        p->deleted = p->old_deleted = d.win.at(d.w, 1).i != 0;
        stored_row_values(d, p->cur);
    } else {
        // Read in a range without the counter (or alone, without some cells): the fields the
        // read took, as the cursor showed them; the counter and the other fields are read
        // when something needs them (complete()). A loop that changes a field or two of
        // every row of a range then reads each row once, in the range.
        p->partial = true;
        p->moved_on = seen == ver_moved_on;
        p->read_ver = seen >= 0 ? seen : -1;
        p->deleted = p->old_deleted = d.win.at(d.w, 1).i != 0;
        p->cur.reserve(size_t(nf));
        p->unread.assign(size_t(nf), 0);
        for (int f = 0; f < nf; ++f) {
            const int c = d.layout->field_cell(d.plan, f);
            if (c >= 0 && d.win.holds(c)) {
                p->cur.push_back(cell_field_value(d, f, d.win.at(d.w, c)));
            } else {
                p->cur.emplace_back();
                p->unread[size_t(f)] = 1;
            }
        }
        p->old = p->cur;
        p->window_order = d.plan;
        // The rows a walk changes one after another share their key's leading texts.
        const auto before = d.pending.find(d.last_made);
        const bool like = before != d.pending.end() && before->second->key_order == d.plan;
        db_key(d, d.w, p->key, like ? &before->second->key : nullptr);
        d.last_made = p->recno;
        p->key_order = d.plan;
        p->key_gen = d.gen;
        pending_row* raw = p.get();
        d.pending[p->recno] = std::move(p);
        set_pend(d, raw);
        place_read(d, raw);
        return *raw;
    }
    p->old = p->cur;
    pending_row* raw = p.get();
    d.pending[p->recno] = std::move(p);
    set_pend(d, raw);
    place_pending(d, raw);
    return *raw;
}

// The changed row takes its place among the pending rows before the listeners hear of the
// change: a grid reads the row's new neighbours from inside the event.
void placed(impl& d, int field = -1)
{
    if (d.where == impl::at::pend)
        place_pending(d, d.p, field);
    else
        ++d.gen;
}

void save_unbuffered(cursor& c, impl& d)
{
    if (d.mode == buffering::none)
        c.save_row();
}

// A new row of these values becomes current, placed among the pending rows once; the
// listeners hear of the move and the state (the caller tells them of its fields).
pending_row* add_row(cursor& c, impl& d, std::vector<value> cur)
{
    d.before_change();
    leave_row(c, d);
    auto p = std::make_unique<pending_row>();
    const long long seq = ++d.added_seq;
    p->recno = -seq;
    p->ordinal = added_base + seq;
    p->added = true;
    p->cur = std::move(cur);
    pending_row* raw = p.get();
    d.pending[p->ordinal] = std::move(p);
    d.bof = false;
    set_pend(d, raw);
    placed(d);
    d.notify(event_kind::moved, raw->recno);
    d.notify(event_kind::row_state, raw->recno);
    return raw;
}

}  // namespace

namespace {
// A value of a field's kind already held as is, or by its number: a write of it changes nothing.
bool holds_as_is(const value& held, const value& v)
{
    if (held.is_numeric() && v.is_numeric())
        return held.number() == v.number();
    return held.is_text() && v.is_text() && held.text() == v.text();
}
}  // namespace

bool cursor::replace_changed(int field, const value& v)
{
    need_row(*d_);
    need_field(*d_, field);
    const auto write = [&](const value& held) {
        if (holds_as_is(held, v))
            return false;
        value conformed = d_->def().field(field).conform(v, d_->alias);
        if (held == conformed)
            return false;
        writable(*d_);
        store_conformed(field, std::move(conformed));
        return true;
    };
    if (const value* held = pending_held(*d_, field))
        return write(*held);
    return write(db_field(*d_, field));
}

void cursor::replace(int field, const value& v)
{
    writable(*d_);
    need_row(*d_);
    need_field(*d_, field);
    store_conformed(field, d_->def().field(field).conform(v, d_->alias));
}

void cursor::store_conformed(int field, value conformed)
{
    const bool was_stored = d_->where == impl::at::db;
    pending_row& p = make_pending(*d_);
    if (p.partial && p.unread[size_t(field)])
        whole(*d_, p);  // its image as stored first
    if (p.added)
        d_->note_set_in_new(field);
    p.cur[size_t(field)] = std::move(conformed);
    placed(*d_, field);
    d_->notify(event_kind::field_replaced, p.recno, field);
    if (was_stored)
        d_->notify(event_kind::row_state, p.recno);
    save_unbuffered(*this, *d_);
}

void cursor::replace(const QString& field, const value& v) { replace(field_or_throw(*d_, field), v); }

// --- rows --------------------------------------------------------------------------------

void cursor::append() { append(std::vector<std::pair<int, value>>{}); }

void cursor::append(const std::vector<std::pair<int, value>>& fields)
{
    writable(*d_);
    std::vector<value> conformed;
    conformed.reserve(fields.size());
    for (const auto& [field, v] : fields) {
        need_field(*d_, field);
        conformed.push_back(d_->def().field(field).conform(v, d_->alias));
    }
    std::vector<value> row = d_->layout->blank_row();
    for (size_t k = 0; k < fields.size(); ++k) {
        d_->note_set_in_new(fields[k].first);
        row[size_t(fields[k].first)] = std::move(conformed[k]);
    }
    pending_row* raw = add_row(*this, *d_, std::move(row));
    for (const auto& [field, v] : fields)
        d_->notify(event_kind::field_replaced, raw->recno, field);
    save_unbuffered(*this, *d_);
}

void cursor::append_each(const std::vector<std::pair<int, value>>& fields, int field, const std::vector<value>& values)
{
    if (values.empty())
        return;
    writable(*d_);
    need_field(*d_, field);
    // Every value conformed before the first row is made: a value of the wrong kind leaves
    // the buffer as it was.
    std::vector<value> row = d_->layout->blank_row();
    for (const auto& [f, v] : fields) {
        need_field(*d_, f);
        row[size_t(f)] = d_->def().field(f).conform(v, d_->alias);
    }
    std::vector<value> each;
    each.reserve(values.size());
    for (const value& v : values)
        each.push_back(d_->def().field(field).conform(v, d_->alias));
    for (const auto& set : fields)
        d_->note_set_in_new(set.first);
    d_->note_set_in_new(field);
    for (value& v : each) {
        std::vector<value> one = row;
        one[size_t(field)] = std::move(v);
        pending_row* raw = add_row(*this, *d_, std::move(one));
        for (const auto& set : fields)
            d_->notify(event_kind::field_replaced, raw->recno, set.first);
        d_->notify(event_kind::field_replaced, raw->recno, field);
        save_unbuffered(*this, *d_);
    }
}

void cursor::mark_deleted()
{
    writable(*d_);
    pending_row& p = make_pending(*d_);
    if (p.partial && !d_->show_deleted && p.window_order == d_->plan) {
        // A row of the order's window leaves the order with its mark and keeps its key: it
        // stays partial, so that a walk marking the rows it passes reads none of them again
        // (the save completes its rows together).
        p.deleted = true;
        unlist_pending(*d_, &p);
        p.visible = false;
    } else {
        whole(*d_, p);
        p.deleted = true;
        placed(*d_);
    }
    d_->notify(event_kind::row_state, p.recno);
    save_unbuffered(*this, *d_);
}

void cursor::recall()
{
    writable(*d_);
    pending_row& p = make_pending(*d_);
    whole(*d_, p);
    p.deleted = false;
    placed(*d_);
    d_->notify(event_kind::row_state, p.recno);
    save_unbuffered(*this, *d_);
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
    if (d_->where == impl::at::pend)
        return state_of(*d_->p);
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
    d_->before_change();
    pending_row* p = d_->p;
    long long recno = p->recno;
    bool added = p->added;
    unlist_pending(*d_, p);
    d_->pending.erase(added ? p->ordinal : p->recno);
    // at the end until the stored row is read: a read that fails (a database another
    // program holds) leaves no pointer to the row given up
    set_eof(*d_);
    if (!added && fetch_recno(*d_, recno))
        set_db(*d_, 0);
    d_->notify(event_kind::reverted, recno);
}

void cursor::revert_all()
{
    if (!d_->pending.empty())
        d_->before_change();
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
    if (on_stored || was_added)
        set_eof(*d_);  // until the stored row is read, as in revert_row
    if (on_stored && fetch_recno(*d_, recno))
        set_db(*d_, 0);
    d_->notify(event_kind::reverted);
}

void cursor::refresh_row()
{
    d_->before_change();
    if (d_->where == impl::at::pend) {
        if (d_->p->added)
            return;
        long long rn = d_->p->recno;
        unlist_pending(*d_, d_->p);
        d_->pending.erase(rn);
        if (fetch_recno(*d_, rn))
            set_db(*d_, 0);
        else
            set_eof(*d_);
    } else if (d_->where == impl::at::db) {
        long long rn = db_recno(*d_, d_->w);
        d_->memo_recno = 0;
        if (fetch_recno(*d_, rn))
            set_db(*d_, 0);
        else
            set_eof(*d_);
    } else {
        return;
    }
    d_->notify(event_kind::reread, eof() ? 0 : recno());
}

void cursor::refresh()
{
    d_->reload();
    d_->notify(event_kind::reread, eof() ? 0 : recno());
}

// --- events ------------------------------------------------------------------------------

int cursor::listen(listener l)
{
    const int id = ++d_->listener_seq;
    d_->listeners.push_back({id, std::move(l)});
    return id;
}

void cursor::unlisten(int id)
{
    std::erase_if(d_->listeners, [id](const impl::listener_entry& e) { return e.id == id; });
}

void cursor::impl::notify(const cursor_event& e)
{
    // A listener may add or remove listeners: call those present when the event came.
    const std::vector<listener_entry> now = listeners;
    for (const listener_entry& l : now)
        l.fn(e);
}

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
    auto& mine = d_->my_locks;
    // Held by this alias, or by another alias of the table in this session: this alias holds
    // it too then, so that the other's unlock leaves it locked. What the session does not
    // hold no alias lists, so a record taken anew is not looked for in the list.
    if (d_->locks->holds(d_->table, recno)) {
        if (std::find(mine.begin(), mine.end(), recno) == mine.end())
            mine.push_back(recno);
        return true;
    }
    bool ok = d_->locks->lock(d_->table, recno, d_->owner->lock_timeout(), access::of(*d_->owner).lock_wait(d_->table, recno));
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
    if (!d_->locks || d_->my_locks.empty())
        return;
    std::vector<long long> held;
    held.swap(d_->my_locks);
    // What another alias of the same table in this session holds too stays locked; the rest
    // goes at once, neighbouring records in one call.
    std::vector<const std::vector<long long>*> others;
    for (cursor* other : d_->owner->cursors())
        if (other != this && other->d_->locks == d_->locks && other->d_->table == d_->table && !other->d_->my_locks.empty())
            others.push_back(&other->d_->my_locks);
    if (!others.empty())
        std::erase_if(held, [&](long long r) {
            return std::any_of(others.begin(), others.end(),
                               [r](const std::vector<long long>* ol) { return std::find(ol->begin(), ol->end(), r) != ol->end(); });
        });
    d_->locks->unlock(d_->table, held);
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
