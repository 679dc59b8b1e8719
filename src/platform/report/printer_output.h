// Printing: to the default printer without a dialog, or after the printer dialog. A printer
// that cannot print is a printer error (124 paper, 125 not ready, 1958 no printer): it goes to
// the error sink the program installs (the interactive program shows "Printer Error" and goes
// on), and the run ends without output. The unattended program never opens the dialog. Where
// the machine has no printer at all, the interactive program asks instead what to do with the
// pages (converter::print): show them in the preview or write them to a PDF file.
#pragma once

#include <functional>

#include <QString>

namespace report {

class report_job;
struct page;

class printer_output {
public:
    enum class mode { default_printer, dialog };
    using error_sink = std::function<void(int number, const QString& message)>;

    // Where printer errors go; without a sink they are logged.
    static void set_error_sink(error_sink s);
    // What to do with a run on a machine without a printer: asked by the interactive program
    // (without an answer set, the run is the printer error 1958).
    struct no_printer_answer {
        enum class choice { cancel, preview, pdf } what = choice::cancel;
        QString file;  // the PDF file, for choice::pdf
    };
    using no_printer_question = std::function<no_printer_answer(const QString& title)>;
    static void set_no_printer_question(no_printer_question q);
    static const no_printer_question& no_printer();
    // The machine has a printer (an installed one or a system default).
    static bool has_printer();
    static void printer_error(int number, const QString& message);
    // The printer of all following output (the user's choice of default printer); empty =
    // the system's default printer.
    static void set_printer_name(const QString& name);
    // Unattended: no dialog ever opens; the dialog mode prints to the default printer.
    static void set_unattended(bool on);
    static bool unattended();

    // Pages printed (0 after a cancelled dialog or a printer error).
    static int print(report_job& job, mode m, const QString& title = {});
    // Pages made before (the preview's), then whatever `more` still gives.
    using page_source = std::function<bool(page&)>;
    static int print(page_source source, mode m, const QString& title = {});
};

}  // namespace report
