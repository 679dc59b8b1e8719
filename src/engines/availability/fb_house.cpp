/*
 * Gathers the house side of a count: flags copied from the current s_firm row, rooms summed by
 * type and validity, and a flag per night for closings. The results are plain values, so a later
 * move of s_firm does not change an fb_house already read. Rooms and closings come from rows kept
 * by the session, except that closings with unsaved edits are read through the s_closed cursor.
 * Both kinds of period are cut to the window as 0-based night numbers with inclusive ends.
 */
#include "engines/availability/fb_house.h"

#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/key_range.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines::availability {

namespace {

// A flag of the house row: "Y" in a text field, or a logical field.
// The house row's fields the counts read: the position found last, checked by its name
// (names are lower case), else sought by name.
enum house_field { f_org, f_firm, f_quota_st, f_housetype2, f_quota_no, f_orgc, f_firmc, house_fields };

// The remembered position is only a hint. Its range and name are checked on every call, so a
// cursor with another field layout leads to a new search and not to a wrong field.
int field_of(const db::cursor& c, house_field f)
{
    static const QString names[house_fields] = {QStringLiteral("org"),      QStringLiteral("firm"), QStringLiteral("quota_st"),
                                                QStringLiteral("housetype2"), QStringLiteral("quota_no"), QStringLiteral("orgc"),
                                                QStringLiteral("firmc")};
    // One set of positions per thread, so no lock is needed. The initialiser needs one -1 for each
    // name, in step with the enum.
    thread_local int at[house_fields] = {-1, -1, -1, -1, -1, -1, -1};
    const int i = at[f];
    if (i >= 0 && i < c.field_count() && c.def().field(i).name == names[f])
        return i;
    // An absent field stores -1, which fails the test above, so it is sought again at the next
    // call.
    return at[f] = c.field_index(names[f]);
}

// Memo fields count as text here; flag and text use this test before they read a cell as text.
bool is_text(const db::cursor& c, int i)
{
    const xbase::kind k = c.def().field(i).type;
    return k == xbase::kind::text || k == xbase::kind::memo;
}

// Read in place from the row's cell: the counts ask the house row's fields at every call.
bool flag(const db::cursor& c, house_field name, QChar on = u'Y', int position = 1)
{
    const int i = field_of(c, name);
    if (i < 0)
        return false;
    // For a logical field the wanted letter and the position play no part.
    if (c.def().field(i).type == xbase::kind::logical)
        return c.get_logical(i);
    if (!is_text(c, i))
        return false;
    const QString& t = c.get_text(i);
    // The position counts from 1: with position 4 a text "ABCZ" is tested at index 3 and matches
    // "Z". A shorter text gives false.
    return t.size() >= position && t.at(position - 1) == on;
}

QString text(const db::cursor& c, house_field name)
{
    const int i = field_of(c, name);
    return i >= 0 && is_text(c, i) ? c.get_text(i) : QString();
}

// Anything not numeric becomes 0, which for a room type means none; a sum over rooms that all have
// a null bed count is null in SQL and gives 0 beds.
long long whole(const xbase::value& v)
{
    return v.is_numeric() ? v.number().round(0).to_int() : 0;
}

}  // namespace

fb_house fb_house::read_flags(db::session& s)
{
    fb_house h;
    db::cursor* firm = s.find(QStringLiteral("s_firm"));
    if (!firm || firm->eof() || firm->bof())
        return h;
    h.org_ = text(*firm, f_org);
    h.firm_ = text(*firm, f_firm);
    h.quota_st_ = flag(*firm, f_quota_st);
    h.books_rooms_ = flag(*firm, f_housetype2, u'Z', 4);
    h.quota_no_ = text(*firm, f_quota_no);
    h.orgc_ = text(*firm, f_orgc);
    h.firmc_ = text(*firm, f_firmc);
    return h;
}

// The checks run from coarse to fine: cursor open, cursor on a row, row of the right house. The
// refusal throws, so the code after each check can rely on it, and read_flags never returns its
// blank result here.
fb_house fb_house::of_request(db::session& s, const framework::house_key& house, const char* method)
{
    auto refuse = [&](const QString& why) {
        throw db::error(db::errc::usage, QStringLiteral("s_firm"), house.key(),
                        QStringLiteral("f_freebeds::%1: %2").arg(QString::fromLatin1(method), why));
    };
    db::cursor* c = s.find(QStringLiteral("s_firm"));
    if (!c)
        refuse(QStringLiteral("s_firm is not open in the session"));
    if (c->eof() || c->bof())
        refuse(QStringLiteral("s_firm stands on no row; position it on house %1").arg(house.key()));
    fb_house h = read_flags(s);
    // the keys compared as keys, their texts made only for the error
    const framework::house_key at(h.org_, h.firm_);
    if (at != house)
        refuse(QStringLiteral("s_firm stands on house %1, the request is for house %2").arg(at.key(), house.key()));
    return h;
}

