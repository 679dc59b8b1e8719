// card_terminal_tcp: the card-terminal driver that speaks to a terminal over TCP in the
// line protocol of line_protocol.h. Each operation is one connection: the request (the
// operation's name as kind, the request fields, the prompt), any number of status messages
// shown through the host while the card holder works, then the answer with the out_
// fields. A terminal that cannot be reached, drops the line or does not answer in time is
// a communication error (the call ran, out_return says which); an answer that is no
// message of ours is a failed call.
//
// card_terminal_server is a terminal for tests and for trying a desk: it listens on
// loopback in a thread of its own, keeps the terminal's password and whether it is signed
// on, and answers from a script (answers, delays, status texts, dropped connections) or,
// with the script empty, as a terminal that accepts every card.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/devices/card_terminal_sim.h"
#include "platform/devices/line_protocol.h"

namespace devices {

class card_terminal_tcp : public card_terminal {
public:
    // out_return of the communication failures.
    static constexpr int no_connection = 2;
    static constexpr int connection_dropped = 3;
    static constexpr int no_answer = 4;

    card_terminal_tcp(QString host, int port, int answer_ms = 180000, int connect_ms = 5000);

    // Installs a driver of `name` that makes drivers for `host`:`port`.
    static void install(const QString& name, const QString& host, int port, int answer_ms = 180000);
    // "host:port" (the host may be left out: loopback); false when it is not one.
    static bool parse_address(const QString& text, QString& host, int& port);

protected:
    // One connection to the terminal.
    int perform(const QString& operation, const QString& message, const QString& caption, card_host& host) override;

private:
    QString host_;
    int port_, answer_ms_, connect_ms_;
};

class card_terminal_server {
public:
    struct reply {
        card_terminal_sim::answer answer;
        int delay_ms = 0;           // before the answer
        bool drop = false;          // the line is cut instead of answering (after the delay)
        QStringList statuses;       // sent before the answer
    };

    card_terminal_server();
    ~card_terminal_server();

    bool start(int port = 0, QString* error = nullptr);
    void stop();
    int port() const { return server_.port(); }

    // The next calls' replies, in order; with none left the terminal answers by itself.
    void script(reply r);
    // The terminal's password (empty: any is taken) and sign-on state. A terminal that
    // needs signing on answers 90 to payments, reversals and ends of day until it is.
    void set_password(const QString& password);
    QString password() const;
    void set_needs_sign_on(bool on);
    bool signed_on() const;
    // Every request seen, in order.
    std::vector<card_terminal_sim::call> calls() const;

private:
    std::vector<wire::line_server::step> answer(const wire::message& request);
    card_terminal_sim::answer by_itself(const card_terminal_sim::call& c);

    mutable std::mutex m_;
    std::deque<reply> script_;
    std::vector<card_terminal_sim::call> calls_;
    QString password_;
    bool needs_sign_on_ = false;
    bool signed_on_ = false;
    long long transactions_ = 0;
    wire::line_server server_;
};

}  // namespace devices
