/*
 * Carries out what the export dialog asks of the outside world: mailing, opening and printing go
 * to the desktop's document opener, uploading goes to the cloud report client. One shared object
 * without state of its own serves every caller of system().
 */
#include "reports/export_services.h"

#include <QLoggingCategory>

#include <QDir>

#include "engines/correspondence/cloud_client.h"
#include "framework/device_secrets.h"
#include "platform/os/document_opener.h"
#include "platform/report/printer_output.h"

Q_LOGGING_CATEGORY(lc_export, "hq.export")

namespace {

class system_services : public export_services {
public:
    void mail(const export_mail& m) override
    {
        // the desktop's mail program: a new message to the address with the file attached
        const QString body = m.salutation.trimmed();
        // A refused message is not returned to the caller, it leaves just a warning in the log.
        // With no file the message goes out without an attachment.
        if (!os::document_opener::current().mail(m.address.trimmed(), m.subject.trimmed(), body,
                                                 m.file.isEmpty() ? QStringList{} : QStringList{m.file}))
            qCWarning(lc_export).noquote() << "not a plain e-mail address: not mailed" << m.file;
    }
    void open_file(const QString& file) override
    {
        // An unattended run starts no viewer; print_file below has no such condition and prints
        // there too.
        if (!report::printer_output::unattended())
            os::document_opener::current().open(file, QStringLiteral("open"));
    }
    void print_file(const QString& file) override
    {
        os::document_opener::current().open(file, QStringLiteral("print"));
    }
    QString upload(const QString& file, const QString& remote, const QString& organisation, const QString& secret) override
    {
        // the service account lies in the installation's device secrets, never in the program
        const QString root = QDir::currentPath();
        // The account is trimmed and the password is passed on exactly as stored. Both are looked
        // up under the current directory, so the working directory matters here.
        return engines::correspondence::cloud::upload_report(framework::device_secrets::value(root, QStringLiteral("qds.account")).trimmed(),
                                             framework::device_secrets::value(root, QStringLiteral("qds.password")), organisation,
                                             secret, file, remote);
    }
};

}  // namespace

export_services& export_services::system()
{
    // Created at the first call and kept until the program ends, so a reference held by a dialog
    // stays valid.
    static system_services s;
    return s;
}
