/*
 * Builds the MySQL mirrors from one shared site description: a single guest mirror object is
 * registered for both guests and stays, and the user mirror is handed back to the caller.
 */
#include "engines/guests/mirror_install.h"

#include "engines/guests/mysql_mirror.h"
#include "engines/guests/mysql_user_mirror.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/installation.h"
#include "platform/os/clock.h"

namespace engines::guests {

std::shared_ptr<framework::user_replication> install_mirrors(const db::installation& inst, const framework::globals& state,
                                                             bool unattended, std::function<void(const QString& text)> tell)
{
    engines::guests::mirror_site site;
    site.root = inst.root();
    site.log_folder = framework::program_folder();
    site.unattended = unattended;
    site.tell = unattended ? std::function<void(const QString&)>() : std::move(tell);
    site.stamp = [] { return framework::datetime_text(os::clock::now_value()); };
    // The lambda keeps a reference to `state` and reads the setting at each call, so a server name
    // changed later is picked up without installing the mirrors again.
    auto guests = std::make_shared<engines::guests::mysql_mirror>(site, inst.tables(), [&state] { return state.inst.g_mysql; });
    engines::guests::set_guest_mirror(guests);
    set_stay_mirror(guests);
    return std::make_shared<mysql_user_mirror>(site, inst.tables(), state, [&state] { return state.inst.g_myuser; });
}

}  // namespace engines::guests
