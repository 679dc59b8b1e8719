/*
 * Reads one allotment's nights in day order in a single pass and builds the text as the rows
 * arrive, inside one read transaction. The constructor prepares the statement once, with a column
 * per slot, and each run binds only the allotment. Jumps and repeats are found by comparing a
 * night with the row before it, so the ORDER BY is essential.
 */
#include "allotment_floor.h"

#include <string>

#include "uploads_floor.h"

namespace bench::uploads {

namespace {

std::string days_query(int slot_count)
{
    std::string q = "SELECT regdate";
    for (int k = 0; k < slot_count; ++k)
        q += ", quota_" + std::to_string(k);
    return q + " FROM s_quota_d WHERE _del = 0 AND org = '001' AND firm = '001' AND ident = ?1 ORDER BY regdate";
}

}  // namespace

allotment_floor::allotment_floor(const QString& hqvar, int slot_count) : db_(hqvar), slots_(slot_count), days_(db_.prepare(days_query(slot_count).c_str())) {}

QString allotment_floor::run(const QByteArray& ident)
{
    QString out, last;
    bool any = false;
    // No stored day follows -10, so the first row opens with its own D entry.
    long long previous = -10;
    db_.in_read_transaction([&] {
        sqlite3_bind_text(days_, 1, ident.constData(), int(ident.size()), SQLITE_STATIC);
        while (sqlite3_step(days_) == SQLITE_ROW) {
            const long long jdn = sqlite3_column_int64(days_, 0);
            if (jdn != previous + 1)
                out += u'D' + day_text(jdn) + u';';
            previous = jdn;
            QString list;
            int kept = 0;
            for (int k = 0; k < slots_; ++k) {
                const long long c = sqlite3_column_int64(days_, 1 + k);
                if (k > 0)
                    list += u',';
                if (c != 0) {
                    list += QString::number(c);
                    kept = int(list.size());
                }
            }
            // Cuts after the last nonzero count: 3,0,-1,0,0 becomes "3,,-1", and a night of zeros
            // becomes an empty entry.
            list.truncate(kept);
            // Without `any`, a first night of zeros would equal the empty `last` and be written as
            // a repeat.
            out += (any && list == last) ? QStringLiteral("R;") : list + u';';
            last = list;
            any = true;
        }
    });
    out.chop(out.endsWith(u';') ? 1 : 0);
    return out;
}

}  // namespace bench::uploads
