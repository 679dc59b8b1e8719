#include "inventory/server_window.h"


#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/error.h"
#include "inventory/server_common.h"

namespace inventory {

namespace {
int port_override = -1;
}

void server_window::set_port_override(int port)
{
    port_override = port;
}

bool server_port(const QString& rvtport, int& port, QString* problem)
{
    bool ok = false;
    const int n = rvtport.trimmed().toInt(&ok);
    if (!ok || n < 1024 || n > 65535) {
        if (problem)
            *problem = QStringLiteral("The house's server port \"%1\" is not a port from 1024 to 65535; "
                                      "the server does not start.").arg(rvtport.trimmed());
        return false;
    }
    port = n;
    return true;
}

server_window::server_window(const QString& name, const QString& texts_form, QWidget* parent)
    : nelvform(texts_form, parent)
{
    // The window object of the house server is named apart; its texts are the free-bed
    // server's.
    setProperty("window_name", name);
    lorgfirm = false;
    nelvcmdbutton* exit = nullptr;
    forms::form_builder(*this, nullptr, QString())
        .place(*this, forms::stack({forms::make<nelvcmdbutton>(QStringLiteral("cmdexit")).into(exit).centred()}));
    connect(exit, &QPushButton::clicked, this, [this] { close(); });
    set_designed_size(220, 70);
    setWindowState(Qt::WindowMinimized);
}

void server_window::refuse(const QString& problem)
{
    problem_ = problem;
    framework::run_log::write(form_name(), problem);
    forms::messages::tell(caption(), problem, forms::notice_icon::warning, this, form_name());
}

bool server_window::open_house(bool matrix)
{
    const auto& i = framework::g().inst;
    try {
        open_server_tables(session(), i.g_org, i.g_firm, matrix);
        return true;
    } catch (const db::error& e) {
        refuse(QString::fromUtf8(e.what()));
        return false;
    }
}

void server_window::serve(int port, int buffer, net::tcp_listener::handler answer)
{
    net::listener_options o;
    QString problem;
    if (!server_listener_options(session(), o, &problem)) {
        refuse(problem);
        return;
    }
    o.port = port_override >= 0 ? port_override : port;
    o.read_limit = buffer;
    listener_ = std::make_unique<net::tcp_listener>(std::move(answer));
    connect(listener_.get(), &net::tcp_listener::failed, this,
            [this](const QString& m) { framework::run_log::write(form_name(), m); });
    connect(listener_.get(), &net::tcp_listener::refused, this, [this](const QString& peer) {
        framework::run_log::write(form_name(), QStringLiteral("connection from %1 refused: not in \"srvallow\"").arg(peer));
    });
    if (!listener_->listen(o, &problem))
        refuse(problem);
}

}  // namespace inventory
