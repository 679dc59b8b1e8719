#include "platform/db/cursor_estimate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"

namespace db {

using namespace detail;

namespace {
// Rows read at evenly spaced record numbers; a share estimated from them has a standard
// error of at most 1/(2*sqrt(n)) of the rows (3 % for 256; twice that is seen in tables
// written in random key order), and is exact where the numbers follow the order (rows
// written in key order).
constexpr long long sample_rows = 256;
// Fewer visible rows in the sample than this: the share says too little.
constexpr long long least_hits = 64;
// The count's first, smaller sample: where nearly all of its rows are visible (a scope that
// is most of its table, as a list opened on its last rows mostly is), the count stands on it,
// within a few percent (the spread of a share p from n rows is sqrt(p(1-p)/n): under 4 % of
// the count for 7 in 8 of 64); else the full sample is read.
constexpr long long first_rows = 64;
constexpr double first_share = 7.0 / 8.0;
// A kept sample's share stands after a commit while the table's first and last record
// numbers together moved by less than this part of the span it walked (1.6 %, under the
// spread of the sample itself): the count follows the rows appended or taken off the ends
// without a read of the sample's rows.
constexpr long long span_drift_parts = 64;

// The kinds of the samples' statements among the cursor's kept ones (cached): numbers no other
// read of the cursor uses (the scope's counts take 20 to 23).
constexpr int span_kind = 40, place_kind = 41, count_kind = 42, count_first_kind = 43;

// The record numbers the sample walks: the table's first and last and the step between them.
struct sample_span {
    long long lo, hi, stride;
};

std::optional<sample_span> span_of(impl& d, long long rows = sample_rows)
{
    statement span(d.st(), cached(d, span_kind, 0, [&] {
                       return "SELECT (SELECT min(_recno) FROM " + d.qualified + "), (SELECT max(_recno) FROM " + d.qualified + ")";
                   }),
                   d.alias);
    if (!span.step() || span.column_type(0) == column_kind::null)
        return std::nullopt;
    const long long lo = span.column_int(0), hi = span.column_int(1);
    return sample_span{lo, hi, std::max(1LL, (hi - lo + 1) / rows)};
}

// The sample's record numbers as a recursive table `_hq_sample(_hq_at)`, bound by bind_sample.
const std::string sample_walk = "WITH RECURSIVE _hq_sample(_hq_at) AS (SELECT CAST(? AS BIGINT) UNION ALL SELECT _hq_at + CAST(? AS "
                                "BIGINT) FROM _hq_sample WHERE _hq_at + CAST(? AS BIGINT) <= CAST(? AS BIGINT))";

// Binds the walk's numbers, then the cursor's condition and scope; the next place to bind.
int bind_sample(impl& d, statement& st, const sample_span& span)
{
    int idx = 1;
    st.bind(idx++, span.lo);
    st.bind(idx++, span.stride);
    st.bind(idx++, span.stride);
    st.bind(idx++, span.hi);
    bind_condition(d, st, idx);
    bind_scope(d, st, idx, true, true);
    return idx;
}
}  // namespace

double estimated_place(cursor& c, const bookmark& at)
{
    impl& d = access::of(c);
    bookmark b = at;
    if (b.key && b.key->plan != d.plan)
        b = c.mark_of(b.recno);
    if (!b.key)
        return 1.0;
    if (d.plan >= 0 && d.layout->plans()[size_t(d.plan)].never())
        return -1;
    const std::optional<sample_span> span = span_of(d);
    if (!span)
        return -1;
    const std::vector<sql_value>& key = b.key->key;
    const size_t n = d.plan < 0 ? 0 : key.size();
    statement st(d.st(), cached(d, place_kind, n, [&] {
                     const auto& kc = n ? d.layout->sql(d.plan).key_columns : std::vector<std::string>{};
                     // Before the row: a smaller first key part, or the same and a smaller
                     // second, ..., or the same key and a smaller number.
                     std::string before;
                     for (size_t i = 0; i <= n; ++i) {
                         std::string part;
                         for (size_t j = 0; j < i; ++j)
                             part += kc[j] + " = ? AND ";
                         part += (i < n ? kc[i] : std::string("_recno")) + " < ?";
                         before += (i ? " OR (" : "(") + part + ")";
                     }
                     // The visible rows are told apart in the select list, not in the
                     // WHERE clause: a condition of the table alone there lets SQLite's
                     // planner, once the table has statistics, put a Bloom filter before
                     // the lookups by number, which reads every row of the table to build.
                     return sample_walk + " SELECT coalesce(sum(_hq_w), 0), coalesce(sum(_hq_w * _hq_b), 0) FROM (SELECT CASE WHEN ("
                            + where_clause(d) + ")" + scope_terms(d, true, true) + " THEN 1 ELSE 0 END AS _hq_w, CASE WHEN " + before
                            + " THEN 1 ELSE 0 END AS _hq_b FROM _hq_sample CROSS JOIN " + d.qualified
                            + " WHERE _recno = _hq_at) AS _hq_s";
                 }),
                 d.alias);
    int idx = bind_sample(d, st, *span);
    for (size_t i = 0; i <= n; ++i) {
        for (size_t j = 0; j < i; ++j)
            st.bind(idx++, key[j]);
        if (i < n)
            st.bind(idx++, key[i]);
        else
            st.bind(idx++, b.key->ordinal);
    }
    if (!st.step())
        return -1;
    const long long hits = st.column_int(0), before = st.column_int(1);
    if (hits < least_hits)
        return -1;
    return double(before) / double(hits);
}

namespace {
long long sampled_count(impl& d, impl::count_memo* keep);
long long carried_count(impl& d, const impl::count_memo::sample_share& kept);
}  // namespace

long long estimated_count(cursor& c)
{
    impl& d = access::of(c);
    if (d.plan >= 0 && d.layout->plans()[size_t(d.plan)].never())
        return -1;
    // Kept as visible_count keeps its count: a list opened again on its last rows samples
    // again only after a commit to the table's file.
    counts_lock once(d);
    impl::count_memo* kept = kept_counts(d);
    if (kept && kept->estimated_taken)
        return kept->estimated;
    long long n = kept ? carried_count(d, kept->sample) : -1;
    if (n < 0)
        n = sampled_count(d, kept);
    if (kept) {
        kept->estimated_taken = true;
        kept->estimated = n;
    }
    return n;
}

namespace {
// The count from a sample kept across a commit: its share over the span as it is now, or
// negative where none is kept or the span moved too far since (the sample is read again).
long long carried_count(impl& d, const impl::count_memo::sample_share& kept)
{
    if (kept.taken <= 0)
        return -1;
    const std::optional<sample_span> now = span_of(d);
    if (!now)
        return -1;
    const long long drift = std::abs(now->lo - kept.lo) + std::abs(now->hi - kept.hi);
    if (drift * span_drift_parts >= kept.hi - kept.lo + 1)
        return -1;
    return std::llround(double(kept.hits) * double(now->hi - now->lo + 1) / double(kept.taken));
}

long long sampled_count(impl& d, impl::count_memo* keep)
{
    ++d.count_reads;
    if (keep)
        keep->sample = {};
    // The first sample reads its span itself: one statement, where a span read first would
    // cost a statement (and on the files a lock) of its own.
    statement first(d.st(), cached(d, count_first_kind, 0, [&] {
                        const std::string& t = d.qualified;
                        return "WITH RECURSIVE _hq_span(_hq_lo, _hq_hi) AS (SELECT (SELECT min(_recno) FROM " + t
                               + "), (SELECT max(_recno) FROM " + t
                               + ")), _hq_sample(_hq_at, _hq_step, _hq_end) AS (SELECT _hq_lo, CASE WHEN (_hq_hi - _hq_lo + 1) / "
                                 "CAST(? AS BIGINT) > 1 THEN (_hq_hi - _hq_lo + 1) / CAST(? AS BIGINT) ELSE 1 END, _hq_hi FROM "
                                 "_hq_span WHERE _hq_lo IS NOT NULL UNION ALL SELECT _hq_at + _hq_step, _hq_step, _hq_end FROM "
                                 "_hq_sample WHERE _hq_at + _hq_step <= _hq_end) SELECT (SELECT _hq_lo FROM _hq_span), (SELECT "
                                 "_hq_hi FROM _hq_span), coalesce(sum(_hq_w), 0) FROM (SELECT CASE WHEN ("
                               + where_clause(d) + ")" + scope_terms(d, true, true) + " THEN 1 ELSE 0 END AS _hq_w FROM _hq_sample CROSS JOIN "
                               + t + " WHERE _recno = _hq_at) AS _hq_s";
                    }),
                    d.alias);
    int idx = 1;
    first.bind(idx++, first_rows);
    first.bind(idx++, first_rows);
    bind_condition(d, first, idx);
    bind_scope(d, first, idx, true, true);
    if (!first.step() || first.column_type(0) == column_kind::null)
        return -1;
    const long long lo = first.column_int(0), hi = first.column_int(1);
    long long hits = first.column_int(2);
    first.reset();
    const sample_span span{lo, hi, std::max(1LL, (hi - lo + 1) / first_rows)};
    long long taken = (span.hi - span.lo) / span.stride + 1;
    // A table of no more rows than the first sample's was read whole by it.
    if (span.stride > 1 && double(hits) < first_share * double(taken)) {
        // As the place's sample: the visible rows told apart in the select list.
        statement st(d.st(), cached(d, count_kind, 0, [&] {
                         return sample_walk + " SELECT coalesce(sum(_hq_w), 0) FROM (SELECT CASE WHEN (" + where_clause(d) + ")"
                                + scope_terms(d, true, true) + " THEN 1 ELSE 0 END AS _hq_w FROM _hq_sample CROSS JOIN " + d.qualified
                                + " WHERE _recno = _hq_at) AS _hq_s";
                     }),
                     d.alias);
        const sample_span full{lo, hi, std::max(1LL, (hi - lo + 1) / sample_rows)};
        bind_sample(d, st, full);
        if (!st.step())
            return -1;
        hits = st.column_int(0);
        taken = (full.hi - full.lo) / full.stride + 1;
    }
    if (hits < least_hits && hits < taken && double(hits) < first_share * double(taken))
        return -1;
    // A table read whole is read so again: its count is exact, and cheap.
    if (keep && span.stride > 1)
        keep->sample = {lo, hi, hits, taken, keep->own};
    // every row sampled stands for a stride of numbers
    return std::llround(double(hits) * double(hi - lo + 1) / double(taken));
}

}  // namespace

}  // namespace db
