// lock_encoder_sim: an encoder of one of the TCP lock systems (Messerschmitt, EVVA,
// VingCard, Dialock, Assa Abloy) on 127.0.0.1, for tests, benchmarks and the demo. It
// serves in the caller's thread (its event loop), takes each request whole by the system's
// framing, records it, and answers as a good encoder does: every card is written, a read
// gives back the card written last. A script replaces the answers of the next requests:
// other bytes, delays, answers in pieces, no answer, a dropped line; a behaviour answers
// every request after the script, as a hostile encoder would (busy for ever, late, a flood).
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace devices {

class lock_encoder_sim : public QObject {
    Q_OBJECT
public:
    struct reply {
        QByteArray bytes;
        int delay_ms = 0;    // after the request (or the reply before)
        int pieces = 1;      // written in this many parts, 5 ms apart
        bool drop = false;   // the line is cut instead
    };
    using replies = std::vector<reply>;

    explicit lock_encoder_sim(QString system, QString encoder_address = QStringLiteral("01"), QObject* parent = nullptr);
    ~lock_encoder_sim() override;

    bool start(quint16 port = 0);
    quint16 port() const;

    // The replies to the next request, in place of the encoder's own (an empty list: no
    // answer at all); several calls queue for the requests after it. In a Dialock reply
    // "{TN}" stands for the request's transaction number.
    void script(replies r);
    // While set, the replies to every request the script does not answer, in place of the
    // encoder's own (`own_answer` gives those).
    std::function<replies(const QByteArray& request)> behaviour;
    // The connections the encoder took.
    int connections() const { return connections_; }
    // Every answer of the encoder's own comes in this many pieces, after this delay.
    int pieces = 1;
    int delay_ms = 0;

    // The requests as they arrived, each whole.
    const std::vector<QByteArray>& requests() const { return requests_; }
    void clear_requests() { requests_.clear(); }

    // The encoder's own answer to a request.
    replies own_answer(const QByteArray& request);

signals:
    void request_received(const QByteArray& request);

private:
    std::optional<QByteArray> take(QByteArray& buffer) const;
    void serve(QTcpSocket* s);
    void answer(QTcpSocket* s, const QByteArray& request);
    void write_later(QTcpSocket* s, const reply& r, int at_ms);

    QString system_, address_;
    QTcpServer* server_ = nullptr;
    std::deque<replies> scripted_;
    std::vector<QByteArray> requests_;
    QByteArray last_card_;       // the last card request written (what a read gives back)
    bool read_pending_ = false;  // Assa Abloy: the status answers the read
    QElapsedTimer clock_;
    qint64 free_at_ = 0;         // when the line is free for the next answer
    int connections_ = 0;
};

}  // namespace devices
