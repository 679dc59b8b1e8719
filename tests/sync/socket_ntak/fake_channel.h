// A scripted peer on loopback for the socket protocol, in a thread of its own: it says its
// lines (whole, split in two with a pause between, or in many small writes that TCP merges)
// and hears the client's messages, one per step, as the client writes them. Optionally TLS
// with a given certificate. What it heard is kept, also after the script's end.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QThread>

#include "fixtures/loopback_server.h"

class fake_channel {
public:
    enum class writes { whole, split, merged };
    struct step {
        char who;          // 'S' the service says, 'C' the client is heard, 'Z' silence from here on
        QByteArray text;
    };
    struct tls_identity {
        QSslCertificate cert;
        QSslKey key;
    };

    explicit fake_channel(std::vector<step> script, writes w = writes::whole, std::optional<tls_identity> tls = {})
        : script_(std::move(script)), writes_(w), tls_(std::move(tls)), server_([this](qintptr fd) { serve(fd); }, 1)
    {
    }
    int port() const { return server_.port(); }
    std::vector<QByteArray> heard() const
    {
        std::lock_guard<std::mutex> g(lock_);
        return heard_;
    }

private:
    // The one connection of the client.
    void serve(qintptr fd)
    {
        QSslSocket s;
        s.setSocketDescriptor(fd);
        if (tls_) {
            s.setLocalCertificate(tls_->cert);
            s.setPrivateKey(tls_->key);
            s.startServerEncryption();
            if (!s.waitForEncrypted(5000))
                return;
        }
        bool silent = false;
        for (const step& st : script_) {
            if (server_.stopping() || silent)
                break;
            if (st.who == 'Z')
                silent = true;
            else if (st.who == 'S')
                say(s, st.text);
            else
                keep(hear(s));
        }
        while (!server_.stopping())   // the connection stays open; anything more the client says is kept
            if (s.waitForReadyRead(50) || s.bytesAvailable())
                keep(hear(s));
    }
    void keep(const QByteArray& m)
    {
        if (m.isEmpty())
            return;
        std::lock_guard<std::mutex> g(lock_);
        heard_.push_back(m);
    }
    void say(QSslSocket& s, const QByteArray& t)
    {
        if (writes_ == writes::whole) {
            s.write(t);
        } else if (writes_ == writes::split) {
            s.write(t.left(t.size() / 2));
            s.waitForBytesWritten(1000);
            QThread::msleep(40);
            s.write(t.mid(t.size() / 2));
        } else {
            for (qsizetype i = 0; i < t.size(); i += 3)
                s.write(t.mid(i, 3));
        }
        while (s.bytesToWrite() > 0 && s.waitForBytesWritten(1000)) {
        }
    }
    // One message of the client: what arrives until it has been quiet for 30 ms.
    QByteArray hear(QSslSocket& s)
    {
        QByteArray got = s.readAll();
        if (got.isEmpty() && !s.waitForReadyRead(5000))
            return got;
        got += s.readAll();
        while (s.waitForReadyRead(30))
            got += s.readAll();
        return got;
    }

    std::vector<step> script_;
    writes writes_;
    std::optional<tls_identity> tls_;
    mutable std::mutex lock_;
    std::vector<QByteArray> heard_;
    fixtures::loopback_server server_;   // last: it goes first, waiting for the connection
};
