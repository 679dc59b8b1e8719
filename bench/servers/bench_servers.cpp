// bench_servers: the availability servers on loopback against the work behind them.
//
// A hotel of 400 rooms in 8 types with two years of bookings (each with its room), rooms
// that leave and come, closings and two holders' allotments (build_hotel), then,
// round after round, interleaved: the time from sending a request on a loopback client to
// its last byte, against the work no server can leave out: for READ the raw count of the same
// nights and the same reply (read_floor.cpp, READ 31 per room type read_types_floor.cpp, ROOM
// the free rooms of each group counted from the raw matrices, matrix_floor.cpp; the replies
// compared first; RALL 500 the detail counts of read_types_floor.cpp; every case cold, another
// desk's commit before each side's call, and warm), alone, plus the same request and reply
// bytes echoed over loopback by a bare socket on the same event loop (no parsing, no
// steps, nothing but the round trip). Prints the medians and the median of the per-round
// ratios, first against the engine alone, then against engine and echo:
//   <case>: server <ms> ms, engine <ms> ms (READ: raw count), echo <ms> ms, to the engine alone <r0>, ratio <r>
// and, for scale, a loopback round trip of the READ bytes with plain blocking socket calls.
// then the occupancy matrices of ROOM 31 and ROOM 999 against raw reads of the rows they are
// made from and the same cells made of them (matrix_floor.cpp; every row's cells compared
// first; interleaved, the one first that went second before; cold and warm as above):
//   ROOM <n> matrix build, cold|warm: matrix <ms> ms, raw <ms> ms, ratio <r>
// and how long a free-bed READ sent during a 999-day ROOM waits for its answer; last, each
// server under 200 clients that ask and reset at once (ROOM 31 on the house server, READ on
// the free-bed server): the longest turn of the event loop until a client after them is
// answered, and how many reply steps one turn ran at most:
//   crowd that resets, <server>: longest turn <ms> ms, at most <n> steps a turn, <ms> ms in all
// HQ_BENCH_ONLY=<start of a case's name> runs one case over the wire alone (HQ_BENCH_ROUNDS
// rounds), for a profiler.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "matrix_floor.h"
#include "read_floor.h"
#include "read_types_floor.h"
#include "fixtures/house_fixture.h"
#include "fixtures/turn_probe.h"
#include "framework/globals.h"
#include "inventory/free_bed_service.h"
#include "inventory/house_availability_service.h"
#include "inventory/server_common.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

