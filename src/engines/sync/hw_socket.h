// hw_socket: the socket member of the synchronisation run, a TCP connection used in blocking
// style by the socket booking protocol. A message is one write or one read of at most 1024
// bytes with no terminator, so a read gathers what arrives until the peer has been quiet
// for a moment or 1024 bytes are in, however TCP splits or joins the peer's writes.
//
// Nothing waits without bound: the connect (and the TLS handshake) within `connect_ms`, the
// first byte of every read within `read_ms`. The waits block in the socket's own wait, they
// never spin. With `tls` the connection is encrypted and the peer's certificate is checked
// against the system's authorities (and the process's default configuration) and its name.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

class QSslSocket;

namespace engines::sync {

class hw_socket {
public:
    static constexpr int message_max = 1024;

    hw_socket();
    ~hw_socket();
    hw_socket(const hw_socket&) = delete;
    hw_socket& operator=(const hw_socket&) = delete;

    // The host name is resolved at the connect, not here.
    void set_host(const QString& host) { host_ = host; }
    void set_port(int port) { port_ = port; }
    void set_tls(bool on) { tls_ = on; }
    void set_connect_ms(int ms) { connect_ms_ = ms; }
    void set_read_ms(int ms) { read_ms_ = ms; }
    // How long a read waits for more of a message once bytes arrived.
    void set_quiet_ms(int ms) { quiet_ms_ = ms; }
    const QString& host() const { return host_; }
    int port() const { return port_; }
    bool tls() const { return tls_; }

    // Closes an open connection, then connects; false with error() and error_text() set.
    bool connect();
    void disconnect();
    bool connected() const;

    // One write of at most 1024 bytes (a longer text is refused); false when it did not go.
    bool send(const QByteArray& message);
    // One message: empty when the connection closed or nothing came within the time-out.
    QByteArray recv();

    // The socket's error number (QAbstractSocket::SocketError) and its text after a failure.
    int error() const { return error_; }
    const QString& error_text() const { return error_text_; }

private:
    void fail();
    std::unique_ptr<QSslSocket> s_;
    QString host_;
    int port_ = 0;
    bool tls_ = false;
    int connect_ms_ = 5000;
    int read_ms_ = 60000;
    int quiet_ms_ = 100;
    int error_ = -1;
    QString error_text_;
};

}  // namespace engines::sync
