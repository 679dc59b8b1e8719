// plain_text: text from outside (a file, a terminal, another program's records) as the
// desk's boxes take it: without control characters (C0 with TAB, CR and LF, DEL, C1, which
// is also what a code page's byte without a character decodes to). One rule for the boxes
// and every import road.
#pragma once

#include <QString>

namespace xbase {

inline bool is_control(QChar c) { return c.category() == QChar::Other_Control; }

inline QString without_controls(const QString& t)
{
    qsizetype i = 0;
    while (i < t.size() && !is_control(t.at(i)))
        ++i;
    if (i == t.size())
        return t;
    QString out = t.left(i);
    for (; i < t.size(); ++i)
        if (!is_control(t.at(i)))
            out += t.at(i);
    return out;
}

// A memo keeps its line breaks and tabs; every other control character goes.
inline QString memo_without_controls(const QString& t)
{
    QString out;
    out.reserve(t.size());
    for (QChar c : t)
        if (!is_control(c) || c == u'\r' || c == u'\n' || c == u'\t')
            out += c;
    return out;
}

}  // namespace xbase
