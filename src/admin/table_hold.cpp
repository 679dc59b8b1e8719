/*
 * Takes the named lock once when constructed and releases it in the destructor, provided it was
 * obtained.
 */
#include "admin/table_hold.h"

#include "platform/db/session.h"

namespace admin {

table_hold::table_hold(db::session& s, const QString& database, const QString& table)
    : s_(s), database_(database), name_(QStringLiteral("table ") + table)
{
    held_ = s_.lock_name(database_, name_);
}

table_hold::~table_hold()
{
    if (held_)
        s_.unlock_name(database_, name_);
}

}  // namespace admin
