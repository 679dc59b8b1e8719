// A row's place in its cursor's order estimated from a sample of the table, for a scroll
// bar: a few hundred keyed reads however large the table, where cursor::rank counts every
// index entry before the row.
#pragma once

#include "platform/db/cursor.h"

namespace db {

// The share (0 to 1) of the visible rows (within the order's key-range scope, if any) that
// stand before the bookmarked row in the cursor's current order, from stored rows read at evenly spaced record numbers. Pending
// rows are not sampled. Negative when the sample says too little (a small table, a filter
// that leaves few rows): rank is the answer then. An empty bookmark (eof's) stands after
// every row (1). Neither moves the cursor nor fires anything.
double estimated_place(cursor& c, const bookmark& at);

// The number of the cursor's visible rows (within its scope, if any) from the same kind of
// sample, for a list that opens on its last rows and sizes its scroll bar: stored rows only.
// Negative when the sample says too little (a scope that is a small part of its table):
// visible_count is the answer then. Kept while nothing is committed to the table's file;
// after a commit the kept sample's share stands over the table's span of record numbers as it
// is then (two reads of its ends) while that span moved little since the sample. Neither moves
// the cursor nor fires anything.
long long estimated_count(cursor& c);

}  // namespace db