namespace {

using bench::median;

const date first_day = ymd(2026, 12, 1);
const date last_day = ymd(2028, 12, 31);

using bench::ms_since;
using clock_type = std::chrono::steady_clock;

// The house beyond its bookings, so that every count and the matrix depend on it: rooms that
// leave and rooms that come within the first weeks, two closings of the house, and two
// holders' allotments of whole rooms (one of them of the definitive reservation type), with
// bookings of the holders' own that use part of them on some nights and more on others.
constexpr int rooms = 400;
const char* const definitive = "33";   // the house server's definitive allotments
struct allotment {
    int holder;            // guest number
    const char* regcode;   // reservation type
    int first_room, rooms; // rooms 100 + first_room on
    std::vector<std::pair<date, date>> spans;
};
const std::vector<allotment>& allotments()
{
    static const std::vector<allotment> a{
        {9001, "02", 20, 6, {{ymd(2026, 12, 27), ymd(2027, 3, 7)}, {ymd(2027, 3, 15), ymd(2027, 5, 31)}}},
        {9002, definitive, 130, 4, {{ymd(2026, 12, 19), ymd(2026, 12, 23)}, {ymd(2026, 12, 26), ymd(2027, 2, 28)}}},
    };
    return a;
}
date room_from(int i) { return i % 40 == 17 ? ymd(2026, 12, 26) : date(); }
date room_to(int i) { return i % 40 == 5 ? ymd(2027, 1, 5) : date(); }
// The holder whose allotment covers `night` among those of `a`, else 0.
int holder_on(const allotment& a, const date& night)
{
    for (const auto& [from, to] : a.spans)
        if (night >= from && night <= to)
            return a.holder;
    return 0;
}

void build_hotel(house_fixture& h)
{
    h.house({{QStringLiteral("housetype2"), QStringLiteral("   Z")}});
    for (int i = 0; i < rooms; ++i)
        h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QString::number(100 + i)},
                                            {QStringLiteral("bed"), decimal(1 + i % 3)},
                                            {QStringLiteral("rt"), decimal(i % 8 + 1)},
                                            {QStringLiteral("rtype"), QString::number(i % 8 + 1)},
                                            {QStringLiteral("dfrom"), room_from(i)},
                                            {QStringLiteral("dto"), room_to(i)}});
    h.closed(ymd(2026, 12, 24), ymd(2026, 12, 25));
    h.closed(ymd(2027, 3, 8), ymd(2027, 3, 14));
    db::session& s = h.session();
    db::cursor& days = s.open(QStringLiteral("s_reser_d"), QStringLiteral("gen_days"));
    db::cursor& hq = s.open(QStringLiteral("s_reser_hq"), QStringLiteral("gen_hq"));
    const auto day_row = [&](const QString& ident, const date& night, const QString& guest, const char* quota,
                             const char* regcode, int room) {
        days.append();
        days.replace(QStringLiteral("org"), h.org());
        days.replace(QStringLiteral("firm"), h.firm());
        days.replace(QStringLiteral("ident"), ident);
        days.replace(QStringLiteral("position"), decimal(1));
        days.replace(QStringLiteral("regdate"), night);
        days.replace(QStringLiteral("guest_r"), guest);
        days.replace(QStringLiteral("quota"), QString::fromLatin1(quota));
        days.replace(QStringLiteral("reduce_q"), QStringLiteral("Y"));
        days.replace(QStringLiteral("regcode"), QString::fromLatin1(regcode));
        days.replace(QStringLiteral("beds"), decimal(1));
        days.replace(QStringLiteral("rt%1").arg(room % 8 + 1), decimal(1));
    };
    const auto path = [&](const QString& ident, int room) {
        hq.append();
        hq.replace(QStringLiteral("org"), h.org());
        hq.replace(QStringLiteral("firm"), h.firm());
        hq.replace(QStringLiteral("ident"), ident);
        hq.replace(QStringLiteral("position"), decimal(1));
        hq.replace(QStringLiteral("room"), QString::number(100 + room));
    };
    // The allotments first: an allotment room a path of its own, a row a night.
    for (const allotment& a : allotments())
        for (int k = 0; k < a.rooms; ++k) {
            const QString ident = house_fixture::ident(QStringLiteral("A%1-%2").arg(a.holder).arg(a.first_room + k));
            for (const auto& [from, to] : a.spans)
                for (date night = from; night <= to; night = night.add_days(1))
                    day_row(ident, night, house_fixture::guest_no(a.holder), "0", a.regcode, a.first_room + k);
            path(ident, a.first_room + k);
        }
    s.save({&days, &hq});
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> nights(1, 7), room(0, rooms - 1), guest(1, 5000);
    const auto valid = [](int r, const date& from, const date& to) {
        return (room_from(r).empty() || room_from(r) <= from) && (room_to(r).empty() || to <= room_to(r));
    };
    long long n = 0, pending = 0;
    for (date arrival = first_day; arrival <= last_day; arrival = arrival.add_days(1)) {
        for (int i = 0; i < 55; ++i) {
            const QString ident = house_fixture::ident(QStringLiteral("R%1").arg(++n));
            const int len = nights(rng);
            int r = room(rng);
            while (!valid(r, arrival, arrival.add_days(len - 1)))
                r = room(rng);
            // the first two bookings of a day the holders' own where their allotments run,
            // the second every other day; two a day of the reservation type the detail
            // counts leave out
            const int holder = i < 2 && (i == 0 || arrival.jdn() % 2 == 0) ? holder_on(allotments()[size_t(i)], arrival) : 0;
            const QString g = house_fixture::guest_no(holder != 0 ? holder : guest(rng));
            const char* regcode = i % 25 == 7 ? "31" : "01";
            for (int k = 0; k < len; ++k) {
                day_row(ident, arrival.add_days(k), g, "1", regcode, r);
                ++pending;
            }
            path(ident, r);
            if (pending > 20000) {
                s.save({&days, &hq});
                pending = 0;
            }
        }
    }
    s.save({&days, &hq});
    s.close(QStringLiteral("gen_days"));
    s.close(QStringLiteral("gen_hq"));
}

