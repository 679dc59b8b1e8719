#include "platform/net/tcp_listener.h"

#include <exception>

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace net {

namespace {

class bytes_reply : public reply_job {
public:
    explicit bytes_reply(QByteArray b) : b_(std::move(b)) {}
    bool next(QByteArray& out) override
    {
        out += b_;
        return false;
    }

private:
    QByteArray b_;
};

// The request as it may appear in a log line: printable ASCII, the rest escaped.
QString loggable(const QByteArray& request)
{
    QString s;
    for (char c : request.left(64)) {
        const auto u = static_cast<unsigned char>(c);
        s += (u >= 0x20 && u < 0x7f) ? QString(QChar(u)) : QStringLiteral("\\x%1").arg(u, 2, 16, QChar(u'0'));
    }
    return s;
}

}  // namespace

std::unique_ptr<reply_job> ready_reply(QByteArray bytes)
{
    return std::make_unique<bytes_reply>(std::move(bytes));
}

tcp_listener::tcp_listener(handler answer, QObject* parent) : QObject(parent), answer_(std::move(answer))
{
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, [this] {
        if (job_)
            return;  // the answer under way starts the idle time again when it ends
        const auto idle = std::chrono::steady_clock::now() - answered_at_;
        const auto left = std::chrono::milliseconds(opts_.idle_ms) - std::chrono::duration_cast<std::chrono::milliseconds>(idle);
        if (left.count() > 0)
            idle_.start(int(left.count()));
        else
            drop_client();
    });
}

void tcp_listener::note_answer()
{
    answered_at_ = std::chrono::steady_clock::now();
    if (!idle_.isActive())
        idle_.start(opts_.idle_ms);
}

tcp_listener::~tcp_listener()
{
    close();
}

bool tcp_listener::parse_allow_list(const QString& text, QList<QHostAddress>& out, QString* bad_entry)
{
    out.clear();
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        QHostAddress a;
        if (!a.setAddress(part)) {
            if (bad_entry)
                *bad_entry = part;
            return false;
        }
        out << a;
    }
    return true;
}

bool tcp_listener::listen(const listener_options& options, QString* error)
{
    close();
    opts_ = options;
    if (opts_.port < 0 || opts_.port > 65535) {
        if (error)
            *error = QStringLiteral("port %1 is not a TCP port").arg(opts_.port);
        return false;
    }
    server_ = new QTcpServer(this);
    server_->setListenBacklogSize(opts_.backlog);
    connect(server_, &QTcpServer::newConnection, this, &tcp_listener::on_new_connection);
    if (!server_->listen(opts_.address, quint16(opts_.port))) {
        if (error)
            *error = QStringLiteral("cannot listen on %1 port %2: %3")
                         .arg(opts_.address.toString()).arg(opts_.port).arg(server_->errorString());
        delete server_;
        server_ = nullptr;
        return false;
    }
    return true;
}

void tcp_listener::close()
{
    for (const QPointer<QTcpSocket>& s : waiting_)
        if (s) {
            s->disconnect(this);
            s->abort();
            s->deleteLater();
        }
    waiting_.clear();
    drop_client();
    if (server_) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
}

bool tcp_listener::is_listening() const
{
    return server_ && server_->isListening();
}

int tcp_listener::port() const
{
    return server_ ? int(server_->serverPort()) : 0;
}

bool tcp_listener::allowed(const QHostAddress& peer) const
{
    if (opts_.allow.isEmpty())
        return true;
    for (const QHostAddress& a : opts_.allow)
        if (a.isEqual(peer, QHostAddress::TolerantConversion))
            return true;
    return false;
}

void tcp_listener::on_new_connection()
{
    // Qt goes on accepting within one notification even after pauseAccepting, so every
    // connection handed over here is kept: served now, or queued behind the client.
    while (server_ && server_->hasPendingConnections()) {
        QTcpSocket* s = server_->nextPendingConnection();
        if (!allowed(s->peerAddress())) {
            // closed before it is told: a listener that fails leaves no socket open
            const QString peer = s->peerAddress().toString();
            s->abort();
            s->deleteLater();
            emit refused(peer);
            continue;
        }
        // A waiting peer cannot fill memory: the socket stops reading at the limit.
        s->setReadBufferSize(opts_.read_limit);
        if (client_ || !waiting_.empty()) {
            waiting_.emplace_back(s);
            // A peer that gives up while it waits leaves the queue at once.
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                std::erase(waiting_, QPointer<QTcpSocket>(s));
                s->disconnect(this);
                s->deleteLater();
            });
            continue;
        }
        serve(s);
    }
    // One client at a time: further connections wait in the backlog until this one ends.
    if (server_ && client_)
        server_->pauseAccepting();
}

