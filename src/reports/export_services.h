// What the export dialog hands to the world outside the program: the mail of an exported file
// (the installation's mail script takes it), opening and printing a file with the operating
// system, and the upload to the cloud report service. Tests put a recorder in their place,
// so no mail leaves and no viewer opens.
#pragma once

#include <QString>

struct export_mail {
    QString address, salutation, subject, language;
    QString file;
    QString callid, letter;
};

class export_services {
public:
    virtual ~export_services() = default;
    virtual void mail(const export_mail& m) = 0;
    virtual void open_file(const QString& file) = 0;
    virtual void print_file(const QString& file) = 0;
    // Empty on success, else the service's message.
    virtual QString upload(const QString& file, const QString& remote_name, const QString& organisation,
                           const QString& secret) = 0;

    // The program's own: files opened, printed and mailed (a new message of the desktop's
    // mail program with the file attached) through os::document_opener; the upload through
    // the cloud report client (engines::correspondence::cloud::upload_report) with the service account of
    // the device secrets "qds.account" and "qds.password".
    static export_services& system();
};
