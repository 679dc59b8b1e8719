/*
 * Builds three results: the summed load of calendar events, the rows of a meeting plan and the
 * elements of a printed calendar. fill and plan rebind statements that impl prepared once, and
 * read inside one read transaction per call. fill sorts and sweeps after its read, whereas plan
 * places bookings while they are being read and makes its output rows afterwards. plan returns a
 * reference to a list held in impl, which the next call overwrites. print_elements uses no
 * database and works from the boxes alone.
 */
#include "attract_floor.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace bench {

namespace {

long long day_number(const QDate& d) { return d.toJulianDay(); }

// The most weight at once over [from, to) of the spans that overlap it; at equal moments the
// ends come first, so touching spans never add up.
struct span {
    long long begin, end, weight;
};
// Each span becomes a +weight and a -weight step, and the highest running sum is the answer.
// Weight 4 over 600-660 and weight 3 over 660-720 sort to (600,4), (660,-4), (660,3), (720,-3),
// giving sums 4, 0, 3, 0 and a peak of 4. steps is the caller's scratch buffer, emptied here so
// its memory can be reused.
long long peak(const std::vector<span>& spans, long long from, long long to, std::vector<std::pair<long long, long long>>& steps)
{
    steps.clear();
    for (const span& s : spans) {
        // The strict comparisons drop spans that only touch the window, and the second test drops
        // those of zero or negative length.
        if (!(s.end > from && s.begin < to) || !(s.end > s.begin))
            continue;
        steps.emplace_back(std::max(s.begin, from), s.weight);
        steps.emplace_back(std::min(s.end, to), -s.weight);
    }
    std::sort(steps.begin(), steps.end());
    long long sum = 0, most = 0;
    for (const auto& [at, w] : steps) {
        sum += w;
        most = std::max(most, sum);
    }
    return most;
}

}  // namespace

struct attract_floor::impl {
    // Must stay declared ahead of the statements: members are initialised in declaration order,
    // and each statement is prepared on this connection.
    raw_db db;
    QByteArray org, firm;
    sqlite3_stmt* events;
    sqlite3_stmt* closings;
    sqlite3_stmt* rooms;
    sqlite3_stmt* seats;
    sqlite3_stmt* links;
    sqlite3_stmt* long_bookings;
    sqlite3_stmt* bookings;
    std::vector<plan_row> shown;

    // Returns a query that ends in an open AND, so the caller has to append the period condition.
    // INDEXED BY makes the prepare fail if the named index cannot be used, rather than fall back
    // to another plan. The left join keeps bookings that have no reservation, with NULL in columns
    // 6 to 9.
    static QByteArray bookings_sql(const char* index)
    {
        QByteArray flags;
        // Joins own01 to own24 into one string that take reads by section position. In SQL a
        // single NULL among them makes the whole string NULL.
        for (int k = 1; k <= 24; ++k)
            flags += (k > 1 ? " || c.own" : "c.own") + QByteArray::number(k).rightJustified(2, '0');
        return "SELECT c.ident, c.period1, c.period2, c.croom, c.cancelcr, " + flags
               + ", h.bgcolor, h.fgcolor, h.match1, h.reg FROM s_reser_cr c INDEXED BY " + index + " LEFT JOIN s_reser h ON h._del = 0 "
               "AND h.org = c.org AND h.firm = c.firm AND h.ident = c.ident WHERE c._del = 0 AND c.org = ?1 AND c.firm = ?2 AND ";
    }

