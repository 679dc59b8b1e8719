// http_post: one POST of a body (or a GET) to a web service of the installation, written by hand so that
// the request carries exactly its own headers (host, content type, length, basic
// authentication, the caller's extra headers, connection close): no user agent, language,
// charset or compression is offered. https is required except towards loopback, and the service's certificate is
// verified. The connection must be made within `connect_ms` and the whole answer read within
// `read_ms`; the wait turns the event loop, it never spins. An answer longer than
// `max_answer` bytes is reported as no answer. One request of http_client.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <utility>
#include <vector>

namespace net {

struct http_answer {
    int status = 0;          // 0: no answer arrived
    QString status_line;     // "HTTP/1.1 500 Internal Server Error"
    QByteArray body;
    QString error;           // why no answer arrived
    bool ok() const { return status == 200; }
};

struct http_request {
    QUrl url;
    QString login, password;
    QByteArray content_type = QByteArrayLiteral("application/json");
    QByteArray body;
    int connect_ms = 5000;
    int read_ms = 60000;
    // Further headers in order, e.g. {"Authorization", "Bearer ..."}; a name or value holding
    // CR or LF refuses the request.
    std::vector<std::pair<QByteArray, QByteArray>> headers = {};
    qint64 max_answer = qint64(32) << 20;
    QByteArray method = QByteArrayLiteral("POST");  // "GET" sends no body
};

// A URL the exchange may be made with: https, or http towards loopback.
bool http_url_allowed(const QUrl& url);

http_answer http_post(const http_request& r);

}  // namespace net
