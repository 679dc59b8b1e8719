/*
 * Implements a script array as one flat vector of values, addressed from 1 by row and column. Both
 * at() overloads go through index(), which turns the pair into a vector position or throws, so
 * bounds are checked in one place.
 */
#include "platform/expr/array.h"

#include "platform/expr/runtime_error.h"

namespace expr {

array::array(int rows, int columns)
{
    redimension(rows, columns);
}

void array::redimension(int rows, int columns)
{
    // The product is taken in 64 bits, so two large int dimensions cannot overflow before the
    // limit is applied.
    if (rows < 1 || columns < 0 || static_cast<int64_t>(rows) * std::max(columns, 1) > max_elements)
        throw runtime_error(QStringLiteral("Array dimensions are invalid"));
    rows_ = rows;
    columns_ = columns;
    items_.resize(static_cast<size_t>(rows) * std::max(columns, 1), xbase::value(false));
}

int array::index(int row, int column) const
{
    int i = -1;
    if (columns_ == 0) {
        if ((column == 0 || column == 1) && row >= 1 && row <= rows_)
            i = row - 1;
    } else if (column == 0) {
        if (row >= 1 && row <= size())
            i = row - 1;  // one index on a two-dimensional array counts elements row by row
    } else if (row >= 1 && row <= rows_ && column >= 1 && column <= columns_) {
        // With 3 columns, (2, 1) gives 1 * 3 + 0 = 3, the fourth element.
        i = (row - 1) * columns_ + (column - 1);
    }
    if (i < 0)
        throw runtime_error(QStringLiteral("Array index out of range"));
    return i;
}

const xbase::value& array::at(int row, int column) const
{
    return items_[index(row, column)];
}

xbase::value& array::at(int row, int column)
{
    return items_[index(row, column)];
}

}  // namespace expr
