/*
 * Gives each room one string with a letter per hour of the window and overwrites it in layers. The
 * closed days are read first, since they are laid down along with each room's own dates; then the
 * links are resolved to positions in the room list, and last the bookings write over what is
 * there. Rooms, hierarchies, letters and links are parallel vectors sharing one index, so they
 * must grow together. Everything is read in one transaction.
 */
#include "mr_floor.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "uploads_floor.h"

namespace bench::uploads {

namespace {

constexpr int hours = 24;

// Columns 0 to 2 are the room and the two days, so hour column own01 is column 3, the offset run()
// relies on.
std::string bookings_query()
{
    std::string q = "SELECT croom, period1, period2";
    for (int k = 1; k <= hours; ++k)
        q += ", own" + std::string(k < 10 ? "0" : "") + std::to_string(k);
    // A booking belongs to the window if it ends on or after the first day and starts on or before
    // the last. The order matters as well, because later bookings overwrite earlier letters.
    return q + " FROM s_reser_cr WHERE _del = 0 AND org = '001' AND firm = '001' AND period2 >= ?1 AND period1 <= ?2 "
               "ORDER BY period1, ident, croom";
}

// The stored day of column `c` (0: empty or NULL).
long long day(sqlite3_stmt* st, int c) { return sqlite3_column_type(st, c) == SQLITE_NULL ? 0 : sqlite3_column_int64(st, c); }

}  // namespace

mr_floor::mr_floor(const QString& hqvar)
    : db_(hqvar),
      rooms_(db_.prepare("SELECT croom, hierarchy, dfrom, dto FROM s_croom WHERE _del = 0 AND org = '001' AND firm = '001' AND "
                         "COALESCE(hide, '') <> 'Y' ORDER BY croom")),
      links_(db_.prepare("SELECT croom, croomsub FROM s_croom_s WHERE _del = 0 AND org = '001' AND firm = '001'")),
      closed_(db_.prepare("SELECT dfrom, dto, opencroom FROM s_closed WHERE _del = 0 AND org = '001' AND firm = '001'")),
      bookings_(db_.prepare(bookings_query().c_str()))
{
}

QString mr_floor::run(long long first, long long last)
{
    QString out;
    db_.in_read_transaction([&] {
        const int n = int(last - first) + 1;
        std::vector<bool> closed(size_t(n), false);
        while (sqlite3_step(closed_) == SQLITE_ROW) {
            const long long from = day(closed_, 0), to = day(closed_, 1);
            // A missing start closes from the beginning and a missing end closes without limit. A
            // nonzero `opencroom` leaves the start day itself open.
            const long long opens = from == 0 ? 0 : from + (sqlite3_column_int(closed_, 2) ? 1 : 0);
            for (int d = 0; d < n; ++d)
                if ((to == 0 || to >= first + d) && opens <= first + d)
                    closed[size_t(d)] = true;
        }
        std::vector<QString> codes;
        std::vector<QChar> hierarchy;
        std::vector<QString> letters;
        std::map<QString, size_t> index;
        while (sqlite3_step(rooms_) == SQLITE_ROW) {
            const long long from = day(rooms_, 2), to = day(rooms_, 3);
            QString l(n * hours, u' ');
            for (int d = 0; d < n; ++d) {
                const long long x = first + d;
                const bool invalid = (from != 0 && x < from) || (to != 0 && x > to);
                if (invalid || closed[size_t(d)])
                    std::fill_n(l.begin() + d * hours, hours, invalid ? u'I' : u'C');
            }
            // Keyed without padding so that the links and bookings find the room however their own
            // fields are padded.
            index[rtrimmed(text(rooms_, 0))] = codes.size();
            codes.push_back(text(rooms_, 0));
            hierarchy.push_back(text(rooms_, 1).isEmpty() ? QChar(u' ') : text(rooms_, 1)[0]);
            letters.push_back(l);
        }
        std::vector<std::vector<size_t>> subs(codes.size()), masters(codes.size());
        while (sqlite3_step(links_) == SQLITE_ROW) {
            const auto m = index.find(rtrimmed(text(links_, 0))), c = index.find(rtrimmed(text(links_, 1)));
            // A link is kept only if both ends are in the room list, so one to a hidden room is
            // dropped.
            if (m != index.end() && c != index.end()) {
                subs[m->second].push_back(c->second);
                masters[c->second].push_back(m->second);
            }
        }
        sqlite3_bind_int64(bookings_, 1, first);
        sqlite3_bind_int64(bookings_, 2, last);
        while (sqlite3_step(bookings_) == SQLITE_ROW) {
            const auto at = index.find(rtrimmed(text(bookings_, 0)));
            if (at == index.end())
                continue;
            const size_t r = at->second;
            // Clips the booking to the window, so that the letter positions below stay inside the
            // string: offsets -40 to 5 become 0 to 5.
            const int p1 = int(std::max<long long>(0, day(bookings_, 1) - first)), p2 = int(std::min<long long>(n - 1, day(bookings_, 2) - first));
            for (int d = p1; d <= p2; ++d)
                for (int k = 0; k < hours; ++k) {
                    const unsigned char* m = sqlite3_column_text(bookings_, 3 + k);
                    if (!m || !*m || *m == ' ')
                        continue;
                    letters[r][d * hours + k] = u'B';
                    for (size_t o : hierarchy[r] == u'1' ? subs[r] : hierarchy[r] == u'2' ? masters[r] : std::vector<size_t>{})
                        letters[o][d * hours + k] = u'S';
                }
        }
        for (size_t r = 0; r < codes.size(); ++r) {
            if (r > 0)
                out += u';';
            // In the benchmark house a room takes 14 characters of heading, 21,600 letters and 899
            // commas, 22,513 in all; 40 rooms with their separators make 900,559.
            out += codes[r].trimmed() + u'!' + day_text(first) + u'!';
            for (int d = 0; d < n; ++d) {
                if (d > 0)
                    out += u',';
                out += QStringView(letters[r]).mid(d * hours, hours);
            }
        }
    });
    return out;
}

}  // namespace bench::uploads
