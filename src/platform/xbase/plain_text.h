// plain_text: text from outside (a file, a terminal, another program's records) as the
// desk's boxes take it: without control characters (C0 with TAB, CR and LF, DEL, C1, which
// is also what a code page's byte without a character decodes to). One rule for the boxes
// and every import road.
#pragma once

#include <QString>

#include "platform/xbase/value.h"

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

// An import road's use of the rule: every text it takes in passes here, and what was dropped
// is counted for the run's log.
class control_filter {
public:
    QString line(const QString& t) { return counted(t, without_controls(t)); }
    QString memo(const QString& t) { return counted(t, memo_without_controls(t)); }
    // A value bound for a field of kind `k`: a text field's loses its control characters, a
    // memo's keeps its line breaks and tabs; other values pass as they are.
    value field(const value& v, kind k)
    {
        if (!v.is_text())
            return v;
        if (k == kind::text)
            return value(line(v.text()));
        if (k == kind::memo)
            return value::memo(memo(v.text()));
        return v;
    }
    long long dropped() const { return dropped_; }
    // The run log's line ("4 control characters dropped"); empty when nothing was.
    QString log_line() const
    {
        return dropped_ == 0 ? QString() : QStringLiteral("%1 control characters dropped").arg(dropped_);
    }

private:
    QString counted(const QString& in, QString out)
    {
        dropped_ += in.size() - out.size();
        return out;
    }
    long long dropped_ = 0;
};

}  // namespace xbase
