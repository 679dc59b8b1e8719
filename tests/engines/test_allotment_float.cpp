// Floating allotment recalculation: the linked and unlinked rules with their bounds, the
// reduction of overbooking linked floats, the release time, the change stamps, a save that
// fails on the third night, and two runs that give the same rows.
#include <QtTest>

#include "engines/allotments/allotment_float.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::allotments::allotment_float;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const QDateTime now0(QDate(2030, 6, 1), QTime(9, 0));
const date today = ymd(2030, 6, 1);
const QString holder = house_fixture::guest_no(7);

struct house {
    house_fixture h;
    explicit house(int rooms)
    {
        h.house();
        for (int r = 0; r < rooms; ++r)
            h.room(QString::number(101 + r), 1, 1);
    }
    // An allotment of `nights` from `first` with its slot definitions; each night's day row
    // from `day` (fields by name), and a placeholder row when `store`.
    void allot(const QString& ident, date first, int nights, const fixtures::row& head,
               const std::function<fixtures::row(int)>& day, bool store = true)
    {
        fixtures::row r{{s("arrival"), first}, {s("departure"), first.add_days(nights)}, {s("nights"), nights},
                        {s("freebeds"), true}, {s("store"), store ? s("Y") : s("N")}, {s("quota"), s("0")}};
        r.insert(r.end(), head.begin(), head.end());
        h.allotment(ident, {}, holder, r);
        for (int n = 0; n < nights; ++n) {
            fixtures::row d{{s("ident"), house_fixture::ident(ident)}, {s("regdate"), first.add_days(n)}};
            const fixtures::row more = day(n);
            d.insert(d.end(), more.begin(), more.end());
            h.insert(s("s_quota_d"), d);
            if (store) {
                house_fixture::stay st;
                st.ident = ident;
                st.guest_r = holder;
                st.quota = s("0");
                h.days(st, first.add_days(n), 1);
            }
        }
    }
    allotment_float::result run()
    {
        db::session desk(h.installation());
        allotment_float f(desk, &h.config(), framework::house_key(h.org(), h.firm()), framework::g());
        return f.run();
    }
    // One field of the allotment's rows of `table`, night by night.
    QString column(const QString& table, const QString& ident, const QString& field)
    {
        QStringList out;
        h.session().read_rows(QStringLiteral("SELECT %1 FROM %2 WHERE org = ? AND firm = ? AND ident = ? ORDER BY regdate").arg(field, table),
                              {h.org(), h.firm(), house_fixture::ident(ident)}, [&](const std::vector<xbase::value>& r) {
                                  out << r[0].number().normalized().to_qstring();
                                  return true;
                              });
        return out.join(u',');
    }
    QString counts(const QString& ident, const QString& field = s("quota_0")) { return column(s("s_quota_d"), ident, field); }
    QString held(const QString& ident, const QString& field = s("rt1")) { return column(s("s_reser_d"), ident, field); }
};

// Slot 0 linked to room type 1 with operator and factor.
fixtures::row typed(const char* op = "*", int factor = 1)
{
    return {{s("qnam_0"), s("Double")}, {s("qrtype0"), s("1")}, {s("qrto0"), s(op)}, {s("qrt0"), factor}};
}

}  // namespace

class test_allotment_float : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        os::clock::set(now0);
    }
    void cleanup() { os::clock::reset(); }

    void linked_rule_data();
    void linked_rule();
    void unlinked_rule_data();
    void unlinked_rule();
    void reduction_in_key_order();
    void long_reduction_takes_turns();
    void reads_its_own_placeholder_rows();
    void release_time_data();
    void release_time();
    void lead_days_and_stamps();
    void failed_night_keeps_the_rest();
};

void test_allotment_float::linked_rule_data()
{
    QTest::addColumn<int>("rooms");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("factor");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("fmin");
    QTest::addColumn<int>("fmax");
    QTest::addColumn<int>("frest");
    QTest::addColumn<QString>("count");
    QTest::newRow("half of 17, away from zero") << 17 << "*" << 1 << 50 << 0 << 0 << 0 << "9";
    QTest::newRow("maximum") << 17 << "*" << 1 << 50 << 0 << 5 << 0 << "5";
    QTest::newRow("minimum after the maximum") << 17 << "*" << 1 << 50 << 10 << 5 << 0 << "10";
    QTest::newRow("step of 4") << 17 << "*" << 1 << 50 << 4 << 0 << 0 << "8";
    QTest::newRow("two rooms a unit") << 10 << "*" << 2 << 100 << 0 << 0 << 0 << "5";
    QTest::newRow("negative reserve adds") << 4 << "*" << 1 << 100 << 0 << 0 << -2 << "6";
}

