#include "platform/db/cursor.h"

#include <algorithm>
#include <cstring>

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

// Pending rows merged into the current order, and the steps between rows.
namespace db {

bool pending_row::modified() const
{
    if (added || deleted != old_deleted)
        return true;
    for (size_t i = 0; i < cur.size(); ++i)
        if (!(cur[i] == old[i]))
            return true;
    return false;
}

}  // namespace db

namespace db::detail {

using xbase::value;

void ensure_key(const impl& d, pending_row& p)
{
    // The row's own plan, not the sorted list's: a bookmark of a pending row taken in
    // another order (mark_of) must not keep that order's key for this one.
    if (p.key_order == d.plan && (p.key_gen == d.gen || (p.partial && p.window_order == d.plan))) {
        p.key_gen = d.gen;  // a partial row keeps the key it was read with
        return;
    }
    whole(const_cast<impl&>(d), p);
    if (d.plan >= 0)
        d.layout->key_values(d.plan, p.cur, p.key);
    else
        p.key.clear();
    p.key_gen = d.gen;
    p.key_order = d.plan;
}

void ensure_sorted(impl& d)
{
    if (d.sorted_gen == d.gen && d.sorted_plan == d.plan)
        return;
    d.sorted.clear();
    d.hint_ok = false;
    d.sorted_plan = d.plan;
    for (auto& [k, p] : d.pending) {
        p->key_gen = 0;
        // A partial row passes the filter of the order it was read in.
        bool vis = !p->deleted || d.show_deleted;
        if (vis && d.plan >= 0 && !(p->partial && p->window_order == d.plan)) {
            whole(d, *p);
            vis = d.layout->passes(d.plan, p->cur);
        }
        if (vis && !d.scopes.empty()) {
            ensure_key(d, *p);
            vis = key_in_scope(d, p->key);
        }
        if (vis && d.cond.any()) {
            whole(d, *p);
            vis = row_meets_condition(d, p->cur);
        }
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

namespace {
// Row p just listed at index i of the sorted pending rows: when the cursor stands on it, the
// next step forward takes the pending row after it without a search.
void listed_at(impl& d, const pending_row* p, std::ptrdiff_t i)
{
    if (d.where == impl::at::pend && d.p == p) {
        d.hint = int(i) + 1;
        d.hint_ok = true;
    }
}
}  // namespace

// Keeps the sorted pending rows in order when row p changed or became pending, instead of
// sorting them all again: loops that change row after row stay linear.
void place_pending(impl& d, pending_row* p, int field)
{
    // A partial row stays partial through changes outside the key of the order it was read in.
    if (p->partial
        && (p->window_order != d.plan || field < 0 || (d.plan >= 0 && d.layout->orders(d.plan, field)) || condition_reads(d, field)))
        complete(d, *p);
    if (d.sorted_gen != d.gen || d.sorted_plan != d.plan) {
        ++d.gen;  // sorted in full at the next move anyway
        return;
    }
    auto& v = d.sorted;
    auto before = [](const pending_row* a, const pending_row* b) { return cmp_keys(a->key, a->ordinal, b->key, b->ordinal) < 0; };
    const bool listed = p->visible && p->key_gen == d.gen && p->key_order == d.plan;
    if (listed && (!p->deleted || d.show_deleted)) {
        // A change outside the key (most of them: a new row's fields one after the other)
        // leaves the row where it is listed.
        bool same = (field >= 0 && !condition_reads(d, field)) || row_meets_condition(d, p->cur);
        if (same && d.plan >= 0 && (field < 0 || d.layout->orders(d.plan, field))) {
            static thread_local std::vector<sql_value> key;
            d.layout->key_values(d.plan, p->cur, key);
            same = key.size() == p->key.size()
                   && std::equal(key.begin(), key.end(), p->key.begin(), [](const sql_value& a, const sql_value& b) {
                          return a.is_text == b.is_text && a.is_null == b.is_null && a.i == b.i && a.t == b.t;
                      })
                   && d.layout->passes(d.plan, p->cur);
        }
        if (same) {
            // Listed where it was: the step's hint (the pending row after it) still holds.
            if (p != d.p)
                d.hint_ok = false;
            return;
        }
    }
    whole(d, *p);
    if (listed) {
        auto it = std::lower_bound(v.begin(), v.end(), p, before);  // by its key as listed
        while (it != v.end() && *it != p)
            ++it;
        if (it != v.end())
            v.erase(it);
    }
    if (d.plan >= 0)
        d.layout->key_values(d.plan, p->cur, p->key);
    else
        p->key.clear();
    p->key_gen = d.gen;
    p->key_order = d.plan;
    p->visible = (!p->deleted || d.show_deleted) && (d.plan < 0 || d.layout->passes(d.plan, p->cur)) && key_in_scope(d, p->key)
                 && row_meets_condition(d, p->cur);
    d.hint_ok = false;
    if (p->visible)
        listed_at(d, p, v.insert(std::lower_bound(v.begin(), v.end(), p, before), p) - v.begin());
}

void place_read(impl& d, pending_row* p)
{
    if (d.sorted_gen != d.gen || d.sorted_plan != d.plan) {
        ++d.gen;  // sorted in full at the next move anyway
        return;
    }
    p->key_gen = d.gen;
    p->visible = (!p->deleted || d.show_deleted) && key_in_scope(d, p->key);
    d.hint_ok = false;
    if (p->visible) {
        auto& v = d.sorted;
        const auto at = v.insert(std::lower_bound(v.begin(), v.end(), p,
                                                  [](const pending_row* a, const pending_row* b) {
                                                      return cmp_keys(a->key, a->ordinal, b->key, b->ordinal) < 0;
                                                  }),
                                 p);
        listed_at(d, p, at - v.begin());
    }
}

void unlist_pending(impl& d, const pending_row* p)
{
    if (d.sorted_gen != d.gen || d.sorted_plan != d.plan) {
        ++d.gen;  // sorted in full at the next move anyway
        return;
    }
    // The other rows' keys and places stand. A stored row the pending one stood in for
    // comes back: what the last step found after a pending row no longer holds.
    d.hint_ok = false;
    d.after_pending.ok = false;
    auto& v = d.sorted;
    if (p->key_gen == d.gen && p->key_order == d.plan) {
        auto it = std::lower_bound(v.begin(), v.end(), p, [](const pending_row* a, const pending_row* b) {
            return cmp_keys(a->key, a->ordinal, b->key, b->ordinal) < 0;
        });
        while (it != v.end() && *it != p)
            ++it;
        if (it != v.end()) {
            v.erase(it);
            return;
        }
    }
    if (const auto it = std::find(v.begin(), v.end(), p); it != v.end())  // listed by an older key
        v.erase(it);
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


namespace {
// Past the end of a range read whole (db::seek_range) that ran out of its rows, the rows
// lie in other values of its leading columns: a walk over the range ends at the first of
// them, so the read past takes a few rows; a walk that goes on reads growing windows.
constexpr int read_past = 2;
bool past_range(const impl& d) { return d.range_ran_out && d.win.fixed_ran_out && !d.win.fixed_backward; }
}  // namespace

// First stored row at or after window row r that no pending row stands in for, reading
// further windows forward as needed; -1 when none.
int db_forward_from(impl& d, int r, const pending_row* before, int* stopped)
{
    for (;;) {
        // A stored row at or after the pending row: every one further on follows it too.
        // (A walk over rows that pending rows stand in for ends here at the first of them,
        // not at the first stored row that none stands in for, which may lie far on.)
        while (r < d.win.rows && shadowed(d, r)) {
            if (before && cmp_db(d, r, before->key, before->ordinal) >= 0) {
                if (stopped)
                    *stopped = r;
                return none_before;
            }
            ++r;
        }
        if (r < d.win.rows)
            return r;
        if (d.win.at_end || d.win.rows == 0)
            return -1;
        // Every stored row further on follows the window's last one, and so the pending row.
        if (before && cmp_db(d, d.win.rows - 1, before->key, before->ordinal) >= 0) {
            if (stopped)
                *stopped = d.win.rows - 1;
            return none_before;
        }
        std::vector<sql_value> k;
        db_key(d, d.win.rows - 1, k);
        long long ord = db_recno(d, d.win.rows - 1);
        d.batch = past_range(d) ? read_past : std::min(d.batch * batch_growth, batch_limit(d));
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
        d.batch = std::min(d.batch * batch_growth, batch_limit(d));
        r = fetch_before(d, d.batch);
    }
}

// The stored row that follows (or precedes) a key: in the window when it holds that
// place, else read from the store.
int db_after(impl& d, const std::vector<sql_value>& key, long long ord, bool before, int first, const pending_row* stop,
             int* stopped, int guess)
{
    const int n = d.win.rows;
    // The guess checked on its two rows: the first row after the key, with one before it.
    if (!before && guess > 0 && guess < n && cmp_db(d, guess - 1, key, ord) <= 0 && cmp_db(d, guess, key, ord) > 0)
        return db_forward_from(d, guess, stop, stopped);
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
                return db_forward_from(d, a, stop, stopped);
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
    d.batch = !before && n > 0 && past_range(d) && cmp_db(d, n - 1, key, ord) <= 0 ? std::min(first, read_past) : first;
    fetch_from(d, key, ord, before, d.batch);
    return before ? db_backward_from(d, d.win.rows - 1) : db_forward_from(d, 0, stop, stopped);
}

namespace {
// The place in the sorted pending rows of the one that follows (precedes) a key: its index,
// or the list's size going forward (-1 backward) when there is none.
int pend_index_after(impl& d, const std::vector<sql_value>& key, long long ord, bool before)
{
    ensure_sorted(d);
    if (!before) {
        auto it = std::upper_bound(d.sorted.begin(), d.sorted.end(), 0, [&](int, const pending_row* p) {
            return cmp_keys(key, ord, p->key, p->ordinal) < 0;
        });
        return int(it - d.sorted.begin());
    }
    auto it = std::lower_bound(d.sorted.begin(), d.sorted.end(), 0, [&](const pending_row* p, int) {
        return cmp_keys(p->key, p->ordinal, key, ord) < 0;
    });
    return int(it - d.sorted.begin()) - 1;
}
}  // namespace

pending_row* pend_after(impl& d, const std::vector<sql_value>& key, long long ord, bool before)
{
    const int i = pend_index_after(d, key, ord, before);
    return i >= 0 && i < int(d.sorted.size()) ? d.sorted[size_t(i)] : nullptr;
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
    // The current pending row's key, read where the row keeps it: a walk that changes each
    // row it passes steps from a pending row every time.
    static const std::vector<sql_value> no_key;
    const std::vector<sql_value>* at_key = &no_key;
    long long ord = 0;
    if (d.where == impl::at::pend) {
        ensure_key(d, *d.p);
        at_key = &d.p->key;
        ord = d.p->ordinal;
    }
    const std::vector<sql_value>& key = *at_key;
    if (!d.pending.empty()) {
        ensure_sorted(d);
        if (d.where == impl::at::db) {
            if (!backward && d.hint_ok)
                pi = d.hint;
            else
                pi = pend_index_after_row(d, d.w, backward);
        } else if (!backward && d.hint_ok && d.hint > 0 && size_t(d.hint) <= d.sorted.size() && d.sorted[size_t(d.hint - 1)] == d.p) {
            pi = d.hint;  // the pending row after the one the last step came to, none changed since
        } else {
            pi = pend_index_after(d, key, ord, backward);
        }
        if (pi >= 0 && pi < int(d.sorted.size()))
            p = d.sorted[size_t(pi)];
    }
    const long long here = d.where == impl::at::db ? db_recno(d, d.w) : 0;
    // Going forward, the stored rows are searched only up to the pending candidate: past
    // it, the step takes that row whatever follows.
    const pending_row* stop = nullptr;
    if (p && !backward) {
        ensure_key(d, *p);
        stop = p;
    }
    int r;
    impl::step_memo& memo = d.after_pending;
    if (d.where == impl::at::db) {
        r = backward ? db_backward_from(d, d.w - 1) : db_forward_from(d, d.w + 1, stop);
    } else if (backward) {
        r = db_after(d, key, ord, true);
    } else {
        const bool known = memo.ok && memo.plan == d.plan && memo.gen == d.gen && memo.show_deleted == d.show_deleted
                           && cmp_keys(memo.key, memo.ordinal, key, ord) <= 0
                           && (memo.next_recno == 0 || cmp_keys(key, ord, memo.next_key, memo.next_ordinal) < 0);
        int stopped = -1;
        if (known && memo.next_recno == 0)
            r = -1;  // no stored row after an earlier key: none after this one
        else if (known && memo.next_row >= 0 && memo.next_row < d.win.rows && db_recno(d, memo.next_row) == memo.next_recno)
            r = db_forward_from(d, memo.next_row, stop, &stopped);  // the rows before it are stood in for
        else
            r = db_after(d, key, ord, false, 8, stop, &stopped, d.after_stop + 1);
        // The next step most often goes on from the row this one comes to, as a pending row
        // (a walk that changes each row), or from the pending candidate, which stands in for
        // the stored row where the search stopped: its search begins after that row.
        d.after_stop = r == none_before ? stopped : r;
        if (r == none_before) {
            memo.ok = false;  // stopped at the pending candidate: which stored row follows is not known
        } else {
            memo.ok = true;
            memo.plan = d.plan;
            memo.gen = d.gen;
            memo.show_deleted = d.show_deleted;
            memo.key = key;
            memo.ordinal = ord;
            memo.next_recno = r < 0 ? 0 : db_recno(d, r);
            memo.next_row = r;
            if (r >= 0) {
                db_key(d, r, memo.next_key);
                memo.next_ordinal = memo.next_recno;
            }
        }
    }
    if (backward && r < 0 && !p) {
        // Stays on the first row (bof): in the window where the step back kept it there
        // (fetch_before), else read again.
        int at = -1;
        for (int i = 0; here && at < 0 && i < d.win.rows; ++i)
            if (db_recno(d, i) == here)
                at = i;
        if (at >= 0)
            set_db(d, at);
        else if (here && fetch_recno(d, here))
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

}  // namespace db::detail