    impl(const QString& file, const QByteArray& o, const QByteArray& f)
        : db(file), org(o), firm(f),
          events(db.prepare("SELECT e.attract, e.regdate, e.btime, e.etime, e.numberat, a.groupsize FROM s_attrevent e "
                            "LEFT JOIN s_attract a ON a._del = 0 AND a.org = e.org AND a.firm = e.firm AND a.attract = e.attract "
                            "WHERE e._del = 0 AND e.org = ? AND e.firm = ? AND e.type = 'R' AND e.regdate >= ? AND e.regdate <= ?")),
          closings(db.prepare("SELECT dfrom, dto, opencroom FROM s_closed WHERE _del = 0 AND org = ?1 AND firm = ?2")),
          rooms(db.prepare("SELECT croom, descript, croomorder, hierarchy, hide, dfrom, dto FROM s_croom WHERE _del = 0 AND org = ?1 "
                           "AND firm = ?2 ORDER BY croom")),
          seats(db.prepare("SELECT croom, seatn FROM s_croom_p WHERE _del = 0 AND org = ?1 AND firm = ?2 AND seatplan = '  '")),
          links(db.prepare("SELECT croom, croomsub FROM s_croom_s WHERE _del = 0 AND org = ?1 AND firm = ?2")),
          // those that began before the look-back and reach the first day: the long ones, the
          // rows of the index whose filter column marks them
          long_bookings(db.prepare(bookings_sql("s_reser_cr__longcr") + "c._f_longcr = 1 AND c.period1 < ?3 AND c.period2 >= ?4 ORDER BY c.period1, c.ident, c.croom")),
          bookings(db.prepare(bookings_sql("s_reser_cr__period")
                              + "c.period1 >= ?3 AND c.period1 <= ?4 AND c.period2 >= ?5 ORDER BY c.period1, c.ident, c.croom"))
    {
    }
};

attract_floor::attract_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm)
    : d_(std::make_unique<impl>(hqvar, org, firm))
{
}
attract_floor::~attract_floor() = default;

attract_floor::fill_answer attract_floor::fill(const QDate& first, const QDate& last)
{
    struct row {
        QByteArray attract;
        long long day, begin, end, weight;
    };
    std::vector<row> rows;
    d_->db.in_read_transaction([&] {
        each_row(bind_all(d_->events, d_->org, d_->firm, day_number(first), day_number(last)), [&](sqlite3_stmt* st) {
            const long long group = sqlite3_column_type(st, 5) == SQLITE_NULL ? 0 : integer(st, 5);
            // With a group size above 1 an event weighs 1, whatever its number: size 4 and number
            // 6 give 1, size 0 and number 6 give 6. A missing attraction counts as size 0.
            rows.push_back({bytes(st, 0), integer(st, 1), integer(st, 2), integer(st, 3), group > 1 ? 1 : integer(st, 4)});
        });
    });
    // Brings the events of one attraction and day next to each other, which the grouping below
    // relies on.
    std::sort(rows.begin(), rows.end(),
              [](const row& x, const row& y) { return std::tie(x.attract, x.day, x.begin) < std::tie(y.attract, y.day, y.begin); });
    fill_answer out;
    out.rows = (long long)rows.size();
    std::vector<span> spans;
    std::vector<std::pair<long long, long long>> steps;
    // i to j is one attraction's day. Each event is swept against the whole group, itself
    // included, so a lone event's load is its own weight. The work grows with the square of the
    // group size.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j < rows.size() && rows[j].attract == rows[i].attract && rows[j].day == rows[i].day)
            ++j;
        spans.clear();
        for (size_t k = i; k < j; ++k)
            spans.push_back({rows[k].begin, rows[k].end, rows[k].weight});
        for (size_t k = i; k < j; ++k)
            out.load += peak(spans, rows[k].begin, rows[k].end, steps);
        i = j;
    }
    return out;
}

namespace {

const long long white = 16777215, grey = 8421504, silver = 12632256;

bool blank_text(const QByteArray& t) { return t.trimmed().isEmpty(); }

}  // namespace

