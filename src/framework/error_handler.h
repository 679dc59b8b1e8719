// The handlers of unexpected run-time errors. `errhand` serves the interactive program: it
// reports through a callback (the shell connects a message box; without one the report goes
// to the log) and appends the error record to nelverror.txt. `errhandauto` serves the
// unattended program and macro mode: no dialog, the record goes to <program>error.txt and the
// pause markers this process wrote are removed. Printer errors are survived and leave no record; every other
// error sets g_error, is logged and ends the program through the end callback, after which
// the caller abandons what it was doing (the shell's top-level catch unwinds to it).
#pragma once

#include <exception>
#include <functional>

#include <QString>

#include "platform/xbase/date.h"

namespace framework {

struct error_info {
    int number = 0;
    QString message;
    QString source_line;  // empty when an object's error method forwards the error
    QString program;      // program, procedure or method
    int line_number = 0;
};

enum class error_outcome { survived, fatal };

// The error numbers of printer failures: 124, 125, 1956, 1957, 1958.
bool is_printer_error(int number);

// The six-line record, every line ended by CR LF: date-time and " Error number: ", then
// "Error message: ", "Line of code with error: ", "Line number of error: ",
// "Program with error: " and an empty line.
QString error_record(const error_info& e, const xbase::datetime& when);
// Appends one record at the end of `file` (created when missing). False when it cannot.
bool append_error_record(const QString& file, const error_info& e);

// Where the records go: nelverror.txt and g_exe + "error.txt" in the program folder.
QString interactive_log_file();
QString unattended_log_file();

class error_handler {
public:
    using report_fn = std::function<void(const QString& caption, const QString& text)>;
    using end_fn = std::function<void()>;

    static void set_report(report_fn f);     // interactive reports (a message box)
    static void set_end_program(end_fn f);   // default: ends the event loop with code 1
    // The handler in force; start-up installs errhand, the unattended program errhandauto.
    using handler = error_outcome (*)(const error_info&);
    static void install(handler h);
    static handler installed();
    static error_outcome raise(const error_info& e);  // calls the handler in force

    static void report(const QString& caption, const QString& text);
    static void end_program();
};

error_outcome errhand(const error_info& e);
error_outcome errhandauto(const error_info& e);

// Error values of a C++ exception caught at the top of an action.
error_info error_from(const std::exception& ex, const QString& program, int number = 0);

// Restore the process state after outside components (report preview and print, layout
// designers): floating-point environment reset, errhand installed again and, for fpreset,
// the program folder made current.
void fpreset();
void fpreset2();

}  // namespace framework
