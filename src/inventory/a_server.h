// a_server: the free-bed server's window (port 8798).
#pragma once

#include <memory>

#include "inventory/free_bed_service.h"
#include "inventory/server_window.h"

namespace inventory {

class a_server : public server_window {
    Q_OBJECT
public:
    explicit a_server(QWidget* parent = nullptr);
    void load() override;

    // Null until load() has opened the house, and afterwards too if that failed; the window keeps
    // ownership.
    free_bed_service* service() const { return service_.get(); }

private:
    std::unique_ptr<free_bed_service> service_;
};

}  // namespace inventory
