// What hands a document to the desktop: a file opened or printed with the application the
// desktop has for its type, or a program started with its arguments. Each argument is passed
// as one argument of the program; nothing is ever joined into a shell command line. Tests
// install a recorder in its place, so no viewer opens and no program starts.
#pragma once

#include <QString>
#include <QStringList>

namespace os {

class document_opener {
public:
    virtual ~document_opener() = default;
    // `verb` as configured: "open", "print", or empty for the desktop's default action.
    virtual void open(const QString& file, const QString& verb) = 0;
    virtual void start(const QString& program, const QStringList& arguments) = 0;
    // A new message in the desktop's mail program: `address` (may be empty: the user
    // addresses it), subject, body and attached files. False, and nothing started, when the
    // address is not a plain local@domain address. This one starts the desktop's mail
    // helper (xdg-email) through start(), each value one argument.
    virtual bool mail(const QString& address, const QString& subject, const QString& body, const QStringList& attachments);
    static bool plain_address(const QString& address);

    // The opener in force (the desktop's unless one was installed).
    static document_opener& current();
    // Installs `o` (nullptr: the desktop's again) and returns the one before.
    static document_opener* install(document_opener* o);
    // The desktop's: xdg-open for open and the default action, lp for print; a verb the
    // desktop has no command for opens the file (and says so in the log).
    static document_opener& desktop();
};

}  // namespace os
