/*
 * Turns messages into tab-separated text lines and back, and runs both ends of the conversation
 * over TCP. A client call connects, writes one encoded line, then collects bytes until a line
 * other than a status message decodes, all against one deadline that starts after connecting. The
 * server accepts on its own thread, hands each decoded request to the handler and plays the
 * returned steps in order. Both ends keep unread bytes in a local buffer, since a read may stop in
 * the middle of a line or hold several.
 */
#include "platform/devices/line_protocol.h"

#include <future>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace devices::wire {

// Overwrites a field that is already there, so a message built through set() holds each name once
// and keeps the order of first setting.
message& message::set(const QString& name, const QByteArray& value)
{
    for (auto& [n, v] : fields)
        if (n == name) {
            v = value;
            return *this;
        }
    fields.emplace_back(name, value);
    return *this;
}

bool message::has(const QString& name) const
{
    for (const auto& f : fields)
        if (f.first == name)
            return true;
    return false;
}

// A decoded line may repeat a name; the first one wins here. An absent field and an empty one look
// the same, so has() is needed to tell them apart.
QByteArray message::bytes(const QString& name) const
{
    for (const auto& [n, v] : fields)
        if (n == name)
            return v;
    return {};
}

long long message::number(const QString& name, long long fallback) const
{
    bool ok = false;
    // Absent, empty and malformed values such as "12x" all give the fallback.
    const long long v = bytes(name).toLongLong(&ok);
    return ok ? v : fallback;
}

QByteArray encode(const message& m)
{
    QByteArray line = m.kind.toUtf8().toPercentEncoding();
    // Percent-encoding turns a tab, a newline or "=" inside a name or value into %09, %0A or %3D,
    // so the bare characters can only be separators. Kind "pay" with note "a b" becomes "pay", a
    // tab, "note=a%20b" and the newline.
    for (const auto& [n, v] : m.fields)
        line += '\t' + n.toUtf8().toPercentEncoding() + '=' + v.toPercentEncoding();
    return line + '\n';
}

std::optional<message> decode(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty() || line.size() > max_line)
        return std::nullopt;
    const QList<QByteArray> parts = line.split('\t');
    message m(QString::fromUtf8(QByteArray::fromPercentEncoding(parts[0])));
    if (m.kind.isEmpty())
        return std::nullopt;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype eq = parts[i].indexOf('=');
        // Splits at the first "=": "a=" is a field with an empty value, while "a", "=5" and the
        // empty part between two tabs make the whole line invalid.
        if (eq <= 0)
            return std::nullopt;
        m.fields.emplace_back(QString::fromUtf8(QByteArray::fromPercentEncoding(parts[i].left(eq))),
                              QByteArray::fromPercentEncoding(parts[i].mid(eq + 1)));
    }
    return m;
}

// --- client -----------------------------------------------------------------------------

line_client::line_client(QString host, int port, int connect_ms)
    : host_(std::move(host)), port_(port), connect_ms_(connect_ms)
{
}

line_client::~line_client()
{
    if (socket_)
        socket_->abort();
}

bool line_client::connect_now()
{
    socket_ = std::make_unique<QTcpSocket>();
    socket_->connectToHost(host_, static_cast<quint16>(port_));
    if (socket_->waitForConnected(connect_ms_))
        return true;
    failure_ = failure::connect;
    error_ = socket_->errorString();
    socket_.reset();
    return false;
}

