#include "platform/db/cursor.h"
#include "platform/db/key_range.h"

#include <algorithm>
#include <optional>

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/field_codec.h"
#include "platform/xbase/convert.h"

// The key-range scope of a cursor: the rows whose key in the current order lies between two
// ends. Stored rows are kept to it by ranges of the order's index over the key columns (the
// ends become row-value bounds, bound as values, never written into the statement); pending
// rows by their buffer's key against the same bounds. The leading columns in which both ends
// hold the same values become equalities: SQLite bounds the index range by them alone, where
// it tests a row value's bounds again on every row it visits.
namespace db::detail {

// (Empty when there is none: every key is below it then.)
QString prefix_successor(QString t)
{
    while (!t.isEmpty() && t.back() == QChar(0xFFFF))
        t.chop(1);
    if (!t.isEmpty())
        t.back() = QChar(char16_t(t.back().unicode() + 1));
    return t;
}

namespace {

QString stored_key(const impl& d, const key_plan& kp, const QString& key)
{
    QString stored = d.layout->map().to_store(key);
    // Blanks beyond the key's width bound nothing more (as a seek reads them).
    if (stored.size() > kp.key_width() && xbase::rtrim(stored).size() <= kp.key_width())
        stored.truncate(kp.key_width());
    return stored;
}

sql_value stored_value(const impl& d, const key_plan& kp, const xbase::value& v)
{
    const field_def& f = d.def().field(kp.parts()[0].field);
    return field_codec::encode(f, f.conform(v, d.alias), d.layout->map());
}

void work_out_ends(const impl& d, impl::key_scope& s)
{
    s.plan = d.plan;
    s.layout_of = d.layout.get();
    s.lo = {};
    s.hi = {};
    s.hi_open = true;
    const key_plan& kp = d.layout->plans()[size_t(d.plan)];
    if (kp.text_key()) {
        const QString low = s.by_value ? (s.vlow.is_text() ? s.vlow.text() : QString()) : s.low;
        const QString high = s.by_value ? (s.vhigh.is_text() ? s.vhigh.text() : QString()) : s.high;
        if (!low.isEmpty())
            s.lo = kp.seek_bound(stored_key(d, kp, low));
        if (!high.isEmpty()) {
            const QString next = prefix_successor(stored_key(d, kp, high));
            if (next.isEmpty()) {
                s.hi_open = true;
            } else {
                s.hi = kp.seek_bound(next);
                s.hi_open = false;
            }
        }
        return;
    }
    // A tag over one non-text field: the ends are values of the field, or texts read as them.
    auto end_value = [&](const xbase::value& v, const QString& t) {
        return s.by_value ? v : (t.isEmpty() ? xbase::value::null() : xbase::value(t));
    };
    const xbase::value low = end_value(s.vlow, s.low);
    const xbase::value high = end_value(s.vhigh, s.high);
    if (!low.is_null())
        s.lo = kp.seek_bound(stored_value(d, kp, low));
    if (!high.is_null()) {
        s.hi = kp.seek_bound(stored_value(d, kp, high));
        s.hi.strict = true;  // the high value itself is within
        s.hi_open = false;
    }
}

bool open_bound(const key_plan::bound& b) { return b.values.empty() && !b.strict && !b.above_all; }

// The same stored value, byte for byte: equal under any collation of either store.
bool same_value(const sql_value& a, const sql_value& b)
{
    if (a.is_null || b.is_null || a.is_text != b.is_text)
        return false;
    return a.is_text ? a.t == b.t : a.i == b.i;
}

// Every row within the scope holds the values both ends begin with: a row of other leading
// values lies below the low end where it first differs below them, at or above the high end
// where above. An equality and a row value compare a column alike (the column's collation,
// NULL meeting neither), so the equalities select the rows the row values did.
size_t equal_lead(const impl::key_scope& s)
{
    if (s.hi_open || s.lo.above_all || s.hi.above_all)
        return 0;
    const size_t n = std::min({s.lo.values.size(), s.hi.values.size(), size_t(15)});
    size_t m = 0;
    while (m < n && same_value(s.lo.values[m], s.hi.values[m]))
        ++m;
    return m;
}

void work_out(const impl& d, impl::key_scope& s)
{
    work_out_ends(d, s);
    s.equal = equal_lead(s);
}

// The key columns from `from` up to `to`, a row value where more than one.
std::string row_of(const impl& d, size_t from, size_t to)
{
    const auto& kc = d.layout->sql(d.plan).key_columns;
    std::string cols;
    for (size_t i = from; i < to; ++i)
        cols += (i > from ? ", " : "") + kc[i];
    return to - from > 1 ? "(" + cols + ")" : cols;
}

std::string marks(size_t n)
{
    std::string m;
    for (size_t i = 0; i < n; ++i)
        m += i ? ", ?" : "?";
    return n > 1 ? "(" + m + ")" : m;
}

// A lies lower than b: every row that meets b meets a.
bool lower(const key_plan::bound& a, const key_plan::bound& b)
{
    if (a.above_all || b.above_all)
        return !a.above_all;
    const size_t n = std::min(a.values.size(), b.values.size());
    for (size_t i = 0; i < n; ++i)
        if (int c = cmp_value(a.values[i], b.values[i]))
            return c < 0;
    if (a.values.size() == b.values.size())
        return !a.strict || b.strict;
    // Equal as far as the shorter goes: the shorter one is the lower unless it is strict
    // (then it passes over every row the longer one stands among).
    const bool a_shorter = a.values.size() < b.values.size();
    return a_shorter ? !a.strict : b.strict;
}

}  // namespace

const impl::key_scope* scope_of(const impl& d)
{
    if (d.scopes.empty() || d.plan < 0)
        return nullptr;
    for (impl::key_scope& s : d.scopes)
        if (s.tag.compare(d.order_name, Qt::CaseInsensitive) == 0) {
            if (s.plan != d.plan || s.layout_of != d.layout.get())
                work_out(d, s);
            return &s;
        }
    return nullptr;
}

bool meets(const std::vector<sql_value>& key, const key_plan::bound& b)
{
    if (b.above_all)
        return false;
    const size_t n = std::min(b.values.size(), key.size());
    for (size_t i = 0; i < n; ++i)
        if (int c = cmp_value(key[i], b.values[i]))
            return c > 0;
    return !b.strict;
}

bool key_in_scope(const impl& d, const std::vector<sql_value>& key)
{
    const impl::key_scope* s = scope_of(d);
    if (!s)
        return true;
    return meets(key, s->lo) && (s->hi_open || !meets(key, s->hi));
}

bool row_in_scope(const impl& d, const std::vector<xbase::value>& row)
{
    if (!scope_of(d))
        return true;
    std::vector<sql_value> key;
    d.layout->key_values(d.plan, row, key);
    return key_in_scope(d, key);
}

std::string scope_terms(const impl& d, bool low, bool high)
{
    const impl::key_scope* s = scope_of(d);
    if (!s || (!low && !high))
        return {};
    const size_t m = s->equal;
    const auto& kc = d.layout->sql(d.plan).key_columns;
    std::string t;
    for (size_t i = 0; i < m; ++i)
        t += " AND " + kc[i] + " = ?";
    // Past the equal columns an end may have none left: the rows of the equal values all
    // meet it then, unless it is strict (below them all at the low end, above at the high).
    if (low && !open_bound(s->lo)) {
        const size_t n = s->lo.values.size();
        if (s->lo.above_all || (n == m && s->lo.strict))
            t += " AND FALSE";
        else if (n > m)
            t += " AND " + row_of(d, m, n) + (s->lo.strict ? " > " : " >= ") + marks(n - m);
    }
    if (high && !s->hi_open && !s->hi.above_all) {
        const size_t n = s->hi.values.size();
        if (n == m)
            t += s->hi.strict ? "" : " AND FALSE";
        else
            t += " AND " + row_of(d, m, n) + (s->hi.strict ? " <= " : " < ") + marks(n - m);
    }
    return t;
}

size_t scope_equal_held(const impl& d, const std::vector<sql_value>& values, bool low, bool high)
{
    const impl::key_scope* s = scope_of(d);
    if (!s || (!low && !high) || values.size() <= s->equal)
        return 0;
    for (size_t i = 0; i < s->equal; ++i)
        if (!same_value(values[i], s->lo.values[i]))
            return 0;
    return s->equal;
}

scope_end scope_end_for(const impl& d, const std::vector<sql_value>& key, size_t fixed, bool before)
{
    const impl::key_scope* sc = scope_of(d);
    if (!sc || fixed == 0 || key.size() < fixed)
        return scope_end::whole;
    const key_plan::bound& b = before ? sc->lo : sc->hi;
    if (before ? open_bound(b) : sc->hi_open)
        return scope_end::none;
    if (b.above_all)
        return scope_end::whole;
    if (b.values.size() <= fixed)
        return (before ? meets(key, b) : !meets(key, b)) ? scope_end::none : scope_end::whole;
    for (size_t i = 0; i < fixed; ++i)
        if (int c = cmp_value(key[i], b.values[i]))
            // every row of the key's leading columns lies past the end (below the high end,
            // above the low one), or none does: that needs the whole term
            return (before ? c > 0 : c < 0) ? scope_end::none : scope_end::whole;
    return scope_end::rest;
}

std::string scope_rest_term(const impl& d, size_t fixed, bool before)
{
    const impl::key_scope* sc = scope_of(d);
    const key_plan::bound& b = before ? sc->lo : sc->hi;
    const char* op = before ? (b.strict ? " > " : " >= ") : (b.strict ? " <= " : " < ");
    return " AND " + row_of(d, fixed, b.values.size()) + op + marks(b.values.size() - fixed);
}

void bind_scope_rest(const impl& d, statement& st, int& idx, size_t fixed, bool before)
{
    const impl::key_scope* sc = scope_of(d);
    const key_plan::bound& b = before ? sc->lo : sc->hi;
    for (size_t i = fixed; i < b.values.size(); ++i)
        st.bind(idx++, b.values[i]);
}

void bind_scope(const impl& d, statement& st, int& idx, bool low, bool high)
{
    const impl::key_scope* s = scope_of(d);
    if (!s || (!low && !high))
        return;
    const size_t m = s->equal;
    for (size_t i = 0; i < m; ++i)
        st.bind(idx++, s->lo.values[i]);
    if (low && !open_bound(s->lo) && !s->lo.above_all)
        for (size_t i = m; i < s->lo.values.size(); ++i)
            st.bind(idx++, s->lo.values[i]);
    if (high && !s->hi_open && !s->hi.above_all)
        for (size_t i = m; i < s->hi.values.size(); ++i)
            st.bind(idx++, s->hi.values[i]);
}

const key_plan::bound& scope_start(const impl& d, const key_plan::bound& b)
{
    const impl::key_scope* s = scope_of(d);
    return s && lower(b, s->lo) ? s->lo : b;
}

// As count_before: one range of the order's index per key column of the bound.
long long count_below(impl& d, const key_plan::bound& b)
{
    if (d.plan < 0 || d.layout->plans()[size_t(d.plan)].never())
        return 0;
    if (open_bound(b))
        return 0;
    const size_t n = b.values.size();
    const bool all = b.above_all;
    statement st(d.st(), cached(d, 20 + (all ? 1 : 0) + (b.strict ? 2 : 0), n, [&] {
                     const auto& kc = d.layout->sql(d.plan).key_columns;
                     if (all)
                         return "SELECT count(*)" + from_clause(d) + " WHERE " + where_clause(d);
                     std::string sum = "SELECT ";
                     const size_t parts = b.strict ? n + 1 : n;
                     for (size_t i = 0; i < parts; ++i) {
                         std::string cond = where_clause(d);
                         for (size_t j = 0; j < std::min(i, n); ++j)
                             cond += " AND " + kc[j] + " = ?";
                         if (i < n)
                             cond += " AND " + kc[i] + " < ?";
                         sum += (i ? " + (" : "(") + std::string("SELECT count(*)") + from_clause(d) + " WHERE " + cond + ")";
                     }
                     return sum;
                 }),
                 d.alias);
    int idx = 1;
    if (all) {
        bind_condition(d, st, idx);
    } else {
        const size_t parts = b.strict ? n + 1 : n;
        for (size_t i = 0; i < parts; ++i) {
            bind_condition(d, st, idx);
            for (size_t j = 0; j < std::min(i, n); ++j)
                st.bind(idx++, b.values[j]);
            if (i < n)
                st.bind(idx++, b.values[i]);
        }
    }
    return st.step() ? st.column_int(0) : 0;
}

long long scope_count(impl& d)
{
    const impl::key_scope* s = scope_of(d);
    const key_plan::bound lo = s->lo;
    const key_plan::bound hi = s->hi;
    const bool hi_open = s->hi_open;
    const long long below_low = count_below(d, lo);
    key_plan::bound top;
    top.above_all = true;
    const long long below_high = count_below(d, hi_open ? top : hi);
    return std::max(0ll, below_high - below_low);
}

long long scope_count_before(impl& d, const std::vector<sql_value>& key, long long ord)
{
    const impl::key_scope* s = scope_of(d);
    const key_plan::bound lo = s->lo;
    const key_plan::bound hi = s->hi;
    const bool hi_open = s->hi_open;
    const long long below_low = count_below(d, lo);
    if (!meets(key, lo))
        return 0;
    if (!hi_open && meets(key, hi))
        return std::max(0ll, count_below(d, hi) - below_low);
    return std::max(0ll, count_before(d, key, ord) - below_low);
}

}  // namespace db::detail

