// A seek for a walk through the rows of a key range.
#pragma once

#include <QString>

namespace db {

class cursor;

// A prefix seek (cursor::seek) for a walk that goes on through every row whose key in the
// current order begins with `key` (the lines of one invoice): where the key gives its
// leading key columns whole, the rows of that range are read at once, as many as the
// largest window holds, in one statement that keeps to those columns, instead of in
// windows that grow from two rows; the read past the range's end, which ends such a walk,
// takes a few rows. Where it meets and returns, found, pending rows: as cursor::seek.
bool seek_range(cursor& c, const QString& key);

}  // namespace db
