/*
 * Wraps a QTcpSocket as a scanner_link: socket signals become opened(), received() and closed(),
 * and calls go straight to the socket, so nothing here waits for the service. The flag closing_
 * ties the two sides together, telling a disconnect asked for here from one the service made.
 * make_scanner_link() picks the implementation.
 */
#include "platform/devices/document_scanner.h"

#include <QTcpSocket>

namespace devices {

scanner_link::~scanner_link() = default;

scanner_link_tcp::scanner_link_tcp(QObject* parent) : scanner_link(parent), socket_(new QTcpSocket(this))
{
    connect(socket_, &QTcpSocket::connected, this, &scanner_link::opened);
    connect(socket_, &QTcpSocket::readyRead, this, [this] {
        const QByteArray piece = socket_->readAll();
        if (!piece.isEmpty())
            emit received(piece);
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        if (!closing_)
            emit closed();
    });
}

scanner_link_tcp::~scanner_link_tcp()
{
    closing_ = true;
    socket_->abort();
}

void scanner_link_tcp::open(const QString& host, quint16 port)
{
    closing_ = false;
    socket_->abort();
    socket_->setReadBufferSize(0);
    socket_->connectToHost(host, port);
}

void scanner_link_tcp::send(const QByteArray& request) { socket_->write(request); }

void scanner_link_tcp::abort()
{
    closing_ = true;
    socket_->abort();
}

void scanner_link_tcp::close()
{
    closing_ = true;
    socket_->disconnectFromHost();
    // Unsent bytes keep the socket in its closing state after disconnectFromHost(); abort() drops
    // them, so the socket is unconnected on return.
    if (socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->abort();
}

bool scanner_link_tcp::is_open() const { return socket_->state() == QAbstractSocket::ConnectedState; }

QString scanner_link_tcp::error_text() const { return socket_->errorString(); }

namespace {
scanner_factory& installed()
{
    // Built on first use, so a driver can be installed even during static initialization.
    static scanner_factory f;
    return f;
}
}  // namespace

void install_scanner_driver(scanner_factory make) { installed() = std::move(make); }

std::unique_ptr<scanner_link> make_scanner_link()
{
    if (installed())
        return installed()();
    return std::make_unique<scanner_link_tcp>();
}

}  // namespace devices
