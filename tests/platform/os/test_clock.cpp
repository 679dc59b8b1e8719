// The clock's date and hour as a free count asks them: the zone asked once a quarter hour of
// UTC, the day turning at local midnight and the hour at a change of the zone's offset, on
// both sides of UTC; the real and a fixed clock say what now() says.
#include <QtTest>

#include <QDateTime>

#include "platform/os/clock.h"
#include "platform/os/zone_offsets.h"

namespace {

int64_t utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

// A zone an hour east of UTC that goes to two hours at 01:00 UTC on 31 March 2030.
int summer_zone(int64_t at) { return at < utc(2030, 3, 31, 1, 0) ? 3600 : 7200; }

}  // namespace

class test_clock : public QObject {
    Q_OBJECT

private slots:
    void day_and_hour_data()
    {
        QTest::addColumn<int>("offset");  // 0: summer_zone
        QTest::addColumn<qint64>("at");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("hour");
        QTest::newRow("before local midnight") << 0 << qint64(utc(2030, 3, 30, 22, 59, 59, 999)) << QDate(2030, 3, 30) << 23;
        QTest::newRow("at local midnight") << 0 << qint64(utc(2030, 3, 30, 23, 0)) << QDate(2030, 3, 31) << 0;
        QTest::newRow("before the zone's change") << 0 << qint64(utc(2030, 3, 31, 0, 59, 59, 999)) << QDate(2030, 3, 31) << 1;
        QTest::newRow("at the zone's change") << 0 << qint64(utc(2030, 3, 31, 1, 0)) << QDate(2030, 3, 31) << 3;
        QTest::newRow("west of UTC, before midnight") << -5 * 3600 << qint64(utc(2030, 1, 1, 4, 59)) << QDate(2029, 12, 31) << 23;
        QTest::newRow("west of UTC, at midnight") << -5 * 3600 << qint64(utc(2030, 1, 1, 5, 0)) << QDate(2030, 1, 1) << 0;
        QTest::newRow("before the epoch") << 0 << qint64(utc(1969, 12, 31, 22, 30)) << QDate(1969, 12, 31) << 23;
    }
    // Asked just before each case's instant and at it, as a desk asks at every count.
    void day_and_hour()
    {
        QFETCH(int, offset);
        QFETCH(qint64, at);
        QFETCH(QDate, date);
        QFETCH(int, hour);
        os::zone_offsets zone([offset](int64_t t) { return offset ? offset : summer_zone(t); });
        zone.at(at - 1);
        const os::zone_offsets::day_hour d = zone.at(at);
        QCOMPARE(d.date.to_qdate(), date);
        QCOMPARE(d.hour, hour);
    }

    // Within a quarter hour the zone is asked once; a new quarter asks again, also going back.
    void zone_asked_once_a_quarter()
    {
        os::zone_offsets zone(summer_zone);
        const int64_t start = utc(2030, 3, 31, 0, 45);
        for (int64_t t = start; t < start + os::zone_offsets::quarter_msecs; t += 997)
            zone.at(t);
        QCOMPARE(zone.lookups(), 1);
        QCOMPARE(zone.at(start + os::zone_offsets::quarter_msecs).hour, 3);
        QCOMPARE(zone.lookups(), 2);
        QCOMPARE(zone.at(start).hour, 1);
        QCOMPARE(zone.lookups(), 3);
    }

    void clock_says_what_now_says()
    {
        os::clock::day_hour d;
        QDateTime before, after;
        do {  // a read on either side of an hour's turn is read again
            before = os::clock::now();
            d = os::clock::today_and_hour();
            after = os::clock::now();
        } while (before.date() != after.date() || before.time().hour() != after.time().hour());
        QCOMPARE(d.date.to_qdate(), before.date());
        QCOMPARE(d.hour, before.time().hour());
        const os::fixed_clock fixed(QDateTime(QDate(2031, 2, 3), QTime(23, 59, 59)));
        d = os::clock::today_and_hour();
        QCOMPARE(d.date.to_qdate(), QDate(2031, 2, 3));
        QCOMPARE(d.hour, 23);
    }
};

QTEST_GUILESS_MAIN(test_clock)
#include "test_clock.moc"