namespace db {

using namespace detail;

namespace {
// The scope of `tag` (the current order when empty) in place of its old one; none when
// both ends are empty.
impl::key_scope* replace_scope(cursor& c, impl& d, const QString& tag, bool keep)
{
    const QString name = tag.isEmpty() ? d.order_name : c.def().tag(tag) ? c.def().tag(tag)->name : QString();
    if (name.isEmpty())
        throw error(tag.isEmpty() ? errc::usage : errc::not_found, d.alias, {},
                    tag.isEmpty() ? QStringLiteral("a scope without an order") : QStringLiteral("no tag %1").arg(tag));
    std::erase_if(d.scopes, [&](const impl::key_scope& s) { return s.tag.compare(name, Qt::CaseInsensitive) == 0; });
    if (!keep)
        return nullptr;
    d.scopes.emplace_back();
    d.scopes.back().tag = name;
    return &d.scopes.back();
}

// What the statements' texts take of the current order's scope: which ends bound it, how,
// and over how many key columns (the ends' values are bound, never written in).
struct scope_shape {
    bool any = false;
    bool lo_open = true, lo_above = false, lo_strict = false;
    size_t lo_columns = 0;
    bool hi_open = true, hi_above = false, hi_strict = false;
    size_t hi_columns = 0;
    bool operator==(const scope_shape&) const = default;
};

scope_shape shape_of(const impl& d)
{
    const impl::key_scope* s = scope_of(d);
    if (!s)
        return {};
    return {true, open_bound(s->lo), s->lo.above_all, s->lo.strict, s->lo.values.size(), s->hi_open, s->hi.above_all, s->hi.strict,
            s->hi.values.size()};
}

// The shape of the current order's scope where `tag` (empty: the current order) names that
// order: a scope set again in the same shape (a list's scope set on every open, another
// desk's heads) keeps the statements of the order, whose texts it leaves as they were. None
// for another tag's scope, whose order's statements are not told apart here.
std::optional<scope_shape> shape_before(const cursor& c, const impl& d, const QString& tag)
{
    if (d.plan < 0)
        return std::nullopt;
    if (!tag.isEmpty()) {
        const tag_def* t = c.def().tag(tag);
        if (!t || t->name.compare(d.order_name, Qt::CaseInsensitive) != 0)
            return std::nullopt;
    }
    return shape_of(d);
}

void scope_changed(cursor& c, impl& d, const std::optional<scope_shape>& was = std::nullopt)
{
    if (!was || *was != shape_of(d))
        d.stmts.clear();
    d.sorted_gen = 0;
    d.narrow_to_current();  // the window may hold rows of the old range; the current row stays
    d.notify(event_kind::order_changed, c.eof() ? 0 : c.recno());
}

// The scope of `tag` (the current order when empty) stands as `same` would set it: none when
// both ends are empty, else one whose ends `same` finds equal. A scope set again unchanged
// changes nothing, and its listeners hear nothing: a list that sets its scope again to read
// its rows anew asks for that (cursor::refresh).
template <class Same>
bool scope_stands(const cursor& c, const impl& d, const QString& tag, bool keep, Same&& same)
{
    const tag_def* t = tag.isEmpty() ? nullptr : c.def().tag(tag);
    const QString& name = tag.isEmpty() ? d.order_name : t ? t->name : tag;
    if (name.isEmpty() || (!tag.isEmpty() && !t))
        return false;  // replace_scope tells of it
    const auto it = std::find_if(d.scopes.begin(), d.scopes.end(),
                                 [&](const impl::key_scope& s) { return s.tag.compare(name, Qt::CaseInsensitive) == 0; });
    return it == d.scopes.end() ? !keep : keep && same(*it);
}
}  // namespace

void cursor::set_scope(const QString& low, const QString& high, const QString& tag)
{
    if (scope_stands(*this, *d_, tag, !low.isEmpty() || !high.isEmpty(),
                     [&](const impl::key_scope& s) { return !s.by_value && s.low == low && s.high == high; }))
        return;
    const std::optional<scope_shape> was = shape_before(*this, *d_, tag);
    if (impl::key_scope* s = replace_scope(*this, *d_, tag, !low.isEmpty() || !high.isEmpty())) {
        s->low = low;
        s->high = high;
    }
    scope_changed(*this, *d_, was);
}

void cursor::set_scope(const xbase::value& low, const xbase::value& high, const QString& tag)
{
    if (scope_stands(*this, *d_, tag, !low.is_null() || !high.is_null(),
                     [&](const impl::key_scope& s) { return s.by_value && s.vlow == low && s.vhigh == high; }))
        return;
    const std::optional<scope_shape> was = shape_before(*this, *d_, tag);
    if (impl::key_scope* s = replace_scope(*this, *d_, tag, !low.is_null() || !high.is_null())) {
        s->by_value = true;
        s->vlow = low;
        s->vhigh = high;
    }
    scope_changed(*this, *d_, was);
}

void cursor::clear_scopes()
{
    if (d_->scopes.empty())
        return;
    d_->scopes.clear();
    scope_changed(*this, *d_);
}

bool cursor::has_scope() const { return scope_of(*d_) != nullptr; }

bool cursor::in_scope() const
{
    if (eof() || bof())
        return false;
    if (!scope_of(*d_))
        return true;
    std::vector<sql_value> key;
    long long ord = 0;
    current_key(*d_, key, ord);
    return key_in_scope(*d_, key);
}

}  // namespace db

