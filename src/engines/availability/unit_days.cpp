/*
 * Writes one unit's day into the caller's cursor, or removes the day's row when nothing is left to
 * keep.
 */
#include "engines/availability/unit_days.h"

#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

namespace engines::availability {

void unit_days::write(db::cursor& rows, const framework::house_key& house, const QString& unitid,
                      const xbase::date& day, bool lock, const QString& info1, const QString& info2,
                      const QString& user, const xbase::datetime& now)
{
    // The four key values are looked up in the cursor's active order, so lkey has to be set before
    // either seek.
    rows.set_order(QStringLiteral("lkey"));
    // Notes made of blanks alone count as empty: an unlocked day with "  " and "" loses its row,
    // and nothing is appended if it had none.
    const bool keep = lock || !xbase::alltrim(info1).isEmpty() || !xbase::alltrim(info2).isEmpty();
    const std::vector<xbase::value> key{house.org(), house.firm(), unitid, day};
    if (!keep) {
        if (rows.seek_fields(key, db::seek_mode::exact))
            rows.mark_deleted();
        return;
    }
    rows.seek_or_append(key);
    rows.replace(QStringLiteral("lock"), lock);
    rows.replace(QStringLiteral("info1"), info1);
    rows.replace(QStringLiteral("info2"), info2);
    rows.replace(QStringLiteral("user"), user);
    rows.replace(QStringLiteral("wdate"), now);
    rows.replace(QStringLiteral("cdate"), xbase::datetime());
}

}  // namespace engines::availability
