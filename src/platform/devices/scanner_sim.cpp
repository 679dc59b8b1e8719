#include "platform/devices/scanner_sim.h"

#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace devices {

namespace {

QByteArray escaped(const QString& t) { return t.toHtmlEscaped().toUtf8(); }

}  // namespace

scanner_sim::scanner_sim(QObject* parent) : QObject(parent), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server_->nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] { take(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

scanner_sim::~scanner_sim() = default;

quint16 scanner_sim::listen()
{
    server_->listen(QHostAddress::LocalHost, 0);
    return server_->serverPort();
}

quint16 scanner_sim::port() const { return server_->serverPort(); }

QByteArray scanner_sim::scan_answer(const QString& reg) const
{
    QByteArray out = "<?xml version='1.0'?><scan2PMS><response result='" + escaped(result) + "'></response><resNO>" +
                     escaped(resno.isEmpty() ? reg : resno) + "</resNO><errors>" + escaped(errors) + "</errors>";
    if (with_info) {
        out += "<SCANNEDINFO>";
        for (const auto& [name, text] : fields)
            out += "<" + name.toUtf8() + ">" + escaped(text) + "</" + name.toUtf8() + ">";
        out += "</SCANNEDINFO>";
    }
    out += "<ImageFaceBase64>" + face.toBase64() + "</ImageFaceBase64><ImageBase64>" + page.toBase64() + "</ImageBase64>";
    return out + "</scan2PMS>";
}

void scanner_sim::take(QTcpSocket* s)
{
    // Requests come without a terminator: one is whole when it ends with the root's end tag.
    pending_ += s->readAll();
    static const QByteArray end = "</scan2PMS>";
    while (true) {
        const qsizetype at = pending_.indexOf(end);
        if (at < 0)
            return;
        const QByteArray request = pending_.left(at + end.size());
        pending_.remove(0, at + end.size());
        requests << QString::fromUtf8(request);
        if (request.contains("getscannerStatus")) {
            if (silent_status)
                continue;
            const QByteArray r = ready ? (status_in_double_quotes ? "\"True\"" : "'True'") : "'False'";
            answer(s, "<?xml version='1.0'?><scan2PMS><response result=" + r + "></response></scan2PMS>");
        } else if (request.contains("getID")) {
            if (close_on_scan) {
                s->disconnectFromHost();
                return;
            }
            if (silent_scan)
                continue;
            static const QRegularExpression re(QStringLiteral("<resNO>(.*)</resNO>"));
            const QString reg = re.match(QString::fromUtf8(request)).captured(1);
            QPointer<QTcpSocket> guard(s);
            QTimer::singleShot(delay_ms, this, [this, guard, reg] {
                if (guard)
                    answer(guard, scan_answer(reg));
            });
        }
    }
}

void scanner_sim::answer(QTcpSocket* s, const QByteArray& text)
{
    if (piece_size <= 0) {
        s->write(text);
        s->flush();
        return;
    }
    // each piece its own write, a moment apart, so the reader sees them one by one
    int delay = 0;
    for (qsizetype at = 0; at < text.size(); at += piece_size, delay += 2) {
        const QByteArray piece = text.mid(at, piece_size);
        QPointer<QTcpSocket> guard(s);
        QTimer::singleShot(delay, this, [guard, piece] {
            if (guard) {
                guard->write(piece);
                guard->flush();
            }
        });
    }
}

}  // namespace devices
