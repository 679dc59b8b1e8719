// bench_desklists: the stay lists' fills on a hotel of 400 rooms with three years of history,
// 100 reservations arriving a day, each of one to four paths one after the other of one to
// thirteen nights (about 275,000 paths, 1,900,000 day rows), a clean, a check and a dirty
// entry most days of every room and a problem report now and then (about 1,200,000
// room-status rows), and on a hostel of 60 rooms and 420 beds (30 reservations a day of one
// or two paths of one to five nights, fewer entries). HQ_DESKLISTS_SCALE scales the days
// and arrivals.
//
// Cases, each in interleaved rounds against its floor, median of the per-round ratios:
// - arrivals / departures, 1 and 31 nights, summary and per-room view, with the board's
//   room colours (the board's engine filled for the day, its colours asked per room);
// - in house, 31 nights;
// - arrivals, 31 nights, without colours (the list's own share of the fill);
// floor: the raw sqlite3 reads of the same rows (the period's paths with their heads, their
// room bookings with their room's type, the other paths of the same reservations; for the
// in-house list from the day rows of the range), with the layer's page cache, statements
// prepared once; with colours also the board's reads of the day (board_floor.h).
//
// Output:  <case>: list <ms> ms, floor <ms> ms, ratio <r>   with rows and statements per fill.
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include <QCoreApplication>
#include <QDir>

#include "bench_raw.h"
#include "bench_timing.h"
#include "bench_writer.h"
#include "board_floor.h"
#include "engines/desklists/housekeeping_board.h"
#include "engines/desklists/stay_list.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

const date data_first = ymd(2027, 1, 1);

struct built {
    long long heads = 0, paths = 0, days = 0, status = 0;
};

struct shape {
    int rooms, beds, per_day, days;
    int most_paths, longest;   // paths a reservation, nights a path
    bool dense;                // room-status entries: most days every kind, or fewer
};

// `rooms` rooms of `beds` beds in house firm; `per_day` arrivals a day over `days` days.
built build(house_fixture& h, const QString& firm, const shape& sh)
{
    const int rooms = sh.rooms, beds = sh.beds, per_day = sh.per_day, days = sh.days;
    h.house_of(h.org(), firm);
    for (int i = 0; i < rooms; ++i)
        h.insert(QStringLiteral("s_room"), {{QStringLiteral("firm"), firm}, {QStringLiteral("room"), QStringLiteral("%1").arg(100 + i)},
                                            {QStringLiteral("bed"), decimal(beds)}, {QStringLiteral("rtype"), QString::number(i % 8 + 1)}});
    bench::batch_writer heads(h, QStringLiteral("s_reser"), {"org", "firm", "ident", "reg", "match1", "regcode", "count", "bgcolor", "billed"}, firm);
    bench::batch_writer paths(h, QStringLiteral("s_reser_p"), {"org", "firm", "ident", "position", "count", "arrival", "departure", "nights", "number", "checkio"}, firm);
    bench::batch_writer hq(h, QStringLiteral("s_reser_hq"), {"org", "firm", "ident", "position", "room", "beds"}, firm);
    bench::batch_writer dayrows(h, QStringLiteral("s_reser_d"), {"org", "firm", "ident", "position", "regdate", "quota", "reduce_q", "beds"}, firm);
    bench::batch_writer status(h, QStringLiteral("s_rstatus"), {"org", "firm", "rstype", "room", "regdate", "rsinfo", "probtype", "closedate"}, firm);
    std::mt19937 rng(2027);
    std::uniform_int_distribution<int> len(1, sh.longest), room(0, rooms - 1), many(1, sh.most_paths), pct(0, 99);
    long long n = 0;
    const date today = data_first.add_days(days * 2 / 3);
    for (int d = 0; d < days; ++d) {
        const date a = data_first.add_days(d);
        for (int k = 0; k < per_day; ++k) {
            const QString ident = xbase::padr(QStringLiteral("%1R%2").arg(firm).arg(++n, 7, 10, QChar(u'0')), 17);
            const int count = many(rng);
            heads.add({h.org(), firm, ident, QString::number(n), QStringLiteral("GUEST%1").arg(n % 997), QStringLiteral("21"),
                       value(decimal(count)), value(decimal(255 + 256 * (n % 200))), n % 3 ? QStringLiteral("X") : QStringLiteral("O")});
            date from = a;
            for (int p = 1; p <= count; ++p) {
                const int l = len(rng);
                const QString st = from < today ? QStringLiteral("8") : QStringLiteral(" ");
                paths.add({h.org(), firm, ident, value(decimal(p)), value(decimal(p)), xbase::datetime::from_parts(from, 14),
                           xbase::datetime::from_parts(from.add_days(l), 10), value(decimal(l)), value(decimal(2)), st});
                const int r = room(rng);
                hq.add({h.org(), firm, ident, value(decimal(p)), QStringLiteral("%1").arg(100 + r), value(decimal(2))});
                if (n % 5 == 0)
                    hq.add({h.org(), firm, ident, value(decimal(p)), QStringLiteral("%1").arg(100 + (r + 1) % rooms), value(decimal(1))});
                for (int x = 0; x < l; ++x)
                    dayrows.add({h.org(), firm, ident, value(decimal(p)), from.add_days(x), QStringLiteral("1"), QStringLiteral("Y"),
                                 value(decimal(2))});
                from = from.add_days(l);
            }
        }
    }
    for (int r = 0; r < rooms; ++r) {
        const QString name = QStringLiteral("%1").arg(100 + r);
        for (int k = 0; k < days; ++k) {
            const date d = data_first.add_days(k);
            const auto entry = [&](const char* kind, int chance) {
                if (pct(rng) < chance)
                    status.add({h.org(), firm, QString::fromLatin1(kind), name, d, value::memo(QString()), QStringLiteral("  "), value(date())});
            };
            entry("C", sh.dense ? 95 : 90);
            entry("S", sh.dense ? 90 : 80);
            entry("D", sh.dense ? 80 : 20);
            if (pct(rng) < 3)
                status.add({h.org(), firm, QStringLiteral("R"), name, d, value::memo(QStringLiteral("Lamp")), QStringLiteral("99"),
                            value(pct(rng) < 70 ? d.add_days(1) : date())});
        }
    }
    for (bench::batch_writer* w : {&heads, &paths, &hq, &dayrows, &status})
        w->flush();
    return {heads.total, paths.total, dayrows.total, status.total};
}

