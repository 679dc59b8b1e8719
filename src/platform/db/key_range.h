// A seek for a walk through the rows of a key range.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

namespace db {

// A prefix seek (cursor::seek) for a walk that goes on through every row whose key in the
// current order begins with `key` (the lines of one invoice): where the key gives its
// leading key columns whole, the rows of that range are read at once, as many as the
// largest window holds, in one statement that keeps to those columns, instead of in
// windows that grow from two rows; the read past the range's end, which ends such a walk,
// takes a few rows. Where it meets and returns, found, pending rows: as cursor::seek.
bool seek_range(cursor& c, const QString& key);
// The same seek for a walk that does not stand on the row after an empty range
// (cursor::scan_under): where its read finds no row of the range, stored or pending, the
// cursor is left at the end of the table (eof) and the row after is not read.
bool seek_walk(cursor& c, const QString& key);

// The current order's scope (cursor::set_scope) as one key prefix, both ends the same text;
// empty otherwise.
QString scope_prefix(const cursor& c);
// cursor::go_top for a walk that goes on through every row of such a scope (the duplicates
// of a code): the scope's rows are read at once, as many as the largest window holds, where
// go_top reads nine and then windows that grow fourfold. Without such a scope, go_top.
bool walk_scope(cursor& c);
// The order of `tag` kept to the current order's scope. Where that scope is one prefix that
// gives whole leading fields of the current key, the tag whose key is those fields followed by
// the other parts of the key of `tag` (with the filter of `tag`): its order within the scope
// is the order of `tag` among the scope's rows. `tag` itself where the cursor has no scope in
// its order, where `tag` has a scope of its own or is the current order; empty where the
// table has no such tag. An unknown `tag` throws errc::not_found.
QString scope_twin(const cursor& c, const QString& tag);
// Puts the cursor in the order scope_twin gives, the twin under the same scope; returns the
// tag taken, empty where there is none (order and scope stay). The record pointer stays.
QString set_order_within_scope(cursor& c, const QString& tag);

// Marks deleted every row whose key in the order of `tag` begins with key_of(fields) and that
// `which` takes (every one without it), as the rows of a parent the user deletes; the
// cursor's order and record are put back.
void mark_deleted_under(cursor& c, const QString& tag, const std::vector<xbase::value>& fields,
                        const std::function<bool(const cursor&)>& which = {});

}  // namespace db
