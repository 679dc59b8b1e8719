/*
 * Posts an XML body to a fiscal service and turns the asynchronous reply into a plain return value
 * by running a local event loop until the transfer ends. Failures come back as an empty optional
 * with the reason in problem. While the loop runs, other events of the calling thread are handled
 * too, so the caller can be re-entered.
 */
#include "platform/devices/fiscal_http.h"

#include <memory>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace devices {

std::optional<QByteArray> fiscal_http::post_xml(const QString& url, const QByteArray& body, QString& problem, int timeout)
{
    problem.clear();
    const QUrl u(url.trimmed());
    if (!u.isValid() || (u.scheme() != u"http" && u.scheme() != u"https") || u.host().isEmpty()) {
        problem = QStringLiteral("no address of a fiscal service: \"%1\"").arg(url.trimmed());
        return std::nullopt;
    }
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(u);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
    request.setTransferTimeout(timeout);
    // A redirect is not followed: a 302 arrives as status 302 and ends below as a problem.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Declared after manager, so the reply is destroyed first, while its manager still exists.
    std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer time-out covers a silent server; this one a connection that never comes.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    // With the default 30000 ms this fires after 60 s; abort() finishes the reply, which ends the
    // loop.
    guard.start(timeout * 2);
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->isOpen() ? reply->readAll() : QByteArray();
    // Status 0 means no HTTP response came. An error with a status, such as 500, goes on to the
    // next check, which quotes the start of the body.
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        problem = QStringLiteral("%1: %2").arg(u.toString(QUrl::RemoveUserInfo), reply->errorString());
        return std::nullopt;
    }
    if (status != 200) {
        problem = QStringLiteral("%1: HTTP %2 %3").arg(u.toString(QUrl::RemoveUserInfo)).arg(status).arg(QString::fromUtf8(answer.left(200)).simplified());
        return std::nullopt;
    }
    return answer;
}

QByteArray fiscal_http::italian_envelope(const QString& xml)
{
    // xml is inserted without escaping, so it must already be well-formed markup.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
                             "<s:Body>\n"
                             "<printerCommand><readSerialNumber/></printerCommand>\n"
                             "<printerCommand>")
        + xml.toUtf8()
        + QByteArrayLiteral("</printerCommand>\n"
                            "</s:Body>\n"
                            "</s:Envelope>\n");
}

}  // namespace devices
