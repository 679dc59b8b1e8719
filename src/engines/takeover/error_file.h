// errors.txt of a takeover run: made anew in the working folder at the run's start, held
// open while the steps run; a step writes a line per record it cannot take (ended by CR LF)
// and goes on. `failed` is the run's failure flag (`fileerror`): a step that cannot do its
// work at all sets it, and the run decides its further steps and its end message by it.
#pragma once

#include <QFile>
#include <QString>

namespace engines::takeover {

class error_file {
public:
    // The file `name` (errors.txt, extras-orka.txt) in `folder`; nothing is made yet.
    error_file(const QString& folder, const QString& name);
    ~error_file();
    error_file(const error_file&) = delete;
    error_file& operator=(const error_file&) = delete;

    // Makes the file empty and keeps it open; false with `why` when it cannot be made (the run
    // checks this before any step deletes data).
    bool open(QString* why);
    // One line of plain text (UTF-8), written at once so that a failed run leaves its lines.
    void line(const QString& text);
    void close();

    bool failed() const { return failed_; }
    void set_failed() { failed_ = true; }
    void clear_failed() { failed_ = false; }
    int lines() const { return lines_; }
    QString path() const;

private:
    QFile file_;
    bool failed_ = false;
    int lines_ = 0;
};

}  // namespace engines::takeover
