// An array variable of a script (DIMENSION a(n[,m])) or one a caller registers.
// Elements are 1-based; a one-dimensional array has one column.
#pragma once

#include <vector>

#include "platform/xbase/value.h"

namespace expr {

class array {
public:
    static constexpr int max_elements = 1'000'000;  // a bound, so configuration cannot exhaust memory

    array() = default;
    array(int rows, int columns = 0);  // columns 0 = one-dimensional; elements start as .F.

    int rows() const { return rows_; }
    int columns() const { return columns_; }  // 0 for a one-dimensional array
    int size() const { return static_cast<int>(items_.size()); }

    // Resizes as DIMENSION does on an existing array: elements keep their linear place.
    void redimension(int rows, int columns = 0);

    // 1-based; column 0 on a two-dimensional array addresses elements in linear order.
    // Throws expr::runtime_error when out of range.
    const xbase::value& at(int row, int column = 0) const;
    xbase::value& at(int row, int column = 0);

    std::vector<xbase::value>& items() { return items_; }
    const std::vector<xbase::value>& items() const { return items_; }

private:
    int index(int row, int column) const;

    int rows_ = 0;
    int columns_ = 0;
    std::vector<xbase::value> items_;
};

}  // namespace expr
