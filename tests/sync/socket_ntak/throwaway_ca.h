// A certificate authority of the test's own, made with the openssl command line in a
// temporary folder: the authority, a server certificate it signed for 127.0.0.1 and
// localhost, and a self-signed one nobody trusts. trust() adds the authority to the
// process's default TLS configuration, so clients check the fake's certificate as they check
// any other.
#pragma once

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>

struct throwaway_ca {
    QTemporaryDir dir;
    QSslCertificate ca, server, stranger;
    QSslKey server_key, stranger_key;
    bool made = false;

    throwaway_ca()
    {
        const QString d = dir.path();
        const auto run = [&](const QStringList& args) {
            QProcess p;
            p.setWorkingDirectory(d);
            p.start(QStringLiteral("openssl"), args);
            return p.waitForFinished(30000) && p.exitCode() == 0;
        };
        QFile ext(d + QStringLiteral("/san.ext"));
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        ext.close();
        const QString days = QStringLiteral("2");
        made = run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", days,
                    "-subj", "/CN=Test authority"}) &&
               run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                    "/CN=127.0.0.1"}) &&
               run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                    "server.pem", "-days", days, "-extfile", "san.ext"}) &&
               run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "stranger.key", "-out", "stranger.pem",
                    "-days", days, "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        if (!made)
            return;
        ca = read_cert(QStringLiteral("ca.pem"));
        server = read_cert(QStringLiteral("server.pem"));
        stranger = read_cert(QStringLiteral("stranger.pem"));
        server_key = read_key(QStringLiteral("server.key"));
        stranger_key = read_key(QStringLiteral("stranger.key"));
        made = !ca.isNull() && !server.isNull() && !server_key.isNull() && !stranger_key.isNull();
    }
    void trust() const
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.addCaCertificate(ca);
        QSslConfiguration::setDefaultConfiguration(c);
    }

private:
    QSslCertificate read_cert(const QString& name)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::ReadOnly);
        return QSslCertificate(&f, QSsl::Pem);
    }
    QSslKey read_key(const QString& name)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::ReadOnly);
        return QSslKey(&f, QSsl::Rsa, QSsl::Pem);
    }
};