// Sends a request and turns the event loop until `done` says the reply is complete.
double round_trip(QTcpSocket& c, const QByteArray& request, const std::function<bool(const QByteArray&)>& done)
{
    QByteArray got;
    auto t = clock_type::now();
    c.write(request);
    c.flush();
    while (!done(got)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        got += c.readAll();
    }
    return ms_since(t);
}

std::function<bool(const QByteArray&)> records(int n)
{
    return [n](const QByteArray& b) { return b.count(';') >= n; };
}

// The bare round trip: a loopback peer that answers every arrival with the bytes it is
// given, written and flushed at once, as the listener writes a reply.
class echo_peer {
public:
    echo_peer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    s->readAll();
                    s->write(reply);
                    s->flush();
                });
            }
        });
    }
    int port() const { return int(server_.serverPort()); }
    QByteArray reply;

private:
    QTcpServer server_;
};

// The same request and reply over loopback with blocking socket calls in one thread: what
// the kernel alone costs, without any event loop.
double kernel_round_trip(const QByteArray& request, const QByteArray& reply, int rounds)
{
    const int ls = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (ls < 0 || ::bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(ls, 1) != 0
        || ::getsockname(ls, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return -1;
    const int c = ::socket(AF_INET, SOCK_STREAM, 0);
    if (c < 0 || ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return -1;
    const int s = ::accept(ls, nullptr, nullptr);
    std::vector<char> buf(size_t(reply.size()) + 1024);
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) {
        auto e = clock_type::now();
        ::send(c, request.constData(), size_t(request.size()), 0);
        ::recv(s, buf.data(), buf.size(), 0);
        ::send(s, reply.constData(), size_t(reply.size()), 0);
        for (qsizetype got = 0; got < reply.size();) {
            const auto n = ::recv(c, buf.data(), buf.size(), 0);
            if (n <= 0)
                break;
            got += n;
        }
        t.push_back(ms_since(e));
    }
    ::close(s);
    ::close(c);
    ::close(ls);
    return median(t);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    framework::g() = {};
    os::clock::set(QDateTime(QDate(2026, 12, 21), QTime(9, 0)));
    house_fixture h;
    auto build = clock_type::now();
    build_hotel(h);
    std::printf("house: 400 rooms, two years of bookings, built in %.0f ms\n", ms_since(build));

    db::session& s = h.session();
    inventory::open_server_tables(s, h.org(), h.firm(), true);
    inventory::free_bed_service beds(s, h.config(QStringLiteral("a_server")), h.org(), h.firm());
    inventory::house_availability_service house(s, h.config(QStringLiteral("a_server")), h.org(), h.firm(), 8);
    net::tcp_listener l1([&](const QByteArray& r) { return beds.answer(r); });
    net::tcp_listener l2([&](const QByteArray& r) { return house.answer(r); });
    net::listener_options o;
    o.idle_ms = 3600 * 1000;  // the clients wait between their cases
    if (!l1.listen(o) || !l2.listen(o)) {
        std::printf("cannot listen on loopback\n");
        return 1;
    }
    echo_peer echo;
    QTcpSocket c1, c2, c3;
    c1.connectToHost(QHostAddress::LocalHost, quint16(l1.port()));
    c2.connectToHost(QHostAddress::LocalHost, quint16(l2.port()));
    c3.connectToHost(QHostAddress::LocalHost, quint16(echo.port()));
    if (!c1.waitForConnected(2000) || !c2.waitForConnected(2000) || !c3.waitForConnected(2000))
        return 1;

    // As the house server builds it for its counts: without the cells' texts.
    engines::availability::room_matrix matrix(s, &h.config(QStringLiteral("a_server")));
    matrix.cell_texts = false;
    const auto builds = [&](int days) {
        for (int done = 0; done < days; done += 31)
            matrix.build(h.key(), os::clock::today().add_days(done), std::min(31, days - done));
    };

    struct bench_case {
        const char* name;
        QTcpSocket* client;
        QByteArray request;
        std::function<bool(const QByteArray&)> done;
        std::function<void()> alone;
        int rounds;  // the short cases take more rounds: their single rounds swing most
        std::function<QByteArray()> raw_reply = {};   // the floor's reply, where it makes one
        bool cold = false;   // another desk's commit before each call: the engine's kept answer dropped
    };
    // READ's floor: the raw count of the same nights and the same reply; the nights' heads
    // as the server keeps them for the day, taken from its first reply.
    bench::read_floor read_raw(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")), h.org().toUtf8(), h.firm().toUtf8());
    std::vector<QByteArray> heads;
    const auto raw_read = [&] { return read_raw.reply(os::clock::today().jdn(), heads); };
    // READ 31's floor: the raw per-type count of the same nights and the same records.
    bench::read_types_floor types_raw(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")), h.org().toUtf8(),
                                      h.firm().toUtf8(), 8);
    const auto raw_types = [&] { return types_raw.reply(os::clock::today().jdn(), 31); };
    const auto raw_all = [&] { return types_raw.reply(os::clock::today().jdn(), 500, true); };
    // ROOM's floor: the same matrices read raw and the free rooms of each group counted from them.
    bench::matrix_floor rooms_raw(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")), h.org().toUtf8(), h.firm().toUtf8(),
                                  definitive);
    const auto raw_rooms = [&](int days) { return [&rooms_raw, days] { return rooms_raw.reply(os::clock::today().jdn(), days); }; };
    const auto read7 = [](const QByteArray& b) { return b.size() >= 4 + 7 * 13; };
    const std::vector<bench_case> cases{
        {"READ 7 (free beds, cold)", &c1, "READ", read7, [&] { raw_read(); }, 101, raw_read, true},
        {"READ 7 (free beds, warm)", &c1, "READ", read7, [&] { raw_read(); }, 101, raw_read},
        {"READ 31 (cold)", &c2, "READ031", records(31), [&] { raw_types(); }, 51, raw_types, true},
        {"READ 31 (warm)", &c2, "READ031", records(31), [&] { raw_types(); }, 51, raw_types},
        // As the house server asks it: the detail counts without the reservation type "31".
        {"RALL 500 (cold)", &c2, "RALL500", records(500), [&] { raw_all(); }, 9, raw_all, true},
        {"RALL 500 (warm)", &c2, "RALL500", records(500), [&] { raw_all(); }, 9, raw_all},
        // The matrix keeps the house's rooms and the reservations it read while their file stands.
        {"ROOM 31 (cold)", &c2, "ROOM        031", records(31), [&] { raw_rooms(31)(); }, 9, raw_rooms(31), true},
        {"ROOM 31 (warm)", &c2, "ROOM        031", records(31), [&] { raw_rooms(31)(); }, 9, raw_rooms(31)},
        {"ROOM 999 (cold)", &c2, "ROOM        999", records(999), [&] { raw_rooms(999)(); }, 9, raw_rooms(999), true},
        {"ROOM 999 (warm)", &c2, "ROOM        999", records(999), [&] { raw_rooms(999)(); }, 9, raw_rooms(999)},
    };
    const int rounds = 9;
    bench::other_desk other(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")));
    QByteArray read_reply;
    // HQ_BENCH_ONLY=<start of a case's name>: that case alone, HQ_BENCH_ROUNDS times (a profile).
    const QByteArray only = qgetenv("HQ_BENCH_ONLY");
    for (const bench_case& bc : cases) {
        if (!only.isEmpty() && !QByteArray(bc.name).startsWith(only))
            continue;
        std::vector<double> server, alone, echoed, to_engine, ratio;
        // Warm, and the reply the echo sends back.
        QByteArray reply;
        round_trip(*bc.client, bc.request, [&](const QByteArray& b) { reply = b; return bc.done(b); });
        echo.reply = reply;
        if (read_reply.isEmpty())
            read_reply = reply;
        if (bc.raw_reply) {
            heads.clear();
            for (int i = 0; bc.client == &c1 && i < 7; ++i)
                heads.push_back(reply.mid(4 + i * 13, 10));
            bench::expect_same(bc.name, bench::answer().line(reply), bench::answer().line(bc.raw_reply()));
        }
        const auto reply_done = [n = reply.size()](const QByteArray& b) { return b.size() >= n; };
        round_trip(c3, bc.request, reply_done);
        const int case_rounds = !only.isEmpty() && qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0
                                    ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : bc.rounds;
        for (int r = 0; r < case_rounds; ++r) {
            // Cold: another desk's commit before each side's call. The first reader after a
            // commit pays what the system does once for all readers (the file's access time
            // written, the removed journal looked up, the caches the commit left cold): with one
            // commit a round, the per-round ratios fell in two heaps by which side went first.
            // The echo follows the raw count, as the server's reply follows its count: right
            // after the server's own round trip it ran on the transport's warm code, two
            // thirds of its time after a count.
            const auto after_commit = [&] {
                if (bc.cold)
                    other.commit();
            };
            double a = 0, b = 0, e = 0;
            const auto timed_alone = [&] {
                after_commit();
                auto t = clock_type::now();
                bc.alone();
                b = ms_since(t);
                e = round_trip(c3, bc.request, reply_done);
            };
            if (r % 2)
                timed_alone();
            after_commit();
            a = round_trip(*bc.client, bc.request, bc.done);
            if (r % 2 == 0)
                timed_alone();
            server.push_back(a);
            alone.push_back(b);
            echoed.push_back(e);
            to_engine.push_back(a / b);
            ratio.push_back(a / (b + e));
        }
        std::printf("%s: server %.3f ms, %s %.3f ms, echo %.3f ms, to the %s alone %.2f, ratio %.2f\n", bc.name, median(server),
                    bc.raw_reply ? "raw count" : "engine", median(alone), median(echoed), bc.raw_reply ? "raw count" : "engine",
                    median(to_engine), median(ratio));
        std::fflush(stdout);
    }
    if (!only.isEmpty())
        return 0;
    std::printf("READ 7 bytes over loopback with blocking socket calls: %.3f ms\n",
                kernel_round_trip("READ", read_reply, 201));

    // The matrix builds of ROOM against the raw reads of the same rows and the same cells.
    {
        bench::matrix_floor floor(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")), h.org().toUtf8(), h.firm().toUtf8(),
                                  definitive);
        const long long today = os::clock::today().jdn();
        for (const int days : {31, 999}) {
            bench::answer code, raw;
            for (int done = 0; done < days; done += 31) {
                matrix.build(h.key(), os::clock::today().add_days(done), std::min(31, days - done));
                for (const auto& r : matrix.rows()) {
                    QByteArray cells;
                    for (int k = 0; k < matrix.days(); ++k) {
                        const engines::availability::room_matrix::cell& c = r.days[size_t(k)];
                        cells += c.bgcolor == engines::availability::room_matrix::red    ? 'b'
                                 : c.bgcolor == engines::availability::room_matrix::navy ? (c.day.startsWith(u"#*") ? 'd' : 'a')
                                 : c.bgcolor == engines::availability::room_matrix::grey ? 'x'
                                                                                         : '.';
                    }
                    code.row(today + done, r.room, cells);
                }
            }
            floor.build(today, days, &raw);
            bench::expect_same(days == 31 ? "ROOM 31 matrix build" : "ROOM 999 matrix build", code.sorted(), raw.sorted());
            // cold: another desk's commit after each side drops the rooms and reservations the
            // matrix keeps; warm: the same period on unchanged data
            for (const bool cold : {true, false}) {
                const bench::comparison c = bench::interleave(rounds, [&] { builds(days); }, [&] { floor.build(today, days); },
                                                              cold ? std::function<void()>([&] { other.commit(); }) : nullptr);
                std::printf("ROOM %d matrix build, %s: matrix %.2f ms, raw %.2f ms, ratio %.2f (%lld rows read)\n", days,
                            cold ? "cold" : "warm", c.code, c.floor, c.ratio, floor.rows());
                std::fflush(stdout);
            }
        }
    }

    // A free-bed READ while the house server writes a 999-day ROOM.
    QByteArray long_reply, short_reply;
    auto t = clock_type::now();
    c2.write("ROOM        999");
    c2.flush();
    double read_done = -1, room_done = -1;
    bool read_sent = false;
    while (room_done < 0 || read_done < 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        long_reply += c2.readAll();
        short_reply += c1.readAll();
        if (!read_sent && long_reply.startsWith("SEND")) {
            c1.write("READ");
            c1.flush();
            read_sent = true;
        }
        if (read_done < 0 && short_reply.size() >= 4 + 7 * 13)
            read_done = ms_since(t);
        if (room_done < 0 && long_reply.count(';') >= 999)
            room_done = ms_since(t);
    }
    std::printf("READ during ROOM 999: answered after %.1f ms, ROOM finished after %.1f ms\n", read_done, room_done);
    std::fflush(stdout);

    // A crowd that asks and resets at once, on each server; a listener of its own counts the
    // reply steps, a zero timer the turns.
    const struct {
        const char* name;
        std::function<std::unique_ptr<net::reply_job>(const QByteArray&)> answer;
        QByteArray ask, last;
        int last_records;
    } crowds[] = {
        {"house server, ROOM 31", [&](const QByteArray& r) { return house.answer(r); }, "ROOM        031", "READ007", 7},
        {"free-bed server, READ", [&](const QByteArray& r) { return beds.answer(r); }, "READ", "READ", 0},
    };
    for (const auto& c : crowds) {
        int steps = 0;
        net::tcp_listener l(fixtures::counting_steps(c.answer, steps));
        if (!l.listen(o))
            return 1;
        double longest = 0;
        clock_type::time_point turn, all;
        QTimer gap;
        gap.setInterval(0);
        QObject::connect(&gap, &QTimer::timeout, &gap, [&] {
            longest = std::max(longest, ms_since(turn));
            turn = clock_type::now();
        });
        fixtures::turn_probe probe(steps);
        all = clock_type::now();
        if (!fixtures::crowd_that_resets(l.port(), 200, c.ask))
            return 1;
        QTcpSocket after;
        after.connectToHost(QHostAddress::LocalHost, quint16(l.port()));
        if (!after.waitForConnected(2000))
            return 1;
        QByteArray got;
        after.write(c.last);
        after.flush();
        turn = clock_type::now();
        gap.start();
        const auto answered = [&] { return c.last_records ? got.count(';') >= c.last_records : got.size() >= 4 + 7 * 13; };
        while (!answered()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            got += after.readAll();
        }
        std::printf("crowd that resets, %s: longest turn %.1f ms, at most %d steps a turn, %.0f ms in all\n", c.name,
                    longest, probe.most(), ms_since(all));
        std::fflush(stdout);
    }
    return 0;
}
