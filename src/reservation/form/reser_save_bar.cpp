/*
 * Joins a button bar to the save and check engines by filling callbacks in both directions: the
 * bar calls the engines to derive, list tables and check, and they call back for add mode and
 * warnings.
 */
#include "reservation/form/reser_save_bar.h"

#include "engines/reservation/f_hq.h"
#include "engines/reservation/reser_save.h"
#include "engines/reservation/reser_validation.h"
#include "framework/forms/m_warning.h"
#include "framework/forms/nelvbtns.h"
#include "platform/db/error.h"

using namespace engines::reservation;

namespace reservation {

void attach_save(nelvbtns& bar, reser_save& save, reser_validation* validation)
{
    // The hooks hold bare pointers to the save, the checks and the bar, so each must outlive the
    // calls made through them.
    reser_save* s = &save;
    if (!bar.hooks.addchildbefore)
        bar.hooks.addchildbefore = [s](const QString& mode) { s->addchildbefore(mode); };
    // Replaces a hook already set, unlike addchildbefore and childrenadjust; a false result
    // becomes a db::error carrying last_error().
    bar.hooks.children = [s] {
        // A derivation that failed leaves the buffers as they were; the bar must not write.
        if (!s->children())
            throw db::error(db::errc::refused, QStringLiteral("s_reser"), {}, s->engine().last_error());
    };
    if (!bar.hooks.childrenadjust)
        bar.hooks.childrenadjust = [s] { s->childrenadjust(); };
    bar.hooks.saved_tables = [s] { return s->tables().in_order(); };
    reser_save::host& hooks = save.hooks();
    if (!hooks.adding)
        hooks.adding = [&bar] { return bar.addmode(); };
    if (!hooks.warning)
        hooks.warning = [](const QString& text) { m_warning::show_warning(text, true, QStringLiteral("s_reser")); };
    // With null, a checkall hook the bar already has stays in place.
    if (!validation)
        return;
    if (!validation->hooks().warning)
        validation->hooks().warning = [](const QString& text) { m_warning::show_warning(text, false, QStringLiteral("s_reser")); };
    bar.hooks.checkall = [validation] { validation->checkall(false); };
}

}  // namespace reservation
