#include "platform/net/http_post.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QSslSocket>
#include <QTimer>

namespace net {

namespace {

bool loopback_host(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

// Waits for `done` or the time, turning the event loop meanwhile.
template <class Done>
bool wait(QSslSocket& s, int ms, Done done)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(&s, &QSslSocket::encrypted, &loop, check);
    QObject::connect(&s, &QSslSocket::connected, &loop, check);
    QObject::connect(&s, &QSslSocket::readyRead, &loop, check);
    QObject::connect(&s, &QSslSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&s, &QSslSocket::errorOccurred, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
    return done();
}

}  // namespace

bool http_url_allowed(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || (scheme == u"http" && loopback_host(url.host()));
}

http_answer http_post(const http_request& r)
{
    http_answer out;
    if (!http_url_allowed(r.url)) {
        out.error = QStringLiteral("Only https addresses (http on loopback) are used");
        return out;
    }
    for (const auto& [name, value] : r.headers)
        if (name.isEmpty() || name.contains('\r') || name.contains('\n') || name.contains(':') || value.contains('\r') ||
            value.contains('\n')) {
            out.error = QStringLiteral("A header holds a line break");
            return out;
        }
    const bool tls = r.url.scheme().toLower() == u"https";
    QSslSocket s;
    if (tls) {
        s.setPeerVerifyMode(QSslSocket::VerifyPeer);
        s.connectToHostEncrypted(r.url.host(), quint16(r.url.port(443)));
    } else {
        s.connectToHost(r.url.host(), quint16(r.url.port(80)));
    }
    if (!wait(s, r.connect_ms, [&] { return tls ? s.isEncrypted() : s.state() == QAbstractSocket::ConnectedState; })) {
        out.error = s.error() == QAbstractSocket::UnknownSocketError ? QStringLiteral("Connection timed out") : s.errorString();
        s.abort();
        return out;
    }
    QByteArray path = r.url.path(QUrl::FullyEncoded).toUtf8();
    if (path.isEmpty())
        path = "/";
    if (r.url.hasQuery())
        path += '?' + r.url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray host = r.url.host(QUrl::FullyEncoded).toUtf8();
    if (r.url.port() > 0)
        host += ':' + QByteArray::number(r.url.port());
    QByteArray head = "POST " + path + " HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: " + r.content_type +
                      "\r\nContent-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    if (!r.login.isEmpty() || !r.password.isEmpty())
        head += "Authorization: Basic " + (r.login + u':' + r.password).toUtf8().toBase64() + "\r\n";
    for (const auto& [name, value] : r.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    s.write(head + r.body);
    // the answer: its head, then the body by its length or up to the close
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    qsizetype head_end = -1;
    qint64 length = -1;
    bool too_long = false;
    const auto complete = [&] {
        got += s.read(r.max_answer + 1 - got.size());
        if (got.size() > r.max_answer) {
            too_long = true;
            return true;
        }
        if (head_end < 0) {
            head_end = got.indexOf("\r\n\r\n");
            if (head_end >= 0) {
                for (const QByteArray& line : got.left(head_end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
            }
        }
        return head_end >= 0 && length >= 0 && got.size() >= head_end + 4 + length;
    };
    while (!complete()) {
        const qint64 left = r.read_ms - clock.elapsed();
        if (left <= 0 || s.state() != QAbstractSocket::ConnectedState)
            break;
        wait(s, int(left), complete);
    }
    s.abort();
    if (too_long) {
        out.error = QStringLiteral("The answer is longer than %1 bytes").arg(r.max_answer);
        return out;
    }
    if (head_end < 0) {
        out.error = clock.elapsed() >= r.read_ms ? QStringLiteral("Read timed out") : QStringLiteral("No answer");
        return out;
    }
    out.status_line = QString::fromLatin1(got.left(got.indexOf("\r\n"))).trimmed();
    out.status = out.status_line.section(u' ', 1, 1).toInt();
    out.body = got.mid(head_end + 4);
    if (length >= 0)
        out.body.truncate(length);
    return out;
}

}  // namespace net
