/*
 * Opens the house and puts a free_bed_service on its fixed port; if open_house fails, load returns
 * early, service_ stays null and nothing is served.
 */
#include "inventory/a_server.h"

#include "framework/globals.h"

namespace inventory {

a_server::a_server(QWidget* parent) : server_window(QStringLiteral("a_server"), QStringLiteral("a_server"), parent) {}

void a_server::load()
{
    nelvform::load();
    if (!open_house(false))
        return;
    const auto& i = framework::g().inst;
    service_ = std::make_unique<free_bed_service>(session(), nelv1, i.g_org, i.g_firm);
    serve(free_bed_service::port, free_bed_service::buffer_size,
          [this](const QByteArray& r) { return service_->answer(r); });
}

}  // namespace inventory
