// line_protocol: the small wire format the programs speak with their loopback devices (the
// card terminal, the German signature device). One message is one line: a kind, then
// fields "name=value" separated by tabs, values percent-encoded, ended by "\n". A device
// may send messages of kind "status" before its answer; the answer is any other kind.
//
// line_client is the caller's side, blocking with deadlines (the calls block anyway while a
// card holder works at the terminal). line_server is the device's side for simulators: a
// thread of its own on loopback that serves one connection at a time and answers each
// request with the steps its handler gives (a pause, a message, or dropping the line).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

class QTcpSocket;

namespace devices::wire {

struct message {
    QString kind;
    std::vector<std::pair<QString, QByteArray>> fields;

    message() = default;
    explicit message(QString k) : kind(std::move(k)) {}
    message& set(const QString& name, const QByteArray& value);
    message& set(const QString& name, const QString& value) { return set(name, value.toUtf8()); }
    message& set(const QString& name, long long value) { return set(name, QByteArray::number(value)); }
    bool has(const QString& name) const;
    QByteArray bytes(const QString& name) const;
    QString text(const QString& name) const { return QString::fromUtf8(bytes(name)); }
    long long number(const QString& name, long long fallback = 0) const;
};

// The line of a message, "\n" included.
QByteArray encode(const message& m);
// A line (its "\n" removed or not); nothing when it is no message.
std::optional<message> decode(QByteArray line);

// The longest line either side takes; longer ones are garbled.
constexpr int max_line = 1 << 20;

class line_client {
public:
    enum class failure { none, connect, dropped, timeout, garbled };

    line_client(QString host, int port, int connect_ms = 5000);
    ~line_client();
    line_client(const line_client&) = delete;
    line_client& operator=(const line_client&) = delete;

    // Sends a request and waits up to `answer_ms` for the answer; every status message
    // that comes first goes to `status`. Nothing, with failure(), when none came.
    std::optional<message> call(const message& request, int answer_ms,
                                const std::function<void(const message&)>& status = {});
    failure last_failure() const { return failure_; }
    QString last_error() const { return error_; }

private:
    bool connect_now();
    QString host_;
    int port_;
    int connect_ms_;
    std::unique_ptr<QTcpSocket> socket_;
    failure failure_ = failure::none;
    QString error_;
};

class line_server {
public:
    struct step {
        int delay_ms = 0;               // waited before the step
        std::optional<message> send;    // the message sent, when any
        bool drop = false;              // the connection is cut (after the delay)
    };
    using handler = std::function<std::vector<step>(const message& request)>;

    explicit line_server(handler h);
    ~line_server();
    line_server(const line_server&) = delete;
    line_server& operator=(const line_server&) = delete;

    // Listens on 127.0.0.1 (`port` 0 = any free port) and serves from its own thread.
    bool start(int port = 0, QString* error = nullptr);
    void stop();
    int port() const { return port_; }

private:
    void run();
    void serve(QTcpSocket& s);
    handler handler_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> port_{0};
    int wanted_port_ = 0;
};

}  // namespace devices::wire
