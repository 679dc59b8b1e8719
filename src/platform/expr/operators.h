// The dialect's operators on values: arithmetic, text, date and comparison rules.
#pragma once

#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace expr {

class operators {
public:
    enum class op { add, sub, mul, div, mod, pow, eq, exact_eq, ne, lt, gt, le, ge, contains };

    // Throw runtime_error (with `position`) on operands of the wrong kinds, division by zero
    // and overflow. Null operands give null.
    static xbase::value arithmetic(op o, const xbase::value& a, const xbase::value& b, int position);
    static xbase::value compare(op o, const xbase::value& a, const xbase::value& b,
                                const xbase::settings& set, int position);
    static xbase::value negate(const xbase::value& a, int position);
    static xbase::value logical_not(const xbase::value& a, int position);
    // Conditions of IF, IIF, DO WHILE, CASE, FOR filters: .T. is true, .F. and null false.
    static bool truth(const xbase::value& a, int position);
    // An array subscript: a number within +-1e9 (bounds are checked by the array).
    static int array_index(const xbase::value& a, int position);

    // Is the comparison's result independent of the settings (no texts involved)?
    static bool foldable(op o, const xbase::value& a, const xbase::value& b);

    [[noreturn]] static void mismatch(int position);

    static xbase::value power(const xbase::decimal& base, const xbase::decimal& exponent);
};

}  // namespace expr
