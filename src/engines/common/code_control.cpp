/*
 * Cuts, rewrites and searches control texts by 1-based positions, and fetches one from the c_code
 * table. The text functions work only on the strings handed in; the lookup runs one query on the
 * caller's session.
 */
#include "engines/common/code_control.h"

#include <vector>

#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::common {

QString code_control::mid(const QString& control, int from, int to)
{
    return xbase::padr(control.mid(from - 1, to - from + 1), to - from + 1);
}

QString code_control::with(const QString& control, int from, int to, const QString& text)
{
    // control.mid(to) starts at position to + 1, so the tail keeps its place: "AB" with 5..6 set
    // to "X" becomes "AB", two blanks, "X", one blank.
    const QString head = xbase::padr(control.left(from - 1), from - 1);
    return head + xbase::padr(text, to - from + 1) + control.mid(to);
}

bool code_control::lists(const QString& control, const QString& code)
{
    if (code.trimmed().isEmpty())
        return false;
    return control.contains(code);
}

std::optional<QString> code_control::stored(db::session& s, const QString& pool, const QString& form, const QString& field,
                                             const QString& code)
{
    std::optional<QString> out;
    s.read_rows(QStringLiteral("SELECT control FROM c_code WHERE pool = ? AND form = ? AND field = ? AND code = ?"),
                {xbase::value(pool), xbase::value(form), xbase::value(field), xbase::value(code)},
                [&](const std::vector<xbase::value>& r) {
                    // A stored value that is not text becomes an empty string, so nullopt is left
                    // to mean that no row was found.
                    out = r[0].is_text() ? r[0].text() : QString();
                    return false;
                });
    return out;
}

}  // namespace engines::common
