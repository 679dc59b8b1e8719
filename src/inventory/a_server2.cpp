/*
 * Serves house availability on the port written in the house's rvtport field; load makes service_
 * only after house and port are accepted, and getrooms borrows that service's matrix, so before
 * then it does nothing.
 */
#include "inventory/a_server2.h"

#include "framework/globals.h"
#include "inventory/server_common.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace inventory {

using engines::availability::room_matrix;

a_server2::a_server2(QWidget* parent) : server_window(QStringLiteral("a_server2"), QStringLiteral("a_server"), parent) {}

void a_server2::load()
{
    nelvform::load();
    if (!open_house(true))
        return;
    const auto& i = framework::g().inst;
    int port = 0;
    QString problem;
    const QString rvtport = session().at(QStringLiteral("s_firm")).get(QStringLiteral("rvtport")).text();
    if (!server_port(rvtport, port, &problem)) {
        refuse(problem);
        return;
    }
    service_ = std::make_unique<house_availability_service>(session(), nelv1, i.g_org, i.g_firm, framework::room_type_count(i.g_rtex));
    serve(port, house_availability_service::buffer_size, [this](const QByteArray& r) { return service_->answer(r); });
}

void a_server2::getrooms(const xbase::date& p_arrival, int p_days)
{
    if (!service_)
        return;
    db::cursor* w = session().find(QStringLiteral("w_roombedres"));
    // The cursor is made on the first call, or again if the session no longer has it; otherwise it
    // is reused with its tag, which sorts by room and then bedkey.
    if (firstcall || !w) {
        db::tag_def by_room;
        by_room.name = QStringLiteral("room");
        by_room.key = QStringLiteral("room+bedkey");
        w = &session().remake_work(QStringLiteral("w_roombedres"), QStringLiteral("w_roombed"), {}, {by_room});
    }
    w->set_order(QStringLiteral("room"));
    room_matrix& m = service_->matrix();
    const auto& i = framework::g().inst;
    // The matrix is the service's own, so each call replaces what was built in it before.
    m.build(framework::house_key(i.g_org, i.g_firm), p_arrival, p_days);
    m.write(*w);
    firstcall = false;
}

}  // namespace inventory
