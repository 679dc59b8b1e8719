/*
 * Sends the occupancy of the house's meeting rooms as one text of letters, 24 for each day and
 * room. The list is built in layers on a shared vector of rooms: blanks first, then closed and
 * invalid days, then the bookings, which overwrite what lies below. Links between rooms are
 * indexes into that vector, so it is sorted before the links are read and keeps its order
 * afterwards. The upload picks the window, posts the list and stamps the connection after a
 * successful post.
 */
#include "engines/sync/mr_upload.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QStringList>

#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/channel_request.h"
#include "engines/sync/extras_upload.h"
#include "engines/sync/run_context.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/upload_fields.h"

namespace engines::sync {

namespace {

using xbase::s;

// One letter for each of the columns own01 to own24; slot k of day n, both from 0, is at n * 24 +
// k.
constexpr int day_slots = 24;

// A room with its letters: blank where nothing applies, "I" outside the room's own validity, "C"
// house closed, "B" booked, "S" taken through a booking of a linked room.
struct room {
    QString code;       // as stored
    QChar hierarchy;    // "1" master, "2" sub-room
    std::vector<char16_t> letters;  // days x 24
    std::vector<size_t> subs, masters;  // linked rooms, by index
};

// For "c." the result is "c.own01, c.own02, ..., c.own24". The booking query puts these after
// three other columns, which is why the marks are read from cell 3 on.
QString slot_columns(const char* prefix)
{
    QStringList cols;
    for (int k = 1; k <= day_slots; ++k)
        cols << QStringLiteral("%1own%2").arg(QLatin1String(prefix)).arg(k, 2, 10, QLatin1Char('0'));
    return cols.join(u", ");
}

// The house's closed days of the window: with opencroom the period's first day stays open.
std::vector<bool> closed_days(db::session& ses, const std::vector<xbase::value>& house, const xbase::date& first,
                              int days)
{
    std::vector<bool> closed(size_t(days), false);
    const xbase::date last = first.add_days(days - 1);
    ses.read_cells(s("SELECT dfrom, dto, opencroom FROM s_closed WHERE org = ? AND firm = ?"), house,
                   [&](const db::session::cells& r) {
                       const xbase::date from = r.date(0), to = r.date(1);
                       if (from.empty() || (!to.empty() && to < first) || from.add_days(1) > last)
                           return true;
                       // A period from the 5th to the 8th with opencroom set closes the 6th to the
                       // 8th. An empty end date closes all days of the window from there on.
                       const xbase::date opens = from.add_days(r.logical(2) ? 1 : 0);
                       for (int n = 0; n < days; ++n) {
                           const xbase::date d = first.add_days(n);
                           if ((to.empty() || to >= d) && opens <= d)
                               closed[size_t(n)] = true;
                       }
                       return true;
                   });
    return closed;
}

}  // namespace

QString meeting_room_list(db::session& ses, const framework::house_key& here, const xbase::date& first,
                          const xbase::date& last)
{
    if (last < first)
        return {};
    // Both ends count: the 1st to the 3rd are 3 days.
    const int days = int(last - first) + 1;
    const QString &org = here.org(), &firm = here.firm();
    const std::vector<xbase::value> house{xbase::value(org), xbase::value(firm)};
    const std::vector<bool> closed = closed_days(ses, house, first, days);

    std::vector<room> rooms;
    ses.read_cells(s("SELECT croom, hierarchy, dfrom, dto, hide FROM s_croom WHERE org = ? AND firm = ?"), house,
                   [&](const db::session::cells& r) {
                       const xbase::date from = r.date(2), to = r.date(3);
                       // Hidden rooms and rooms whose validity does not touch the window stay out;
                       // links and bookings naming them are then skipped, because `find` does not
                       // know them.
                       if (r.text(4) == QLatin1String("Y") || (!to.empty() && to < first) || from > last)
                           return true;
                       // An empty hierarchy becomes a blank, as front() needs a non-empty text. It
                       // equals neither "1" nor "2", so bookings of such a room mark no linked
                       // room.
                       room m{r.text(0), r.text(1).isEmpty() ? QChar(u' ') : r.text(1).front(),
                              std::vector<char16_t>(size_t(days) * day_slots, u' '), {}, {}};
                       for (int n = 0; n < days; ++n) {
                           const xbase::date d = first.add_days(n);
                           const bool invalid = (!from.empty() && d < from) || (!to.empty() && d > to);
                           // On a day that is both invalid and closed the "I" wins.
                           if (invalid || closed[size_t(n)])
                               std::fill_n(m.letters.begin() + n * day_slots, day_slots, invalid ? u'I' : u'C');
                       }
                       rooms.push_back(std::move(m));
                       return true;
                   });
    if (rooms.empty())
        return {};
    // room-code order in plain character order, whatever the store's collation
    std::sort(rooms.begin(), rooms.end(), [](const room& a, const room& b) { return a.code < b.code; });
    // Built after the sort, since the indexes would no longer fit if the rooms moved. Codes are
    // compared without trailing blanks; of two that are then equal, the first one is found.
    std::map<QString, size_t> by_code;
    for (size_t i = 0; i < rooms.size(); ++i)
        by_code.emplace(xbase::rtrim(rooms[i].code), i);
    const auto find = [&](const QString& code) {
        const auto it = by_code.find(xbase::rtrim(code));
        // rooms.size() stands for "not found", so a result has to be compared with it before it is
        // used as an index.
        return it == by_code.end() ? rooms.size() : it->second;
    };
    ses.read_cells(s("SELECT croom, croomsub FROM s_croom_s WHERE org = ? AND firm = ? ORDER BY croom, croomsub"), house,
                   [&](const db::session::cells& r) {
                       const size_t master = find(r.text(0)), sub = find(r.text(1));
                       if (master < rooms.size() && sub < rooms.size()) {
                           // The link is kept in both directions, because a booking can be on the
                           // master or on the sub-room.
                           rooms[master].subs.push_back(sub);
                           rooms[sub].masters.push_back(master);
                       }
                       return true;
                   });

    // Every booking that reaches the window, by its end, in period order: later writes win.
    const auto take = [&](const db::session::cells& r) {
        const size_t at = find(r.text(0));
        if (at >= rooms.size())
            return true;
        room& m = rooms[at];
        // Cut to the window, so the day index below cannot leave the letters: a booking that began
        // two days before `first` is written from index 0.
        const xbase::date p1 = std::max(r.date(1), first), p2 = std::min(r.date(2), last);
        for (xbase::date d = p1; d <= p2; d = d.add_days(1)) {
            const size_t day = size_t(d - first);
            for (int k = 0; k < day_slots; ++k) {
                const QString mark = r.text(3 + k);
                // A blank slot writes nothing and leaves the letter from the layers or bookings
                // before.
                if (mark.isEmpty() || mark.front() == u' ')
                    continue;
                m.letters[day * day_slots + size_t(k)] = u'B';
                // The mark goes one link far: a booked sub-room puts "S" on its masters, but not
                // on the other sub-rooms of those masters.
                const std::vector<size_t>* linked = m.hierarchy == u'1' ? &m.subs : m.hierarchy == u'2' ? &m.masters : nullptr;
                if (linked)
                    for (size_t other : *linked)
                        rooms[other].letters[day * day_slots + size_t(k)] = u'S';
            }
        }
        return true;
    };
    // The long ones (tag longcr: more than 30 nights) that began before the look-back, then
    // those that began from it on: both in period order, each read by its index.
    const xbase::date back = first.add_days(-30);
    // With INDEXED BY, SQLite refuses the statement when the named index is missing or cannot
    // serve it, so the indexes longcr and period and these conditions must be changed together.
    const QString select = s("SELECT c.croom, c.period1, c.period2, ") + slot_columns("c.") + s(" FROM s_reser_cr c INDEXED BY ");
    ses.read_cells(select + s("longcr WHERE c.org = ? AND c.firm = ? AND c.period1 < ? AND c.period2 >= ? "
                              "ORDER BY c.period1, c.ident, c.croom"),
                   {xbase::value(org), xbase::value(firm), xbase::value(back), xbase::value(first)}, take);
    ses.read_cells(select + s("period WHERE c.org = ? AND c.firm = ? AND c.period1 >= ? AND c.period1 <= ? AND c.period2 >= ? "
                              "ORDER BY c.period1, c.ident, c.croom"),
                   {xbase::value(org), xbase::value(firm), xbase::value(back), xbase::value(last), xbase::value(first)}, take);

    QString out;
    // 25 characters a day are the 24 letters and a comma; the rest is for the code, the date and
    // the separators.
    out.reserve(qsizetype(rooms.size()) * (days * (day_slots + 1) + 32));
    for (size_t i = 0; i < rooms.size(); ++i) {
        if (i > 0)
            out += u';';
        // The separators ";", "," and "!" are among the characters cleaned from the code, as they
        // would break up the list. A room's record is code, "!", first day, "!" and the days; for
        // 3 days the last part has 3 * 24 + 2 = 74 characters.
        out += upload_fields::cleaned(rooms[i].code.trimmed(), u"+;,!&", u"*...X") + u'!' + xbase::dtos(first) + u'!';
        for (int n = 0; n < days; ++n) {
            if (n > 0)
                out += u',';
            out.append(reinterpret_cast<const QChar*>(rooms[i].letters.data() + n * day_slots), day_slots);
        }
    }
    return out;
}

int internet_one_upload_mr(run_context& run)
{
    // Taken before the data is read, so that a change made while the upload runs is later than the
    // stamp.
    const xbase::datetime begun = os::clock::now_value();
    db::cursor& c = run.connection();
    // The window begins yesterday; the period's end is worked out from today, hence the
    // add_days(1) below.
    const xbase::date first = os::clock::today().add_days(-1);
    const xbase::value configured = run.config().default_value(s("croomdays"), xbase::value(xbase::date()));
    // The setting may hold a date or a date with time; other types count as an empty date.
    const xbase::date end = configured.is_date()       ? configured.as_date()
                            : configured.is_datetime() ? configured.as_datetime().to_date()
                                                       : xbase::date();
    const QString list =
        meeting_room_list(run.session(), framework::house_key::of_row(c), first, extras_period_end(first.add_days(1), end));
    // Nothing to send counts as a success, but the connection is not stamped.
    if (list.isEmpty())
        return 1;
    run.status(c.text(s("id")).trimmed() + s(": Send Meeting Rooms ..."));
    channel_request fields;
    if (!upload_fields::add_login(run, fields))
        return -1;
    fields.add(s("croomquota"), list);
    if (!post_form(run, fields, {s("in_path_mr"), QByteArrayLiteral("UTF-8"), in_error::bad_answer, {}}))
        return -1;
    // Reached after a successful post, so a failed upload leaves the former lastmdate in place.
    if (!upload_fields::stamp_connection(run, s("lastmdate"), begun))
        return -1;
    run.status_line(s(" ok."), 1);
    return 1;
}

}  // namespace engines::sync
