// (d) mr: the meeting-room list of 40 rooms (ten masters with two sub-rooms each) over 900
// days with 10,000 bookings, the code's build against the grouped read of the same rows
// through the sqlite3 C API filling the same letters. Both sides must give the same text.
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include <sqlite3.h>

#include "../bench_raw.h"
#include "../bench_timing.h"
#include "fixtures/house_fixture.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "engines/sync/mr_upload.h"
#include "bench_cases.h"

namespace {

using fixtures::house_fixture;
using fixtures::ymd;

QString s(const char* t) { return QString::fromUtf8(t); }

constexpr int rooms = 40, days = 900, bookings = 10000;

QString room_code(int r) { return s("CR%1").arg(r, 2, 10, QLatin1Char('0')); }

void fill(house_fixture& h, const xbase::date& first)
{
    h.house();
    h.hold_rows();
    for (int r = 0; r < rooms; ++r)
        h.insert(s("s_croom"), {{s("croom"), room_code(r)}, {s("hierarchy"), r < 10 ? s("1") : r < 30 ? s("2") : s(" ")},
                                {s("dfrom"), r == 39 ? first.add_days(400) : xbase::date()}});
    for (int m = 0; m < 10; ++m)
        for (int k = 0; k < 2; ++k)
            h.insert(s("s_croom_s"), {{s("croom"), room_code(m)}, {s("croomsub"), room_code(10 + 2 * m + k)}});
    h.insert(s("s_closed"), {{s("dfrom"), first.add_days(100)}, {s("dto"), first.add_days(110)}, {s("opencroom"), xbase::value(true)}});
    for (int b = 0; b < bookings; ++b) {
        const int room = (b * 7) % rooms, start = (b * 13) % (days + 40) - 40, length = b % 50 == 0 ? 45 : b % 3;
        fixtures::row r{{s("ident"), house_fixture::ident(s("C%1").arg(b))}, {s("croom"), room_code(room)},
                        {s("period1"), first.add_days(start)}, {s("period2"), first.add_days(start + length)}};
        for (int k = 8 + b % 6; k <= 10 + b % 12; ++k)
            r.emplace_back(QStringLiteral("own%1").arg(k, 2, 10, QLatin1Char('0')), s("B"));
        h.insert(s("s_reser_cr"), r);
    }
    h.release_rows();
}

// The floor: the rooms, links, closed days and the bookings reaching the window read once,
// the same letters filled and written.
struct floor_list {
    bench::raw_db db;
    sqlite3_stmt *rooms_q, *links_q, *closed_q, *bookings_q;
    explicit floor_list(const house_fixture& h) : db(h.installation()->database_file(s("hqvar")))
    {
        rooms_q = db.prepare("SELECT croom, hierarchy, dfrom, dto FROM s_croom WHERE _del = 0 AND org = '001' AND firm = '001' AND COALESCE(hide, '') <> 'Y' "
                             "ORDER BY croom");
        links_q = db.prepare("SELECT croom, croomsub FROM s_croom_s WHERE _del = 0 AND org = '001' AND firm = '001'");
        closed_q = db.prepare("SELECT dfrom, dto, opencroom FROM s_closed WHERE _del = 0 AND org = '001' AND firm = '001'");
        std::string q = "SELECT croom, period1, period2";
        for (int k = 1; k <= 24; ++k)
            q += ", own" + std::string(k < 10 ? "0" : "") + std::to_string(k);
        q += " FROM s_reser_cr WHERE _del = 0 AND org = '001' AND firm = '001' AND period2 >= ?1 AND period1 <= ?2 "
             "ORDER BY period1, ident, croom";
        bookings_q = db.prepare(q.c_str());
    }
    static QString text(sqlite3_stmt* st, int c)
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
    }
    static xbase::date day(sqlite3_stmt* st, int c)
    {
        return sqlite3_column_type(st, c) == SQLITE_NULL ? xbase::date() : xbase::date::from_jdn(sqlite3_column_int64(st, c));
    }
    QString run(const xbase::date& first, const xbase::date& last)
    {
        QString out;
        db.in_read_transaction([&] {
            const int n = int(last - first) + 1;
            std::vector<bool> closed(size_t(n), false);
            while (sqlite3_step(closed_q) == SQLITE_ROW) {
                const xbase::date from = day(closed_q, 0), to = day(closed_q, 1);
                const xbase::date opens = from.add_days(sqlite3_column_int(closed_q, 2) ? 1 : 0);
                for (int d = 0; d < n; ++d)
                    if ((to.empty() || to >= first.add_days(d)) && opens <= first.add_days(d))
                        closed[size_t(d)] = true;
            }
            std::vector<QString> codes;
            std::vector<QChar> hierarchy;
            std::vector<QString> letters;
            std::map<QString, size_t> index;
            while (sqlite3_step(rooms_q) == SQLITE_ROW) {
                const xbase::date from = day(rooms_q, 2), to = day(rooms_q, 3);
                QString l(n * 24, u' ');
                for (int d = 0; d < n; ++d) {
                    const xbase::date x = first.add_days(d);
                    const bool invalid = (!from.empty() && x < from) || (!to.empty() && x > to);
                    if (invalid || closed[size_t(d)])
                        std::fill_n(l.begin() + d * 24, 24, invalid ? u'I' : u'C');
                }
                index[xbase::rtrim(text(rooms_q, 0))] = codes.size();
                codes.push_back(text(rooms_q, 0));
                hierarchy.push_back(text(rooms_q, 1).isEmpty() ? QChar(u' ') : text(rooms_q, 1)[0]);
                letters.push_back(l);
            }
            std::vector<std::vector<size_t>> subs(codes.size()), masters(codes.size());
            while (sqlite3_step(links_q) == SQLITE_ROW) {
                const auto m = index.find(xbase::rtrim(text(links_q, 0))), c = index.find(xbase::rtrim(text(links_q, 1)));
                if (m != index.end() && c != index.end()) {
                    subs[m->second].push_back(c->second);
                    masters[c->second].push_back(m->second);
                }
            }
            sqlite3_bind_int64(bookings_q, 1, first.jdn());
            sqlite3_bind_int64(bookings_q, 2, last.jdn());
            while (sqlite3_step(bookings_q) == SQLITE_ROW) {
                const auto at = index.find(xbase::rtrim(text(bookings_q, 0)));
                if (at == index.end())
                    continue;
                const size_t r = at->second;
                const int p1 = std::max(0, int(day(bookings_q, 1) - first)), p2 = std::min(n - 1, int(day(bookings_q, 2) - first));
                for (int d = p1; d <= p2; ++d)
                    for (int k = 0; k < 24; ++k) {
                        const unsigned char* m = sqlite3_column_text(bookings_q, 3 + k);
                        if (!m || !*m || *m == ' ')
                            continue;
                        letters[r][d * 24 + k] = u'B';
                        for (size_t o : hierarchy[r] == u'1' ? subs[r] : hierarchy[r] == u'2' ? masters[r] : std::vector<size_t>{})
                            letters[o][d * 24 + k] = u'S';
                    }
            }
            for (size_t r = 0; r < codes.size(); ++r) {
                if (r > 0)
                    out += u';';
                out += codes[r].trimmed() + u'!' + xbase::dtos(first) + u'!';
                for (int d = 0; d < n; ++d) {
                    if (d > 0)
                        out += u',';
                    out += QStringView(letters[r]).mid(d * 24, 24);
                }
            }
        });
        return out;
    }
};

void run()
{
    const xbase::date first = ymd(2027, 1, 1), last = first.add_days(days - 1);
    house_fixture h;
    const double filled = bench::ms([&] { fill(h, first); });
    std::printf("house of %d meeting rooms, %d bookings filled in %.0f ms\n", rooms, bookings, filled);
    db::session ss(h.installation());
    floor_list floor(h);
    QString code_text;
    const auto code = [&] { code_text = engines::sync::meeting_room_list(ss, framework::house_key(h.org(), h.firm()), first, last); };
    code();
    if (code_text != floor.run(first, last) || code_text.isEmpty()) {
        std::fprintf(stderr, "mr: the floor's text differs from the code's (%lld characters)\n", (long long)code_text.size());
        std::exit(1);
    }
    const double once = bench::ms(code);
    std::printf("mr: one build %.0f ms, %lld characters\n", once, (long long)code_text.size());
    bench::compare("mr: meeting rooms of 40 rooms x 900 days, 10,000 bookings", code, [&] { floor.run(first, last); }, 7,
                   {"build", "grouped read"});
}

const bool registered = bench::add_case("mr", run);

}  // namespace
