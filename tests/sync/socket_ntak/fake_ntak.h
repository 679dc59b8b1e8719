// The national tourism service's fake on loopback over TLS, in a thread of its own: it reads
// each request whole (by its Content-Length), keeps its head and body, and answers with the
// status its resource is given (200 unless told otherwise).
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include "fixtures/loopback_server.h"

// Takes TLS connections through server_, which hands each descriptor to serve(); after the
// handshake one() gathers a single request, records it, picks the status set for its path, answers
// and closes. The test steers and inspects it from its own thread with answer(), requests() and
// forget(), so status_ and requests_ are shared and lock_ guards both. A status has to be set
// before the request it is meant for arrives.
class fake_ntak {
public:
    struct request {
        QByteArray head, body;
        // The second word of the request line: "POST /ntak/v1/rooms HTTP/1.1" gives
        // "/ntak/v1/rooms", and a line without a space gives an empty path.
        QByteArray path() const { return head.left(head.indexOf('\r')).split(' ').value(1); }
        QByteArray header(const QByteArray& name) const
        {
            for (const QByteArray& line : head.split('\n')) {
                // Only the first colon splits the line, so a value may hold colons itself; the
                // first matching name wins, whatever its case.
                const qsizetype colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                    return line.mid(colon + 1).trimmed();
            }
            return {};
        }
    };

    fake_ntak(QSslCertificate cert, QSslKey key)
        : cert_(std::move(cert)), key_(std::move(key)), server_([this](qintptr fd) { serve(fd); })
    {
    }
    int port() const { return server_.port(); }
    void answer(const QByteArray& path, int status)
    {
        std::lock_guard<std::mutex> g(lock_);
        status_[path] = status;
    }
    std::vector<request> requests()
    {
        std::lock_guard<std::mutex> g(lock_);
        return requests_;
    }
    void forget()
    {
        std::lock_guard<std::mutex> g(lock_);
        requests_.clear();
    }

private:
    void serve(qintptr fd)
    {
        QSslSocket s;
        s.setSocketDescriptor(fd);
        s.setLocalCertificate(cert_);
        s.setPrivateKey(key_);
        s.startServerEncryption();
        if (s.waitForEncrypted(5000))
            one(s);
    }
    void one(QSslSocket& s)
    {
        QByteArray got;
        qsizetype head = -1;
        qint64 length = -1;
        // The blocking wait moves the data; five seconds without any end the request unrecorded
        // and unanswered.
        while (s.bytesAvailable() || s.waitForReadyRead(5000)) {
            got += s.readAll();
            head = got.indexOf("\r\n\r\n");
            if (head < 0)
                continue;
            request r{got.left(head), got.mid(head + 4)};
            // A missing Content-Length reads as 0, so such a request is complete as soon as its
            // head is.
            length = r.header("content-length").toLongLong();
            if (r.body.size() < length)
                continue;
            int status = 200;
            {
                // Recorded before the answer is written, so a client that has its answer finds the
                // request in requests(), a refused one too.
                std::lock_guard<std::mutex> g(lock_);
                requests_.push_back(r);
                status = status_.count(r.path()) ? status_[r.path()] : 200;
            }
            const QByteArray body = status == 200 ? QByteArray("<ok/>") : QByteArray("refused: bad document");
            s.write("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") +
                    "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            while (s.bytesToWrite() > 0 && s.waitForBytesWritten(1000)) {
            }
            s.disconnectFromHost();
            // The socket may already be unconnected here when nothing was left to send, and then
            // there is nothing to wait for.
            if (s.state() != QAbstractSocket::UnconnectedState)
                s.waitForDisconnected(1000);
            return;
        }
    }

    QSslCertificate cert_;
    QSslKey key_;
    std::mutex lock_;
    std::map<QByteArray, int> status_;
    std::vector<request> requests_;
    fixtures::loopback_server server_;   // last: it goes first, waiting for the request being served
};