void tcp_listener::serve(QTcpSocket* s)
{
    client_ = s;
    // Replies are written whole steps at a time: each goes out at once, not held back
    // behind an unacknowledged one.
    s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(s, &QTcpSocket::readyRead, this, &tcp_listener::on_ready_read);
    connect(s, &QTcpSocket::disconnected, this, &tcp_listener::on_disconnected);
    answered_at_ = std::chrono::steady_clock::now();
    idle_.start(opts_.idle_ms);
    emit client_changed(true);
    // What a queued peer sent while it waited is its first request.
    if (s->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &tcp_listener::on_ready_read);
}

void tcp_listener::serve_next_waiting()
{
    while (!client_ && !waiting_.empty()) {
        QPointer<QTcpSocket> s = waiting_.front();
        waiting_.pop_front();
        if (!s)
            continue;
        s->disconnect(this);
        if (s->state() != QAbstractSocket::ConnectedState) {  // closed by its peer: skipped
            s->deleteLater();
            continue;
        }
        serve(s);
    }
}

void tcp_listener::on_ready_read()
{
    if (!client_)
        return;
    while (client_ && client_->bytesAvailable() > 0) {
        const QByteArray request = client_->read(opts_.read_limit);
        if (request.isEmpty())
            break;
        if (int(queue_.size()) < opts_.queue_limit)
            queue_.push_back(request);
    }
    // The idle time is not restarted here: only an answered request counts, so bytes that
    // make no request keep nobody waiting longer.
    start_next(true);
}

void tcp_listener::start_next(bool now)
{
    while (!job_ && !queue_.empty() && client_) {
        current_request_ = queue_.front();
        queue_.pop_front();
        try {
            job_ = answer_(current_request_);
        } catch (const std::exception& e) {
            emit failed(QStringLiteral("request \"%1\": %2").arg(loggable(current_request_), QString::fromUtf8(e.what())));
            drop_client();
            return;
        }
    }
    if (job_ && !step_pending_) {
        step_pending_ = true;
        // The first step of a reply to a request that just arrived runs at once, unless a
        // step ran in this turn already: Qt hands over every socket that became ready in
        // one go, and a crowd of peers that reset after asking would otherwise have each
        // next client's first step run within the same turn. The others run between events.
        if (now && !stepped_this_turn_)
            run_step();
        else
            QTimer::singleShot(0, this, &tcp_listener::run_step);
    }
}

void tcp_listener::note_step()
{
    if (stepped_this_turn_)
        return;
    stepped_this_turn_ = true;
    QTimer::singleShot(0, this, [this] { stepped_this_turn_ = false; });
}

void tcp_listener::run_step()
{
    step_pending_ = false;
    if (!job_ || !client_) {
        job_.reset();
        return;
    }
    note_step();
    QByteArray out;
    bool more = false;
    try {
        more = job_->next(out);
    } catch (const std::exception& e) {
        emit failed(QStringLiteral("request \"%1\": %2").arg(loggable(current_request_), QString::fromUtf8(e.what())));
        drop_client();
        return;
    }
    if (!out.isEmpty()) {
        // Sent in this turn of the event loop (a short reply leaves with the request's
        // arrival); the socket keeps what the peer cannot take yet.
        const QPointer<QTcpSocket> writing = client_;
        client_->write(out);
        client_->flush();
        if (client_ != writing || !client_)
            return;  // the connection broke while sending and was dropped
        if (client_->bytesToWrite() > opts_.output_limit) {
            emit failed(QStringLiteral("connection from %1 closed: %2 bytes of replies not taken by the peer "
                                       "(at most %3); request \"%4\"")
                            .arg(client_->peerAddress().toString())
                            .arg(client_->bytesToWrite())
                            .arg(opts_.output_limit)
                            .arg(loggable(current_request_)));
            drop_client();
            return;
        }
    }
    if (!more) {
        job_.reset();
        note_answer();
    }
    start_next(false);
}

void tcp_listener::on_disconnected()
{
    drop_client();
}

void tcp_listener::drop_client()
{
    idle_.stop();
    job_.reset();
    queue_.clear();
    if (client_) {
        QTcpSocket* s = client_;
        client_ = nullptr;
        s->disconnect(this);
        s->abort();
        s->deleteLater();
        emit client_changed(false);
    }
    serve_next_waiting();
    if (!client_ && server_ && server_->isListening())
        server_->resumeAccepting();
}

}  // namespace net
