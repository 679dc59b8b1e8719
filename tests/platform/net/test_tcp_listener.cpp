// The request/reply listener: one client at a time, idle clients dropped, the allow-list,
// a failing reply closing only its connection, arrivals read up to the limit; peers that
// come in crowds, trickle, give up while waiting or never read their replies.
#include <QtTest>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <vector>

#include "fixtures/turn_probe.h"
#include "platform/net/tcp_listener.h"

namespace {

// Answers "PING" with "PONG" + the request's rest, "FAIL" with an exception, "SLOW" with
// three steps, "BIG" with 256 KiB; anything else gets no reply.
std::unique_ptr<net::reply_job> answer(const QByteArray& request)
{
    struct steps : net::reply_job {
        int left = 3;
        bool next(QByteArray& out) override
        {
            out += "S" + QByteArray::number(left);
            return --left > 0;
        }
    };
    if (request.startsWith("PING"))
        return net::ready_reply("PONG" + request.mid(4));
    if (request.startsWith("FAIL"))
        throw std::runtime_error("broken");
    if (request.startsWith("SLOW"))
        return std::make_unique<steps>();
    if (request.startsWith("BIG"))
        return net::ready_reply(QByteArray(256 << 10, 'b'));
    return nullptr;
}

struct client {
    QTcpSocket s;
    QByteArray got;
    explicit client(int port)
    {
        QObject::connect(&s, &QTcpSocket::readyRead, &s, [this] { got += s.readAll(); });
        s.connectToHost(QHostAddress::LocalHost, quint16(port));
    }
    bool connected() { return s.state() == QAbstractSocket::ConnectedState || s.waitForConnected(2000); }
    void send(const QByteArray& b)
    {
        s.write(b);
        s.flush();
    }
};

}  // namespace

class test_tcp_listener : public QObject {
    Q_OBJECT

private slots:
    void answers_each_arrival()
    {
        net::tcp_listener l(answer);
        QVERIFY(l.listen({}));
        client c(l.port());
        QVERIFY(c.connected());
        c.send("PING1");
        QTRY_COMPARE(c.got, QByteArray("PONG1"));
        c.send("other");   // no reply, the connection stays
        c.send("SLOW");
        QTRY_COMPARE(c.got, QByteArray("PONG1S3S2S1"));
        QCOMPARE(c.s.state(), QAbstractSocket::ConnectedState);
    }

    // A long reply leaves the event loop free between its steps: here it ends only once
    // the other listener has answered a request that came after it.
    void long_reply_lets_others_answer()
    {
        bool other_answered = false;
        struct until_flag : net::reply_job {
            bool& flag;
            explicit until_flag(bool& f) : flag(f) {}
            bool next(QByteArray& out) override
            {
                out += ".";
                return !flag;
            }
        };
        net::tcp_listener slow([&](const QByteArray&) { return std::make_unique<until_flag>(other_answered); });
        net::tcp_listener quick([&](const QByteArray&) {
            other_answered = true;
            return net::ready_reply("OK");
        });
        QVERIFY(slow.listen({}));
        QVERIFY(quick.listen({}));
        client a(slow.port()), b(quick.port());
        QVERIFY(a.connected());
        QVERIFY(b.connected());
        a.send("LONG");
        QTRY_VERIFY(!a.got.isEmpty());
        b.send("NOW");
        QTRY_COMPARE(b.got, QByteArray("OK"));
        QTest::qWait(100);
        const int dots = int(a.got.size());
        QTest::qWait(100);
        QCOMPARE(int(a.got.size()), dots);  // the long reply ended
    }

    void one_client_at_a_time()
    {
        net::tcp_listener l(answer);
        QVERIFY(l.listen({}));
        client first(l.port());
        QVERIFY(first.connected());
        QTRY_VERIFY(l.has_client());
        client second(l.port());
        second.s.waitForConnected(500);  // the kernel may complete the handshake; nobody serves it
        second.send("PING2");
        QTest::qWait(300);
        QCOMPARE(second.got, QByteArray());
        first.send("PING1");
        QTRY_COMPARE(first.got, QByteArray("PONG1"));
        first.s.disconnectFromHost();
        QTRY_COMPARE(second.got, QByteArray("PONG2"));
    }

    void idle_client_is_dropped()
    {
        net::tcp_listener l(answer);
        net::listener_options o;
        o.idle_ms = 200;
        QVERIFY(l.listen(o));
        client c(l.port());
        QVERIFY(c.connected());
        QTRY_VERIFY_WITH_TIMEOUT(c.s.state() == QAbstractSocket::UnconnectedState, 3000);
        QTRY_VERIFY(!l.has_client());
        client next(l.port());
        QVERIFY(next.connected());
        next.send("PING");
        QTRY_COMPARE(next.got, QByteArray("PONG"));
    }

