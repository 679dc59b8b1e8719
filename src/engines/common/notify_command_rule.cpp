/*
 * Guards one code list inside the shared table c_code by a trigger on insert, update and remove;
 * rows of other lists pass unchecked.
 */
#include "engines/common/notify_command_rule.h"

#include "framework/globals.h"
#include "platform/db/trigger_set.h"

namespace engines::common::notify_command_rule {

namespace {

bool of_list(const db::row_image* row)
{
    return row && row->get(QStringLiteral("field")).text().trimmed().compare(list(), Qt::CaseInsensitive) == 0;
}

bool may_write(const db::trigger_event& ev)
{
    // Both images count, so an update can neither move a row into the list nor out of it
    // unchecked.
    if (!of_list(ev.old_row) && !of_list(ev.new_row))
        return true;
    return allowed(framework::g().user.g_seclevel);
}

}  // namespace

bool allowed(const QString& seclevel)
{
    const QString level = seclevel.trimmed();
    // The comparison is by text, so the length test is needed: "5" would sort above "30". "29"
    // fails and "30" passes.
    return level.size() == 2 && level >= QStringLiteral("30");
}

void install(db::trigger_set& t)
{
    for (const db::trigger_kind k : {db::trigger_kind::insert, db::trigger_kind::update, db::trigger_kind::remove})
        t.add(QStringLiteral("c_code"), k, may_write);
}

}  // namespace engines::common::notify_command_rule
