// document_scanner: the identity-document scanner service as the program talks to it: one
// connection, requests written whole, answers arriving in pieces. The scanner dialogue drives
// a scanner_link by its signals (opened, a piece received, closed by the service) and never
// waits in a loop. scanner_link_tcp is the driver for the service on TCP; a program may
// install another under the name "scandoc" (install_scanner_driver), as the tests install
// none and use the TCP driver against scanner_sim.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

namespace devices {

class scanner_link : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~scanner_link() override;
    virtual void open(const QString& host, quint16 port) = 0;
    virtual void send(const QByteArray& request) = 0;
    virtual void abort() = 0;            // drops a connection or a connection attempt
    virtual void close() = 0;            // disconnects; no closed() follows
    virtual bool is_open() const = 0;
    virtual QString error_text() const = 0;

signals:
    void opened();
    void received(const QByteArray& piece);
    void closed();   // the service closed the connection
};

class scanner_link_tcp : public scanner_link {
    Q_OBJECT

public:
    explicit scanner_link_tcp(QObject* parent = nullptr);
    ~scanner_link_tcp() override;
    void open(const QString& host, quint16 port) override;
    void send(const QByteArray& request) override;
    void abort() override;
    void close() override;
    bool is_open() const override;
    QString error_text() const override;

private:
    QTcpSocket* socket_;
    bool closing_ = false;
};

using scanner_factory = std::function<std::unique_ptr<scanner_link>()>;
// An installed driver, else the TCP one.
void install_scanner_driver(scanner_factory make);
std::unique_ptr<scanner_link> make_scanner_link();

}  // namespace devices
