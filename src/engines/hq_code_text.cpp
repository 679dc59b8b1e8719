/*
 * Cuts 1-based, inclusive columns from a control text, padded when short (3 to 5 of "ABCD" gives
 * "CD "), and finds codes in it.
 */
#include "engines/hq_code_text.h"

#include "platform/xbase/convert.h"

namespace engines {

QString hq_code_text::mid(const QString& control, int from, int to)
{
    return xbase::padr(control.mid(from - 1, to - from + 1), to - from + 1);
}

bool hq_code_text::lists(const QString& control, const QString& code)
{
    if (code.trimmed().isEmpty())
        return false;
    return control.contains(code);
}

}  // namespace engines
