/*
 * Sends drawer-pulse bytes to a receipt printer, as a local raw job or, when hosted, through the
 * broker. open_for_desk() looks up the desk's printer and code and hands them to OpenDrawer(),
 * which chooses the route. The failures handled here come back as false; a broken drawer
 * expression is also logged.
 */
#include "shell/cash_drawer.h"

#include "engines/common/code_slots.h"
#include "engines/money/drawer_code.h"
#include "engines/reservation/derivation_error.h"
#include "framework/config_names.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/os/com_broker.h"
#include "platform/os/raw_printer.h"

namespace shell {

QByteArray cash_drawer::default_code() { return engines::money::drawer_code::standard(); }

bool cash_drawer::OpenDrawer(const QString& printer_name, const QByteArray& given)
{
    QString printer = printer_name;
    if (printer.trimmed().toLower() == QLatin1String("*default"))
        printer = framework::g().user.g_printerposdefault;
    const QByteArray code = given.isEmpty() ? default_code() : given;
    if (os::com_broker::hosted()) {
        os::com_broker* broker = os::com_broker::current();
        if (!broker)
            return false;
        try {
            // The bytes travel as Latin-1 text, one character for each byte, so values above 127
            // keep their number.
            return broker->invoke(QStringLiteral("RemoteNelv.ClassLib"), QStringLiteral("OpenDrawer"),
                                  {os::com_broker::encode(printer), os::com_broker::encode(QString::fromLatin1(code))});
        } catch (...) {
            return false;
        }
    }
    os::raw_printer job;
    if (!job.open(printer.trimmed(), QStringLiteral("Open Drawer")))
        return false;
    const bool written = job.write(code);
    // close() stands first so that it runs even after a failed write; the other order would skip
    // it by short-circuit.
    return job.close() && written;
}

bool cash_drawer::open_for_desk(nelv& n, const QString& pos)
{
    if (!n.code(QStringLiteral("posd"), pos))
        return false;
    // control() is read only after code() has reported the desk's entry as found.
    const engines::common::posd_control control(n.control());
    const QString printer = control.drawer_printer();
    if (printer.isEmpty())
        return false;
    // the code is text and CHR() only: nothing of a desk's definition runs as a program
    const QString expression = control.drawer_command();
    QString why;
    const std::optional<QByteArray> code = engines::money::drawer_code::bytes(expression, &why);
    if (!code) {
        // a broken drawer code is a broken rule: logged, and no drawer opens
        engines::reservation::derivation_error::log(n.session().inst(), framework::g(), framework::g().run.g_autostart, QStringLiteral("OpenDrawer"),
                                       QStringLiteral("posd %1: %2: %3").arg(pos.trimmed(), expression, why));
        return false;
    }
    // An empty result is passed on as it is and makes OpenDrawer() send the default pulse.
    return OpenDrawer(printer, *code);
}

}  // namespace shell
