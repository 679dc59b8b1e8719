/*
 * Reports a program error, records it in a text file and ends the program, through a handler that
 * can be exchanged. raise() passes the error to the installed handler: errhand shows it through
 * the report callback, while errhandauto prints it to stderr and opens no dialog. Both let printer
 * errors pass as survived; for the rest they set g_error, append a record and call end_program().
 * The callbacks and the current handler lie in one state shared by the whole process, with no lock
 * of its own.
 */
#include "framework/error_handler.h"

#include <cfenv>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/pause_markers.h"
#include "platform/db/error.h"
#include "platform/os/clock.h"

Q_LOGGING_CATEGORY(lc_error, "hq.error")

namespace framework {

namespace {

const QString crlf = QStringLiteral("\r\n");

struct handler_state {
    error_handler::report_fn report;
    error_handler::end_fn end;
    error_handler::handler current = &errhand;
};

handler_state& state()
{
    // Built at first use, so a callback can be set even while other static objects are still being
    // initialised.
    static handler_state s;
    return s;
}


// The name given in the globals comes first, then the executable's name without its last suffix
// ("till.exe" gives "till"), then a fixed word when no application object exists.
QString program_name()
{
    if (!g().run.g_exe.isEmpty())
        return g().run.g_exe;
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QStringLiteral("program");
}

}  // namespace

// The handlers test this before anything else: these numbers leave g_error unset, write no record
// and let the program go on.
bool is_printer_error(int number)
{
    return number == 124 || number == 125 || number == 1956 || number == 1957 || number == 1958;
}

QString error_record(const error_info& e, const xbase::datetime& when)
{
    // The doubled line break at the end leaves an empty line between one appended record and the
    // next.
    return datetime_text(when) + QStringLiteral(" Error number: ") + QString::number(e.number) + crlf
           + QStringLiteral("Error message: ") + e.message + crlf
           + QStringLiteral("Line of code with error: ") + e.source_line + crlf
           + QStringLiteral("Line number of error: ") + QString::number(e.line_number) + crlf
           + QStringLiteral("Program with error: ") + e.program + crlf + crlf;
}

bool append_error_record(const QString& file, const error_info& e)
{
    QFile f(file);
    // Append keeps earlier records and creates the file when it is missing, but not its folder.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = error_record(e, os::clock::now_value()).toUtf8();
    return f.write(bytes) == bytes.size() && f.flush();
}

QString interactive_log_file()
{
    return QDir(program_folder()).filePath(QStringLiteral("nelverror.txt"));
}

QString unattended_log_file()
{
    // The program's name is part of the file name, so "till" writes to "tillerror.txt" and
    // programs sharing a folder keep separate files.
    return QDir(program_folder()).filePath(program_name() + QStringLiteral("error.txt"));
}

void error_handler::set_report(report_fn f) { state().report = std::move(f); }
void error_handler::set_end_program(end_fn f) { state().end = std::move(f); }
// A null handler restores errhand, so raise() has a function to call at any time.
void error_handler::install(handler h) { state().current = h ? h : &errhand; }
error_handler::handler error_handler::installed() { return state().current; }
error_outcome error_handler::raise(const error_info& e) { return state().current(e); }

void error_handler::report(const QString& caption, const QString& text)
{
    if (state().report)
        state().report(caption, text);
    else
        qCCritical(lc_error).noquote() << caption << ':' << text;
}

void error_handler::end_program()
{
    if (state().end)
        state().end();
    else if (QCoreApplication::instance())
        QCoreApplication::exit(1);
}

error_outcome errhand(const error_info& e)
{
    if (is_printer_error(e.number)) {
        error_handler::report(QStringLiteral("Printer Error"), QStringLiteral("Printer problem: ") + QString::number(e.number)
                                                                   + crlf + QStringLiteral("Message: ") + e.message + crlf);
        return error_outcome::survived;
    }
    error_handler::report(QStringLiteral("Nelv-Error"),
                          QStringLiteral("Error number: ") + QString::number(e.number) + crlf
                              + QStringLiteral("Error message: ") + e.message + crlf
                              + QStringLiteral("Line of code with error: ") + e.source_line + crlf
                              + QStringLiteral("Line number of error: ") + QString::number(e.line_number) + crlf
                              + QStringLiteral("Program with error: ") + e.program + crlf + crlf
                              + QStringLiteral("The programme will be closed in a controlled manner!"));
    // The flag is set before end_program(), so whatever runs during the closing can already see
    // it.
    g().run.g_error = true;
    // The user has seen the message by now, so a record that cannot be written is only logged and
    // the program still ends.
    if (!append_error_record(interactive_log_file(), e))
        qCCritical(lc_error).noquote() << "the error record could not be written to" << interactive_log_file();
    error_handler::end_program();
    return error_outcome::fatal;
}

error_outcome errhandauto(const error_info& e)
{
    // Unlike errhand, this one passes over a printer error without any message.
    if (is_printer_error(e.number))
        return error_outcome::survived;
    try {
        g().run.g_error = true;
        const bool recorded = append_error_record(unattended_log_file(), e);
        // nobody reads the error file of a run that was started by hand: the terminal says it too
        std::fprintf(stderr, "%s: %s (error %d%s)\n", qUtf8Printable(QCoreApplication::applicationName()),
                     qUtf8Printable(e.message), e.number,
                     recorded ? qUtf8Printable(QStringLiteral(", recorded in ") + unattended_log_file())
                              : ", the error file could not be written");
    } catch (...) {
        // the handler's own failures must not stop the end of the program
    }
    // only the markers this process wrote: another program's pause must hold
    pause_markers::remove_own();
    // This stands outside the try block, so the program ends even when recording or printing has
    // thrown.
    error_handler::end_program();
    return error_outcome::fatal;
}

// A number other than 0 from the caller is kept; 0 asks for one to be derived from the exception.
// The source line and line number are not filled in, as an exception carries neither.
error_info error_from(const std::exception& ex, const QString& program, int number)
{
    error_info e;
    e.program = program;
    e.number = number;
    if (const auto* d = dynamic_cast<const db::error*>(&ex)) {
        e.message = d->message();
        // The engine's own code is preferred. Without one the error's code is moved up by 1000, so
        // code 7 becomes 1007.
        if (number == 0)
            e.number = d->engine_code() != 0 ? d->engine_code() : 1000 + int(d->code());
    } else {
        e.message = QString::fromUtf8(ex.what());
        if (number == 0)
            e.number = 1098;  // a program's own error
    }
    return e;
}

// Resets the floating-point state and chooses the error handler anew, replacing one set earlier
// through install().
void fpreset2()
{
    std::feclearexcept(FE_ALL_EXCEPT);
    // Clearing the flags alone would leave a changed rounding mode in force; the default
    // environment resets that too.
    std::fesetenv(FE_DFL_ENV);
    // the unattended program keeps its own handler: a dialog there would wait for nobody
    error_handler::install(g().run.g_autostart ? &errhandauto : &errhand);
}

void fpreset()
{
    fpreset2();
    // Relative paths depend on the working folder, so it is set back; with no folder known it
    // stays as it is.
    if (!g().run.g_appdirectory.isEmpty())
        QDir::setCurrent(g().run.g_appdirectory);
}

}  // namespace framework
