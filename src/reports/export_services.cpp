#include "reports/export_services.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QProcess>
#include <QUrl>

#include "platform/report/printer_output.h"

Q_LOGGING_CATEGORY(lc_export, "hq.export")

namespace {

class system_services : public export_services {
public:
    void mail(const export_mail& m) override
    {
        qCWarning(lc_export).noquote() << "no mail script runner: not mailed" << m.file;
    }
    void open_file(const QString& file) override
    {
        if (!report::printer_output::unattended())
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    }
    void print_file(const QString& file) override
    {
        // The file is an argument of its own: no shell sees the name.
        QProcess::startDetached(QStringLiteral("lp"), {QStringLiteral("--"), file});
    }
    QString upload(const QString&, const QString&, const QString&, const QString&) override
    {
        return QStringLiteral("The cloud report client is not installed.");
    }
};

}  // namespace

export_services& export_services::system()
{
    static system_services s;
    return s;
}
