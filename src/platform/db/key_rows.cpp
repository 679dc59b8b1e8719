/*
 * Answers a lookup on a run of equal leading key columns with one SELECT over the cursor's current
 * order. The key text is brought to its stored form and turned into a bound; the columns it gives
 * whole become equality terms, next to the cursor's own condition and scope. Each row's values
 * then go to the callback. Of the early returns, -1 leaves the key to a seek, while 0 is an
 * answer: no row can match.
 */
#include "platform/db/key_rows.h"

#include <mutex>

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/internal/code_page_map.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/text_arena.h"
#include "platform/xbase/convert.h"

namespace db {

using detail::access;

namespace {

// A number for each list of fields read so far, the same in every session: the lists are
// few (one per caller).
int field_list_id(const std::vector<int>& fields)
{
    // Shared by all threads, so the search and the append happen under one lock. A number is the
    // list's position; nothing is ever removed, so it stays good. The order of the fields counts:
    // {1, 2} and {2, 1} are two lists, as their columns differ in the SELECT.
    static std::mutex m;
    static std::vector<std::vector<int>> lists;
    const std::lock_guard<std::mutex> hold(m);
    for (size_t i = 0; i < lists.size(); ++i)
        if (lists[i] == fields)
            return int(i);
    lists.push_back(fields);
    return int(lists.size() - 1);
}

}  // namespace

long long read_key_rows(cursor& c, const QString& key, const std::vector<int>& fields,
                        const std::function<bool(const std::vector<xbase::value>&)>& row)
{
    auto& d = access::of(c);
    if (d.plan < 0 || !d.pending.empty())
        return -1;
    const key_plan& kp = d.layout->plans()[size_t(d.plan)];
    if (!kp.text_key())
        return -1;
    if (kp.never())
        return 0;
    const code_page_map& map = d.layout->map();
    QString stored = map.to_store(key);
    // Blanks beyond the key's width search nothing more (as a seek reads them).
    if (stored.size() > kp.key_width() && xbase::rtrim(stored).size() <= kp.key_width())
        stored.truncate(kp.key_width());
    const key_plan::bound b = kp.seek_bound(stored);
    if (b.above_all)
        return 0;
    const size_t whole = b.exact && !b.strict ? kp.whole_columns(stored) : 0;
    if (whole == 0 || whole > b.values.size())
        return -1;
    const table_def& def = d.def();
    for (int f : fields)
        if (f != record_number && (f < 0 || f >= def.field_count()))
            throw error(errc::not_found, d.alias, {}, QStringLiteral("no field number %1").arg(f));
    std::string list;
    for (int f : fields)
        list += (list.empty() ? "" : ", ") + (f == record_number ? std::string("_recno") : connection::quote(def.field(f).name));
    // One statement per list of fields and count of key columns, kept by the cursor.
    const int kind = (1 << 20) + field_list_id(fields);
    prepared* p = detail::cached(d, kind, whole, [&] {
        const auto& kc = d.layout->sql(d.plan).key_columns;
        std::string cond;
        for (size_t i = 0; i < whole; ++i)
            cond += " AND " + kc[i] + " = ?";
        return "SELECT " + list + detail::from_clause(d) + " WHERE " + detail::where_clause(d)
               + detail::scope_terms(d, true, true) + cond + " ORDER BY " + d.layout->sql(d.plan).order_asc;
    });
    statement st(d.st(), p, d.alias);
    // The binds follow the question marks of the text: condition, scope, then key columns.
    int idx = 1;
    detail::bind_condition(d, st, idx);
    detail::bind_scope(d, st, idx, true, true);
    for (size_t i = 0; i < whole; ++i)
        st.bind(idx++, b.values[i]);
    std::vector<xbase::value> values(fields.size());
    // A first size of 64 is raised to 257 characters, so that the longest arena text and its '\0'
    // fit; later blocks take 514, 1028 and then 2048.
    detail::text_arena arena(64);
    long long n = 0;
    while (st.step()) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i] == record_number)
                values[i] = xbase::value(st.column_int(int(i)));
            else
                field_codec::column_into(st.prep(), int(i), def.field(fields[i]), map, values[i], &arena);
        }
        // Counted before the call, so the row on which the callback stops is included: a stop on
        // the third row returns 3.
        ++n;
        if (!row(values))
            break;
    }
    return n;
}

}  // namespace db
