/*
 * Plays a lock encoder on loopback, driven by the event loop of its thread. Bytes from a socket
 * gather in that connection's buffer until take() cuts off a whole request, which is recorded,
 * announced by request_received() and passed to answer(). The replies come from the script first,
 * then from behaviour, then from own_answer(), and write_later() puts them on timers. The card
 * memory, the script and the reply schedule belong to the simulator, so all its connections share
 * them.
 */
#include "platform/devices/lock_encoder_sim.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>


#include "platform/devices/lock_telegrams.h"

namespace devices {

using namespace locks;

lock_encoder_sim::lock_encoder_sim(QString system, QString encoder_address, QObject* parent)
    : QObject(parent), system_(system.toLower()), address_(std::move(encoder_address))
{
}

lock_encoder_sim::~lock_encoder_sim() = default;

bool lock_encoder_sim::start(quint16 port)
{
    server_ = new QTcpServer(this);
    if (!server_->listen(QHostAddress::LocalHost, port))
        return false;
    // One signal may stand for several waiting connections, hence the loop.
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server_->nextPendingConnection())
            serve(s);
    });
    return true;
}

quint16 lock_encoder_sim::port() const
{
    return server_ ? server_->serverPort() : 0;
}

void lock_encoder_sim::script(replies r)
{
    scripted_.push_back(std::move(r));
}

// Cuts one whole request off the front of b by the system's framing, or returns nothing and leaves
// a partial request for the next read. Each branch must remove what it returns, or serve() would
// loop on the same bytes.
std::optional<QByteArray> lock_encoder_sim::take(QByteArray& b) const
{
    const auto upto = [&b](const QByteArray& end) -> std::optional<QByteArray> {
        const int at = b.indexOf(end);
        if (at < 0)
            return std::nullopt;
        QByteArray r = b.left(at + end.size());
        b.remove(0, at + end.size());
        return r;
    };
    if (system_ == u"messerschmitt") {
        // These requests have no end mark; the fixed length of 83 bytes is the framing.
        if (b.size() < 83)
            return std::nullopt;
        QByteArray r = b.left(83);
        b.remove(0, 83);
        return r;
    }
    if (system_ == u"evva") {
        // The enquiry is a single byte without the two closing bytes that other EVVA telegrams end
        // with, so it has to be recognised before the search for them.
        if (!b.isEmpty() && b[0] == evva::enq) {
            b.remove(0, 1);
            return QByteArray(1, evva::enq);
        }
        return upto(QByteArray("\x03\x0D", 2));
    }
    if (system_ == u"vingcard")
        return vingcard::take(b);
    if (system_ == u"dialock")
        return upto(QByteArray(1, 0x04));
    return upto(QByteArray("\r\n"));
}

void lock_encoder_sim::serve(QTcpSocket* s)
{
    ++connections_;
    // One buffer per connection, because requests on different sockets must not mix and a request
    // may be spread over several reads.
    auto* buffer = new QByteArray;
    connect(s, &QObject::destroyed, this, [buffer] { delete buffer; });
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
        *buffer += s->readAll();
        while (auto request = take(*buffer)) {
            requests_.push_back(*request);
            emit request_received(*request);
            answer(s, *request);
        }
    });
}

