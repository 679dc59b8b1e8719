/*
 * Keeps a connection's booking count moving forward and lets each of its warnings through once a
 * run.
 */
#include "engines/sync/run_context.h"

#include "platform/db/cursor.h"
#include "engines/sync/next_count.h"

namespace engines::sync {

void run_context::advance_count(const xbase::decimal& regnr)
{
    db::cursor& c = stored_connection();
    const int f = c.field_index(QStringLiteral("in_count"));
    // Counts on from the stored value, not from one already changed in the buffer.
    c.replace(f, xbase::value(next_count::after(c.stored_value(f).number(), regnr)));
}

void run_context::connection_warning(const QString& text)
{
    const QString id = connection().text(QStringLiteral("id")).trimmed();
    // insert reports false for a pair already known, which keeps a repeat silent.
    if (connection_warnings_.insert({id, text}).second)
        warning(id + QStringLiteral(": ") + text);
}

}  // namespace engines::sync
