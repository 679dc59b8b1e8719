/*
 * Splits a long list of keys into equal blocks and runs the same SELECT once for each block. Both
 * public functions share the block loop and differ only in how the session hands over a row; the
 * caller's wish to stop travels back to the loop through `go_on`.
 */
#include "engines/common/keyed_reads.h"

#include <algorithm>

#include <QStringList>

#include "platform/db/session.h"

namespace engines::common {

namespace {

// Each block of keys bound after `leading` and handed to `read` with the one statement text.
template <typename Read>
long long by_blocks(const QString& sql, const std::vector<xbase::value>& leading, std::span<const QString> keys,
                    size_t per_read, const Read& read)
{
    // A block size of 0 would never advance the loop below, so it reads nothing, like an empty key
    // list.
    if (keys.empty() || per_read == 0)
        return 0;
    QStringList marks;
    for (size_t i = 0; i < per_read; ++i)
        marks << QStringLiteral("?");
    const QString text = sql.arg(marks.join(QStringLiteral(", ")));
    long long rows = 0;
    bool go_on = true;
    std::vector<xbase::value> params;
    for (size_t from = 0; from < keys.size() && go_on; from += per_read) {
        params.assign(leading.begin(), leading.end());
        // The index is held at the last key: 5 keys in blocks of 2 are bound as (k0, k1), (k2,
        // k3), (k4, k4). Only repeats within one block collapse; a key standing in two blocks
        // gives its rows twice.
        for (size_t i = 0; i < per_read; ++i)
            params.emplace_back(keys[std::min(from + i, keys.size() - 1)]);
        rows += read(text, params, go_on);
    }
    return rows;
}

}  // namespace

long long read_by_keys(db::session& s, const QString& sql, const std::vector<xbase::value>& leading,
                       std::span<const QString> keys, size_t per_read,
                       const std::function<bool(const std::vector<xbase::value>&)>& row)
{
    return by_blocks(sql, leading, keys, per_read, [&](const QString& text, const std::vector<xbase::value>& params, bool& go_on) {
        // The one value does two jobs: returned, it stops this block's read; kept in `go_on`, it
        // stops the blocks after it.
        return s.read_rows(text, params, [&](const std::vector<xbase::value>& r) { return go_on = row(r); });
    });
}

long long read_cells_by_keys(db::session& s, const QString& sql, const std::vector<xbase::value>& leading,
                             std::span<const QString> keys, size_t per_read,
                             const std::function<bool(const db::session::cells&)>& row)
{
    return by_blocks(sql, leading, keys, per_read, [&](const QString& text, const std::vector<xbase::value>& params, bool& go_on) {
        return s.read_cells(text, params, [&](const db::session::cells& r) { return go_on = row(r); });
    });
}

}  // namespace engines::common
