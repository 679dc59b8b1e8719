/*
 * Reads a code list from c_code through two statements prepared once, one for an exact list name
 * and one for a range of names. bound() picks and binds the statement for both read(), which sums
 * the rows, and rows(), which writes them as text for comparison.
 */
#include "code_list_floor.h"

namespace bench::code_lists {

raw_list::raw_list(const QString& hqfix)
    : fix_(hqfix),
      exact_(fix_.prepare("SELECT * FROM c_code WHERE _del = 0 AND field = ?1 ORDER BY field, code, pool, form")),
      prefix_(fix_.prepare("SELECT * FROM c_code WHERE _del = 0 AND field >= ?1 AND field < ?2 ORDER BY field, code, pool, form"))
{
    for (int c = 0; c < sqlite3_column_count(exact_); ++c) {
        // The conditional yields the variable to assign; a column with another name only assigns c
        // to itself.
        const QByteArray name = sqlite3_column_name(exact_, c);
        (name == "field" ? field_ : name == "code" ? code_ : name == "control" ? control_ : c) = c;
    }
    if (field_ < 0 || code_ < 0 || control_ < 0)
        qFatal("floor: c_code has no field, code or control");
}

sqlite3_stmt* raw_list::bound(const QByteArray& list, bool prefix)
{
    // the lists beginning with a name: from the name up to the name followed by the last
    // character a field name holds
    return prefix ? bind_all(prefix_, list, list + '\x7f') : bind_all(exact_, list);
}

long long raw_list::read(const QByteArray& list, bool prefix)
{
    long long rows = 0;
    sqlite3_stmt* st = bound(list, prefix);
    const long long sum = raw_connection::read_all(st, rows);
    // Ends the read, so that the statement can be bound again by the next call.
    sqlite3_reset(st);
    return sum + rows;
}

answer raw_list::rows(const QByteArray& list, bool prefix)
{
    answer a;
    sqlite3_stmt* st = bound(list, prefix);
    each_row(st, [&](sqlite3_stmt* s) { a.row(text(s, field_).trimmed(), text(s, code_).trimmed(), sqlite3_column_bytes(s, control_)); });
    return a;
}

}  // namespace bench::code_lists