std::optional<message> line_client::call(const message& request, int answer_ms,
                                         const std::function<void(const message&)>& status)
{
    failure_ = failure::none;
    error_.clear();
    // One connection per call: a device that dropped the last one is met afresh.
    if (!connect_now())
        return std::nullopt;
    const QByteArray out = encode(request);
    socket_->write(out);
    // Started after connecting, so a call may take up to connect_ms_ for the connection and then
    // answer_ms for writing and answering together.
    QElapsedTimer clock;
    clock.start();
    while (socket_->bytesToWrite() > 0) {
        // Kept at 1 ms or more, because Qt takes -1 as waiting without limit.
        if (!socket_->waitForBytesWritten(std::max<int>(1, answer_ms - int(clock.elapsed())))) {
            failure_ = socket_->state() == QAbstractSocket::ConnectedState ? failure::timeout : failure::dropped;
            error_ = socket_->errorString();
            socket_.reset();
            return std::nullopt;
        }
    }
    QByteArray pending;
    for (;;) {
        const qsizetype nl = pending.indexOf('\n');
        if (nl >= 0) {
            auto m = decode(pending.left(nl));
            pending.remove(0, nl + 1);
            if (!m) {
                failure_ = failure::garbled;
                error_ = QStringLiteral("the device sent a line that is no message");
                break;
            }
            if (m->kind == u"status") {
                // The callback runs while this call still uses socket_, so it must not start
                // another call on the same client. Status messages do not extend the deadline.
                if (status)
                    status(*m);
                continue;
            }
            socket_->disconnectFromHost();
            socket_.reset();
            return m;
        }
        // Catches a line that never ends before it fills the memory; decode() applies the same
        // limit to finished lines.
        if (pending.size() > max_line) {
            failure_ = failure::garbled;
            error_ = QStringLiteral("the device sent a line that is too long");
            break;
        }
        const qint64 left = answer_ms - clock.elapsed();
        if (left <= 0) {
            failure_ = failure::timeout;
            error_ = QStringLiteral("no answer within %1 ms").arg(answer_ms);
            break;
        }
        // Bytes that already arrived are read first, since waitForReadyRead() waits for new ones.
        if (socket_->bytesAvailable() == 0 && !socket_->waitForReadyRead(int(left))) {
            if (socket_->state() != QAbstractSocket::ConnectedState) {
                failure_ = failure::dropped;
                error_ = QStringLiteral("the device closed the connection");
                break;
            }
            continue;   // the deadline is judged at the top
        }
        pending += socket_->readAll();
    }
    socket_->abort();
    socket_.reset();
    return std::nullopt;
}

// --- server -----------------------------------------------------------------------------

line_server::line_server(handler h) : handler_(std::move(h)) {}

line_server::~line_server() { stop(); }

bool line_server::start(int port, QString* error)
{
    stop();
    stopping_ = false;
    wanted_port_ = port;
    std::promise<QString> started;
    auto ready = started.get_future();
    // The thread uses the promise by reference, so start() must not leave before ready.get() has
    // returned. The server and its sockets are created inside the thread because they have to be
    // used in the thread they belong to.
    thread_ = std::thread([this, &started] {
        QTcpServer server;
        if (!server.listen(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(wanted_port_))) {
            started.set_value(server.errorString());
            return;
        }
        // Stored before the promise is fulfilled, so port() already gives the real number when
        // start() returns, also for a requested port of 0.
        port_ = server.serverPort();
        started.set_value({});
        while (!stopping_) {
            // The short wait bounds how long stop() has to wait for an idle server.
            if (!server.waitForNewConnection(50))
                continue;
            std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
            if (s)
                serve(*s);
        }
    });
    const QString problem = ready.get();
    if (!problem.isEmpty()) {
        thread_.join();
        if (error)
            *error = problem;
        return false;
    }
    return true;
}

void line_server::stop()
{
    // May be called repeatedly, but not from the handler, which runs on the very thread joined
    // here.
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    port_ = 0;
}

void line_server::serve(QTcpSocket& s)
{
    QByteArray pending;
    while (!stopping_) {
        const qsizetype nl = pending.indexOf('\n');
        if (nl < 0) {
            if (pending.size() > max_line)
                return;
            if (s.bytesAvailable() == 0 && !s.waitForReadyRead(50)) {
                if (s.state() != QAbstractSocket::ConnectedState)
                    return;
                continue;
            }
            pending += s.readAll();
            continue;
        }
        auto request = decode(pending.left(nl));
        pending.remove(0, nl + 1);
        if (!request)
            return;
        for (const step& st : handler_(*request)) {
            // Sleeps in slices so that stop() is noticed: 25 ms become 10, 10 and 5.
            for (int waited = 0; waited < st.delay_ms && !stopping_; waited += 10)
                QThread::msleep(static_cast<unsigned long>(std::min(10, st.delay_ms - waited)));
            // Checked before sending, so a step with both drop and a message sends nothing.
            if (st.drop) {
                s.abort();
                return;
            }
            if (st.send) {
                s.write(encode(*st.send));
                s.flush();
                // No event loop runs in this thread, so the bytes are pushed out by waiting here;
                // a failed wait gives up on the rest.
                while (s.bytesToWrite() > 0 && s.waitForBytesWritten(1000)) {
                }
            }
        }
    }
}

}  // namespace devices::wire