std::vector<fb_house::room_group> fb_house::room_groups(db::session& s, const framework::house_key& house)
{
    // The rooms change seldom: the session keeps the groups until a database changes.
    const auto& rows = s.kept_rows(QStringLiteral("SELECT rt, dfrom, dto, COUNT(*) AS rooms, SUM(bed) AS beds "
                                                  "FROM s_room WHERE org = ? AND firm = ? "
                                                  "GROUP BY rt, dfrom, dto"),
                                   {xbase::value(house.org()), xbase::value(house.firm())});
    std::vector<room_group> out;
    out.reserve(rows.size());
    for (const auto& v : rows) {
        room_group g;
        // The values are taken by position, so this block and the column list of the query must
        // change together.
        g.rt = int(whole(v[0]));
        g.dfrom = v[1].day();
        g.dto = v[2].day();
        g.rooms = whole(v[3]);
        g.beds = whole(v[4]);
        out.push_back(g);
    }
    return out;
}

// With 7 nights from 10 May, a validity of 12 to 14 May gives 2 to 4. One that ended on 8 May
// gives to = -2, and one that starts on 19 May gives from = 9 against to = 6; both return false.
// The two numbers may lie outside the window then, so use them only after true.
bool fb_house::valid_range(const room_group& g, const xbase::date& first, int nights, int& from, int& to)
{
    from = 0;
    to = nights - 1;
    if (!g.dfrom.empty())
        from = int(std::max<int64_t>(0, g.dfrom - first));
    if (!g.dto.empty())
        to = int(std::min<int64_t>(nights - 1, g.dto - first));
    return from <= to;
}

std::vector<bool> fb_house::closed_nights(db::session& s, const framework::house_key& house,
                                          const xbase::date& first, int nights)
{
    // The night count must not be negative, as it is converted to an unsigned size.
    std::vector<bool> closed(size_t(nights), false);
    db::cursor* c = s.find(QStringLiteral("s_closed"));
    // Without an open s_closed no night counts as closed.
    if (!c)
        return closed;
    const QString &o = house.org(), &f = house.firm();
    auto close = [&](const xbase::date& dfrom, const xbase::date& dto) {
        int from = 0, to = nights - 1;
        if (!dfrom.empty())
            from = int(std::max<int64_t>(0, dfrom - first));
        if (!dto.empty())
            to = int(std::min<int64_t>(nights - 1, dto - first));
        // From is at least 0 and to at most nights - 1, so the index stays in range, and a period
        // wholly outside the window runs the loop zero times. Overlapping closings just set the
        // same night again.
        for (int k = from; k <= to; ++k)
            closed[size_t(k)] = true;
    };
    if (!c->has_pending()) {
        // The closings change seldom: as the room groups, kept by the session until a
        // database changes.
        const auto& rows = s.kept_rows(QStringLiteral("SELECT dfrom, dto FROM s_closed WHERE org = ? AND firm = ?"),
                                       {xbase::value(o), xbase::value(f)});
        for (const auto& v : rows)
            close(v[0].day(), v[1].day());
        return closed;
    }
    // Closings being edited in this session count as they stand in its buffer.
    if (c->order().compare(QStringLiteral("lkey"), Qt::CaseInsensitive) != 0)
        c->set_order(QStringLiteral("lkey"));
    const int fo = c->field_index(QStringLiteral("org")), ff = c->field_index(QStringLiteral("firm"));
    const int fd = c->field_index(QStringLiteral("dfrom")), ft = c->field_index(QStringLiteral("dto"));
    // In lkey order the closings of one house stand together, so the loop starts at the first and
    // stops at the first row of another house. This path moves the s_closed cursor.
    for (bool on = db::seek_range(*c, o + f); on && !c->eof(); on = c->skip()) {
        if (c->get_text(fo) != o || c->get_text(ff) != f)
            break;
        close(c->get_date(fd), c->get_date(ft));
    }
    return closed;
}

}  // namespace engines::availability
