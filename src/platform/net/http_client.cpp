/*
 * Sends one HTTP/1.1 request at a time over a plain or TLS socket and waits for the whole answer
 * while turning an event loop. send checks the input, builds the head, takes a kept connection
 * from open_ or has open make one, and passes both to exchange, which writes the request, works
 * out where the answer ends and decodes its body. A connection goes back to open_ only after a
 * complete answer that allows reuse. Failures come back as nullopt or null, with the reason in
 * error_.
 */
#include "platform/net/http_client.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTimer>
#include <QUrl>

#include "platform/net/endpoint_map.h"
#include "platform/xbase/code_page.h"

namespace net {

// The header only declares this type, which keeps the Qt socket classes out of it.
struct http_client::connection {
    QSslSocket socket;
    bool tls = false;
    bool reused = false;  // an earlier request went over it
};

namespace {

// page stands for the tables of xbase::code_page and qt for a converter found by name in Qt;
// unknown leaves the fallback to the caller.
enum class codec { latin1, utf8, page, qt, unknown };

struct charset_choice {
    codec kind = codec::unknown;
    const xbase::code_page* page = nullptr;
};

charset_choice choose(const QByteArray& name)
{
    // An empty name means Latin-1, so an answer that declares no character set is still decoded.
    // ASCII is a subset of Latin-1 and shares its branch.
    const QByteArray n = name.trimmed().toLower();
    if (n.isEmpty() || n == "iso-8859-1" || n == "iso8859-1" || n == "latin1" || n == "latin-1" || n == "l1" || n == "us-ascii" ||
        n == "ascii")
        return {codec::latin1};
    if (n == "utf-8" || n == "utf8")
        return {codec::utf8};
    if (n == "windows-1252" || n == "cp1252" || n == "1252")
        return {codec::page, &xbase::code_page::windows_1252()};
    if (n == "windows-1250" || n == "cp1250" || n == "1250")
        return {codec::page, &xbase::code_page::windows_1250()};
    // Qt is asked last, so the names listed above keep their own converters even where Qt knows
    // them too.
    if (QStringDecoder(n.constData()).isValid())
        return {codec::qt};
    return {};
}

// Waits for `done`, for the peer to close or fail, or for the deadline, turning an event
// loop meanwhile; true when `done` holds.
template <class Done>
bool wait_for(QSslSocket& s, const QDeadlineTimer& deadline, Done done)
{
    // What is waited for may already be there, and then no further signal would announce it.
    if (done())
        return true;
    if (deadline.hasExpired() || s.state() == QAbstractSocket::UnconnectedState)
        return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    // The loop is the context object of these connections, so they end with this call and the
    // lambda's references cannot outlive it.
    QObject::connect(&s, &QSslSocket::encrypted, &loop, check);
    QObject::connect(&s, &QSslSocket::connected, &loop, check);
    QObject::connect(&s, &QSslSocket::readyRead, &loop, check);
    // A close or an error ends the wait at once and does not let it run to the deadline.
    QObject::connect(&s, &QSslSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&s, &QSslSocket::errorOccurred, &loop, &QEventLoop::quit);
    timer.start(std::max<qint64>(1, deadline.remainingTime()));
    // Paint and timer events run meanwhile, but keys and clicks are left out, so they cannot call
    // back into the client from here.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Asked once more because the last bytes and the close can arrive together, with the close
    // ending the loop.
    return done();
}

bool host_usable(const QString& host)
{
    if (host.isEmpty())
        return false;
    // These characters would end the host part of an address or break the Host line: "a/b",
    // "user@a" and "a b" are all refused.
    for (const QChar c : host)
        if (c.unicode() <= 0x20 || c == u'/' || c == u'@' || c == u'\\' || c == u'?' || c == u'#' || c.unicode() == 0x7f)
            return false;
    return true;
}

// The path as a request line carries it: none of the line's separators, anything beyond
// ASCII percent-encoded; nothing when it holds a control character or a blank.
std::optional<QByteArray> request_target(const QString& path)
{
    // "sync.php?n=é" becomes "/sync.php?n=%C3%A9". ASCII is copied as it stands, so a "%20"
    // already in the path is not encoded twice, and an empty path becomes "/".
    QByteArray out;
    for (const QChar c : path) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
        if (c.unicode() < 0x80)
            out += char(c.unicode());
        else
            out += QString(c).toUtf8().toPercentEncoding();
    }
    if (!out.startsWith('/'))
        out.prepend('/');
    return out;
}

// The first line of that name wins, and an absent header gives an empty array. Splitting at the
// line feed leaves a carriage return on each line, which trimmed() removes.
QByteArray header_of(const QByteArray& head, const QByteArray& name)
{
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// Chunked body: its end when the chunks are complete (-1 while more is to come, -2 when
// they cannot be read), `body` then holds the data.
qsizetype chunked_end(const QByteArray& in, qsizetype from, QByteArray* body)
{
    // Take "5\r\nhello\r\n0\r\n\r\n" from 0: the size line ends at 1, the chunk needs 1 + 2 + 5 +
    // 2 = 10 bytes and the next one starts at 10. There the size is 0, its line ends at 11, the
    // empty line stands at 13, and the result is 15.
    qsizetype at = from;
    for (;;) {
        const qsizetype eol = in.indexOf("\r\n", at);
        if (eol < 0)
            return -1;
        QByteArray size_text = in.mid(at, eol - at);
        // A chunk extension after a semicolon is ignored: "1a;x=y" is read as hexadecimal 1a, 26
        // bytes.
        if (const qsizetype semi = size_text.indexOf(';'); semi >= 0)
            size_text.truncate(semi);
        bool ok = false;
        const qint64 size = size_text.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return -2;
        if (size == 0) {
            const qsizetype end = in.indexOf("\r\n", eol + 2);  // trailers end with an empty line
            if (end < 0)
                return -1;
            if (end == eol + 2)
                return end + 2;
            // The line after the zero chunk was not empty, so trailer fields follow and the body
            // ends behind the first blank line.
            const qsizetype blank = in.indexOf("\r\n\r\n", eol + 2);
            return blank < 0 ? -1 : blank + 4;
        }
        if (in.size() < eol + 2 + size + 2)
            return -1;
        if (body)
            body->append(in.constData() + eol + 2, size);
        at = eol + 2 + size + 2;
    }
}

// The character set the answer declares: its content type's, else an XML declaration's.
QByteArray declared_charset(const QByteArray& content_type, const QByteArray& body)
{
    const QByteArray lower = content_type.toLower();
    // The search runs on the lower-case copy, but the value is cut from the original: 'text/xml;
    // Charset="UTF-8"; x=1' gives UTF-8. A charset parameter decides even when its value is empty;
    // the XML declaration is then not consulted.
    if (const qsizetype at = lower.indexOf("charset="); at >= 0) {
        QByteArray cs = content_type.mid(at + 8);
        if (const qsizetype semi = cs.indexOf(';'); semi >= 0)
            cs.truncate(semi);
        cs = cs.trimmed();
        if (cs.startsWith('"') && cs.endsWith('"') && cs.size() >= 2)
            cs = cs.mid(1, cs.size() - 2);
        return cs;
    }
    if (body.startsWith("<?xml")) {
        const qsizetype end = body.indexOf("?>");
        // Without a closing "?>" the search is limited to the first 200 bytes.
        const QByteArray decl = body.left(end < 0 ? 200 : end);
        if (const qsizetype at = decl.indexOf("encoding="); at >= 0 && at + 9 < decl.size()) {
            // The character after "encoding=" is the opening quote, and the value runs to the next
            // quote of the same kind. An unquoted value is ignored.
            const char quote = decl[at + 9];
            const qsizetype close = decl.indexOf(quote, at + 10);
            if ((quote == '"' || quote == '\'') && close > 0)
                return decl.mid(at + 10, close - at - 10);
        }
    }
    return {};
}

}  // namespace

// An empty name counts as known, because choose maps it to Latin-1.
bool http_client::known_charset(const QByteArray& charset) { return choose(charset).kind != codec::unknown; }

QString http_client::decode(const QByteArray& bytes, const QByteArray& charset)
{
    const charset_choice c = choose(charset);
    switch (c.kind) {
    case codec::utf8:
        return QString::fromUtf8(bytes);
    case codec::page:
        return c.page->decode(bytes);
    case codec::qt: {
        QStringDecoder d(charset.trimmed().constData());
        return d.decode(bytes);
    }
    case codec::latin1:
    case codec::unknown:
        break;
    }
    // Latin-1 gives every byte a character, so this fallback cannot fail whatever the bytes are.
    return QString::fromLatin1(bytes);
}

bool http_client::request::load_body(const QString& text, const QByteArray& set)
{
    // The name is only recorded: send does not add it to the Content-Type header, so a caller who
    // wants the peer to see it puts it into content_type.
    charset = set;
    body.clear();
    const charset_choice c = choose(set);
    switch (c.kind) {
    case codec::latin1:
        body = text.toLatin1();  // beyond Latin-1: "?"
        return true;
    case codec::utf8:
        body = text.toUtf8();
        return true;
    case codec::page:
        body = c.page->encode(text);
        return true;
    case codec::qt: {
        QStringEncoder e(set.trimmed().constData(), QStringEncoder::Flag::Default);
        body = e.encode(text);
        return true;
    }
    case codec::unknown:
        break;
    }
    return false;
}

QByteArray http_client::answer::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// Constructor and destructor are defined here because open_ holds unique_ptrs to connection, which
// is a complete type only in this file.
http_client::http_client() = default;
http_client::~http_client() { close_all(); }

void http_client::set_login(const QString& login, const QString& password)
{
    login_ = login;
    password_ = password;
}

bool http_client::has_login() const { return !login_.isEmpty() || !password_.isEmpty(); }

void http_client::set_proxy(const proxy& p) { proxy_ = p; }

void http_client::set_timeouts(int connect_ms, int read_ms)
{
    // At least 1 ms: a QDeadlineTimer of 0 has expired from the start, and one of -1 never
    // expires.
    connect_ms_ = std::max(1, connect_ms);
    read_ms_ = std::max(1, read_ms);
}

bool http_client::loopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

QString http_client::plain_warning(const QString& host, int port, bool tls)
{
    if (tls || loopback(host))
        return {};
    return QStringLiteral("The connection to %1:%2 is not encrypted (TLS is off): what it sends, the login too, can be read on the way.")
        .arg(host)
        .arg(port);
}

void http_client::close_all()
{
    for (auto& [key, c] : open_)
        c->socket.abort();
    open_.clear();
}

int http_client::open_connections() const { return int(open_.size()); }

std::unique_ptr<http_client::connection> http_client::open(const QString& host, int port, bool tls)
{
    auto c = std::make_unique<connection>();
    c->tls = tls;
    QSslSocket& s = c->socket;
    // NoProxy is set explicitly, since a socket otherwise follows the application's default proxy.
    if (proxy_.host.trimmed().isEmpty())
        s.setProxy(QNetworkProxy::NoProxy);
    else
        s.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy_.host.trimmed(), quint16(proxy_.port), proxy_.user, proxy_.password));
    QString to_host = host;
    int to_port = port;
    // Only the address dialled changes. Error texts go on naming the host and port the caller
    // asked for.
    const std::optional<endpoint_map::target> mapped = endpoint_map::find(host, port);
    if (mapped) {
        to_host = QStringLiteral("127.0.0.1");
        to_port = mapped->port;
    }
    if (tls) {
        s.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (mapped && !mapped->ca_file.isEmpty()) {
            QSslConfiguration conf = s.sslConfiguration();
            // Added to the socket's existing authorities, on this one socket's configuration and
            // not on the default one.
            conf.addCaCertificates(QSslCertificate::fromPath(mapped->ca_file));
            s.setSslConfiguration(conf);
        }
        // The third argument is the name the certificate is checked against: the original host,
        // even when the socket goes to 127.0.0.1.
        s.connectToHostEncrypted(to_host, quint16(to_port), host);
    } else {
        s.connectToHost(to_host, quint16(to_port));
    }
    const QDeadlineTimer deadline(connect_ms_);
    // With TLS the connected state comes before the handshake, so only isEncrypted() means ready.
    const bool up = wait_for(s, deadline, [&] { return tls ? s.isEncrypted() : s.state() == QAbstractSocket::ConnectedState; });
    if (!up) {
        // UnknownSocketError is the value of a socket that has reported no error, so here it means
        // that the time ran out.
        const bool timed_out = s.error() == QAbstractSocket::UnknownSocketError || s.error() == QAbstractSocket::SocketTimeoutError;
        error_ = timed_out ? QStringLiteral("no connection to %1:%2 within %3 s").arg(host).arg(port).arg(connect_ms_ / 1000.0)
                           : QStringLiteral("no connection to %1:%2: %3").arg(host).arg(port).arg(s.errorString());
        s.abort();
        return nullptr;
    }
    return c;
}

