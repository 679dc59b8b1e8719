#include "engines/availability/unit_days.h"

#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

namespace engines {

void unit_days::write(db::cursor& rows, const QString& org, const QString& firm, const QString& unitid,
                      const xbase::date& day, bool lock, const QString& info1, const QString& info2,
                      const QString& user, const xbase::datetime& now)
{
    rows.set_order(QStringLiteral("lkey"));
    const int f_unit = rows.field_index(QStringLiteral("unitid"));
    const QString unit = xbase::padr(unitid, rows.def().field(f_unit).width);
    const bool keep = lock || !xbase::alltrim(info1).isEmpty() || !xbase::alltrim(info2).isEmpty();
    const bool found = rows.seek(xbase::padr(org, 3) + xbase::padr(firm, 3) + unit + xbase::dtos(day), db::seek_mode::exact);
    if (!keep) {
        if (found)
            rows.mark_deleted();
        return;
    }
    if (!found) {
        rows.append();
        rows.replace(QStringLiteral("org"), xbase::padr(org, 3));
        rows.replace(QStringLiteral("firm"), xbase::padr(firm, 3));
        rows.replace(QStringLiteral("unitid"), unit);
        rows.replace(QStringLiteral("date"), day);
    }
    rows.replace(QStringLiteral("lock"), lock);
    rows.replace(QStringLiteral("info1"), info1);
    rows.replace(QStringLiteral("info2"), info2);
    rows.replace(QStringLiteral("user"), user);
    rows.replace(QStringLiteral("wdate"), now);
    rows.replace(QStringLiteral("cdate"), xbase::datetime());
}

}  // namespace engines