// A row of the list as the floor makes it: the texts the list holds for its grid.
struct floor_row {
    QString ident;
    int position = 0;
    QString text, reg, path, boardtype, pathinfo, st_hqbed, st_hqrtype, checkio, billed, jauto, match2, guarantee, token;
    QString rooms;
    long long arrival = 0, departure = 0, own = 0;   // seconds; `own` the list's date (arrival or departure)
    int nights = 0, number = 0, head_count = 0;
    long long bgcolor = 0, fgcolor = 0, auth = 0, bal = 0;
    bool connecting = false;
};

QString text_of(sqlite3_stmt* st, int c)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
}

QString trimmed_right(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

// A room booking's line of the room column: room(beds)/info vip.
QString room_line(sqlite3_stmt* st)
{
    const double beds = double(sqlite3_column_int64(st, 3)) / 10;   // N 7 1, stored in tenths
    QString t = text_of(st, 2).left(6).remove(u' ') + u'(' + QString::number(beds, 'f', std::fmod(beds, 1.0) == 0.0 ? 0 : 1) + u')';
    const QString info = trimmed_right(text_of(st, 4));
    if (!info.isEmpty())
        t += u'/' + info;
    const QString vip = trimmed_right(text_of(st, 5).mid(57, 3));
    if (!vip.isEmpty())
        t += u' ' + vip;
    return t;
}

struct key_hash {
    std::size_t operator()(const std::pair<QString, int>& k) const noexcept
    {
        return std::hash<QString>()(k.first) ^ (std::size_t(k.second) * 0x9e3779b97f4a7c15ull);
    }
};

// The floor of a list's fill: its reads done raw, and of the rows read the texts the list
// keeps for each row (its name, path, room column with one line per booking or a row per
// booking, the connecting mark), in the list's order (name, the list's date, reservation).
class floor_reader {
public:
    floor_reader(const QString& file, const QString& org) : db_(file), org_(org.toUtf8())
    {
        // The page cache the layer gives each of its files.
        long long ignored = 0;
        bench::raw_db::read_all(db_.prepare("PRAGMA cache_size = -16384"), ignored);
        const QByteArray cols = "SELECT p.ident, p.position, p.count, p.arrival, p.departure, p.nights, p.number, p.boardtype, "
                                "p.pathinfo, p.st_hqbed, p.st_hqrtype, p.checkio, h.match1, h.reg, h.billed, h.jauto, h.match2, "
                                "h.guarantee, h.pinadi, h.regcode, h.count, h.cancelw, h.bgcolor, h.fgcolor, h.authamount, h.bvalue, h.pinad";
        const QByteArray from = " FROM s_reser_p p JOIN s_reser h ON h._del = 0 AND h.org = p.org AND h.firm = p.firm AND h.ident = p.ident "
                                "WHERE p._del = 0 AND p.org = ?1 AND p.firm = ?2 AND SUBSTR(h.regcode, 1, 1) = '2' AND ";
        // the arrivals and departures read the user field the list shows (ruser04)
        arrivals_ = db_.prepare((cols + ", h.ruser04" + from + "p.arrival >= ?3 AND p.arrival < ?4").constData());
        departures_ = db_.prepare((cols + ", h.ruser04" + from + "p.departure >= ?3 AND p.departure < ?4").constData());
        // The room bookings with their room's type, in key order, the other paths of the
        // same reservations and their issued key cards, as the list reads them.
        struct of_paths {
            sqlite3_stmt *rooms, *others, *cards;
        };
        const auto reads_of = [&](const char* cond) {
            const QByteArray in = QByteArray(" IN (SELECT p.ident FROM s_reser_p p WHERE p._del = 0 AND p.org = ?1 AND p.firm = ?2 AND ") +
                                  cond + ")";
            return of_paths{db_.prepare(("SELECT b.ident, b.position, b.room, b.beds, b.info, b.match1r, b.checkio, b.rtypeused, "
                                         "r.rtype FROM s_reser_hq b LEFT JOIN s_room r ON r._del = 0 AND r.org = b.org AND "
                                         "r.firm = b.firm AND r.room = b.room WHERE b._del = 0 AND b.org = ?1 AND b.firm = ?2 AND "
                                         "b.ident" + in + " ORDER BY b.ident, b.position, b.room").constData()),
                            db_.prepare(("SELECT q.ident, q.position, q.arrival, q.departure FROM s_reser_p q WHERE q._del = 0 "
                                         "AND q.org = ?1 AND q.firm = ?2 AND q.ident" + in).constData()),
                            db_.prepare(("SELECT c.ident, c.room, c.bed, c.issued FROM s_card c WHERE c._del = 0 AND c.org = ?1 "
                                         "AND c.firm = ?2 AND c.ident" + in).constData())};
        };
        const char* inhouse_cond = "p.ident IN (SELECT n.ident FROM s_reser_d n WHERE n._del = 0 AND n.org = ?1 AND n.firm = ?2 "
                                   "AND n.regdate >= ?3 AND n.regdate <= ?4)";
        const of_paths a = reads_of("p.arrival >= ?3 AND p.arrival < ?4"), d = reads_of("p.departure >= ?3 AND p.departure < ?4"),
                       i = reads_of(inhouse_cond);
        arrival_rooms_ = a.rooms, arrival_others_ = a.others, arrival_cards_ = a.cards;
        departure_rooms_ = d.rooms, departure_others_ = d.others;
        inhouse_rooms_ = i.rooms, inhouse_others_ = i.others, inhouse_cards_ = i.cards;
        house_ = db_.prepare("SELECT checkinh, checkinm, checkouth, checkoutm, account_p, account_c FROM s_firm WHERE _del = 0 "
                             "AND org = ?1 AND firm = ?2");
        days_ = db_.prepare("SELECT ident, position FROM s_reser_d WHERE _del = 0 AND org = ?1 AND firm = ?2 AND regdate >= ?3 "
                            "AND regdate <= ?4");
        inhouse_ = db_.prepare((cols + from + inhouse_cond).constData());
    }
    long long rows = 0;
    std::vector<floor_row> out;
    void read(engines::desklists::list_kind kind, const QString& firm, const date& first, int nights, bool per_room)
    {
        rows = 0;
        out.clear();
        const QByteArray f = firm.toUtf8();
        const auto bind = [&](sqlite3_stmt* st, long long a, long long b) {
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, org_.constData(), int(org_.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 2, f.constData(), int(f.size()), SQLITE_STATIC);
            if (sqlite3_bind_parameter_count(st) >= 4) {
                sqlite3_bind_int64(st, 3, a);
                sqlite3_bind_int64(st, 4, b);
            }
        };
        const bool arrivals = kind == engines::desklists::list_kind::arrivals, departures = kind == engines::desklists::list_kind::departures;
        long long a = xbase::datetime::from_parts(first).seconds(), b = xbase::datetime::from_parts(first.add_days(nights)).seconds();
        if (!arrivals && !departures) {
            a = first.add_days(-1).jdn();
            b = first.add_days(nights - 1).jdn();
        }
        bind(house_, 0, 0);
        while (sqlite3_step(house_) == SQLITE_ROW) {
            ++rows;
            checkin_ = sqlite3_column_int(house_, 0) * 100 + sqlite3_column_int(house_, 1);
            account_ = text_of(house_, 4);
        }
        // the in-house list: the paths with a night of their own in the range
        std::unordered_set<std::pair<QString, int>, key_hash> staying;
        if (!arrivals && !departures) {
            bind(days_, a, b);
            while (sqlite3_step(days_) == SQLITE_ROW) {
                ++rows;
                staying.insert({text_of(days_, 0), sqlite3_column_int(days_, 1)});
            }
        }
        // 1. the paths with their heads
        sqlite3_stmt* paths = arrivals ? arrivals_ : departures ? departures_ : inhouse_;
        bind(paths, a, b);
        std::unordered_map<QString, std::vector<int>> several;   // reservation -> its rows
        while (sqlite3_step(paths) == SQLITE_ROW) {
            ++rows;
            floor_row r;
            r.ident = text_of(paths, 0);
            r.position = sqlite3_column_int(paths, 1);
            if (!staying.empty() && !staying.count({r.ident, r.position}))
                continue;
            // (the in-house list shows the room type's description there, which takes the
            // configuration; without one it stays blank)
            if (arrivals || departures)
                r.path = QString::number(sqlite3_column_int(paths, 2)) + u'/' + QString::number(sqlite3_column_int(paths, 20));
            r.arrival = sqlite3_column_int64(paths, 3);
            r.departure = sqlite3_column_int64(paths, 4);
            r.own = departures ? r.departure : r.arrival;
            r.nights = sqlite3_column_int(paths, 5);
            r.number = sqlite3_column_int(paths, 6);
            r.boardtype = text_of(paths, 7);
            r.pathinfo = text_of(paths, 8);
            r.st_hqbed = text_of(paths, 9);
            r.st_hqrtype = text_of(paths, 10);
            r.checkio = text_of(paths, 11);
            r.reg = text_of(paths, 13);
            r.text = trimmed_right(text_of(paths, 12)) + u'/' + QString(r.reg).remove(u' ');
            r.billed = text_of(paths, 14);
            r.jauto = text_of(paths, 15);
            r.match2 = text_of(paths, 16);
            r.guarantee = trimmed_right(text_of(paths, 17)) + u' ';
            r.token = trimmed_right(text_of(paths, 18)).isEmpty() ? QString() : QStringLiteral("X");
            r.head_count = sqlite3_column_int(paths, 20);
            r.bgcolor = sqlite3_column_int64(paths, 22);
            r.fgcolor = sqlite3_column_int64(paths, 23);
            r.auth = std::llround(double(sqlite3_column_int64(paths, 24)) / 100);   // N 12 2, in hundredths
            r.bal = std::llround(double(sqlite3_column_int64(paths, 25)) / 100);
            if (r.head_count > 1)
                several[r.ident].push_back(int(out.size()));
            out.push_back(std::move(r));
        }
        // 2. their room bookings, a line each in the room column or a row each
        sqlite3_stmt* rooms = arrivals ? arrival_rooms_ : departures ? departure_rooms_ : inhouse_rooms_;
        bind(rooms, a, b);
        std::unordered_map<std::pair<QString, int>, int, key_hash> row_of;
        row_of.reserve(out.size());
        for (size_t k = 0; k < out.size(); ++k)
            row_of.emplace(std::pair{out[k].ident, out[k].position}, int(k));
        std::vector<std::vector<QString>> lines(out.size());
        while (sqlite3_step(rooms) == SQLITE_ROW) {
            ++rows;
            const auto it = row_of.find({text_of(rooms, 0), sqlite3_column_int(rooms, 1)});
            if (it != row_of.end())
                lines[size_t(it->second)].push_back(room_line(rooms));
        }
        // 3. the other paths of reservations with several: the connecting mark
        if (!several.empty()) {
            sqlite3_stmt* others = arrivals ? arrival_others_ : departures ? departure_others_ : inhouse_others_;
            bind(others, a, b);
            while (sqlite3_step(others) == SQLITE_ROW) {
                ++rows;
                const auto it = several.find(text_of(others, 0));
                if (it == several.end())
                    continue;
                const int position = sqlite3_column_int(others, 1);
                const long long day_a = sqlite3_column_int64(others, 2) / 86400, day_d = sqlite3_column_int64(others, 3) / 86400;
                for (int k : it->second) {
                    floor_row& r = out[size_t(k)];
                    if (r.position != position && (departures ? day_a == r.departure / 86400 : day_d == r.arrival / 86400))
                        r.connecting = true;
                }
            }
        }
        // a row per booking: with several rooms (check-in per room) the path's row and a
        // copy for each
        std::vector<floor_row> copies;
        for (size_t k = 0; k < out.size(); ++k) {
            floor_row& r = out[k];
            if (!per_room) {
                for (const QString& l : lines[k])
                    r.rooms += l + QStringLiteral("\r\n");
            } else if (lines[k].size() == 1) {
                r.rooms = lines[k][0];
            } else {
                for (const QString& l : lines[k]) {
                    floor_row copy = r;
                    copy.rooms = l;
                    copies.push_back(std::move(copy));
                }
            }
        }
        // 4. issued key cards (arrivals and in house)
        if (sqlite3_stmt* cards = arrivals ? arrival_cards_ : departures ? nullptr : inhouse_cards_) {
            bind(cards, a, b);
            long long ignored = 0;
            bench::raw_db::read_all(cards, ignored);
        }
        for (floor_row& c : copies)
            out.push_back(std::move(c));
        // the list's order
        std::vector<int> order(out.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = int(k);
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            const floor_row &l = out[size_t(x)], &r = out[size_t(y)];
            if (const int c = QString::compare(l.text, r.text))
                return c < 0;
            if (l.own != r.own)
                return l.own < r.own;
            return QString::compare(l.ident, r.ident) < 0;
        });
        order_ = std::move(order);
    }
    const std::vector<int>& order() const { return order_; }

private:
    bench::raw_db db_;
    QByteArray org_;
    int checkin_ = 0;
    QString account_;
    std::vector<int> order_;
    sqlite3_stmt *arrivals_ = nullptr, *departures_ = nullptr, *arrival_rooms_ = nullptr, *departure_rooms_ = nullptr,
                 *arrival_others_ = nullptr, *departure_others_ = nullptr, *inhouse_rooms_ = nullptr, *inhouse_others_ = nullptr,
                 *arrival_cards_ = nullptr, *inhouse_cards_ = nullptr, *house_ = nullptr, *days_ = nullptr, *inhouse_ = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double scale = qEnvironmentVariableIsSet("HQ_DESKLISTS_SCALE") ? qEnvironmentVariable("HQ_DESKLISTS_SCALE").toDouble() : 1.0;
    const int days = std::max(60, int(3 * 365 * scale));
    const int rounds = 9;
    house_fixture h;
    auto t0 = std::chrono::steady_clock::now();
    h.hold_rows();
    const built hotel = build(h, QStringLiteral("001"), {400, 2, std::max(5, int(100 * scale)), days, 4, 13, true});
    const built hostel = build(h, QStringLiteral("002"), {60, 7, std::max(2, int(30 * scale)), days, 2, 5, false});
    h.release_rows();
    std::printf("hotel: 400 rooms, %lld reservations, %lld paths, %lld day rows, %lld room-status rows\n", hotel.heads, hotel.paths,
                hotel.days, hotel.status);
    std::printf("hostel: 60 rooms, 420 beds, %lld reservations, %lld paths, %lld day rows, %lld room-status rows\n", hostel.heads,
                hostel.paths, hostel.days, hostel.status);
    std::printf("built in %.1f s\n", bench::ms_since(t0) / 1000);

    const date first = data_first.add_days(days * 2 / 3);
    struct bench_case {
        const char* name;
        engines::desklists::list_kind kind;
        QString firm;
        int nights;
        bool per_room;
        bool colours = true;
    };
    using engines::desklists::list_kind;
    const bench_case cases[] = {
        {"arrivals 1 night", list_kind::arrivals, QStringLiteral("001"), 1, false},
        {"arrivals 1 night per room", list_kind::arrivals, QStringLiteral("001"), 1, true},
        {"arrivals 31 nights", list_kind::arrivals, QStringLiteral("001"), 31, false},
        {"arrivals 31 nights per room", list_kind::arrivals, QStringLiteral("001"), 31, true},
        {"arrivals 31 nights without colours", list_kind::arrivals, QStringLiteral("001"), 31, false, false},
        {"departures 1 night", list_kind::departures, QStringLiteral("001"), 1, false},
        {"departures 31 nights", list_kind::departures, QStringLiteral("001"), 31, false},
        {"departures 31 nights per room", list_kind::departures, QStringLiteral("001"), 31, true},
        {"in house 31 nights", list_kind::in_house, QStringLiteral("001"), 31, false},
        {"hostel arrivals 31 nights per room", list_kind::arrivals, QStringLiteral("002"), 31, true},
        {"hostel in house 31 nights", list_kind::in_house, QStringLiteral("002"), 31, false},
    };
    // A case's list as the desk sets it up, with the housekeeping colours, filled in `s`.
    struct desk_list {
        std::unique_ptr<engines::desklists::stay_list> list;
        engines::desklists::housekeeping_board board;
        engines::desklists::fill_input in;
        db::session& s;
        desk_list(db::session& s_, const bench_case& c, const QString& org, date first) : board(s_, nullptr), s(s_)
        {
            if (c.kind == list_kind::arrivals)
                list = std::make_unique<engines::desklists::arrivals_list>();
            else if (c.kind == list_kind::departures)
                list = std::make_unique<engines::desklists::departures_list>();
            else
                list = std::make_unique<engines::desklists::in_house_list>();
            list->type_st = QStringLiteral("A");
            list->style = c.per_room ? QStringLiteral("Y") : QString();
            in.house = framework::house_key(org, c.firm);
            in.first = first;
            in.end = first.add_days(c.nights);
            in.today = first;
            in.now_hhmm = 1200;
            in.checkin_per_room = c.per_room;
            if (c.kind != list_kind::departures && c.colours) {
                list->housekeep = QStringLiteral("Page5");
                list->housekeeping_prepare = [this] { board.fill({in.house, in.first, in.checkin_per_room}); };
                list->housekeeping_colour = [this](const QString& room) { return board.colour_of(room); };
            }
        }
        void fill()
        {
            list->cfrom = true;
            list->crefresh = true;
            list->fillgrid(s, in);
        }
    };
    {
        // The rows came in over earlier days, whose desks' sessions closed behind them: the
        // layer's upkeep at a session's end has given the planner its statistics by now.
        db::session earlier(h.installation());
        for (const bench_case& c : cases)
            desk_list(earlier, c, h.org(), first).fill();
    }
    const QString file = QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db"));
    floor_reader floor(file, h.org());
    bench::board_floor hotel_board(file, h.org(), QStringLiteral("001")), hostel_board(file, h.org(), QStringLiteral("002"));
    for (const bench_case& c : cases) {
        desk_list d(h.session(), c, h.org(), first);
        const std::unique_ptr<engines::desklists::stay_list>& list = d.list;
        const bool colours = c.kind != list_kind::departures && c.colours;
        bench::board_floor& board = c.firm == QStringLiteral("001") ? hotel_board : hostel_board;
        const auto fill = [&] { d.fill(); };
        fill();
        long long board_rows = 0;
        const auto r = bench::interleave(rounds, fill, [&] {
            floor.read(c.kind, c.firm, first, c.nights, c.per_room);
            if (colours) {
                board.read(first.to_qdate());
                board_rows = board.rows;
            }
        });
        // The floor made the list's rows: the same names, room columns and marks in the same order.
        size_t same = 0;
        if (floor.out.size() == list->rows().size())
            for (size_t k = 0; k < floor.out.size(); ++k) {
                const engines::desklists::stay_row& l = list->rows()[size_t(list->order_rows()[k])];
                const floor_row& f = floor.out[size_t(floor.order()[k])];
                same += l.text == f.text && l.rooms == f.rooms && l.path == f.path && (l.connecting == u"X") == f.connecting;
            }
        std::printf("%s: list %.1f ms, floor %.1f ms, ratio %.2f%s (rows %zu, floor rows %lld%s, statements %d)%s\n", c.name, r.code,
                    r.floor, r.ratio, c.nights == 31 && c.kind == list_kind::arrivals && r.code > 300 ? "  (over 300 ms)" : "",
                    list->rows().size(), floor.rows + board_rows, colours ? " with the board's" : "", list->statements(),
                    same == list->rows().size() ? "" : qPrintable(QStringLiteral("  (the floor's rows differ: %1 of %2 alike)")
                                                                      .arg(same).arg(floor.out.size())));
    }
    return 0;
}