std::optional<http_client::answer> http_client::send(const QString& host_in, int port, bool tls, const request& r)
{
    error_.clear();
    warning_.clear();
    const QString host = host_in.trimmed();
    // All checks come before a connection is taken or opened, so a refused request puts nothing on
    // the wire.
    if (!host_usable(host) || port <= 0 || port > 65535) {
        error_ = QStringLiteral("\"%1\" port %2 is no host to send to").arg(host).arg(port);
        return std::nullopt;
    }
    const std::optional<QByteArray> target = request_target(r.path.trimmed());
    if (!target) {
        error_ = QStringLiteral("the path \"%1\" holds a blank or a control character").arg(r.path.trimmed());
        return std::nullopt;
    }
    for (const char ch : r.method + r.content_type)
        if (uchar(ch) < 0x20 || ch == 0x7f) {
            error_ = QStringLiteral("the request's method or content type holds a control character");
            return std::nullopt;
        }
    // A line break inside a name or value would start a header line of its own, and a colon in the
    // name would move the point where it ends.
    for (const auto& [name, value] : r.headers)
        if (name.isEmpty() || name.contains('\r') || name.contains('\n') || name.contains(':') || value.contains('\r') ||
            value.contains('\n')) {
            error_ = QStringLiteral("A header holds a line break");
            return std::nullopt;
        }
    warning_ = plain_warning(host, port, tls);

    QByteArray head = r.method + ' ' + *target + " HTTP/1.1\r\nHost: " + QUrl::toAce(host);
    // The default port is left out: 443 with TLS gives "Host: example.org", 8443 gives "Host:
    // example.org:8443".
    if (port != (tls ? 443 : 80))
        head += ':' + QByteArray::number(port);
    head += "\r\n";
    if (!r.content_type.isEmpty())
        head += "Content-Type: " + r.content_type + "\r\n";
    // A POST or PUT with an empty body still says "Content-Length: 0", so the peer knows that
    // nothing follows.
    if (!r.body.isEmpty() || r.method == "POST" || r.method == "PUT")
        head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    if (has_login()) {
        QByteArray pair = (login_ + u':' + password_).toUtf8();
        head += "Authorization: Basic " + pair.toBase64() + "\r\n";
        pair.fill('\0');
    }
    for (const auto& [name, value] : r.headers)
        head += name + ": " + value + "\r\n";
    head += keep_alive_ ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";

    // "Example.org" on 443 with TLS gives "example.org:443s". The suffix keeps plain and TLS
    // connections to one port apart.
    const QString key = host.toLower() + u':' + QString::number(port) + (tls ? QStringLiteral("s") : QString());
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<connection> c;
        if (auto it = open_.find(key); it != open_.end()) {
            // The connection leaves the map while it is in use, so open_ owns only idle ones and
            // every early return below destroys this one.
            c = std::move(it->second);
            open_.erase(it);
            if (c->socket.state() != QAbstractSocket::ConnectedState)
                c.reset();
        }
        if (!c)
            c = open(host, port, tls);
        if (!c)
            return std::nullopt;
        bool sent_nothing = false;
        std::optional<answer> a = exchange(*c, head, r.body, sent_nothing);
        if (!a) {
            c->socket.abort();
            // a kept connection the peer had closed meanwhile: once more on a new one
            if (sent_nothing && c->reused && attempt == 0)
                continue;
            return std::nullopt;
        }
        const QByteArray conn = a->header("Connection").toLower();
        // HTTP/1.0 closes by default, so its connections are not kept. An answer that ended with
        // the close is ruled out by the socket state, since exchange has aborted it.
        const bool keep = keep_alive_ && !conn.contains("close") && !a->status_line.startsWith(u"HTTP/1.0") &&
                          c->socket.state() == QAbstractSocket::ConnectedState;
        if (keep) {
            c->reused = true;
            open_[key] = std::move(c);
        } else {
            c->socket.abort();
        }
        return a;
    }
    return std::nullopt;
}

