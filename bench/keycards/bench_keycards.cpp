// Key cards, in interleaved rounds against their floors, median of the per-round ratios:
// (a) the cards of a 60-bed group (15 rooms of 4 beds, 40 zone lists with rows for the three
//     genders) made by the generation, against its raw floor (generation_floor.cpp): the
//     reads it needs, the 60 card numbers drawn each in its transaction, the open cards
//     marked and the 60 rows the code stored inserted in one transaction, after a check that
//     both write the same rows;
// (b) 60 cards written through the issuing engine on each loopback encoder, against the
//     encoder's own round trips (the same requests sent and answered on a plain socket), and
//     against those round trips with the 60 issue-time writes each card needs;
// (c) the CPU time of a 12 s wait for an answer that does not come.
#include <algorithm>
#include <ctime>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include "bench_timing.h"
#include "engines/common/id_counter.h"
#include "bench_row_diff.h"
#include "engines/keycards/card_generation.h"
#include "generation_floor.h"
#include "engines/keycards/card_issue.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/devices/lock_encoder_sim.h"
#include "platform/os/clock.h"

using engines::keycards::card_generation;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
QString ident() { return house_fixture::ident(s("G60")); }

struct quiet_host : engines::keycards::card_issue_host {
    void show_insert(const QString&, const QString&, const QString&) override {}
    void close_insert() override {}
    void show_error(const QString&, const QString& t) override { std::printf("error: %s\n", qPrintable(t)); }
    bool escape_pressed() override { return false; }
};

void group(house_fixture& h)
{
    h.house();
    h.code(s("sex"), QString(), s("123"));
    h.reservation(s("G60"), s("60"), house_fixture::guest_no(1));
    h.path(s("G60"), 1, ymd(2030, 6, 10), 3, 60, {{s("boardtype"), s("HP")}});
    h.hold_rows();
    for (int r = 1; r <= 15; ++r) {
        const QString room = QStringLiteral("%1").arg(100 + r);
        h.room(room, 4);
        h.booking(s("G60"), 1, room, {{s("beds"), dec("4")}, {s("b1"), dec(r % 3 == 0 ? "4" : "0")},
                                       {s("b2"), dec(r % 3 == 1 ? "4" : "0")}, {s("b3"), dec(r % 3 == 2 ? "4" : "0")}});
    }
    for (int z = 1; z <= 40; ++z) {
        const QString list = QStringLiteral("zone%1").arg(z);
        h.code(list, s("m"), z % 2 ? s("y") : s("n"));
        h.code(list, s("w"), z % 3 ? s("y") : s("n"));
        h.code(list, s("k"), s("y"));
        h.code(list, s(" HP"), s("n"));
    }
    h.release_rows();
}

