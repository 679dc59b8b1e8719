// hqchannelsim: the XML booking channels on loopback (the own booking server, the partner
// engine, Hostelworld), for trying kovauto and the synchronisation form without the real
// channels. Each request is answered with the booking list of the file named after its path
// (its last part, other characters than letters, digits, "." and "-" as "_", then ".xml";
// "answer.xml" when there is none), cut to the bookings the request asks for: those whose
// running number (element regnr or count) is at least the request's "count", or above its
// "Ref". The files are UTF-8; the answers go out in ISO-8859-1 as the channels send them.
//
//   hqchannelsim --answers FOLDER [--port PORT] [--cert PEM --key PEM]
//                [--installation ROOT --endpoint HOST:PORT ... --tls-endpoint HOST:PORT ...]
//
// --endpoint writes "HOST PORT <our plain port>" into ROOT/hqendpoints.txt (in place of the
// line an earlier start wrote for HOST PORT), so that the programs of a build for tests and
// the demo send that channel here (src/platform/net/README.md). With --cert and --key a TLS
// port is opened as well; a --tls-endpoint's line names that port and the certificate's file:
// a self-signed certificate for HOST (scripts/channelsim-cert makes one) is then the
// authority the client trusts for that endpoint, and nothing else. Each request is printed,
// passwords masked. Ends with Ctrl+C.
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

QString field_of(const QByteArray& body, const QString& key)
{
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq > 0 && QString::fromLatin1(pair.left(eq)) == key)
            return QString::fromLatin1(pair.mid(eq + 1));
    }
    return {};
}

// The bookings of `list` from number `first` on; the rest of the list as it stands.
QString bookings_from(const QString& list, long long first)
{
    static const QRegularExpression booking(QStringLiteral("<booking[ >].*?</booking>\\s*"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression number(QStringLiteral("<(regnr|count)>\\s*(-?\\d+)"));
    QString out = list;
    qsizetype removed = 0;
    for (auto it = booking.globalMatch(list); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QRegularExpressionMatch n = number.match(m.captured(0));
        if (n.hasMatch() && n.captured(2).toLongLong() < first) {
            out.remove(m.capturedStart(0) - removed, m.capturedLength(0));
            removed += m.capturedLength(0);
        }
    }
    return out;
}

QByteArray answer_for(const QString& folder, const QByteArray& head, const QByteArray& body)
{
    const QByteArray target = head.left(head.indexOf("\r\n")).split(' ').value(1);
    QString name = QString::fromLatin1(target.mid(target.lastIndexOf('/') + 1));
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")), QStringLiteral("_"));
    QFile f(QDir(folder).filePath(name.isEmpty() ? QStringLiteral("answer.xml") : name + QStringLiteral(".xml")));
    if (!f.exists())
        f.setFileName(QDir(folder).filePath(QStringLiteral("answer.xml")));
    if (!f.open(QIODevice::ReadOnly))
        return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    long long first = 0;
    if (const QString ref = field_of(body, QStringLiteral("Ref")); !ref.isEmpty())
        first = ref.toLongLong() + 1;
    else
        first = field_of(body, QStringLiteral("count")).toLongLong();
    const QByteArray text = bookings_from(QString::fromUtf8(f.readAll()), first).toLatin1();
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=ISO-8859-1\r\nContent-Length: " + QByteArray::number(text.size()) +
           "\r\nConnection: close\r\n\r\n" + text;
}

void print_request(const QByteArray& head, const QByteArray& body)
{
    QByteArray shown;
    for (const QByteArray& pair : body.split('&')) {
        const QByteArray key = pair.left(pair.indexOf('='));
        if (!shown.isEmpty())
            shown += '&';
        shown += key == "passwd" || key == "Pass" ? key + "=***" : pair;
    }
    std::printf("%s  %s\n", head.left(head.indexOf("\r\n")).constData(), shown.constData());
    std::fflush(stdout);
}

void serve(QTcpSocket* s, const QString& folder)
{
    auto in = std::make_shared<QByteArray>();
    QObject::connect(s, &QTcpSocket::readyRead, s, [s, in, folder] {
        *in += s->readAll();
        const qsizetype end = in->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = in->left(end);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (in->size() < end + 4 + length)
            return;
        const QByteArray body = in->mid(end + 4, length);
        print_request(head, body);
        s->write(answer_for(folder, head, body));
        s->disconnectFromHost();
    });
    QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
}

// Our entries in ROOT/hqendpoints.txt: each endpoint's line (host without regard to case,
// port) takes the place of one an earlier start wrote, the other lines stay as they are, so
// the file does not grow with every start. A TLS endpoint's line names the certificate's file
// as its authority: the client trusts it for that endpoint alone and checks it as any other.
struct endpoint_entry {
    QString host_port;   // as given: HOST:PORT
    int port = 0;        // ours
    QString ca_file;
};

bool write_endpoints(const QString& root, const std::vector<endpoint_entry>& entries)
{
    QStringList ours;
    QSet<QString> keys;
    for (const endpoint_entry& e : entries) {
        const qsizetype colon = e.host_port.lastIndexOf(u':');
        bool numeric = false;
        const int their_port = e.host_port.mid(colon + 1).toInt(&numeric);
        if (colon <= 0 || !numeric)
            return false;
        const QString host = e.host_port.left(colon);
        keys.insert(host.toLower() + u' ' + QString::number(their_port));
        QString line = QStringLiteral("%1 %2 %3").arg(host).arg(their_port).arg(e.port);
        if (!e.ca_file.isEmpty())
            line += u' ' + QFileInfo(e.ca_file).absoluteFilePath();
        ours << line;
    }
    const QString path = QDir(root).filePath(QStringLiteral("hqendpoints.txt"));
    QStringList kept;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString& line : QString::fromUtf8(old.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
            if (parts.size() < 2 || !keys.contains(parts[0].toLower() + u' ' + parts[1]))
                kept << line;
        }
        old.close();
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    f.write((kept + ours).join(u'\n').toUtf8() + '\n');
    return f.commit();
}

// The TLS listener with the certificate and key of these files; nothing, said why, when
// they cannot be read.
std::unique_ptr<QTcpServer> tls_server(const QString& cert_file, const QString& key_file)
{
    QFile c(cert_file), k(key_file);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "hqchannelsim: certificate or key cannot be read\n");
        return nullptr;
    }
    const QByteArray key_pem = k.readAll();
    const QSslCertificate certificate(c.readAll(), QSsl::Pem);
    QSslKey pk(key_pem, QSsl::Ec, QSsl::Pem);
    if (pk.isNull())
        pk = QSslKey(key_pem, QSsl::Rsa, QSsl::Pem);
    if (certificate.isNull() || pk.isNull()) {
        std::fprintf(stderr, "hqchannelsim: the certificate or its key is not PEM\n");
        return nullptr;
    }
    auto ssl = std::make_unique<QSslServer>();
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(certificate);
    conf.setPrivateKey(pk);
    ssl->setSslConfiguration(conf);
    return ssl;
}

