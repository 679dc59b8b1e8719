// A TCP listener that serves one client at a time with a request/reply protocol: each
// arrival of data is one request, answered in full before the next arrival is looked at.
// The reply is produced in steps (a job), and the event loop turns between steps, so a
// long answer does not freeze the program's windows. At most one step runs in a turn of
// the event loop, whichever client it is for: a crowd whose sockets all become ready at
// once (peers that ask and reset) is answered a step a turn, not all in one.
//
// Defences every listener of the programs has: it binds to loopback unless told
// otherwise, serves only the peers of an allow-list when one is set, reads at most
// `read_limit` bytes per arrival, drops a connection on which no request was answered for
// `idle_ms` (a peer that trickles bytes which make no request is as idle as a silent one),
// and closes a connection whose unsent output passes `output_limit` (a peer that does not
// read its replies). Connections that arrive while a client is served wait, in the order
// they came, in the kernel's backlog (`backlog`) or in the listener's own queue; one whose
// peer gave up meanwhile is skipped. A failure while answering closes that connection
// (the reason goes to `failed`); the listener goes on listening.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QString>
#include <QTimer>

class QTcpServer;
class QTcpSocket;

namespace net {

struct listener_options {
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    int port = 0;                   // 0 = any free port (tests); see port()
    QList<QHostAddress> allow;      // empty = every peer that reaches the address
    int idle_ms = 30000;            // a connection without a request for this long is closed
    int read_limit = 1024;          // bytes taken from one arrival
    int queue_limit = 16;           // requests held while a reply is being written
    int backlog = 256;              // connections the kernel holds while one is served
    qint64 output_limit = 4 << 20;  // unsent reply bytes of one connection before it is closed
};

// The reply to one request, step by step. `next` appends the bytes of the next step to
// `out` and returns false after the last step. An exception ends the reply and closes
// the connection.
class reply_job {
public:
    virtual ~reply_job() = default;
    virtual bool next(QByteArray& out) = 0;
};

// A reply that is ready at once (or nothing, for a request that gets no reply).
std::unique_ptr<reply_job> ready_reply(QByteArray bytes);

class tcp_listener : public QObject {
    Q_OBJECT
public:
    // `answer` turns a request into its reply job; nullptr = no reply.
    using handler = std::function<std::unique_ptr<reply_job>(const QByteArray& request)>;

    explicit tcp_listener(handler answer, QObject* parent = nullptr);
    ~tcp_listener() override;

    // Starts listening; false with a message when the address or port cannot be taken.
    bool listen(const listener_options& options, QString* error = nullptr);
    void close();
    bool is_listening() const;
    int port() const;                 // the port listened on
    bool has_client() const { return client_ != nullptr; }

    // Parses "127.0.0.1, ::1" (blank = empty list); false names the entry that is no address.
    static bool parse_allow_list(const QString& text, QList<QHostAddress>& out, QString* bad_entry = nullptr);

signals:
    void failed(const QString& message);      // a reply broke off; for the run log
    void refused(const QString& peer);        // a peer outside the allow-list
    void client_changed(bool connected);

private:
    void on_new_connection();
    void serve(QTcpSocket* s);
    void serve_next_waiting();
    void on_ready_read();
    void on_disconnected();
    void start_next(bool now);
    void run_step();
    void note_step();
    void drop_client();
    bool allowed(const QHostAddress& peer) const;

    handler answer_;
    listener_options opts_;
    QTcpServer* server_ = nullptr;
    QPointer<QTcpSocket> client_;
    std::deque<QPointer<QTcpSocket>> waiting_;  // accepted, not yet served, oldest first
    std::deque<QByteArray> queue_;
    std::unique_ptr<reply_job> job_;
    QByteArray current_request_;
    // Closes a connection whose last answer (or its start) is idle_ms old. An answer notes
    // its time alone; the timer, when it fires early, waits out the rest: restarting it at
    // every answer cost a short reply a twentieth of its time.
    QTimer idle_;
    std::chrono::steady_clock::time_point answered_at_;
    void note_answer();
    bool step_pending_ = false;
    bool stepped_this_turn_ = false;  // cleared by a zero timer: the event loop turned
};

}  // namespace net