// Also changes state: card requests are remembered in last_card_, and for Assa Abloy the read flag
// is set or used up. Calling it from behaviour therefore has the same effect as a normal answer.
lock_encoder_sim::replies lock_encoder_sim::own_answer(const QByteArray& request)
{
    const auto one = [this](QByteArray bytes) { return replies{reply{std::move(bytes), delay_ms, pieces, false}}; };
    if (system_ == u"messerschmitt") {
        last_card_ = request;
        // Repeats bytes 2 to 13 of the request between the fixed start and the closing "0".
        return one("72" + request.mid(2, 10) + request.mid(12, 2) + "0");
    }
    if (system_ == u"evva") {
        if (request.size() == 1 && request[0] == evva::enq)
            return one(QByteArray(1, evva::ack));
        const QString kind = evva::kind_of(request);
        QByteArray t;
        t += evva::stx;
        t += evva::sep;
        // value() gives an empty string for a missing field, so a read before any card was written
        // still gets a complete telegram with empty fields.
        if (kind == u"LT") {
            // what the card holds: the fields of the card written last
            const QStringList f = from_cp1252(last_card_).split(QChar(0xB3));
            t += cp1252(QStringLiteral("LT") + QChar(0xB3) + address_ + QChar(0xB3) + f.value(4) + QChar(0xB3) + QChar(0xB3) +
                        QChar(0xB3) + QChar(0xB3) + f.value(11) + QChar(0xB3) + QChar(0xB3) + f.value(8) + QChar(0xB3) +
                        f.value(10) + QChar(0xB3) + f.value(11) + QChar(0xB3) + f.value(12) + QChar(0xB3));
        } else {
            last_card_ = request;
            t += cp1252(kind + QChar(0xB3));
        }
        t += evva::etx;
        t += evva::cr;
        replies r = one(QByteArray(1, evva::ack));   // working on it
        r.push_back(reply{t, delay_ms, pieces, false});
        return r;
    }
    if (system_ == u"vingcard") {
        last_card_ = request;
        return one(vingcard::answer_frame('0'));
    }
    if (system_ == u"dialock") {
        last_card_ = request;
        // The 4 is the length of "<TN>": with the tag at 10 and "</TN>" at 18, the number is the 4
        // bytes from 14.
        const QByteArray tn = request.mid(request.indexOf("<TN>") + 4, request.indexOf("</TN>") - request.indexOf("<TN>") - 4);
        return one("<?xml version=\"1.0\" encoding=\"UTF-8\"?><datazone-document><TN>" + tn +
                   "</TN><RC>0</RC></datazone-document>" + QByteArray(1, 0x04));
    }
    // Assa Abloy: an issue or read request is answered by the status questions after it
    const QString line = from_cp1252(request).trimmed();
    if (line.startsWith(u"CCA;")) {
        last_card_ = request;
        read_pending_ = false;
        return {};
    }
    if (line.startsWith(u"CCB;")) {
        read_pending_ = true;
        return {};
    }
    // Any line other than CCA or CCB counts as a status question. After a CCB the first such
    // answer also carries the card's fields; the flag is then cleared, so later ones are bare
    // again.
    QString a = QStringLiteral("CCC;EA") + address_ + QStringLiteral(";RC0;");
    if (read_pending_) {
        read_pending_ = false;
        const QString c = from_cp1252(last_card_);
        for (const char* code : {"GR", "UI", "CR", "UF", "US", "CI", "CO", "IO"}) {
            const QString v = assaabloy::field(c, QLatin1String(code));
            if (!v.isEmpty())
                a += QLatin1String(code) + v + u';';
        }
        if (c.contains(u"JR1"))
            a += QStringLiteral("JR1;");
    }
    return one(cp1252(a) + "\r\n");
}

void lock_encoder_sim::answer(QTcpSocket* s, const QByteArray& request)
{
    replies r;
    if (!scripted_.empty()) {
        r = std::move(scripted_.front());
        scripted_.pop_front();
        // A scripted reply skips own_answer(), so the request is remembered here for a later read.
        // The single-byte enquiry is left out because it would wipe the card.
        if (system_ == u"evva" || system_ == u"messerschmitt")
            if (!(request.size() == 1))
                last_card_ = request;
        if (system_ == u"dialock") {
            const qsizetype at = request.indexOf("<TN>"), end = request.indexOf("</TN>");
            const QByteArray tn = at >= 0 && end > at ? request.mid(at + 4, end - at - 4) : QByteArray();
            for (reply& one : r)
                one.bytes.replace("{TN}", tn);
        }
    } else if (behaviour) {
        r = behaviour(request);
    } else {
        r = own_answer(request);
    }
    // an answer never starts before the one before it is through, as on a real line
    if (!clock_.isValid())
        clock_.start();
    // Times count from the first answer. A reply with delay 100 in 3 pieces, asked at 0 on a free
    // line, is written at 100, 105 and 110 and frees the line at 115; a request arriving at 50 is
    // scheduled from 115.
    qint64 at = std::max(clock_.elapsed(), free_at_);
    for (const reply& one : r) {
        at += one.delay_ms;
        write_later(s, one, int(at - clock_.elapsed()));
        at += 5 * std::max(one.pieces, 1);
    }
    free_at_ = at;
}

void lock_encoder_sim::write_later(QTcpSocket* s, const reply& r, int at_ms)
{
    // The connection may be gone when a timer fires; the guarded pointer is then null and the
    // write is skipped.
    QPointer<QTcpSocket> sock(s);
    if (r.drop) {
        QTimer::singleShot(at_ms, Qt::PreciseTimer, this, [sock] {
            if (sock)
                sock->abort();
        });
        return;
    }
    // Between 1 and the number of bytes, so no part is empty unless the reply is. The last part
    // takes the remainder: 10 bytes in 3 pieces go out as 3, 3 and 4.
    const int n = std::max(1, std::min<int>(r.pieces, std::max<qsizetype>(r.bytes.size(), 1)));
    const qsizetype size = r.bytes.size() / n;
    for (int i = 0; i < n; ++i) {
        const QByteArray part = i == n - 1 ? r.bytes.mid(i * size) : r.bytes.mid(i * size, size);
        QTimer::singleShot(at_ms + 5 * i, Qt::PreciseTimer, this, [sock, part] {
            if (sock && sock->state() == QAbstractSocket::ConnectedState) {
                sock->write(part);
                sock->flush();
            }
        });
    }
}

}  // namespace devices