void test_allotment_float::linked_rule()
{
    QFETCH(int, rooms);
    QFETCH(QString, op);
    QFETCH(int, factor);
    QFETCH(int, percent);
    QFETCH(int, fmin);
    QFETCH(int, fmax);
    QFETCH(int, frest);
    QFETCH(QString, count);
    house x(rooms);
    x.allot(s("Q1"), today.add_days(5), 1, typed(qPrintable(op), factor), [&](int) {
        return fixtures::row{{s("quota_0"), 1}, {s("float0"), percent}, {s("floatmin0"), fmin}, {s("floatmax0"), fmax},
                             {s("floatrest0"), frest}};
    });
    const auto r = x.run();
    QVERIFY(r.ok);
    QCOMPARE(r.nights, 1);
    QCOMPARE(x.counts(s("Q1")), count);
    // Its placeholder row holds the new count in rooms of the type.
    QCOMPARE(x.held(s("Q1")), QString::number(count.toInt() * factor));
}

void test_allotment_float::unlinked_rule_data()
{
    QTest::addColumn<int>("fmin");
    QTest::addColumn<int>("frest");
    QTest::addColumn<QString>("freebeds");
    QTest::addColumn<QString>("count");
    QTest::newRow("reserve") << 0 << 2 << "Y" << "3";
    QTest::newRow("the cap after the minimum") << 10 << 0 << "Y" << "5";
    QTest::newRow("without free figures: the minimum") << 10 << 0 << "N" << "10";
    QTest::newRow("without free figures: nothing") << 0 << 0 << "N" << "0";
}

// A slot without links counts beds by its factor against the holder's own free beds.
void test_allotment_float::unlinked_rule()
{
    QFETCH(int, fmin);
    QFETCH(int, frest);
    QFETCH(QString, freebeds);
    QFETCH(QString, count);
    house x(5);
    x.allot(s("Q1"), today.add_days(5), 1, {{s("qnam_1"), s("Beds")}, {s("qnb1"), 1}, {s("freebeds"), freebeds == u"Y"}},
            [&](int) {
                return fixtures::row{{s("quota_1"), 1}, {s("float1"), 100}, {s("floatmin1"), fmin}, {s("floatrest1"), frest}};
            });
    QVERIFY(x.run().ok);
    QCOMPARE(x.counts(s("Q1"), s("quota_1")), count);
}

// Two linked floats at 100 % of 5 free rooms overbook; the reduction lowers them in turn,
// first in key order first, whatever order they were stored in.
void test_allotment_float::reduction_in_key_order()
{
    house x(5);
    for (const char* q : {"Q2", "Q1"})
        x.allot(s(q), today.add_days(5), 1, typed(), [](int) {
            return fixtures::row{{s("quota_0"), 1}, {s("float0"), 100}};
        });
    QVERIFY(x.run().ok);
    QCOMPARE(x.counts(s("Q1")), s("2"));
    QCOMPARE(x.counts(s("Q2")), s("3"));
    QCOMPARE(x.held(s("Q1")) + u'/' + x.held(s("Q2")), s("2/3"));
    // The same run again (as the unattended program would make it) gives the same rows.
    QVERIFY(x.run().ok);
    QCOMPARE(x.counts(s("Q1")) + u'/' + x.counts(s("Q2")), s("2/3"));
}

// Three floats of all 40 rooms lowered in turns, one room each a pass in key order, until
// the 40 rooms are no longer overbooked: 80 rooms come off, 27 of the first two, 26 of the
// third.
void test_allotment_float::long_reduction_takes_turns()
{
    house x(40);
    for (const char* q : {"Q3", "Q1", "Q2"})
        x.allot(s(q), today.add_days(5), 1, typed(), [](int) {
            return fixtures::row{{s("quota_0"), 1}, {s("float0"), 100}};
        });
    QVERIFY(x.run().ok);
    QCOMPARE(x.counts(s("Q1")) + u'/' + x.counts(s("Q2")) + u'/' + x.counts(s("Q3")), s("13/13/14"));
    QCOMPARE(x.held(s("Q1")) + u'/' + x.held(s("Q2")) + u'/' + x.held(s("Q3")), s("13/13/14"));
}

// A placeholder row that holds less than its counts (3 rooms stored as 0) is rewritten in
// the run's buffer first, and the free count of the night already sees the 3 rooms.
void test_allotment_float::reads_its_own_placeholder_rows()
{
    house x(10);
    x.allot(s("Q1"), today.add_days(5), 1, typed(), [](int) {
        return fixtures::row{{s("quota_0"), 3}, {s("float5"), 10}};
    });
    x.allot(s("Q2"), today.add_days(5), 1, typed(), [](int) {
        return fixtures::row{{s("quota_0"), 1}, {s("float0"), 100}};
    });
    QVERIFY(x.run().ok);
    QCOMPARE(x.held(s("Q1")), s("3"));
    QCOMPARE(x.counts(s("Q2")), s("7"));
}

