// mirror_log: the error log of the mirror, "mysqlerror.txt" in the program's folder: one line
// per failure (the time in the display format in force, a blank, the text, CR LF), created by
// the first entry and only appended to. A password never reaches it: callers pass texts of
// their own and the driver's messages, which carry none.
#pragma once

#include <QString>

namespace mirror {

class mirror_log {
public:
    static QString file_name() { return QStringLiteral("mysqlerror.txt"); }
    // Appends "`stamp` `text`" to the log in `folder`; false when the file cannot be written.
    static bool write(const QString& folder, const QString& stamp, const QString& text);
};

}  // namespace mirror
