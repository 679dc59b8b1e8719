#include "engines/sync/house_walks.h"

#include <QDir>

#include "engines/allotments/allotment_float.h"
#include "engines/guests/guest_mirror.h"
#include "engines/guests/mirror_pull.h"
#include "engines/prices/formula_prices.h"
#include "framework/error_handler.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "platform/db/error.h"
#include "platform/db/session.h"

namespace engines::sync {

house_walks::house_walks(std::shared_ptr<const db::installation> inst, QString root, QString user)
    : inst_(std::move(inst)), root_(std::move(root)), user_(std::move(user))
{
}

QStringList house_walks::mysqlsync(const QStringList& houses) const
{
    QStringList pulled;
    engines::guests::guest_mirror* m = engines::guests::mirror();
    if (!m || framework::g().inst.g_mysql.trimmed().isEmpty())
        return pulled;
    for (const QString& house : houses) {
        db::session s(inst_, db::session_options::interactive());
        const framework::house_key here = framework::house_key::of_key(house);
        nelv config(s, nelv::owner_info{QStringLiteral("s_guest"), true, here.org(), here.firm()});
        config.init();
        try {
            // the counter row's lock keeps a second puller of the house away; a house whose
            // row is locked or whose mirror cannot be reached is skipped
            if (engines::guests::mirror_pull_house(s, config, framework::g(), *m, here.org(), here.firm(), QStringLiteral("kovauto")))
                pulled << house;
        } catch (const db::error& e) {
            framework::run_log::write(QStringLiteral("kovauto"), e.message());
        }
    }
    return pulled;
}

void house_walks::update_prices(const QStringList& houses) const
{
    if (houses.isEmpty())
        return;
    db::session s(inst_, db::session_options::interactive());
    nelv config(s, nelv::owner_info{QStringLiteral("m_price"), true, {}, {}});
    engines::prices::update_prices(s, config, houses, user_, QDir(root_).filePath(QStringLiteral("EXCHANGE")));
}

bool house_walks::update_float(const QString& house, QString* message) const
{
    db::session s(inst_, db::session_options::interactive());
    nelv config(s, nelv::owner_info{QStringLiteral("m_float"), true, {}, {}});
    // takes no lock: the run holds the house's allotments
    const framework::house_key here = framework::house_key::of_key(house);
    engines::allotments::allotment_float run(s, &config, here, framework::g());
    const engines::allotments::allotment_float::result r = run.run();
    if (r.ok)
        return true;
    // Nobody answers a message here: the text goes to the error file and the log, and the
    // run of this house ends with the night that failed.
    if (!error_file_.isEmpty())
        framework::append_error_record(error_file_, framework::error_info{0, r.message, {}, QStringLiteral("m_float"), 0});
    framework::run_log::write(QStringLiteral("m_float"), r.message);
    if (message)
        *message = r.message;
    return false;
}

void house_walks::update_floats(const QStringList& houses) const
{
    for (const QString& house : houses)
        update_float(house);
}

}  // namespace engines::sync
