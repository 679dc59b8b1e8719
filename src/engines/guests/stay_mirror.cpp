/*
 * Holds the one installed stay mirror in a function-local static and reads the rows to be sent to
 * it. stored_stay_rows copies a reservation's rows out of a temporary cursor; set_stay_mirror
 * replaces or clears the shared pointer that active_stay_mirror hands out.
 */
#include "engines/guests/stay_mirror.h"

#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"

namespace engines::guests {

stay_mirror::~stay_mirror() = default;

namespace {
std::shared_ptr<stay_mirror>& slot()
{
    static std::shared_ptr<stay_mirror> m;
    return m;
}
}  // namespace

std::vector<stay_row> stored_stay_rows(db::session& s, const framework::house_key& guest_house, const QString& ident)
{
    const QString &orgc = guest_house.org(), &firmc = guest_house.firm();
    std::vector<stay_row> rows;
    const QString alias = QStringLiteral("w_stay_mirror");
    db::cursor& c = s.query(alias, QStringLiteral("SELECT * FROM s_guest_st WHERE orgc = ? AND firmc = ? AND ident = ? ORDER BY position, type"),
                            {xbase::value(orgc), xbase::value(firmc), xbase::value(ident)});
    for (bool on = c.go_top(); on && !c.eof(); on = c.skip(1)) {
        stay_row r;
        // Field names are lower-cased, so a receiver can look them up whatever case the table
        // definition uses.
        for (int i = 0; i < c.field_count(); ++i)
            r.emplace_back(c.def().field(i).name.toLower(), c.get(i));
        rows.push_back(std::move(r));
    }
    s.close(alias);
    return rows;
}

void set_stay_mirror(std::shared_ptr<stay_mirror> m) { slot() = std::move(m); }

stay_mirror* active_stay_mirror(const framework::globals& state)
{
    if (state.inst.g_mysql.trimmed().isEmpty())
        return nullptr;
    // The slot keeps ownership, so the raw pointer must not be held across a set_stay_mirror call.
    return slot().get();
}

}  // namespace engines::guests
