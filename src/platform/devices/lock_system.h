// lock_system: the encoder of a workstation's lock system, as the key-card engine drives it.
// One contract for every system: init_ starts it (a TCP connection, the timelox object, or
// nothing for the simulator "nelv"), issue_card_ sends a card's request, poll_ looks at the
// answer once, read_card_ and poll_read_ do the same for reading a card.
//
// No call waits. Answers arrive through the socket's signals into a buffer and are taken
// only when their telegram is whole, however the encoder splits them; `changed` tells the
// caller to poll again (data arrived, a pause or a time-out ran out), and the caller's own
// event loop keeps the window live meanwhile. The time-outs run on the monotonic clock.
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

// The TCP systems: one connection from init_ until the system is destroyed.
class tcp_lock_system : public lock_system {
    Q_OBJECT
public:
    explicit tcp_lock_system(locks::settings s, QObject* parent = nullptr);
    ~tcp_lock_system() override;
    void init_() override;
    bool connected() const;

protected:
    // Empties what waits (the buffer and the socket), then writes `bytes` in one write; a
    // new request restarts the time-out.
    void send(const QByteArray& bytes, bool discard_first = true, bool new_request = true);
    QByteArray in_;

private:
    QTcpSocket* socket_ = nullptr;
    QTimer* connect_timer_ = nullptr;
};

// The simulator "nelv": talks to nobody, every card is written after `delay_ms`; reading
// gives back the card it wrote last (room, expiry, user), after the same delay.
class nelv_lock : public lock_system {
    Q_OBJECT
public:
    using lock_system::lock_system;
    int delay_ms = 3000;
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
};

class evva_lock : public tcp_lock_system {
    Q_OBJECT
public:
    using tcp_lock_system::tcp_lock_system;
    int ready_ms = 13000;   // the readiness check's own wait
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
    locks::answer issue_card_(const locks::card& c) override;
    locks::answer poll_() override;
};

class assaabloy_lock : public tcp_lock_system {
    Q_OBJECT
public:
    using tcp_lock_system::tcp_lock_system;
    int pause_ms = 200;   // before and after each status question
    locks::answer issue_card_(const locks::card& c) override;
    locks::answer poll_() override;
    bool reads_cards() const override { return true; }
    locks::answer read_card_() override;
    locks::answer poll_read_() override;
    bool wants_insert_window() const override { return insert_window_; }

private:
    locks::card last_;
    bool status_sent_ = false;
    QElapsedTimer status_at_;
    bool insert_window_ = false;
    std::optional<QString> status_line();
};

// The driver of a system name (without regard to case); nullptr for a name of none.
std::unique_ptr<lock_system> make_lock_system(const locks::settings& s);
// The seven names.
QStringList lock_system_names();

}  // namespace devices
