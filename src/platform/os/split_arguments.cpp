/*
 * Splits in one pass, tracking the open quote and the bracket depth; quotes and brackets stay in
 * the text.
 */
#include "platform/os/split_arguments.h"

namespace os {

QStringList split_arguments(const QString& list)
{
    QStringList out;
    QString current;
    QChar quote;
    int depth = 0;
    for (const QChar c : list) {
        if (!quote.isNull()) {
            // Only the same mark closes a quote, so "it's" in double quotes stays whole.
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'(' || c == u'[') {
            ++depth;
        } else if ((c == u')' || c == u']') && depth > 0) {
            --depth;
        } else if (c == u',' && depth == 0) {
            out << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // "a," gives "a" and an empty argument; a blank list gives none.
    if (!current.trimmed().isEmpty() || !out.isEmpty())
        out << current.trimmed();
    return out;
}

}  // namespace os
