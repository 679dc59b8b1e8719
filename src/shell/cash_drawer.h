// cash_drawer: opens the cash drawer on a receipt printer by sending it the drawer-pulse
// bytes as a raw print job "Open Drawer"; in the hosted environment the request goes through
// the broker to the component on the user's own computer (os::com_broker), and without a
// broker it fails.
#pragma once

#include <QByteArray>
#include <QString>

#include "framework/framework_fwd.h"

namespace shell {

class cash_drawer {
public:
    // ESC "p" 0 32 32: the first drawer's pulse of ESC/POS printers.
    static QByteArray default_code();
    // `printer` "*default" (any case) is the user's receipt printer g_printerposdefault; an
    // empty code sends the default one. True when the printer (or the broker) took it.
    static bool OpenDrawer(const QString& printer, const QByteArray& code = {});
    // The drawer of cash desk `pos`: printer of its "posd" entry (engines::common::posd_control), the
    // code from its drawer expression (none: the default). No printer: nothing
    // happens (false). An expression that fails opens no drawer and is logged.
    static bool open_for_desk(nelv& n, const QString& pos);
};

}  // namespace shell