const std::vector<attract_floor::plan_row>& attract_floor::plan(const QDate& from, int nights)
{
    impl& d = *d_;
    // The plan covers n + 1 days: nights -2 gives one day, nights 40 gives 32.
    const int n = std::clamp(nights, 0, 31);
    const size_t days = size_t(n + 1);
    const long long first = day_number(from), last = first + n;
    // a section while the plan fills: its booking (-1 none) with the booking's flag, a block "S"
    struct cell {
        int booking = -1;
        char flag = ' ';
        bool block = false;
    };
    struct row {
        size_t room;
        int day;
        bool overbooking;
        cell cells[24];
    };
    struct booking {
        QByteArray ident, text;
        long long bg, fg;
        bool blank_ident, s_ident;
    };
    struct room {
        plan_row base;
        long long dfrom, dto;
    };
    std::vector<bool> closed(days, false);
    std::vector<room> rooms;
    std::map<QByteArray, size_t> room_of;
    std::multimap<QByteArray, QByteArray> subs_of, masters_of;
    std::vector<row> rows;
    // Indexes into rows for room r on day offset i, at position r * days + i; with 32 days, room 2
    // on offset 5 is at 69. The first index is the main row and overbooking rows follow. Indexes
    // are kept because rows grows while bookings are placed, which can move its elements.
    std::vector<std::vector<size_t>> day_rows;
    std::vector<booking> bookings;
    // A booking with a blank ident does not hold its section: a later booking may overwrite it.
    const auto free_section = [&](const cell& c) { return !c.block && (c.booking < 0 || bookings[size_t(c.booking)].blank_ident); };
    const auto overbooking = [&](std::vector<size_t>& rs) {
        rows.push_back({rows[rs.front()].room, rows[rs.front()].day, true, {}});
        rs.push_back(rows.size() - 1);
        return rows.size() - 1;
    };
    // the first row of a room's day whose section k `open` takes, an overbooking row past them
    const auto row_for = [&](std::vector<size_t>& rs, size_t k, const auto& open) {
        for (size_t at : rs)
            if (open(rows[at].cells[k]))
                return at;
        return overbooking(rs);
    };
    // a block "S" in section k of the linked rooms' day; it spreads no further
    const auto block = [&](const std::multimap<QByteArray, QByteArray>& links, const QByteArray& croom, long long offset, size_t k) {
        const auto [lo, hi] = links.equal_range(croom);
        for (auto it = lo; it != hi; ++it) {
            const auto r = room_of.find(it->second);
            if (r == room_of.end())
                continue;
            std::vector<size_t>& rs = day_rows[r->second * days + size_t(offset)];
            // A block may share a section with another block or with a booking whose ident is "S";
            // any other booking pushes it to a further row. The order of the tests matters: once
            // the first two fail, the section surely has a booking, so the index is not -1.
            const size_t at = row_for(rs, k, [&](const cell& c) { return free_section(c) || c.block || bookings[size_t(c.booking)].s_ident; });
            rows[at].cells[k].block = true;
        }
    };
    const auto take = [&](sqlite3_stmt* st) {
        if (bytes(st, 4) == "Y")
            return;
        const QByteArray flags = bytes(st, 5);
        if (blank_text(flags))
            return;
        const QByteArray croom = bytes(st, 3);
        const auto r = room_of.find(croom);
        if (r == room_of.end())
            return;
        // The last day counts too, so a booking covers span + 1 days. If period2 lies before
        // period1 the loop below places nothing.
        const long long p1 = integer(st, 1), span = integer(st, 2) - p1;
        booking b{bytes(st, 0), {}, sqlite3_column_type(st, 6) == SQLITE_NULL ? white : integer(st, 6), integer(st, 7), false, false};
        b.blank_ident = blank_text(b.ident);
        b.s_ident = b.ident == "S";
        if (sqlite3_column_type(st, 8) != SQLITE_NULL) {
            QByteArray match = bytes(st, 8);
            while (match.endsWith(' '))
                match.chop(1);
            // The match code loses only its trailing blanks, the number all of its blanks: "AB  "
            // and " 1 2" give "AB/12". Without a match code the text stays empty.
            b.text = match + '/' + bytes(st, 9).replace(' ', "");
        }
        const int number = int(bookings.size());
        bookings.push_back(std::move(b));
        const QByteArray& hierarchy = rooms[r->second].base.hierarchy;
        for (long long j = 0; j <= span; ++j) {
            // Skips the days outside the plan. A booking from first - 2 to first + 1 gives offsets
            // -2, -1, 0 and 1, of which the last two are filled.
            const long long offset = p1 + j - first;
            if (offset < 0 || offset > n)
                continue;
            std::vector<size_t>& rs = day_rows[r->second * days + size_t(offset)];
            for (size_t k = 0; k < 24 && k < size_t(flags.size()); ++k) {
                if (flags[k] == ' ')
                    continue;
                // Each section looks for its own row, so one booking can be split: if section 1 is
                // taken on the main row but section 2 is not, section 1 goes to another row and
                // section 2 stays on the main one.
                const size_t at = row_for(rs, k, free_section);
                rows[at].cells[k] = {number, flags[k], false};
                // Hierarchy "1" blocks the rooms linked below this one, "2" those linked above it.
                // Other values block nothing.
                if (hierarchy == "1")
                    block(subs_of, croom, offset, k);
                else if (hierarchy == "2")
                    block(masters_of, croom, offset, k);
            }
        }
    };
    // The order of the reads matters: seats are looked up while rooms are read, rows need the
    // rooms, and placing a booking needs the rows and the links.
    d.db.in_read_transaction([&] {
        // the closed days: a closing that keeps meeting rooms open begins a day later for them
        each_row(bind_all(d.closings, d.org, d.firm), [&](sqlite3_stmt* st) {
            const long long dfrom = integer(st, 0) + (integer(st, 2) != 0 ? 1 : 0), dto = integer(st, 1);
            // A closing with dto 0 has no end.
            for (int i = 0; i <= n; ++i)
                if ((dto == 0 || dto >= first + i) && dfrom <= first + i)
                    closed[size_t(i)] = true;
        });
        std::map<QByteArray, long long> seats;
        each_row(bind_all(d.seats, d.org, d.firm), [&](sqlite3_stmt* st) { seats[bytes(st, 0)] = integer(st, 1); });
        each_row(bind_all(d.rooms, d.org, d.firm), [&](sqlite3_stmt* st) {
            const long long dfrom = integer(st, 5), dto = integer(st, 6);
            // Leaves out hidden rooms and those whose own period misses the plan entirely; dto 0
            // again means no end. Bookings and links that name a room left out are ignored later,
            // because room_of lacks it.
            if (bytes(st, 4) == "Y" || !(dto == 0 || dto >= first) || dfrom > last)
                return;
            room r{{}, dfrom, dto};
            r.base.croom = bytes(st, 0), r.base.descript = bytes(st, 1), r.base.croomorder = bytes(st, 2), r.base.hierarchy = bytes(st, 3);
            if (const auto it = seats.find(r.base.croom); it != seats.end())
                r.base.seatn = it->second;
            // base serves as the template for the room's rows, so these are the colours of a
            // section that nothing fills.
            std::fill(std::begin(r.base.bgcolor), std::end(r.base.bgcolor), white);
            std::fill(std::begin(r.base.fgcolor), std::end(r.base.fgcolor), 0);
            // The size before the push is the index the room is about to get.
            room_of.emplace(r.base.croom, rooms.size());
            rooms.push_back(std::move(r));
        });
        // Leaves only the transaction's lambda; the code after it then produces an empty plan.
        if (rooms.empty())
            return;
        for (size_t r = 0; r < rooms.size(); ++r)
            for (int i = 0; i <= n; ++i) {
                // Room outside and day inside is what makes position r * days + i hold.
                day_rows.push_back({rows.size()});
                rows.push_back({r, i, false, {}});
            }
        each_row(bind_all(d.links, d.org, d.firm), [&](sqlite3_stmt* st) {
            subs_of.emplace(bytes(st, 0), bytes(st, 1));
            masters_of.emplace(bytes(st, 1), bytes(st, 0));
        });
        // The two reads share no booking: with first = 100 this one takes starts up to 69, the
        // next one starts from 70 on. Running this one first keeps the starts ascending overall,
        // so the earlier booking gets the main row and a later one moves to an overbooking row.
        each_row(bind_all(d.long_bookings, d.org, d.firm, first - 30, first), take);
        each_row(bind_all(d.bookings, d.org, d.firm, first - 30, last, first), take);
    });
    // the rows of texts in display order: croomorder + croom + day
    std::vector<size_t> order(rooms.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indexes and leaves rooms in place, since day_rows is addressed by the rooms' original
    // positions.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::tie(rooms[a].base.croomorder, rooms[a].base.croom) < std::tie(rooms[b].base.croomorder, rooms[b].base.croom);
    });
    d.shown.clear();
    d.shown.reserve(rows.size());
    for (size_t r : order)
        for (size_t day = 0; day < days; ++day)
            for (size_t at : day_rows[r * days + day]) {
                const row& p = rows[at];
                const room& rm = rooms[r];
                plan_row& out = d.shown.emplace_back(rm.base);
                out.regdate = first + p.day;
                out.overbooked = p.overbooking;
                // Grey is the ground of the whole row when it is an overbooking row, a closed day
                // or a day outside the room's own period. It has to be set before the sections,
                // whose bookings and blocks paint over it.
                if (p.overbooking || closed[size_t(p.day)] || (rm.dto != 0 && rm.dto < out.regdate) || rm.dfrom > out.regdate)
                    std::fill(std::begin(out.bgcolor), std::end(out.bgcolor), grey);
                for (size_t k = 0; k < 24; ++k) {
                    const cell& c = p.cells[k];
                    if (c.booking >= 0) {
                        const booking& b = bookings[size_t(c.booking)];
                        out.ident[k] = b.ident;
                        out.bgcolor[k] = b.bg;
                        out.fgcolor[k] = b.fg;
                        // The flags '+' and '-' show as doubled signs; any other flag shows the
                        // reservation's text.
                        out.section[k] = c.flag == '+' ? QByteArray("++") : c.flag == '-' ? QByteArray("--") : b.text;
                    }
                    // Comes after the booking so that a block wins where a section has both: it
                    // replaces the ident and the background, while text and foreground stay the
                    // booking's.
                    if (c.block) {
                        out.ident[k] = "S";
                        out.bgcolor[k] = silver;
                    }
                }
            }
    return d.shown;
}

