// http_client: the synchronisation's HTTP(S) client. A request is sent synchronously to a
// host, a port and TLS on or off, and gives an answer (status, headers, the body as received
// and as text decoded from the character set the answer declares) or nothing, with the reason
// in last_error().
//
// What it sends is exactly its own: the request line, Host, Content-Type, Content-Length, a
// pre-emptive Basic authorisation when a login is set, and Connection; no user agent,
// language, charset or compression is offered, so a peer sees the same bytes every time.
//
// - Time: the connection (with the TLS handshake) must stand within the connect time, and
//   the whole answer must arrive within the read time after the request was written. The
//   wait turns an event loop (the desk repaints) and never spins.
// - Size: an answer larger than the limit is dropped as a failure.
// - TLS: the peer's certificate is always verified (the system's authorities; in test builds
//   also the authority an endpoint_map entry names). Plain HTTP towards a host other than
//   loopback is sent, and last_warning() says so, for the caller to pass on as a warning.
// - Connections are kept open between requests to the same host, port and TLS flag until
//   close_all() (the run closes them at the end of each pass) or until the peer closes.
// - A proxy, when set, is an HTTP proxy (CONNECT); without one no proxy is used, whatever
//   the environment says.
//
// Login, password and proxy password are never part of an error or warning text.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

namespace net {

class http_client {
public:
    struct request {
        QByteArray method = QByteArrayLiteral("POST");
        QByteArray content_type = QByteArrayLiteral("application/x-www-form-urlencoded");
        QString path = QStringLiteral("/");
        QByteArray body;
        // The body from `text` in the character set `charset` ("ISO-8859-1", "UTF-8",
        // "windows-1252" ...); a character the set lacks becomes "?". False for a set this
        // client does not know (the body is then empty).
        bool load_body(const QString& text, const QByteArray& charset);
        QByteArray charset;  // as load_body was given it
        // Further headers after the authorisation, in order ({"Authorization", "Bearer ..."}
        // where no login is set); a name or value with CR or LF refuses the request.
        std::vector<std::pair<QByteArray, QByteArray>> headers;
    };

    struct answer {
        int status = 0;
        QString status_line;                                  // "HTTP/1.1 200 OK"
        std::vector<std::pair<QByteArray, QByteArray>> headers;  // as received, names as sent
        QByteArray raw;                                       // the body as received
        QString body;                                         // decoded
        QByteArray charset;                                   // the set it was decoded from
        QByteArray header(const QByteArray& name) const;      // first of that name, any case
    };

    struct proxy {
        QString host;  // empty: no proxy
        int port = 0;
        QString user, password;
    };

    http_client();
    ~http_client();
    http_client(const http_client&) = delete;
    http_client& operator=(const http_client&) = delete;

    // Basic authorisation sent with every request; both empty: none.
    void set_login(const QString& login, const QString& password);
    bool has_login() const;
    void set_proxy(const proxy& p);
    void set_timeouts(int connect_ms, int read_ms);
    int connect_ms() const { return connect_ms_; }
    int read_ms() const { return read_ms_; }
    void set_answer_limit(qint64 bytes) { limit_ = bytes; }
    qint64 answer_limit() const { return limit_; }
    // Off: every request says "Connection: close" and its connection ends with the answer.
    void set_keep_alive(bool on) { keep_alive_ = on; }

    std::optional<answer> send(const QString& host, int port, bool tls, const request& r);
    // Why the last send gave nothing ("" after an answer).
    const QString& last_error() const { return error_; }
    // The warning of the last send: plain HTTP towards a host other than loopback ("" else).
    const QString& last_warning() const { return warning_; }
    // The warning a request to host:port without TLS earns ("" for TLS or loopback).
    static QString plain_warning(const QString& host, int port, bool tls);
    static bool loopback(const QString& host);

    // Ends every connection kept open.
    void close_all();
    int open_connections() const;

    // The default limit of an answer's size.
    static constexpr qint64 default_limit = qint64(64) * 1024 * 1024;

    // The text of `bytes` in `charset` (ISO-8859-1 when empty or unknown).
    static QString decode(const QByteArray& bytes, const QByteArray& charset);
    static bool known_charset(const QByteArray& charset);

private:
    struct connection;
    std::optional<answer> exchange(connection& c, const QByteArray& head, const QByteArray& body, bool& sent_nothing);
    std::unique_ptr<connection> open(const QString& host, int port, bool tls);

    QString login_, password_;
    proxy proxy_;
    int connect_ms_ = 5000;
    int read_ms_ = 60000;
    qint64 limit_ = default_limit;
    bool keep_alive_ = true;
    QString error_, warning_;
    std::map<QString, std::unique_ptr<connection>> open_;
};

}  // namespace net