namespace db {

using namespace detail;

namespace {
QString plain_key(QString k)
{
    k.remove(u' ');
    return k.toLower();
}
}  // namespace

QString scope_prefix(const cursor& c)
{
    const impl::key_scope* s = scope_of(access::of(c));
    if (!s || s->by_value || s->low.isEmpty() || s->low != s->high)
        return {};
    return s->low;
}

QString scope_twin(const cursor& c, const QString& tag)
{
    const impl& d = access::of(c);
    const tag_def* target = c.def().tag(tag);
    if (!target)
        throw error(errc::not_found, d.alias, {}, QStringLiteral("no tag %1").arg(tag));
    const bool own_scope = std::any_of(d.scopes.begin(), d.scopes.end(), [&](const impl::key_scope& s) {
        return s.tag.compare(target->name, Qt::CaseInsensitive) == 0;
    });
    // a tag scoped of its own keeps its scope; an order without one has none to keep
    if (own_scope || !scope_of(d) || target->name.compare(d.order_name, Qt::CaseInsensitive) == 0)
        return target->name;
    const QString prefix = scope_prefix(c);
    if (prefix.isEmpty())
        return {};
    // the leading fields of the current key that the prefix gives whole
    QStringList lead;
    int width = 0;
    for (const QString& part : c.key_expression().split(u'+')) {
        if (width >= prefix.size())
            break;
        const int f = c.field_index(part.trimmed());
        if (f < 0 || c.def().field(f).type != xbase::kind::text)
            return {};
        lead << part.trimmed();
        width += c.def().field(f).width;
    }
    if (width != prefix.size())
        return {};
    // the lead fields are the same on every row of the scope: where the key of `tag` names
    // them too, they order nothing there
    QStringList parts = lead;
    for (const QString& part : target->key.split(u'+'))
        if (!lead.contains(part.trimmed(), Qt::CaseInsensitive))
            parts << part.trimmed();
    const QString wanted = plain_key(parts.join(u'+'));
    for (const tag_def& t : c.def().tags())
        if (plain_key(t.key) == wanted && plain_key(t.filter) == plain_key(target->filter))
            return t.name;
    return {};
}

QString set_order_within_scope(cursor& c, const QString& tag)
{
    const QString twin = scope_twin(c, tag);
    if (twin.isEmpty() || twin.compare(c.order(), Qt::CaseInsensitive) == 0)
        return twin;
    const QString prefix = scope_prefix(c);
    const bool carried = twin.compare(c.def().tag(tag)->name, Qt::CaseInsensitive) != 0;
    c.set_order(twin);
    if (carried)
        c.set_scope(prefix, prefix);
    return twin;
}

}  // namespace db