double cpu_ms()
{
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    os::fixed_clock clock(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));

    // (a) generation
    {
        house_fixture h;
        group(h);
        db::session& se = h.session();
        db::cursor& cards = se.open(s("s_card"), s("s_card"), db::buffering::table);
        cards.set_order(s("issued2"));
        engines::common::id_counter counter(se);
        card_generation gen(se, counter);
        card_generation::request r;
        r.house = framework::house_key(h.org(), h.firm());
        r.ident = ident();
        r.user = s("BENCH");
        const auto file = [&](const char* name) { return h.installation()->database_file(s(name)); };
        bench::generation_floor floor(file("hqvar"), file("hqfix"), file("hqshared"), h.org().toUtf8(), h.firm().toUtf8(),
                                      ident().toUtf8());
        // one generation of each first (after one that makes the counter and the first cards):
        // the same tables and rows written, the same cards
        int made = gen.generate(cards, r).made;
        bench::written_rows files({{"hqvar", file("hqvar")}, {"hqshared", file("hqshared")}, {"hqfix", file("hqfix")}});
        const QByteArray by_code = files.written_by([&] { made = gen.generate(cards, r).made; });
        const bench::answer code_cards = floor.cards();
        floor.learn();
        const QByteArray by_floor = files.written_by([&] { floor.generate(); });
        bench::expect_same("generation 60 beds, the rows written", bench::answer().line(by_code), bench::answer().line(by_floor));
        bench::expect_same("generation 60 beds, the cards", code_cards, floor.cards());
        long long read = 0;
        const auto by_hand = [&] { read += floor.generate(); };
        bench::compare("generation 60 beds", [&] { made = gen.generate(cards, r).made; }, by_hand, 9,
                       {"generation", "raw"});
        if (made != 60 || read == 0)
            std::printf("generation made %d cards\n", made);
    }

    // (b) issuing on each encoder, (c) the wait
    for (const char* system : {"messerschmitt", "evva", "vingcard", "dialock", "assaabloy"}) {
        house_fixture h;
        h.house();
        h.reservation(s("G60"), s("60"), house_fixture::guest_no(1));
        devices::lock_encoder_sim sim(s(system));
        sim.start();
        devices::locks::settings st;
        st.system = s(system);
        st.port = QString::number(sim.port());
        st.encoder_address = s("01");
        quiet_host host;
        engines::keycards::card_issue issue(h.config(), host, framework::g());
        issue.set_key(framework::house_key(h.org(), h.firm()), ident(), {});
        auto lock = devices::make_lock_system(st);
        if (auto* a = dynamic_cast<devices::assaabloy_lock*>(lock.get()))
            a->pause_ms = 2;
        issue.start(std::move(lock));
        db::session& se = h.session();
        // 60 open cards
        const auto fill = [&] {
            se.execute(s("DELETE FROM s_card"));
            for (int i = 1; i <= 60; ++i)
                h.insert(s("s_card"), {{s("ident"), ident()}, {s("counter"), engines::common::id_counter::as_text(i)},
                                       {s("selected"), xbase::value(true)}, {s("room"), QString::number(100 + i)},
                                       {s("bed"), xbase::decimal(1)},
                                       {s("departure"), xbase::datetime::from_parts(ymd(2030, 6, 13), 10)}});
        };
        // the floor: the requests the engine sent, sent again on a plain socket and answered
        sim.clear_requests();
        fill();
        issue.issue_cards(std::nullopt);
        const std::vector<QByteArray> requests = sim.requests();
        const auto engine = [&] { issue.issue_cards(std::nullopt); };
        // what a good encoder sends back to each of them, counted by an encoder of its own
        std::vector<qsizetype> expected;
        {
            devices::lock_encoder_sim probe(s(system));
            for (const QByteArray& q : requests) {
                qsizetype n = 0;
                for (const auto& r : probe.own_answer(q))
                    n += r.bytes.size();
                expected.push_back(n);
            }
        }
        // the issue time of card `i`, stored as the engine stores it
        const auto write = [&](size_t i) {
            const xbase::value now(os::clock::now_value());
            se.execute(s("UPDATE s_card SET selected = ?, issued = ?, user = ?, cdate = ? "
                         "WHERE org = ? AND firm = ? AND ident = ? AND counter = ?"),
                       {xbase::value(false), now, xbase::value(s("BENCH")), now, xbase::value(h.org()), xbase::value(h.firm()),
                        xbase::value(ident()), xbase::value(engines::common::id_counter::as_text(int(i) + 1))});
        };
        // the requests of one card (EVVA asks whether the encoder is ready, Assa Abloy asks
        // for the status)
        const size_t per_card = std::max<size_t>(1, requests.size() / 60);
        const auto trips = [&](bool with_writes) {
            QTcpSocket sock;
            sock.connectToHost(s("127.0.0.1"), sim.port());
            sock.waitForConnected(5000);
            for (size_t i = 0; i < requests.size(); ++i) {
                sock.write(requests[i]);
                qsizetype got = 0;
                QEventLoop loop;
                QObject::connect(&sock, &QTcpSocket::readyRead, &loop, [&] {
                    got += sock.readAll().size();
                    if (got >= expected[i])
                        loop.quit();
                });
                QTimer limit;
                QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
                limit.start(2000);
                if (expected[i] > 0)
                    loop.exec();
                if (with_writes && (i + 1) % per_card == 0)
                    write(i / per_card);
            }
        };
        const auto round_trips = [&] { trips(false); };
        bench::compare(qPrintable(QStringLiteral("issue 60 cards %1").arg(s(system))), engine, round_trips, 3,
                       {"engine", "round trips"}, fill);
        // What the engine must add to each round trip: the issue time of each written card,
        // stored in a transaction of its own before the next card (a card the encoder wrote
        // is never left open), here after each answer as the engine does.
        bench::compare(qPrintable(QStringLiteral("issue 60 cards %1, round trips and writes").arg(s(system))), engine,
                       [&] { trips(true); }, 3, {"engine", "round trips and writes"}, fill);
        if (s(system) == u"messerschmitt") {
            // (c) no answer: the whole user time-out of 12 s
            issue.stop();
            st.user_timeout_s = 12;
            issue.start(st);
            fill();
            sim.script({});
            QElapsedTimer wall;
            wall.start();
            const double cpu0 = cpu_ms();
            engines::keycards::card_row c;
            c.counter = engines::common::id_counter::as_text(1);
            c.room = s("101");
            c.bed = 1;
            c.departure = xbase::datetime::from_parts(ymd(2030, 6, 13), 10);
            c.zones = QString(40, u'0');
            issue.issue_card(c);
            std::printf("wait 12 s: %.0f ms of wall time, %.1f ms of CPU\n", double(wall.elapsed()), cpu_ms() - cpu0);
        }
    }
    return 0;
}