    // The idle time runs from the last answer: a peer that asks again and again for longer
    // than it stays open, and is answered each time, keeps its connection; once it stops
    // asking, the connection closes the idle time after its last answer.
    void idle_time_runs_from_the_last_answer()
    {
        net::tcp_listener l(answer);
        net::listener_options o;
        o.idle_ms = 1000;
        QVERIFY(l.listen(o));
        client c(l.port());
        QVERIFY(c.connected());
        QElapsedTimer since_last;
        for (int i = 0; i < 10; ++i) {   // 1.5 s of asking, each answer 150 ms after the last
            QTest::qWait(150);
            QVERIFY(l.has_client());
            c.got.clear();
            c.send("PING");
            QTRY_COMPARE(c.got, QByteArray("PONG"));
            since_last.start();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!l.has_client(), 5000);
        QVERIFY(since_last.elapsed() >= 900);
    }

    void failure_closes_the_connection_only()
    {
        net::tcp_listener l(answer);
        QVERIFY(l.listen({}));
        QSignalSpy failed(&l, &net::tcp_listener::failed);
        client c(l.port());
        QVERIFY(c.connected());
        c.send("FAIL\x01");
        QTRY_VERIFY(c.s.state() == QAbstractSocket::UnconnectedState);
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("FAIL\\x01")));
        QVERIFY(l.is_listening());
        client next(l.port());
        QVERIFY(next.connected());
        next.send("PING");
        QTRY_COMPARE(next.got, QByteArray("PONG"));
    }

    void arrivals_are_read_up_to_the_limit()
    {
        QList<int> sizes;
        net::tcp_listener l([&](const QByteArray& r) {
            sizes << int(r.size());
            return std::unique_ptr<net::reply_job>();
        });
        net::listener_options o;
        o.read_limit = 100;
        QVERIFY(l.listen(o));
        client c(l.port());
        QVERIFY(c.connected());
        c.send(QByteArray(250, 'x'));
        QTRY_VERIFY(!sizes.isEmpty());
        QTest::qWait(100);
        for (int n : sizes)
            QVERIFY(n <= 100);
    }

    void allow_list()
    {
        QList<QHostAddress> list;
        QVERIFY(net::tcp_listener::parse_allow_list(QStringLiteral(" 127.0.0.1, ::1;10.0.0.5 "), list));
        QCOMPARE(list.size(), 3);
        QString bad;
        QVERIFY(!net::tcp_listener::parse_allow_list(QStringLiteral("127.0.0.1, front-desk"), list, &bad));
        QCOMPARE(bad, QStringLiteral("front-desk"));

        net::tcp_listener l(answer);
        QSignalSpy refused(&l, &net::tcp_listener::refused);
        net::listener_options o;
        o.allow = {QHostAddress(QStringLiteral("127.0.0.2"))};
        QVERIFY(l.listen(o));
        client c(l.port());
        c.s.waitForConnected(1000);
        c.send("PING");
        QTRY_VERIFY(refused.count() == 1);
        QTRY_VERIFY(c.s.state() == QAbstractSocket::UnconnectedState);
        QCOMPARE(c.got, QByteArray());
    }

    // A peer that sends a byte at a time, none of them a request, is idle however busy.
    void trickling_peer_is_dropped()
    {
        net::tcp_listener l(answer);
        net::listener_options o;
        o.idle_ms = 300;
        QVERIFY(l.listen(o));
        client c(l.port());
        QVERIFY(c.connected());
        QTRY_VERIFY(l.has_client());
        QTimer trickle;
        QObject::connect(&trickle, &QTimer::timeout, &c.s, [&] { c.send("x"); });
        trickle.start(50);
        QElapsedTimer t;
        t.start();
        QTRY_VERIFY_WITH_TIMEOUT(!l.has_client(), 3000);
        QVERIFY(t.elapsed() < 2000);
        trickle.stop();
        client next(l.port());
        QVERIFY(next.connected());
        next.send("PING");
        QTRY_COMPARE(next.got, QByteArray("PONG"));
    }

    // Two hundred peers at once: each gets its reply, in the order they connected, and
    // none is accepted and closed unanswered.
    void crowd_is_served_in_order()
    {
        QList<int> served;
        net::tcp_listener l([&](const QByteArray& r) {
            served << r.mid(4).toInt();
            return net::ready_reply("PONG" + r.mid(4));
        });
        QVERIFY(l.listen({}));
        constexpr int n = 200;
        std::vector<std::unique_ptr<client>> crowd;
        int answered = 0, cut_off = 0;
        for (int i = 0; i < n; ++i) {
            auto c = std::make_unique<client>(l.port());
            client* p = c.get();
            const QByteArray want = "PONG" + QByteArray::number(i);
            QObject::connect(&p->s, &QTcpSocket::readyRead, &p->s, [p, want, &answered] {
                if (p->got == want) {
                    ++answered;
                    p->s.disconnectFromHost();
                }
            });
            QObject::connect(&p->s, &QTcpSocket::disconnected, &p->s, [p, want, &cut_off] {
                if (p->got != want)
                    ++cut_off;
            });
            const QByteArray ask = "PING" + QByteArray::number(i);
            QObject::connect(&p->s, &QTcpSocket::connected, &p->s, [p, ask] { p->send(ask); });
            crowd.push_back(std::move(c));
        }
        QTRY_VERIFY_WITH_TIMEOUT(answered + cut_off == n, 30000);
        QCOMPARE(cut_off, 0);
        QCOMPARE(served.size(), n);
        for (int i = 0; i < n; ++i)
            QCOMPARE(served.at(i), i);
    }

    // Two hundred peers that ask and reset at once: Qt hands their sockets over within one
    // turn, yet each reply step runs in a turn of its own (at most one between two turns of
    // a probe), and the peer that comes after them is served.
    void crowd_that_resets_after_asking_gets_a_step_a_turn()
    {
        int steps = 0;
        net::tcp_listener l(fixtures::counting_steps(answer, steps));
        QVERIFY(l.listen({}));
        fixtures::turn_probe probe(steps);
        QVERIFY(fixtures::crowd_that_resets(l.port(), 200, "SLOW"));
        client last(l.port());
        QVERIFY(last.connected());
        last.send("PING");
        QTRY_COMPARE_WITH_TIMEOUT(last.got, QByteArray("PONG"), 20000);
        QVERIFY(steps > 0);
        QVERIFY2(probe.most() <= 1, qPrintable(QStringLiteral("%1 reply steps in one turn (%2 steps, %3 turns)")
                                                   .arg(probe.most()).arg(steps).arg(probe.turns())));
    }

    // A peer that waited behind the client and gave up (closed, or reset) is skipped; the
    // one behind it is served.
    void queued_peer_that_gave_up_is_skipped_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("closed") << false;
        QTest::newRow("reset") << true;
    }
    void queued_peer_that_gave_up_is_skipped()
    {
        QFETCH(bool, reset);
        net::tcp_listener l(answer);
        QVERIFY(l.listen({}));
        client first(l.port());
        QVERIFY(first.connected());
        QTRY_VERIFY(l.has_client());
        {
            client quitter(l.port());
            QVERIFY(quitter.connected());
            if (reset)
                quitter.s.abort();
            else {
                quitter.s.disconnectFromHost();
                QTRY_VERIFY(quitter.s.state() == QAbstractSocket::UnconnectedState);
            }
        }
        client next(l.port());
        QVERIFY(next.connected());
        next.send("PING3");
        QTest::qWait(100);
        first.send("PING1");
        QTRY_COMPARE(first.got, QByteArray("PONG1"));
        first.s.disconnectFromHost();
        QTRY_COMPARE(next.got, QByteArray("PONG3"));
        QCOMPARE(next.s.state(), QAbstractSocket::ConnectedState);
    }

    // A peer that asks and never reads: its unsent replies are bounded, the connection is
    // closed and logged, and the listener serves the next one.
    void peer_that_never_reads_is_closed()
    {
        net::tcp_listener l(answer);
        QSignalSpy failed(&l, &net::tcp_listener::failed);
        net::listener_options o;
        o.output_limit = 1 << 20;
        QVERIFY(l.listen(o));
        client c(l.port());
        c.s.setReadBufferSize(1);  // takes one byte, then nothing more
        QVERIFY(c.connected());
        QTimer ask;
        QObject::connect(&ask, &QTimer::timeout, &c.s, [&] {
            if (c.s.state() == QAbstractSocket::ConnectedState)
                c.send("BIG");
        });
        ask.start(2);
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() == 1, 20000);
        ask.stop();
        QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("not taken by the peer")));
        QVERIFY(!l.has_client());
        client next(l.port());
        QVERIFY(next.connected());
        next.send("PING");
        QTRY_COMPARE(next.got, QByteArray("PONG"));
    }

    void bad_port_is_refused()
    {
        net::tcp_listener l(answer);
        net::listener_options o;
        o.port = 70000;
        QString error;
        QVERIFY(!l.listen(o, &error));
        QVERIFY(error.contains(QStringLiteral("70000")));
        QVERIFY(!l.is_listening());
    }
};

QTEST_GUILESS_MAIN(test_tcp_listener)
#include "test_tcp_listener.moc"
