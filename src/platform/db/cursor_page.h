// A page of rows read with some fields only, for a grid over a table of many fields: the
// rows as cursor::read_page gives them, the fields not asked for null.
#pragma once

#include <vector>

#include "platform/db/cursor.h"

namespace db {

// Up to n rows from `from` as cursor::read_page reads them, with only `fields` read (indexes
// of the cursor's fields; the others are null in a stored row's values, a pending row gives
// its whole buffer): a field its order's index covers costs no look at the row. An empty
// list reads the bookmarks alone (no values). Neither moves the cursor nor fires anything.
// `spare`: rows read before and let go of, whose values' storage the new rows take over (a
// list read again after a commit makes its page without allocating each row anew); those
// taken are removed from it.
std::vector<row_view> read_page_of(cursor& c, const bookmark& from, int n, bool backward, bool include_from,
                                   const std::vector<int>& fields, std::vector<row_view>* spare = nullptr);

}  // namespace db
