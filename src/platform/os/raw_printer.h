// Raw printer output: bytes go to a printer unchanged as one job, bypassing any driver
// formatting (drawer-kick sequences, receipt printer codes).
//
// Two backends, chosen by configuration: CUPS, where a job is `lp -d <printer> -o raw`
// started through QProcess with its arguments (never a shell) and fed on its standard
// input; or a folder, where printer P is the subfolder P of the folder and every job
// becomes one file in it (tests, and installations that hand jobs to another spooler).
// The environment variable HQ_RAW_PRINTER_FOLDER selects the folder backend at start.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

namespace os {

class raw_printer {
public:
    enum class backend { cups, folder };
    struct config {
        backend kind = backend::cups;
        QString folder;                               // folder backend
        QString lp = QStringLiteral("lp");            // CUPS client programs
        QString lpstat = QStringLiteral("lpstat");
        int timeout_ms = 30000;                       // for lp to take a job
    };
    static void configure(const config& c);
    static config configuration();

    raw_printer();
    ~raw_printer();  // an open job is closed
    raw_printer(const raw_printer&) = delete;
    raw_printer& operator=(const raw_printer&) = delete;

    // Opens a job named `document` on `printer`. False for an unknown printer, a name that
    // is not a plain printer name, or a spooler that does not start; error() tells why.
    bool open(const QString& printer, const QString& document);
    bool write(const QByteArray& bytes);  // false without a job or when the spooler refused
    // Ends the job; true when the spooler took it. Harmless without a job.
    bool close();
    bool is_open() const;

    int error() const { return error_; }  // errno-style code of the last failure, 0 = none
    QString job_file() const { return job_file_; }  // folder backend: the file of the last job
    int writes() const { return writes_; }          // write calls of the current (or last) job

    // A printer name that may be passed on: not empty, no path or option characters.
    static bool valid_name(const QString& printer);

private:
    struct job;
    std::unique_ptr<job> job_;
    int error_ = 0;
    int writes_ = 0;
    QString job_file_;
};

}  // namespace os
