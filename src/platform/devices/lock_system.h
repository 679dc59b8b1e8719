// lock_system: the encoder of a workstation's lock system, as the key-card engine drives it.
// One contract for every system: init_ starts it (a TCP connection, the timelox object, or
// nothing for the simulator "nelv"), issue_card_ sends a card's request, poll_ looks at the
// answer once, read_card_ and poll_read_ do the same for reading a card.
//
// No call waits. Answers arrive through the socket's signals into a buffer and are taken
// only when their telegram is whole, however the encoder splits them; `changed` tells the
// caller to poll again (data arrived, a pause or a time-out ran out), and the caller's own
// event loop keeps the window live meanwhile. The time-outs run on the monotonic clock.
//
// A card is written only on its own answer. An answer that names another request (the room
// of Messerschmitt's "72", Dialock's transaction number) is dropped; and a request whose
// exchange ended without its answer (a time-out, a wait the user stopped) leaves the line
// owing it, so the next request goes out on a connection made anew: whatever the encoder
// still sends for the earlier card never reaches the next one. Input never grows past
// max_input, whatever a peer streams.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include "platform/devices/lock_telegrams.h"

class QTcpSocket;
class QTimer;

namespace devices {

class lock_system : public QObject {
    Q_OBJECT
public:
    enum class start_state { pending, started, failed };

    explicit lock_system(locks::settings s, QObject* parent = nullptr);
    ~lock_system() override;

    virtual void init_() = 0;
    virtual locks::answer issue_card_(const locks::card& c) = 0;
    virtual locks::answer poll_() = 0;
    virtual bool reads_cards() const { return false; }
    virtual locks::answer read_card_() { return locks::answer::error(locks::bad_response); }
    virtual locks::answer poll_read_() { return locks::answer::error(locks::bad_response); }
    // The insert-card window a reading wants shown (Assa Abloy), and whether it is shown now.
    virtual bool wants_insert_window() const { return false; }

    start_state state() const { return state_; }
    // The socket's error number (from locks::socket_error_base on), 0 when there is none.
    int start_error() const { return start_error_; }
    const locks::settings& config() const { return s_; }
    // The card read last (fields separated by U+00B3).
    QString cardcontent;

    // The waits a test or a benchmark shortens (milliseconds).
    int connect_ms = 20000;
    // The installation's text of a system's answer code ("EVVA-" + kind, "VC-" + result,
    // "DL-" + return code) in code list "card_error"; empty when it has none.
    std::function<QString(const QString& code)> code_text;

    // The monotonic time since the last request was sent (nelv_issue_time).
    qint64 since_request_ms() const { return sent_.isValid() ? sent_.elapsed() : 0; }
    // The longest one card's (or one reading's) exchange takes with an encoder that keeps to
    // the protocol, however it answers: the driver's own waits and time-outs together. The
    // engine gives a wait up after it, whatever the driver says.
    virtual qint64 longest_wait_ms() const { return qint64(s_.user_timeout_s) * 1000; }

signals:
    void changed();
    void start_finished();

protected:
    void finish_start(bool ok, int error = 0);
    // Asks the caller to poll again in `ms` milliseconds (time-outs, pauses).
    void poll_in(int ms);
    void mark_sent() { sent_.start(); }
    bool user_timed_out() const { return since_request_ms() > qint64(s_.user_timeout_s) * 1000; }

    locks::settings s_;

private:
    start_state state_ = start_state::pending;
    int start_error_ = 0;
    QElapsedTimer sent_;
};

// The TCP systems: one connection from init_ until the system is destroyed, made anew for a
// request when the line still owes an earlier exchange's answer or was cut.
class tcp_lock_system : public lock_system {
    Q_OBJECT
public:
    explicit tcp_lock_system(locks::settings s, QObject* parent = nullptr);
    ~tcp_lock_system() override;
    void init_() override;
    bool connected() const;
    qint64 longest_wait_ms() const override { return lock_system::longest_wait_ms() + connect_ms; }

    // The most input kept: the socket reads no more than this at once, and what is still
    // not taken beyond it is dropped.
    static constexpr qsizetype max_input = 64 * 1024;
    qsizetype buffered() const { return in_.size(); }
    // The connections made since the start (the first one included).
    int connections() const { return connections_; }

protected:
    // Empties what waits (the buffer and the socket) when `discard_first`, then writes `bytes`
    // in one write; a new request restarts the time-out. A new request on a line that owes
    // an answer (the last exchange ended without it) or was cut goes out on a connection
    // made anew, once it is made: line_state() says how that goes.
    void send(const QByteArray& bytes, bool discard_first = true, bool new_request = true);
    // The answer to what was sent last was taken: the line owes nothing (until the next send).
    void answered() { owed_ = false; }
    // While the line is being made anew: waiting; when that failed: no_connection (once).
    // Nothing while the line is as it should be.
    std::optional<locks::answer> line_state();
    // The start made a line (a request can go out, on a connection made anew if need be).
    bool usable() const { return socket_ != nullptr && started_; }
    // Since the last input arrived (milliseconds), for answers without an end of their own.
    qint64 quiet_ms() const { return last_input_.isValid() ? last_input_.elapsed() : 0; }
    void drop_input();

