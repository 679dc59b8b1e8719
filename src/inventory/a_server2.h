// a_server2: the house availability server's window (port = the default house's
// "rvtport"). Its window is named A_SERVER, so it reads the texts of "a_server".
#pragma once

#include <memory>

#include "inventory/house_availability_service.h"
#include "inventory/server_window.h"
#include "platform/db/db_fwd.h"

namespace inventory {

class a_server2 : public server_window {
    Q_OBJECT
public:
    explicit a_server2(QWidget* parent = nullptr);
    void load() override;

    house_availability_service* service() const { return service_.get(); }

    // The occupancy matrix of a period (at most 31 days) into the work cursor
    // w_roombedres, made from the template w_roombed on the first call.
    void getrooms(const xbase::date& p_arrival, int p_days);
    bool firstcall = true;
    QString aloc = QStringLiteral("N");

private:
    std::unique_ptr<house_availability_service> service_;
};

}  // namespace inventory
