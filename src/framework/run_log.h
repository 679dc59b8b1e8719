// The run log: where the unattended program's dialogs go instead of the screen. A question
// answered by its default, a notice, a validation message or a warning becomes one line,
// so that whoever reads the log after a run sees what a user would have been told.
//
// Lines go to the logging category "hq.run" and, once a file is set, are appended to it
// (time stamp, source, text on one line; line breaks of the text become " | "). A sink set
// with set_sink() replaces both, for tests and for programs that keep their own log.
#pragma once

#include <functional>

#include <QString>

namespace framework {

class run_log {
public:
    using sink = std::function<void(const QString& source, const QString& text)>;

    static void write(const QString& source, const QString& text);
    static void set_file(const QString& path);   // empty: no file
    static QString file();
    static void set_sink(sink s);                // empty: back to the category and file
};

}  // namespace framework
