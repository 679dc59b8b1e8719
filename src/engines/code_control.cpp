/*
 * Cuts fields out of a control string and tests whether it contains a code.
 */
#include "engines/code_control.h"

#include "platform/xbase/convert.h"

namespace engines {

// Both positions count from 1 and are included: 36 to 39 gives four characters, blank-padded when
// the string is shorter.
QString code_control::mid(const QString& control, int from, int to)
{
    return xbase::padr(control.mid(from - 1, to - from + 1), to - from + 1);
}

bool code_control::lists(const QString& control, const QString& code)
{
    // An empty code would otherwise match every string.
    if (code.trimmed().isEmpty())
        return false;
    return control.contains(code);
}

}  // namespace engines
