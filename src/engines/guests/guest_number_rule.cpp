#include "engines/guests/guest_number_rule.h"

#include "platform/db/trigger_set.h"

namespace engines::guests::guest_number_rule {

namespace {

bool has_number(const db::trigger_event& ev)
{
    if (!ev.new_row)
        return true;
    return !ev.new_row->get(QStringLiteral("guest")).text().trimmed().isEmpty();
}

}  // namespace

void install(db::trigger_set& t)
{
    t.add(QStringLiteral("s_guest"), db::trigger_kind::insert, has_number);
    t.add(QStringLiteral("s_guest"), db::trigger_kind::update, has_number);
    // a special price belongs to an owner: a guest's number or a code's pseudo guest
    t.add(QStringLiteral("s_guest_p"), db::trigger_kind::insert, has_number);
    t.add(QStringLiteral("s_guest_p"), db::trigger_kind::update, has_number);
    // a reference link is the link of a guest of this guest file
    t.add(QStringLiteral("s_guest_a"), db::trigger_kind::insert, has_number);
    t.add(QStringLiteral("s_guest_a"), db::trigger_kind::update, has_number);
}

}  // namespace engines::guests::guest_number_rule
