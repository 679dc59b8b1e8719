/*
 * Two text helpers that change a copy and leave their input as it was.
 */
#include "framework/f_string.h"

#include "platform/xbase/convert.h"

QString f_string::fill_out(const QString& format, const std::vector<xbase::value>& args)
{
    QString out = format;
    // Each pass works on the result so far, so a "#2" inside argument 1 is filled too.
    for (size_t i = 0; i < std::min<size_t>(args.size(), 9); ++i) {
        if (args[i].is_text())
            out.replace(QStringLiteral("#%1").arg(i + 1), xbase::alltrim(args[i].text()));
    }
    return out;
}

QString f_string::kill_newlines(const QString& text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}