std::optional<http_client::answer> http_client::exchange(connection& c, const QByteArray& head, const QByteArray& body,
                                                         bool& sent_nothing)
{
    QSslSocket& s = c.socket;
    // What write() leaves in the socket's buffer goes out while wait_for turns the event loop. The
    // read time starts here, so it covers that sending too.
    s.write(head);
    s.write(body);
    const QDeadlineTimer deadline(read_ms_);
    QByteArray in;
    qsizetype head_end = -1;
    // The ways an answer's body can end: at once, after a given length, after the last chunk, or
    // when the peer closes. The last applies when the head says nothing else.
    enum class framing { none, length, chunked, close } frame = framing::close;
    qint64 length = 0;
    qsizetype body_end = -1;
    bool too_big = false, unreadable = false;
    // Runs on each arrival of data and can be called again at any point: the head is parsed once,
    // when head_end is first found, and later calls only look for the end of the body.
    const auto complete = [&] {
        in += s.readAll();
        if (head_end < 0) {
            head_end = in.indexOf("\r\n\r\n");
            // an interim answer ("100 Continue") goes before the real one
            while (head_end >= 0 && in.startsWith("HTTP/1.1 1")) {
                in.remove(0, head_end + 4);
                head_end = in.indexOf("\r\n\r\n");
            }
            if (head_end < 0) {
                // A head that has not ended after 64 KiB is given up. Returning true stops the
                // wait, and too_big turns the result into a failure.
                too_big = in.size() > 64 * 1024;
                return too_big;
            }
            const QByteArray h = in.left(head_end);
            // In "HTTP/1.1 204 No Content" the status stands at offset 9.
            const int status = h.mid(9, 3).toInt();
            // Chunked is tested first because it overrides a Content-Length sent with it.
            if (header_of(h, "Transfer-Encoding").toLower().contains("chunked"))
                frame = framing::chunked;
            else if (const QByteArray l = header_of(h, "Content-Length"); !l.isEmpty()) {
                bool ok = false;
                length = l.toLongLong(&ok);
                frame = ok && length >= 0 ? framing::length : framing::close;
                unreadable = !ok || length < 0;
            } else if (status == 204 || status == 304)
                frame = framing::none;
        }
        const qsizetype from = head_end + 4;
        // The 64 KiB on top leave room for chunk size lines; the exact limit is applied to the
        // finished body. An announced length over the limit fails before the body is read.
        if (in.size() - from > limit_ + 64 * 1024 || (frame == framing::length && length > limit_)) {
            too_big = true;
            return true;
        }
        switch (frame) {
        case framing::none:
            body_end = from;
            return true;
        case framing::length:
            if (in.size() >= from + length)
                body_end = from + length;
            return body_end >= 0;
        case framing::chunked: {
            // Each call walks the chunks again from the start, so no body is collected yet: parts
            // would be appended repeatedly.
            const qsizetype end = chunked_end(in, from, nullptr);
            unreadable = end == -2;
            if (end >= 0)
                body_end = end;
            return end != -1;
        }
        case framing::close:
            // Never complete by itself: only the peer's close ends such an answer, and the loop
            // below notices it by the socket state.
            return false;
        }
        return false;
    };
    while (!complete() && !unreadable) {
        if (!wait_for(s, deadline, complete))
            if (deadline.hasExpired() || s.state() != QAbstractSocket::ConnectedState)
                break;
    }
    if (head_end < 0 || body_end < 0)
        in += s.readAll();
    // True only when the peer gave not one byte and time was left. send then tries again, provided
    // the connection had served a request before.
    sent_nothing = in.isEmpty() && !deadline.hasExpired();
    if (too_big) {
        error_ = QStringLiteral("the answer is longer than %1 bytes").arg(limit_);
        return std::nullopt;
    }
    const bool closed = s.state() != QAbstractSocket::ConnectedState;
    // An answer that runs to the close is whole only once the socket is closed; if it is still
    // connected here, the time ran out in the middle.
    if (head_end < 0 || unreadable || (frame != framing::close && body_end < 0) || (frame == framing::close && !closed)) {
        if (unreadable)
            error_ = QStringLiteral("the answer cannot be read");
        else if (deadline.hasExpired())
            error_ = QStringLiteral("no whole answer within %1 s").arg(read_ms_ / 1000.0);
        else
            error_ = in.isEmpty() ? QStringLiteral("the peer closed the connection without an answer")
                                  : QStringLiteral("the peer closed the connection before the answer was whole");
        return std::nullopt;
    }
    answer a;
    const QByteArray h = in.left(head_end);
    const QList<QByteArray> lines = h.split('\n');
    a.status_line = QString::fromLatin1(lines.value(0)).trimmed();
    // The second word of "HTTP/1.1 200 OK" is 200; one that is no number gives 0.
    a.status = a.status_line.section(u' ', 1, 1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            a.headers.emplace_back(lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype from = head_end + 4;
    // The chunks are known to be complete now, so this second walk gathers their data without the
    // size lines.
    if (frame == framing::chunked)
        chunked_end(in, from, &a.raw);
    else if (frame == framing::close)
        a.raw = in.mid(from);
    else
        a.raw = in.mid(from, body_end - from);
    // The wait let up to 64 KiB more through, so a body read to the close can still be over the
    // limit here.
    if (a.raw.size() > limit_) {
        error_ = QStringLiteral("the answer is longer than %1 bytes").arg(limit_);
        return std::nullopt;
    }
    // The aborted socket is no longer connected, which keeps send from putting it back into open_.
    if (frame == framing::close)
        s.abort();
    // The declaration may stand in the body itself, so the charset is looked up once raw is
    // complete and before it is decoded.
    a.charset = declared_charset(a.header("Content-Type"), a.raw);
    a.body = decode(a.raw, a.charset);
    return a;
}

}  // namespace net
