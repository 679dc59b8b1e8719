// The window of an availability server: a small form, not house-scoped, opened minimised,
// whose only control is the exit button; while it is open its listener answers one client
// at a time from the installation's default house. a_server and a_server2 derive from it.
#pragma once

#include <memory>

#include "framework/forms/nelvform.h"
#include "platform/net/tcp_listener.h"

namespace inventory {

class server_window : public nelvform {
    Q_OBJECT
public:
    // The listener, e.g. to read the port it took (tests listen on port 0).
    net::tcp_listener* listener() const { return listener_.get(); }
    bool listening() const { return listener_ && listener_->is_listening(); }
    // Why the server does not listen, when it does not.
    const QString& problem() const { return problem_; }

    // Tests: listen on this port instead of the server's own.
    static void set_port_override(int port);

protected:
    server_window(const QString& name, const QString& texts_form, QWidget* parent);

    // Opens the tables, makes the service and starts listening on `port` with at most
    // `buffer` bytes read per arrival. A problem is shown, logged and leaves the window
    // open without listening.
    void serve(int port, int buffer, net::tcp_listener::handler answer);
    void refuse(const QString& problem);
    // Opens the server's tables on the default house (with the matrix's when asked); false,
    // refused, when the house cannot be read.
    bool open_house(bool matrix);

private:
    std::unique_ptr<net::tcp_listener> listener_;
    QString problem_;
};

// "rvtport" of a house: a whole number from 1024 to 65535; anything else (blank included)
// gives false and says why.
bool server_port(const QString& rvtport, int& port, QString* problem);

}  // namespace inventory
