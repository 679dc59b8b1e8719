// Ten workstations book the last beds of one night at the same moment, each the way a
// reservation books: it asks the availability engine for a free bed, lets the room
// allocation place its guest (room booking and day rows) and saves the reservation in one
// transaction. No bed may be booked twice, the night may not be overbooked, and every
// workstation that does not get a bed hears why.
#include <QtTest>

#include <QTextStream>

#include "engines/availability/f_freebeds.h"
#include "engines/availability/room_booking_check.h"
#include "engines/reservation/f_roomres.h"
#include "fixtures/house_fixture.h"
#include "fixtures/workstations.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation_desk.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

namespace {

const date night = ymd(2030, 6, 10);
const QDateTime now(QDate(2030, 6, 1), QTime(9, 0));

QString num(const decimal& d) { return d.normalized().to_qstring(); }

// Free beds of the house on `night`, leaving out the stay segment (ident, 1).
decimal free_beds(db::session& s, const QString& ident) { return free_beds_on(s, night, ident); }

// One workstation booking its reservation's guest: reports "ready", waits for the start
// signal, then asks for a free bed ("full" when there is none), allocates and saves. A
// refused save is reported ("refused <cause>") and the booking starts over from the
// availability. Ends with "booked <room>" or "full".
int booking_workstation(const QString& root, const QString& ident, const QString& go)
{
    os::clock::set(now);
    reservation_desk desk(std::make_shared<db::installation>(root, house_fixture::schema()));
    db::session& s = desk.s;
    f_roomres& rr = desk.rr;
    const QString key = QStringLiteral("001001") + house_fixture::ident(ident);
    const std::vector<db::cursor*> reservation{&s.at(QStringLiteral("s_reser")), &s.at(QStringLiteral("s_reser_p")),
                                               &s.at(QStringLiteral("s_reser_hq")), &s.at(QStringLiteral("s_reser_d"))};
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    for (int attempt = 0; attempt < 12; ++attempt) {
        s.at(QStringLiteral("s_firm")).seek(QStringLiteral("001001"));
        s.at(QStringLiteral("s_reser")).seek(key);
        s.at(QStringLiteral("s_reser_p")).seek(key + QStringLiteral("  1"));
        if (free_beds(s, ident) < decimal(1)) {
            out << "full" << Qt::endl;
            return 0;
        }
        rr.book_init();
        rr.set_special();
        if (!rr.cmd_new({0, 0, 0, 0, 0, 0, decimal(1)}, {}, QString())) {
            // The availability saw a bed that another workstation's save has taken meanwhile.
            out << "refused no room with a free bed" << Qt::endl;
        } else {
            try {
                engines::availability::room_booking_check::save(s, reservation, s.at(QStringLiteral("s_reser_hq")));
                const db::cursor& b = s.at(QStringLiteral("s_reser_hq"));
                out << "booked " << xbase::rtrim(b.get(QStringLiteral("room")).text()) << Qt::endl;
                return 0;
            } catch (const db::error& e) {
                if (e.code() != db::errc::conflict && e.code() != db::errc::busy) {
                    out << "error " << e.message() << Qt::endl;
                    return 1;
                }
                out << "refused " << e.cause() << Qt::endl;
            }
        }
        for (db::cursor* c : reservation)
            c->revert_all();
    }
    out << "gave up" << Qt::endl;
    return 1;
}

}  // namespace

class test_booking_at_once : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        os::clock::set(now);
    }
    void cleanup() { os::clock::reset(); }

    // Four single rooms, one already taken by another guest: ten workstations want the three
    // beds that are left. (Single rooms, so that the allocation, which puts no guest into a
    // stranger's room, places a guest wherever the availability counts a free bed.) Three
    // are booked, seven refused, no room holds more than its bed, the night's day rows hold
    // four beds and the availability shows none free.
    void last_beds_of_a_night()
    {
        house_fixture h;
        h.house({{QStringLiteral("showf_r"), dec("30")}});
        for (const char* room : {"101", "102", "103", "104"})
            h.room(QString::fromLatin1(room), 1, 1);
        house_fixture::stay taken;
        taken.ident = QStringLiteral("O1");
        taken.beds = dec("1");
        taken.number = 1;
        h.days(taken, night, 1);
        h.booking(QStringLiteral("O1"), 1, QStringLiteral("104"), {{QStringLiteral("beds"), dec("1")}});
        const int stations = 10;
        for (int i = 1; i <= stations; ++i) {
            const QString id = QStringLiteral("H%1").arg(i);
            h.reservation(id, QString::number(i), house_fixture::guest_no(i),
                          {{QStringLiteral("store"), QStringLiteral("Y")}, {QStringLiteral("quota"), QStringLiteral("1")},
                           {QStringLiteral("reduce_q"), QStringLiteral("Y")}, {QStringLiteral("regcode"), QStringLiteral("01")}});
            h.path(id, 1, night, 1, 1);
        }
        h.open_cursors();
        QCOMPARE(num(free_beds(h.session(), QStringLiteral("X"))), QStringLiteral("3"));

        fixtures::workstations ws(h.root() + QStringLiteral("/go"));
        for (int i = 1; i <= stations; ++i)
            QVERIFY(ws.start({h.root(), QStringLiteral("H%1").arg(i), h.root() + QStringLiteral("/go")}));
        QVERIFY(ws.ready());
        ws.go();

        int booked = 0, full = 0, refused = 0;
        for (const auto& [exit_code, lines] : ws.finish()) {
            QVERIFY2(exit_code == 0, qPrintable(lines.join(u'|')));
            QVERIFY(!lines.isEmpty());
            for (const QString& l : lines.mid(0, lines.size() - 1)) {
                QVERIFY2(l.startsWith(QLatin1String("refused ")), qPrintable(l));
                ++refused;
                QVERIFY2(l == u"refused no room with a free bed"
                             || (l.contains(QLatin1String("room 10")) && l.contains(QLatin1String("2030-06-10"))),
                         qPrintable(l));
            }
            booked += lines.last().startsWith(QLatin1String("booked 10")) ? 1 : 0;
            full += lines.last() == u"full" ? 1 : 0;
        }
        QCOMPARE(booked, 3);
        QCOMPARE(full, stations - 3);

        // What is stored: no room over its beds, each booked guest's night in the day rows.
        QStringList per_room;
        h.session().read_rows(QStringLiteral("SELECT room, SUM(beds), COUNT(*) FROM s_reser_hq GROUP BY room ORDER BY room"), {},
                              [&](const std::vector<xbase::value>& r) {
                                  per_room << xbase::rtrim(r[0].text()) + u':' + num(r[1].number()) + u'/' + num(r[2].number());
                                  return true;
                              });
        QCOMPARE(per_room.join(u' '), QStringLiteral("101:1/1 102:1/1 103:1/1 104:1/1"));
        decimal beds;
        h.session().read_rows(QStringLiteral("SELECT SUM(beds) FROM s_reser_d WHERE regdate = ?"), {xbase::value(night)},
                              [&](const std::vector<xbase::value>& r) {
                                  beds = r[0].number();
                                  return true;
                              });
        QCOMPARE(num(beds), QStringLiteral("4"));
        QCOMPARE(num(free_beds(h.session(), QStringLiteral("X"))), QStringLiteral("0"));
        qInfo("refused saves reported: %d", refused);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "helper")
        return booking_workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                   QString::fromLocal8Bit(argv[4]));
    test_booking_at_once t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_booking_at_once.moc"