namespace {

// "HH:MM" of the minutes of a day.
QString clock_text(int minutes)
{
    // The double modulo brings negative minutes into the day as well: -30 becomes 1410, "23:30",
    // and 1440 becomes "00:00".
    const int m = ((minutes % 1440) + 1440) % 1440;
    const QChar t[5] = {QChar(u'0' + m / 600), QChar(u'0' + m / 60 % 10), QChar(u':'), QChar(u'0' + m % 60 / 10), QChar(u'0' + m % 10)};
    return QString(t, 5);
}

// Ids of ten letters and digits beginning with "_", counted on from a start: unique in a list
// made afresh.
struct id_counter {
    quint64 next = 0x51A7E;
    QString take()
    {
        static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        QString id(10, Qt::Uninitialized);
        QChar* t = id.data();
        t[0] = u'_';
        quint64 n = next++;
        // Writes the number in base 36 from the right, padded with zeros: 35 ends in "0Z", 36 in
        // "10". Nine digits give 36^9 ids before one repeats.
        for (int i = 9; i > 0; --i, n /= 36)
            t[i] = QChar(alphabet[n % 36]);
        return id;
    }
};

}  // namespace

std::vector<raw_element> print_elements(const raw_calendar& c, int left, int top, int width, int height)
{
    std::vector<raw_element> out;
    id_counter ids;
    // One pixel at 96 to the inch, in the area's unit of 1/10000 inch, about 104.17. The layout is
    // worked out in whole pixels and scaled back by hs and vs.
    const double p = 10000.0 / 96;
    const int n = std::clamp(c.nights, 0, 31);
    const int grid_w = std::max(int((width - n * 2 * p) / p), 1), grid_h = std::max(int(height / p), 1);
    const double vs = double(height) / grid_h, hs = double(width) / grid_w;
    // For 31 nights, a width of 108000 and an axis of 48, grid_w is 974, so (974 - 48) / 31 = 29
    // and, less 1, a column is 28 pixels wide.
    const int colwidth = n > 0 ? std::max(int((grid_w - c.axis_width) / n) - 1, 1) : 0;
    const int row_h = std::max(grid_h - c.header_height, 1);
    const int span_min = std::max(c.dayend - c.daystart, 1);
    const int hh = std::max(int(double(row_h) / span_min * 60), 1);
    int step = 15;
    // Doubles the step until two hour lines are at least 30 pixels apart. At 40 pixels an hour, 15
    // minutes give 10, 30 give 20 and 60 give 40, so the step is 60. The bound on step ends the
    // loop when an hour is very low.
    while (double(step) / 60 * hh < 30 && step < 1440)
        step *= 2;
    out.reserve(c.boxes.size() * 4 + size_t(n + 1) * (size_t(span_min / step) + 5) + 32);
    auto px = [](double v) { return int(std::lround(v)); };
    // The returned reference holds only until the next put, because growing the list can move its
    // elements.
    auto put = [&](int kind, double x, double y, double w, double h) -> raw_element& {
        raw_element& e = out.emplace_back();
        e.id = ids.take();
        e.kind = kind;
        e.x = px(x), e.y = px(y), e.width = px(w), e.height = px(h);
        return e;
    };
    auto line = [&](double x, double y, double w, double h) {
        raw_element& e = put(0, x, y, w, h);
        // A line is passed with a width or height of 0 and gets one pixel of thickness here.
        e.width = std::max(e.width, px(p)), e.height = std::max(e.height, px(p));
    };
    auto text = [&](double x, double y, double w, double h, const QString& s) { put(2, x, y, w, h).caption = s; };
    double x = left;
    // Column 1 is the time axis; column col shows day col - 2, so n nights give n day columns and
    // 0 nights only the axis.
    for (int col = 1; col <= n + 1; ++col) {
        const int cw_px = col == 1 ? c.axis_width : colwidth;
        const double cw = cw_px * hs;
        double y = top;
        line(x, y, 0, height);
        if (col > 1 && col - 2 < c.headers.size())
            text(x, y, cw, c.header_height * vs, c.headers.at(col - 2));
        y += c.header_height * vs;
        line(x, y, cw, 0);
        if (col == 1) {
            // The bound lets the last line fall on or just past dayend: from 480 to 1430 in steps
            // of 60 it stands at 1440. The line at daystart is skipped, as the header's lower line
            // is already there.
            for (int t = c.daystart; t <= c.dayend + step - 1; t += step) {
                const int my = (t - c.daystart) * hh / 60;
                if (t != c.daystart)
                    line(x, y + my * vs, cw, 0);
                // A label is written only if its 14 pixels still fit into the column.
                if (t < c.dayend && my + 14 <= row_h)
                    text(x + 2 * hs, y + my * vs, (cw_px - 2) * hs, 14 * vs, clock_text(t));
            }
            x += cw + p;
            continue;
        }
        for (int t = c.daystart + step; t <= c.dayend + step - 1; t += step)
            line(x, y + (t - c.daystart) * hh / 60 * vs, cw, 0);
        for (const raw_box& b : c.boxes) {
            if (b.day != col - 2)
                continue;
            const int groups = std::max(b.groupcnt, 1), bl = (b.grouppos - 1) * (colwidth / groups);
            // The last box of a group takes what the division leaves over. In a 28 pixel column
            // with 3 groups the boxes start at 0, 9 and 18 and are 7, 7 and 10 wide.
            const int bw = b.grouppos >= groups ? colwidth - bl : int(std::lround(double(colwidth) / groups)) - 2;
            const int eh = int(std::lround((b.end - b.begin) / 60.0 * hh));
            // With daystart 480 and 40 pixels an hour, an event from 600 to 690 starts 80 pixels
            // down and is 60 high.
            const double ex = x + p + bl * hs, ey = y + int((b.begin - c.daystart) / 60.0 * hh) * vs;
            put(1, ex, ey, bw * hs, eh * vs);
            text(ex + 2 * hs, ey, (bw - 2) * hs, std::min(eh, 14) * vs, b.caption);
            // The load's rounded field is put after the box and its caption, and its number after
            // it, so a box adds four elements in a fixed order.
            put(1, ex + (bw - 22) * hs, ey, 22 * hs, 14 * vs).rounding = int(std::lround(99.0 * 18 / 22));
            text(ex + (bw - 22) * hs, ey, 22 * hs, 14 * vs, QString::number(b.numberat));
        }
        x += cw + p;
    }
    return out;
}

}  // namespace bench