    QByteArray in_;
    // How far a driver searched the unfinished answer at the front of in_ (0 whenever the
    // buffer is emptied).
    qsizetype in_searched_ = 0;

private:
    void renew_line();
    void renewed(bool ok);

    QTcpSocket* socket_ = nullptr;
    QTimer* connect_timer_ = nullptr;
    bool started_ = false;
    bool owed_ = false;        // what was sent last has not had its answer taken
    bool renewing_ = false;    // the line is being made anew; queued_ goes out then
    bool renew_failed_ = false;
    QByteArray queued_;
    int connections_ = 0;
    QElapsedTimer last_input_;
};

// The simulator "nelv": talks to nobody, every card is written after `delay_ms`; reading
// gives back the card it wrote last (room, expiry, user), after the same delay.
class nelv_lock : public lock_system {
    Q_OBJECT
public:
    using lock_system::lock_system;
    int delay_ms = 3000;
    qint64 longest_wait_ms() const override { return delay_ms; }
    void init_() override { finish_start(true); }
    locks::answer issue_card_(const locks::card& c) override;
    locks::answer poll_() override;
    bool reads_cards() const override { return true; }
    locks::answer read_card_() override;
    locks::answer poll_read_() override;

private:
    QString written_;   // the content of the card written last
    QString pending_;
};

// timelox: a COM encoder object, reached here through this interface; the program installs
// a maker for the object where one exists. Without an object the system does not start.
class timelox_encoder {
public:
    virtual ~timelox_encoder() = default;
    virtual void IssueCard(const QString& request) = 0;
    virtual QString ReadStatusForRequest(const QString& request) = 0;
};
using timelox_maker = std::function<std::unique_ptr<timelox_encoder>(const QString& class_id, const QString& machine)>;
void install_timelox_maker(timelox_maker make);

class timelox_lock : public lock_system {
    Q_OBJECT
public:
    using lock_system::lock_system;
    int status_pause_ms = 250;   // between two status questions
    void init_() override;
    locks::answer issue_card_(const locks::card& c) override;
    locks::answer poll_() override;

private:
    std::unique_ptr<timelox_encoder> encoder_;
};

class messerschmitt_lock : public tcp_lock_system {
    Q_OBJECT
public:
    using tcp_lock_system::tcp_lock_system;
    locks::answer issue_card_(const locks::card& c) override;
    locks::answer poll_() override;

private:
    QString room_;   // the room of the card asked for last: its "72" names it
};

class evva_lock : public tcp_lock_system {
    Q_OBJECT
public:
    using tcp_lock_system::tcp_lock_system;
    int ready_ms = 13000;   // the readiness check's own wait
    qint64 longest_wait_ms() const override { return tcp_lock_system::longest_wait_ms() + ready_ms; }
    locks::answer issue_card_(const locks::card& c) override;
    locks::answer poll_() override;
    bool reads_cards() const override { return true; }
    locks::answer read_card_() override;
    locks::answer poll_read_() override;

private:
    enum class phase { idle, ready_check, answer } phase_ = phase::idle;
    QByteArray pending_;   // the telegram sent once the encoder is ready
    QElapsedTimer asked_;
    bool reading_ = false;
    void ask_ready(QByteArray telegram);
    locks::answer poll_any();
};

class vingcard_lock : public tcp_lock_system {
    Q_OBJECT
public:
    using tcp_lock_system::tcp_lock_system;
    int answer_ms = 120000;
    qint64 longest_wait_ms() const override { return 2 * qint64(answer_ms) + connect_ms; }
    locks::answer issue_card_(const locks::card& c) override;
    locks::answer poll_() override;

private:
    enum class phase { idle, checkout, checkin } phase_ = phase::idle;
    QByteArray checkin_;
    QElapsedTimer waited_;
};

class dialock_lock : public tcp_lock_system {
    Q_OBJECT
public:
    using tcp_lock_system::tcp_lock_system;
    // How long the line stays still before an answer without an end of its own is taken.
    int settle_ms = 100;
    qint64 longest_wait_ms() const override;
    locks::answer issue_card_(const locks::card& c) override;
    locks::answer poll_() override;

private:
    int transaction_ = -1;   // TN of the request sent last
};

class assaabloy_lock : public tcp_lock_system {
    Q_OBJECT
public:
    using tcp_lock_system::tcp_lock_system;
    int pause_ms = 200;   // before and after each status question
    // The user time-out twice (the repeat as guest card after "10083" starts it again).
    qint64 longest_wait_ms() const override { return 2 * lock_system::longest_wait_ms() + pause_ms * 2 + connect_ms; }
    locks::answer issue_card_(const locks::card& c) override;
    locks::answer poll_() override;
    bool reads_cards() const override { return true; }
    locks::answer read_card_() override;
    locks::answer poll_read_() override;
    bool wants_insert_window() const override { return insert_window_; }

private:
    locks::card last_;
    bool status_sent_ = false;   // a status question is asked and its answer not yet taken
    QElapsedTimer status_at_;
    bool insert_window_ = false;
    std::optional<QString> status_line();
    locks::answer busy();
};

// The driver of a system name (without regard to case); nullptr for a name of none.
std::unique_ptr<lock_system> make_lock_system(const locks::settings& s);
// The seven names.
QStringList lock_system_names();

}  // namespace devices
