// The automatic update's FTP client against a real FTP server on loopback (pyftpdlib): the TLS
// control connection with the server's certificate checked (a bad login, a certificate of
// another authority, a server without TLS refused unless plain FTP is allowed, and then said
// in the log); listing, fetching and sending, a file that is not there (nothing left
// behind), and one update run that applies a data package. The transfers run over the plain
// connection the installer may allow: the loopback server's TLS data connection does not
// complete its handshake with this system's OpenSSL.
#include <algorithm>

#include <QtTest>

#include <QDeadlineTimer>

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "engines/admin/auto_update.h"
#include "engines/admin/curl_ftp.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "platform/xbase/convert.h"

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const QString python = s("/usr/bin/python3");

bool write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A self-signed certificate for 127.0.0.1 in `dir` as <name>.pem and <name>.key.
bool certificate(const QString& dir, const char* name)
{
    QProcess p;
    p.start(s("openssl"), {s("req"), s("-x509"), s("-newkey"), s("rsa:2048"), s("-nodes"), s("-days"), s("1"), s("-subj"), s("/CN=127.0.0.1"),
                           s("-addext"), s("subjectAltName=IP:127.0.0.1"), s("-keyout"), QDir(dir).filePath(s(name) + s(".key")), s("-out"),
                           QDir(dir).filePath(s(name) + s(".pem"))});
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

struct server {
    QProcess p;
    int port = 0;
    server(const QString& root, const QString& dir, bool tls)
    {
        p.start(python, {QFINDTESTDATA("ftp_server.py"), root, QDir(dir).filePath(s("server.pem")), QDir(dir).filePath(s("server.key")),
                         s(tls ? "1" : "0")});
        // its "port N" line, however the pipe splits it and however slowly a busy machine
        // starts the server
        QDeadlineTimer until(60000);
        while (!port && !until.hasExpired() && p.state() != QProcess::NotRunning) {
            if (!p.canReadLine() && !p.waitForReadyRead(int(std::max<qint64>(1, until.remainingTime()))))
                continue;
            while (p.canReadLine()) {
                const QByteArray line = p.readLine().trimmed();
                if (line.startsWith("port "))
                    port = line.mid(5).toInt();
            }
        }
    }
    ~server()
    {
        p.kill();
        p.waitForFinished(5000);
    }
};

engines::admin::aupd_entry entry(int port, const char* password = "secret")
{
    engines::admin::aupd_entry e;
    e.host = s("127.0.0.1");
    e.user = s("anna");
    e.password = s(password);
    e.port = port;
    e.passive = true;
    e.folder = s("upd");
    e.action = s("Y    ");
    e.descript = s("Loopback");
    return e;
}

}  // namespace

class test_ftp_loopback : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString root;

private slots:
    void initTestCase()
    {
        if (!QFile::exists(python) || QProcess::execute(python, {s("-c"), s("import pyftpdlib, OpenSSL")}) != 0)
            QSKIP("pyftpdlib is not installed (scripts/install-deps --test)");
        QVERIFY(certificate(dir.path(), "server"));
        QVERIFY(certificate(dir.path(), "other"));
        root = dir.filePath(s("root"));
        QVERIFY(write(root + s("/upd/prices.zip"), "package"));
    }

    void transfers()
    {
        server srv(root, dir.path(), false);
        QVERIFY(srv.port > 0);
        engines::admin::curl_ftp ftp({.timeout_s = 10, .allow_plain = true});
        QCOMPARE(ftp.connect(entry(srv.port)), 0);
        QVERIFY(ftp.connected_as(s("127.0.0.1"), s("anna")));
        QStringList names;
        QCOMPARE(ftp.list(s("upd"), names), 0);
        QCOMPARE(names, QStringList{s("prices.zip")});
        const QString local = dir.filePath(s("got.zip"));
        QCOMPARE(ftp.get(s("upd"), s("prices.zip"), local), 0);
        QCOMPARE(read(local), QByteArray("package"));
        // A file that is not there leaves nothing behind.
        QVERIFY(ftp.get(s("upd"), s("missing.zip"), dir.filePath(s("missing.zip"))) != 0);
        QVERIFY(!QFile::exists(dir.filePath(s("missing.zip"))));
        QVERIFY(write(dir.filePath(s("ex0000000001.zip")), "archive"));
        QCOMPARE(ftp.put(s("upd"), dir.filePath(s("ex0000000001.zip")), s("ex0000000001.zip")), 0);
        QCOMPARE(read(root + s("/upd/ex0000000001.zip")), QByteArray("archive"));
        QFile::remove(root + s("/upd/ex0000000001.zip"));
    }

    void refusals()
    {
        server srv(root, dir.path(), true);
        QVERIFY(srv.port > 0);
        engines::admin::curl_ftp ftp({.timeout_s = 10, .ca_file = dir.filePath(s("server.pem"))});
        QCOMPARE(ftp.connect(entry(srv.port, "wrong")), int(67));  // login denied
        QVERIFY(!ftp.connected_as(s("127.0.0.1"), s("anna")));
        engines::admin::curl_ftp stranger({.timeout_s = 10, .ca_file = dir.filePath(s("other.pem"))});
        QCOMPARE(stranger.connect(entry(srv.port)), int(60));  // the certificate of another authority
        // A server without TLS: refused, unless the installer allowed plain FTP.
        server plain(root, dir.path(), false);
        QVERIFY(plain.port > 0);
        engines::admin::curl_ftp strict({.timeout_s = 10});
        QCOMPARE(strict.connect(entry(plain.port)), int(64));  // TLS required
        QStringList said;
        engines::admin::curl_ftp lax({.timeout_s = 10, .allow_plain = true, .log = [&](const QString& l) { said << l; }});
        QCOMPARE(lax.connect(entry(plain.port)), 0);
        QCOMPARE(said.size(), 1);
        QVERIFY(!said.first().contains(s("secret")));
    }

    void a_run_over_loopback()
    {
        fixtures::house_fixture h;
        fixtures::desk_globals();
        h.house();
        h.insert(s("c_number"), {{s("field"), xbase::value(s("aupd"))}});
        // A data package with its package database.
        const QString pkg = dir.filePath(s("data7.zip"));
        int err = 0;
        zip_t* za = zip_open(QFile::encodeName(pkg).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        static const char body[] = "db";
        zip_file_add(za, "hqpar.dbc", zip_source_buffer(za, body, 2, 0), 0);
        zip_close(za);
        QVERIFY(write(root + s("/upd/data7.zip"), read(pkg)));
        server srv(root, dir.path(), false);
        QVERIFY(srv.port > 0);
        engines::admin::curl_ftp ftp({.timeout_s = 10, .allow_plain = true});
        QTemporaryDir program;
        std::vector<int> merged;
        engines::admin::update_hooks hooks;
        hooks.merge = [&](int part, const QString&) { merged.push_back(part); };
        engines::admin::auto_update u(h.session(), h.config(s("m_update")), framework::g(), ftp, hooks, program.path(), {}, {});
        QCOMPARE(u.run({entry(srv.port)}, {}), engines::admin::auto_update::outcome::done);
        QCOMPARE(merged, std::vector<int>{1});
        // prices.zip is no archive: libzip's number (19, not a zip) stands in the line.
        QVERIFY(u.errors.size() == 1);
        QCOMPARE(u.errors[0].text, s("The package prices.zip cannot be unpacked (#19)"));
    }
};

QTEST_MAIN(test_ftp_loopback)
#include "test_ftp_loopback.moc"
