/*
 * Saves and puts back a cursor's state at three depths: its place alone, a full copy of its
 * pending rows, or a mark that copies them at their first change. Places and stored rows are found
 * again by record number, since a window index means nothing once the window is refilled. Marks
 * register with the cursor, copy_for_marks fills them just before a change, and put_back replaces
 * the buffer from that copy. order_guard does the same for the order and place around a walk,
 * without touching the pending rows.
 */
#include "platform/db/cursor.h"
#include "platform/db/buffer_mark.h"

#include <algorithm>
#include <cstring>

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

// Snapshots of a cursor: where it stands, and copies of its buffer put back after a
// rollback.
namespace db::detail {

// The place holds the pending row's raw pointer, so it may be restored only while that row is
// still in the buffer.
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
    // r is an index into the window, not a record number. It stays -1 for any other place, and for
    // a stored row that is gone, which ends at eof.
    const int r = pl.where == impl::at::db ? row_by_number(d, pl.recno) : -1;
    if (r >= 0)
        set_db(d, r);
    else if (pl.where == impl::at::pend)
        set_pend(d, pl.p);
    else if (pl.where == impl::at::db)
        set_eof(d);
    else
        d.where = pl.where;
}

}  // namespace db::detail

namespace db {

using namespace detail;

void cursor::impl::reload()
{
    memo_recno = 0;
    after_pending.ok = false;
    seeks.clear();
    if (where == at::db) {
        // Taken before the fetch, which replaces the window that w points into.
        long long rn = db_recno(*this, w);
        if (fetch_recno(*this, rn))
            set_db(*this, 0);
        else
            set_eof(*this);
    } else {
        win.clear();
    }
}

// Keeps the current row without a read and forgets its neighbours. Without a valid window row it
// falls back on reload.
void cursor::impl::narrow_to_current()
{
    if (where != at::db || w < 0 || w >= win.rows) {
        reload();
        return;
    }
    after_pending.ok = false;
    seeks.clear();
    // The current row's cells (and the bytes their texts point into) stay as they were read:
    // the row itself has not changed, only which rows around it belong to the order.
    if (w > 0)
        std::copy_n(win.cells.begin() + std::ptrdiff_t(w) * win.ncols, win.ncols, win.cells.begin());
    // With 5 columns and w at 3, cells 15 to 19 now stand at 0 to 4, and the rest goes.
    win.cells.resize(size_t(win.ncols));
    win.rows = 1;
    // One row says nothing of where the order begins or ends, so the next step has to read.
    win.at_start = win.at_end = false;
    win.fixed_ran_out = win.fixed_backward = false;
    // Otherwise fetch_range could take this single row for the whole range it once read.
    win.unmark_range();
    batch = 2;
    set_db(*this, 0);
}

void cursor::impl::select_projection()
{
    proj = nullptr;
    if (nullable)
        return;
    // The record-number order keeps its projection after the tags'.
    const size_t slot = plan < 0 ? layout->plans().size() : size_t(plan);
    // With 3 tags the slots are 0 to 2, and 3 for the record-number order. The resize may move the
    // elements, so proj is set only after it.
    if (projections.size() <= slot)
        projections.resize(layout->plans().size() + 1);
    projection& p = projections[slot];
    const size_t n = layout->cell_text(plan).size();
    // Another cell count makes the old flags meaningless. An empty take means that every cell is
    // read until a walk has shown which ones are used.
    if (p.used.size() != n) {
        p.used.assign(n, 0);
        p.idle.assign(n, never_read);
        p.take.clear();
    }
    proj = &p;
}

void cursor::impl::reset()
{
    before_change();
    stmts.clear();
    projections.clear();
    // It pointed into the projections just cleared.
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
    seeks.clear();
    filled = {};
}

// Copies each pending row, so later edits leave the snapshot alone. pos_key is an ordinal when
// pos_pending is set, else a record number, or 0 when the cursor stands on no row.
void cursor::impl::snapshot(std::vector<std::unique_ptr<pending_row>>& rows, long long& pos_key, bool& pos_pending) const
{
    rows.clear();
    for (auto& [k, r] : pending)
        rows.push_back(std::make_unique<pending_row>(*r));
    pos_pending = where == at::pend;
    pos_key = where == at::pend ? p->ordinal : (where == at::db ? db_recno(*this, w) : 0);
}

// Takes the rows over: the caller's pointers are empty afterwards.
void cursor::impl::put_back(std::vector<std::unique_ptr<pending_row>>& rows, long long added, long long pos_key, bool pos_pending)
{
    before_change();
    pending.clear();
    for (std::unique_ptr<pending_row>& up : rows) {
        // Appended rows are keyed by ordinal, changed stored rows by record number.
        const long long k = up->added ? up->ordinal : up->recno;
        pending[k] = std::move(up);
    }
    added_seq = added;
    ++gen;
    win.clear();
    memo_recno = 0;
    if (pos_pending) {
        pending_row* found_row = nullptr;
        // Searched by ordinal, not by map key, because a changed stored row is keyed by its record
        // number.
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
        // The row it stood on went with the old window and buffer. A cursor that stood on no row
        // keeps its state.
        set_eof(*this);
    }
}

struct buffer_copy::rows {
    std::vector<std::unique_ptr<pending_row>> pending;
    long long added_seq = 0;
    long long pos_key = 0;
    bool pos_pending = false;
};

// Defaulted here, where rows is a complete type that d_ can destroy.
buffer_copy::buffer_copy() = default;
buffer_copy::~buffer_copy() = default;
buffer_copy::buffer_copy(buffer_copy&&) noexcept = default;
buffer_copy& buffer_copy::operator=(buffer_copy&&) noexcept = default;

buffer_copy cursor::copy_buffer() const
{
    buffer_copy copy;
    copy.d_ = std::make_unique<buffer_copy::rows>();
    d_->snapshot(copy.d_->pending, copy.d_->pos_key, copy.d_->pos_pending);
    copy.d_->added_seq = d_->added_seq;
    return copy;
}

void cursor::put_back(const buffer_copy& copy)
{
    std::vector<std::unique_ptr<pending_row>> rows;
    if (copy.d_) {
        rows.reserve(copy.d_->pending.size());
        // Copied once more because the inner put_back moves the rows out, while one copy may serve
        // several marks and be put back again.
        for (const auto& r : copy.d_->pending)
            rows.push_back(std::make_unique<pending_row>(*r));
    }
    d_->put_back(rows, copy.d_ ? copy.d_->added_seq : d_->added_seq, copy.d_ ? copy.d_->pos_key : 0,
                 copy.d_ && copy.d_->pos_pending);
    d_->notify(event_kind::reverted);
}

struct buffer_mark::state {
    bool changed = false;
    bool empty = false;  // no pending rows at the mark
    std::shared_ptr<const buffer_copy> copy;
};

// Must run before the buffer changes. Marks still waiting have seen no change since they were
// made, so one copy fits them all; its position is the one at this moment, not at the mark.
void cursor::impl::copy_for_marks()
{
    std::shared_ptr<const buffer_copy> copy;
    for (const std::weak_ptr<buffer_mark::state>& w : marks)
        if (const std::shared_ptr<buffer_mark::state> m = w.lock()) {
            m->changed = true;
            if (!m->empty && !copy)
                copy = std::make_shared<const buffer_copy>(self->copy_buffer());
            if (!m->empty)
                m->copy = copy;
        }
    // Only the first change after a mark matters to it.
    marks.clear();
}

namespace {
// Hands `state` to the cursor's marks waiting for their copy.
void wait_for_change(impl& d, const std::shared_ptr<buffer_mark::state>& state)
{
    state->empty = d.pending.empty();
    // Marks dropped before any change would otherwise pile up in the list.
    if (!d.marks.empty())
        std::erase_if(d.marks, [](const std::weak_ptr<buffer_mark::state>& w) { return w.expired(); });
    d.marks.push_back(state);
}

bool buffers(const cursor& c) { return !c.is_read_only() && c.buffer_mode() != buffering::none; }
}  // namespace

// Copies no rows: the mark owns the state, and the cursor holds only a weak reference to it.
buffer_mark mark_buffer(cursor& c)
{
    buffer_mark mark;
    mark.d_ = std::make_shared<buffer_mark::state>();
    wait_for_change(access::of(c), mark.d_);
    return mark;
}

std::vector<marked_buffer> mark_buffers(session& s)
{
    session::impl& si = access::of(s);
    std::vector<cursor*> marked;
    marked.reserve(si.cursors.size() + si.side_cursors.size());
    for (const auto& c : si.cursors)
        if (buffers(*c))
            marked.push_back(c.get());
    for (cursor* c : si.side_cursors)
        if (buffers(*c))
            marked.push_back(c);
    // One allocation for the states of all: each mark shares the block, which goes with the
    // last of them.
    const auto states = std::make_shared<std::vector<buffer_mark::state>>(marked.size());
    std::vector<marked_buffer> out(marked.size());
    for (size_t i = 0; i < marked.size(); ++i) {
        out[i].c = marked[i];
        // Points at one element but counts the whole block, so the cursor's weak reference expires
        // only when the last of these marks is gone.
        out[i].rows.d_ = std::shared_ptr<buffer_mark::state>(states, &(*states)[i]);
        wait_for_change(access::of(*marked[i]), out[i].rows.d_);
    }
    return out;
}

void put_back(cursor& c, const buffer_mark& mark)
{
    // An unchanged buffer is left alone, and so is the cursor's position.
    if (!mark.d_ || !mark.d_->changed)
        return;
    // As a copy of an empty buffer: the appended rows' numbering goes on.
    if (mark.d_->copy)
        c.put_back(*mark.d_->copy);
    else
        c.put_back(buffer_copy());
}

order_guard::order_guard(cursor* c) : c_(c)
{
    if (!c_)
        return;
    order_ = c_->order();
    eof_ = c_->eof();
    recno_ = eof_ ? 0 : c_->recno();
    bof_ = c_->bof();
}

// Records no place: restore then sets the order and stops.
order_guard::order_guard(cursor* c, const QString& leave_in) : c_(c), order_(leave_in), fixed_order_(true) {}

order_guard::~order_guard()
{
    try {
        restore();
    } catch (...) {
        // The order existed when the guard was made; a store that fails now has
        // nothing better to offer than the place the walk left.
    }
}

void order_guard::restore()
{
    // Cleared first, so that a second call, or the destructor after an explicit call, does
    // nothing.
    cursor* c = std::exchange(c_, nullptr);
    if (!c)
        return;
    if (c->order().compare(order_, Qt::CaseInsensitive) != 0)
        c->set_order(order_);
    if (fixed_order_)
        return;
    impl& d = access::of(*c);
    const bool was_on = d.where == impl::at::db || d.where == impl::at::pend;
    const long long now = was_on ? c->recno() : 0;
    // Still on the same row, or still off any row: no move, and no event.
    if (recno_ == now && eof_ == !was_on)
        return;
    // Back to the row without saving (the caller's buffer as it was); the related cursors
    // follow it again.
    auto it = recno_ ? d.pending.find(recno_ < 0 ? added_base - recno_ : recno_) : d.pending.end();
    // A pending row goes before the stored one. Appended rows have negative numbers: -2 is looked
    // up under added_base + 2 and never read from the store.
    const int r = it == d.pending.end() && recno_ > 0 ? row_by_number(d, recno_) : -1;
    if (it != d.pending.end())
        set_pend(d, it->second.get());
    else if (r >= 0)
        set_db(d, r);
    else
        set_eof(d);
    d.bof = bof_;
    // Related cursors are moved before the event goes out, so its listeners find them in place.
    run_relations(*c, d);
    d.notify(event_kind::moved, c->eof() ? 0 : c->recno());
}

}  // namespace db
