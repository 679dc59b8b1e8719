/*
 * Turns requests to open, print or mail a document into command lines for lp, xdg-open and
 * xdg-email. Programs are started detached with an argument list, so no shell interprets file
 * names or texts. The virtual start is the one way out: an installed opener that overrides it also
 * receives the command that mail builds.
 */
#include "platform/os/document_opener.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>

namespace os {

namespace {

Q_LOGGING_CATEGORY(lc_documents, "hq.documents")

class desktop_opener : public document_opener {
public:
    void open(const QString& file, const QString& verb) override
    {
        const QString v = verb.trimmed().toLower();
        if (v == QLatin1String("print")) {
            // The "--" ends lp's options, so a file name beginning with a hyphen is still taken as
            // a file.
            start(QStringLiteral("lp"), {QStringLiteral("--"), file});
            return;
        }
        if (!v.isEmpty() && v != QLatin1String("open"))
            qCInfo(lc_documents) << "no desktop command for the verb" << verb << "- opening" << file;
        start(QStringLiteral("xdg-open"), {file});
    }
    void start(const QString& program, const QStringList& arguments) override
    {
        if (!QProcess::startDetached(program, arguments))
            qCWarning(lc_documents) << "could not start" << program;
    }
};

document_opener*& installed()
{
    static document_opener* o = nullptr;
    return o;
}

}  // namespace

bool document_opener::plain_address(const QString& address)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._+'][A-Za-z0-9._+'-]*@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    return plain.match(address).hasMatch();
}

bool document_opener::mail(const QString& address, const QString& subject, const QString& body, const QStringList& attachments)
{
    // An empty address passes, and the message is then started without a recipient.
    if (!address.isEmpty() && !plain_address(address)) {
        qCWarning(lc_documents) << "no message to the address" << address;
        return false;
    }
    QStringList args{QStringLiteral("--utf8")};
    if (!subject.isEmpty())
        args << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    for (const QString& f : attachments)
        args << QStringLiteral("--attach") << f;
    if (!address.isEmpty())
        args << address;  // checked above: it cannot read as an option
    start(QStringLiteral("xdg-email"), args);
    // True means the command was handed to start, which reports no result; a failed launch shows
    // only in the log.
    return true;
}

document_opener& document_opener::desktop()
{
    static desktop_opener d;
    return d;
}

document_opener& document_opener::current()
{
    document_opener* o = installed();
    return o ? *o : desktop();
}

document_opener* document_opener::install(document_opener* o)
{
    // Returning the previous opener lets a caller put it back later; null makes current fall back
    // to the desktop one.
    document_opener* before = installed();
    installed() = o;
    return before;
}

}  // namespace os