void test_allotment_float::release_time_data()
{
    QTest::addColumn<QTime>("at");
    QTest::addColumn<int>("qdays");
    QTest::addColumn<int>("qhours");
    QTest::addColumn<QString>("slot0");
    // nights today, +1, +3; slot 10 is never released
    QTest::newRow("three days, from midnight") << QTime(9, 0) << 3 << 0 << "0,0,0";
    QTest::newRow("three days, at the hour") << QTime(14, 0) << 3 << 14 << "0,0,0";
    QTest::newRow("three days, before the hour") << QTime(13, 59) << 3 << 14 << "0,0,2";
    QTest::newRow("today from 18:00") << QTime(18, 0) << 0 << 18 << "0,2,2";
    QTest::newRow("no release") << QTime(23, 0) << 0 << 0 << "2,2,2";
}

void test_allotment_float::release_time()
{
    QFETCH(QTime, at);
    QFETCH(int, qdays);
    QFETCH(int, qhours);
    QFETCH(QString, slot0);
    os::clock::set(QDateTime(today.to_qdate(), at));
    house x(5);
    // Chosen by a float of a slot without name; the named slots keep their counts but
    // for the release.
    x.allot(s("Q1"), today, 4,
            {{s("qnam_0"), s("Beds")}, {s("qnam_10"), s("Guide")}, {s("qdays"), qdays}, {s("qhours"), qhours}},
            [](int n) {
                if (n == 2)
                    return fixtures::row{{s("quota_0"), 2}, {s("quota_10"), 4}};
                return fixtures::row{{s("quota_0"), 2}, {s("quota_10"), 4}, {s("float5"), 10}};
            });
    QVERIFY(x.run().ok);
    const QStringList c = x.counts(s("Q1")).split(u',');
    QCOMPARE(QStringList({c[0], c[1], c[3]}).join(u','), slot0);
    QCOMPARE(c[2], s("2"));  // no float: not chosen
    QCOMPARE(x.counts(s("Q1"), s("quota_10")), s("4,4,4,4"));
}

// Outside its lead days a float keeps its count; only changed rows get a new stamp, and
// nights before today are never touched.
void test_allotment_float::lead_days_and_stamps()
{
    house x(17);
    x.allot(s("Q1"), today.add_days(-1), 12, typed(), [](int n) {
        return fixtures::row{{s("quota_0"), n == 3 ? 9 : 1}, {s("float0"), 50}, {s("lead0"), 5}};
    });
    QVERIFY(x.run().ok);
    // night -1 untouched, 0..5 inside the lead days (9 stays 9), 6.. keep their count
    QCOMPARE(x.counts(s("Q1")), s("1,9,9,9,9,9,9,1,1,1,1,1"));
    QStringList stamps;
    x.h.session().read_rows(s("SELECT cdate FROM s_quota_d WHERE org = ? AND firm = ? ORDER BY regdate"),
                            {x.h.org(), x.h.firm()}, [&](const std::vector<xbase::value>& r) {
                                stamps << (r[0].as_datetime().empty() ? s("-") : s("now"));
                                return true;
                            });
    QCOMPARE(stamps.join(u','), s("-,now,now,-,now,now,now,-,-,-,-,-"));
}

// A refusal of the third night's save: the first two stay saved, the third and fourth keep
// their counts, and the run names the night and the table.
void test_allotment_float::failed_night_keeps_the_rest()
{
    house x(5);
    x.h.refuse(s("s_quota_d"), s("UPDATE"), s("NEW.quota_0 = 13"));
    x.allot(s("Q1"), today.add_days(1), 4, {{s("qnam_0"), s("Beds")}, {s("qnb0"), 1}, {s("freebeds"), false}},
            [](int n) {
                return fixtures::row{{s("quota_0"), 1}, {s("float0"), 50}, {s("floatmin0"), n == 2 ? 13 : 10}};
            });
    const auto r = x.run();
    QVERIFY(!r.ok);
    QCOMPARE(r.nights, 2);
    QCOMPARE(r.failed, today.add_days(3));
    QVERIFY2(r.message.startsWith(s("Error:")) && r.message.endsWith(s("\nFloat update\n")), qPrintable(r.message));
    QVERIFY2(r.message.contains(s("Table: s_quota_d")), qPrintable(r.message));
    QCOMPARE(x.counts(s("Q1")), s("10,10,1,1"));
}

QTEST_GUILESS_MAIN(test_allotment_float)
#include "test_allotment_float.moc"