bool listen(QTcpServer& server, int port, const QString& folder)
{
    if (!server.listen(QHostAddress(QHostAddress::LocalHost), quint16(port))) {
        std::fprintf(stderr, "hqchannelsim: %s\n", qPrintable(server.errorString()));
        return false;
    }
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&server, folder] {
        while (QTcpSocket* s = server.nextPendingConnection())
            serve(s, folder);
    });
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("The XML booking channels on loopback."));
    p.addHelpOption();
    const QCommandLineOption answers(QStringLiteral("answers"), QStringLiteral("Folder of the booking lists."), QStringLiteral("folder"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Plain port to listen on (0: any)."), QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("Server certificate (PEM): a TLS port too."), QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Its private key (PEM)."), QStringLiteral("file"));
    const QCommandLineOption root(QStringLiteral("installation"), QStringLiteral("Installation folder."), QStringLiteral("folder"));
    const QCommandLineOption endpoint(QStringLiteral("endpoint"), QStringLiteral("HOST:PORT sent to the plain port."), QStringLiteral("host:port"));
    const QCommandLineOption tls_endpoint(QStringLiteral("tls-endpoint"), QStringLiteral("HOST:PORT sent to the TLS port."),
                                          QStringLiteral("host:port"));
    p.addOptions({answers, port, cert, key, root, endpoint, tls_endpoint});
    p.process(app);
    if (!p.isSet(answers)) {
        std::fprintf(stderr, "hqchannelsim: give --answers FOLDER\n");
        return 2;
    }
    if (p.isSet(tls_endpoint) && !p.isSet(cert)) {
        std::fprintf(stderr, "hqchannelsim: --tls-endpoint needs --cert and --key\n");
        return 2;
    }
    const QString folder = p.value(answers);
    QTcpServer plain;
    if (!listen(plain, p.value(port).toInt(), folder))
        return 1;
    std::unique_ptr<QTcpServer> tls;
    if (p.isSet(cert) && (!(tls = tls_server(p.value(cert), p.value(key))) || !listen(*tls, 0, folder)))
        return 1;
    std::vector<endpoint_entry> entries;
    for (const QString& e : p.values(endpoint))
        entries.push_back({e, plain.serverPort(), {}});
    for (const QString& e : p.values(tls_endpoint))
        entries.push_back({e, tls->serverPort(), p.value(cert)});
    if (!entries.empty() && (!p.isSet(root) || !write_endpoints(p.value(root), entries))) {
        std::fprintf(stderr, "hqchannelsim: an endpoint needs --installation and HOST:PORT\n");
        return 2;
    }
    if (tls)
        std::printf("channels on 127.0.0.1:%d, with TLS on 127.0.0.1:%d\n", plain.serverPort(), tls->serverPort());
    else
        std::printf("channels on 127.0.0.1:%d\n", plain.serverPort());
    std::fflush(stdout);
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, &app, [] {
        if (g_stop)
            QCoreApplication::quit();
    });
    stop.start(200);
    return app.exec();
}
