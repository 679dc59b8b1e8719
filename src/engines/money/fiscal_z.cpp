/*
 * Sends shift-closing XML to the fiscal services of two countries and splits the control text that
 * says where to send it. Both senders share post and differ in how they build the body and in the
 * name written to the error file.
 */
#include "engines/money/fiscal_z.h"

#include "framework/signature_errors.h"
#include "platform/devices/fiscal_http.h"

namespace engines::money {

namespace {

QString post(const QByteArray& body, const QString& url, const QString& root, const QString& desk, const QString& what)
{
    QString problem;
    const auto answer = devices::fiscal_http::post_xml(url, body, problem);
    if (!answer) {
        // The reason goes to the error file alone; the caller gets an empty text, just as for an
        // empty answer body.
        framework::signature_errors::append(root, desk, what, problem);
        return {};
    }
    return QString::fromUtf8(*answer);
}

}  // namespace

fiscal_z::desk_service fiscal_z::desk_service::parse(const QString& control)
{
    desk_service d;
    const QString t = control.trimmed();
    // The last comma separates, so "a,b,xy" gives address "a,b" and mode "X".
    const qsizetype comma = t.lastIndexOf(u',');
    d.address = (comma < 0 ? t : t.left(comma)).trimmed();
    d.mode = comma < 0 ? QString() : t.mid(comma + 1).trimmed().left(1).toUpper();
    return d;
}

QString fiscal_z::fiscal_it(const QString& xml, const QString& url, const QString& root, const QString& desk)
{
    return post(devices::fiscal_http::italian_envelope(xml), url, root, desk, QStringLiteral("fiscal_it"));
}

QString fiscal_z::fiscal_pl(const QString& xml, const QString& url, const QString& root, const QString& desk)
{
    return post(xml.toUtf8(), url, root, desk, QStringLiteral("fiscal_pl"));
}

}  // namespace engines::money
