/*
 * Reads and writes the dated entries of s_rstatus, one for a house, entry type, room and day.
 * Single-day reads and the writes go through one shared cursor, found again by its alias and held
 * in the order lkey, which the seeks depend on. Both writers hand their range to write_range and
 * supply just the step that sets the value. The two period reads run as SQL queries and leave that
 * cursor alone.
 */
#include "engines/availability/day_status.h"

#include <functional>

#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::availability {

const QString day_status::alias = QStringLiteral("s_rstatus_day");

namespace {

db::cursor& entries(db::session& s)
{
    db::cursor& c = s.is_open(day_status::alias) ? s.at(day_status::alias) : s.open(QStringLiteral("s_rstatus"), day_status::alias);
    // The cursor may have been left in another order, where a seek by these key parts would miss
    // entries that exist. The test ignores letter case and saves setting the order again.
    if (c.order().compare(QLatin1String("lkey"), Qt::CaseInsensitive) != 0)
        c.set_order(QStringLiteral("lkey"));
    return c;
}

// Visits the entry of every day of the range, appending the missing ones with their key
// and creation stamps; `change(created)` sets the entry's values. One forced save.
void write_range(db::session& s, const framework::house_key& house, const QString& type, const QString& room,
                 const xbase::date& first, const xbase::date& last, const QString& user,
                 const std::function<void(db::cursor&, bool created)>& change)
{
    db::cursor& c = entries(s);
    // Taken once before the loop, so the entries of one call carry the same time however long the
    // range is.
    const xbase::datetime now = os::clock::now_value();
    const xbase::date end = day_status::last_day(first, last);
    try {
        // The writer's turn is taken before the entries are sought, so that an entry another
        // workstation adds meanwhile is found and overwritten, not added a second time.
        db::transaction_guard turn(s, QStringLiteral("s_rstatus"));
        c.refresh();
        for (xbase::date d = first; d <= end; d = d.add_days(1)) {
            const bool found = c.seek_or_append({house.org(), house.firm(), type, room, d});
            if (!found) {
                // An existing entry keeps its user and wdate and has cdate renewed, so user stays
                // the one who created it.
                c.replace(QStringLiteral("user"), user);
                c.replace(QStringLiteral("wdate"), now);
            } else {
                c.replace(QStringLiteral("cdate"), now);
            }
            change(c, !found);
        }
        s.save({&c}, true);
        turn.commit();
    } catch (...) {
        // The unsaved rows are dropped from the shared cursor, since it outlives this call and
        // would otherwise carry them into a later save.
        c.revert_all();
        throw;
    }
}

}  // namespace

long long day_status::days(const xbase::date& first, const xbase::date& last)
{
    // Both ends count: 10 to 12 May gives 2 + 1 = 3, and an empty last gives 0 + 1 = 1.
    return (last_day(first, last) - first) + 1;
}

xbase::date day_status::last_day(const xbase::date& first, const xbase::date& last)
{
    return last.empty() || last < first ? first : last;
}

int day_status::gender(db::session& s, const framework::house_key& house, const QString& room, const xbase::date& day)
{
    db::cursor& c = entries(s);
    if (!c.seek_fields({house.org(), house.firm(), QStringLiteral("G"), room, day}, db::seek_mode::exact))
        return 0;
    return int(c.number(QStringLiteral("sex")).to_int());
}

QString day_status::note(db::session& s, const framework::house_key& house, const xbase::date& day)
{
    db::cursor& c = entries(s);
    // The blank room is still a part of the key and must be passed in its place, between type and
    // day.
    if (!c.seek_fields({house.org(), house.firm(), QStringLiteral("H"), QString(), day}, db::seek_mode::exact))
        return {};
    return xbase::rtrim(c.text(QStringLiteral("rsinfo")));
}

void day_status::write_gender(db::session& s, const framework::house_key& house, const QString& room,
                              const xbase::date& first, const xbase::date& last, int sex, const QString& user)
{
    // A code outside 1..6 is stored as 4, so 0 and 9 both end up as none.
    const int code = sex >= 1 && sex <= 6 ? sex : 4;
    write_range(s, house, QStringLiteral("G"), room, first, last, user,
                [code](db::cursor& c, bool) { c.replace(QStringLiteral("sex"), xbase::decimal(code)); });
}

void day_status::write_note(db::session& s, const framework::house_key& house, const xbase::date& first,
                            const xbase::date& last, const QString& text, bool append, const QString& user)
{
    write_range(s, house, QStringLiteral("H"), QString(), first, last, user, [&](db::cursor& c, bool created) {
        const QString stored = created ? QString() : xbase::rtrim(c.text(QStringLiteral("rsinfo")));
        // With append, stored "A" and text "B" give "A", a line break and "B". Without stored text
        // the new text stands alone, with no empty line before it.
        const QString note = append && !stored.isEmpty() ? stored + QStringLiteral("\r\n") + text : text;
        c.replace(QStringLiteral("rsinfo"), xbase::value::memo(note));
    });
}

std::map<QString, std::vector<std::pair<int, int>>> day_status::genders(db::session& s, const framework::house_key& house,
                                                                      const xbase::date& first, const xbase::date& last)
{
    std::map<QString, std::vector<std::pair<int, int>>> entries;
    s.read_rows(QStringLiteral("SELECT room, regdate, sex FROM s_rstatus WHERE org = ? AND firm = ? AND rstype = 'G' "
                               "AND regdate >= ? AND regdate <= ?"),
                {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(first), xbase::value(last)}, [&](const std::vector<xbase::value>& r) {
                    // A row with a null or wrongly typed column is passed over. An entry on first
                    // itself gets the distance 0, one two days later 2.
                    if (r[0].is_text() && r[1].is_date() && r[2].is_numeric())
                        entries[xbase::rtrim(r[0].text())].emplace_back(int(r[1].as_date() - first), int(r[2].number().to_int()));
                    return true;
                });
    return entries;
}

std::map<xbase::date, QString> day_status::notes(db::session& s, const framework::house_key& house, const xbase::date& first,
                                                 const xbase::date& last)
{
    std::map<xbase::date, QString> notes;
    s.read_rows(QStringLiteral("SELECT regdate, rsinfo FROM s_rstatus WHERE org = ? AND firm = ? AND rstype = 'H' AND room = ? "
                               "AND regdate >= ? AND regdate <= ?"),
                {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(QString()), xbase::value(first), xbase::value(last)},
                [&](const std::vector<xbase::value>& v) {
                    if (v[0].is_date() && v[1].is_text() && !v[1].text().isEmpty())
                        notes[v[0].as_date()] = v[1].text();
                    return true;
                });
    return notes;
}

}  // namespace engines::availability
