/*
 * Wraps a QSslSocket for blocking use, both for plain TCP and for TLS. A connect starts with a new
 * socket object, so no state or buffered bytes of an earlier connection remain. Sending waits
 * until the bytes have left the buffer, and receiving finds the end of a message by a pause. The
 * error fields are set by failed connects, not by send or recv, which report through their
 * results.
 */
#include "engines/sync/hw_socket.h"

#include <QDeadlineTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include "platform/net/endpoint_map.h"

namespace engines::sync {

hw_socket::hw_socket() = default;
hw_socket::~hw_socket() { disconnect(); }

void hw_socket::fail()
{
    error_ = s_ ? int(s_->error()) : -1;
    error_text_ = s_ ? s_->errorString() : QString();
    // A wait can fail without the socket having set an error; that is reported as a time-out, so
    // the caller has a number and a text to show.
    if (s_ && s_->error() == QAbstractSocket::UnknownSocketError) {
        error_ = int(QAbstractSocket::SocketTimeoutError);
        error_text_ = QStringLiteral("Connection timed out");
    }
}

bool hw_socket::connect()
{
    disconnect();
    error_ = -1;
    error_text_.clear();
    s_ = std::make_unique<QSslSocket>();
    // Checked before the cast to quint16, which would turn 65536 into 0.
    if (port_ <= 0 || port_ > 65535 || host_.isEmpty()) {
        error_ = int(QAbstractSocket::HostNotFoundError);
        error_text_ = QStringLiteral("No host or port");
        return false;
    }
    // a test or demo build may send this endpoint to loopback; the certificate is still
    // checked against the host's name
    QString to_host = host_;
    int to_port = port_;
    const std::optional<net::endpoint_map::target> mapped = net::endpoint_map::find(host_, port_);
    if (mapped) {
        to_host = QStringLiteral("127.0.0.1");
        to_port = mapped->port;
    }
    if (tls_) {
        s_->setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (mapped && !mapped->ca_file.isEmpty()) {
            QSslConfiguration conf = s_->sslConfiguration();
            conf.addCaCertificates(QSslCertificate::fromPath(mapped->ca_file));
            s_->setSslConfiguration(conf);
        }
        // The third argument is the name the certificate is checked against. It stays the
        // configured host even when the connection itself goes to 127.0.0.1.
        s_->connectToHostEncrypted(to_host, quint16(to_port), host_);
        if (!s_->waitForEncrypted(connect_ms_)) {
            // The error is read before the abort, while the socket still has it.
            fail();
            s_->abort();
            return false;
        }
    } else {
        s_->connectToHost(to_host, quint16(to_port));
        if (!s_->waitForConnected(connect_ms_)) {
            fail();
            s_->abort();
            return false;
        }
    }
    return true;
}

void hw_socket::disconnect()
{
    if (!s_)
        return;
    // abort closes at once and drops unsent bytes.
    s_->abort();
    s_.reset();
}

bool hw_socket::connected() const { return s_ && s_->state() == QAbstractSocket::ConnectedState; }

bool hw_socket::send(const QByteArray& message)
{
    if (!connected() || message.size() > message_max)
        return false;
    if (s_->write(message) != message.size())
        return false;
    // One deadline covers all the waits together, so a slow peer taking a few bytes at a time
    // cannot stretch it.
    QDeadlineTimer until(read_ms_);
    while (s_->bytesToWrite() > 0)
        if (!s_->waitForBytesWritten(int(until.remainingTime())) || until.hasExpired())
            return s_->bytesToWrite() == 0;
    return true;
}

QByteArray hw_socket::recv()
{
    QByteArray got;
    if (!s_)
        return got;
    // Bytes already buffered are taken first, because waitForReadyRead waits for new data and
    // would not report them.
    got = s_->read(message_max);
    // the first bytes within the read time-out (a TLS record may bring no data of its own)
    QDeadlineTimer first(read_ms_);
    while (got.isEmpty()) {
        // The last read picks up bytes that arrived just before the peer closed or the time ran
        // out.
        if (!connected() || first.hasExpired() || !s_->waitForReadyRead(int(first.remainingTime())))
            return s_->read(message_max);
        got = s_->read(message_max);
    }
    // then the rest of the message, until the peer is quiet or the message is full
    QDeadlineTimer quiet(quiet_ms_);
    while (got.size() < message_max) {
        if (s_->bytesAvailable() > 0) {
            got += s_->read(message_max - got.size());
            // New bytes restart the pause: with 100 ms, pieces arriving 80 ms apart still form one
            // message.
            quiet.setRemainingTime(quiet_ms_);
            continue;
        }
        if (!connected() || quiet.hasExpired() || !s_->waitForReadyRead(int(quiet.remainingTime())))
            break;
    }
    return got;
}

}  // namespace engines::sync
