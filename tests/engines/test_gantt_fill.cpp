// The Gantt plan's fill: the bed plan's build in its plain form. What the bed plan adds
// (beds kept from the night before, guest names in bed cells, grey rows of rooms not
// shown, skipped reduced nights) is off; a day row without its head is named in the
// warning of incomplete reservations. Compared as tables against the bed plan's build.
#include <QtTest>

#include "engines/availability/room_matrix.h"
#include "fixtures/house_fixture.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using engines::availability::room_matrix;
using xbase::decimal;

namespace {

const xbase::date first = ymd(2027, 3, 1);

// One line per row: room, bed key, free, then per shown day the cell text, "." free white,
// "g" grey, "s" silver.
QString table(const room_matrix& m)
{
    QStringList out;
    for (const room_matrix::row& r : m.rows()) {
        QStringList cells;
        for (int n = 0; n < m.days(); ++n) {
            const room_matrix::cell& c = r.days[size_t(n)];
            QString t = c.day;
            if (t.isEmpty())
                t = c.bgcolor == room_matrix::white ? QStringLiteral(".")
                    : c.bgcolor == room_matrix::grey ? QStringLiteral("g")
                    : c.bgcolor == 12632256          ? QStringLiteral("s")
                                                     : QString::number(c.bgcolor);
            cells << t;
        }
        out << xbase::rtrim(r.room) + u'|' + r.bedkey + u'|' + r.free + QStringLiteral(": ") + cells.join(u' ');
    }
    return out.join(u'\n');
}

room_matrix::plan_options gantt(const QString& split, int nights)
{
    room_matrix::plan_options o;
    o.split = split;
    o.nights = nights;
    o.minnights = 1;
    o.croom = false;
    o.stay_on_beds = false;
    o.bed_details = false;
    o.skip_reduced = false;
    o.overbooked_complete = false;
    o.unlisted_grey = false;
    o.headless_incomplete = true;
    return o;
}

room_matrix::plan_options bed_plan(const QString& split, int nights)
{
    room_matrix::plan_options o;
    o.split = split;
    o.nights = nights;
    o.minnights = 1;
    o.croom = false;
    return o;
}

struct desk {
    house_fixture h;
    desk() { h.house({{QStringLiteral("hqinfo"), QStringLiteral("N")}}); }
    void stay(const QString& ident, const QString& match, xbase::date from, int nights, const QString& room, int beds,
              const QString& names = {}, const QString& reduce = QStringLiteral("Y"))
    {
        h.reservation(ident, ident.right(3), QString(10, u' '),
                      {{QStringLiteral("match1"), match},
                       {QStringLiteral("bgcolor"), decimal(1000)},
                       {QStringLiteral("fgcolor"), decimal(7)},
                       {QStringLiteral("st_hqbed"), QStringLiteral("2")},
                       {QStringLiteral("st_hqrtype"), QStringLiteral("2")}});
        h.path(ident, 1, from, nights, beds);
        h.booking(ident, 1, room, {{QStringLiteral("beds"), decimal(beds)}, {QStringLiteral("match1r"), names}});
        house_fixture::stay s;
        s.ident = ident;
        s.reduce_q = reduce;
        for (int k = 0; k < nights; ++k) {
            fixtures::row d = h.day_row(s, from.add_days(k));
            d.emplace_back(QStringLiteral("match1"), match);
            d.emplace_back(QStringLiteral("reg"), ident.right(3));
            h.insert(QStringLiteral("s_reser_d"), d);
        }
    }
    QString fill(const room_matrix::plan_options& o)
    {
        room_matrix m(h.session(), &h.config());
        m.build_plan(h.key(), first, o);
        warnings = m.warnings().lists;
        return table(m);
    }
    std::array<QString, 4> warnings;
};

}  // namespace

class test_gantt_fill : public QObject {
    Q_OBJECT

private slots:
    void init() { os::clock::set(QDateTime(QDate(2027, 2, 20), QTime(9, 0))); }
    void cleanup() { os::clock::reset(); }

    // Each case: the rows of the bed plan's build and of the Gantt plan's over the same rows.
    void differs_from_the_bed_plan_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("split");
        QTest::addColumn<QString>("bed_plan");
        QTest::addColumn<QString>("gantt");
        // Two named guests in a 2-bed room: the bed plan splits for the names, the Gantt
        // plan keeps the room whole.
        QTest::newRow("names") << QStringLiteral("names") << QStringLiteral("A")
                               << QStringLiteral("102| 1|X: Gre-Ann Gre-Ann\n102| 2|X: Gre-Bob Gre-Bob")
                               << QStringLiteral("102|++|X: Gre/002 Gre/002");
        // A stay of two nights and one arriving on the second night, whose reservation sorts
        // first: the bed plan keeps the stay in its bed, the Gantt plan places in day order.
        QTest::newRow("beds in day order") << QStringLiteral("order") << QStringLiteral("B")
                                           << QStringLiteral("201| 1|X: Long/002 Long/002\n201| 2|X: . Late/001")
                                           << QStringLiteral("201| 1|X: Long/002 Late/001\n201| 2|X: . Long/002");
        // A booked room missing from the room master: grey in the bed plan, white with the
        // room code alone in the Gantt plan.
        QTest::newRow("room not shown") << QStringLiteral("unlisted") << QStringLiteral("R")
                                        << QStringLiteral("201|++| : . .\n399|++|X: Gone/003 g")
                                        << QStringLiteral("201|++| : . .\n399|++|X: Gone/003 .");
        // A reduced night not checked in: the bed plan passes over it, the Gantt plan draws it.
        QTest::newRow("reduced night") << QStringLiteral("reduced") << QStringLiteral("R")
                                       << QStringLiteral("201|++| : . .") << QStringLiteral("201|++|X: Cut/004 Cut/004");
    }
    void differs_from_the_bed_plan()
    {
        QFETCH(QString, setup);
        QFETCH(QString, split);
        QFETCH(QString, bed_plan);
        QFETCH(QString, gantt);
        desk d;
        if (setup == u"names") {
            d.h.room(QStringLiteral("102"), 2, 1);
            d.stay(QStringLiteral("R002"), QStringLiteral("Gre"), first, 2, QStringLiteral("102"), 2, QStringLiteral("Ann, Bob"));
        } else if (setup == u"order") {
            d.h.room(QStringLiteral("201"), 2, 1);
            d.stay(QStringLiteral("R002"), QStringLiteral("Long"), first, 2, QStringLiteral("201"), 1);
            d.stay(QStringLiteral("R001"), QStringLiteral("Late"), first.add_days(1), 1, QStringLiteral("201"), 1);
        } else if (setup == u"unlisted") {
            d.h.room(QStringLiteral("201"), 2, 1);
            d.stay(QStringLiteral("R003"), QStringLiteral("Gone"), first, 1, QStringLiteral("399"), 1);
        } else {
            d.h.room(QStringLiteral("201"), 2, 1);
            d.stay(QStringLiteral("R004"), QStringLiteral("Cut"), first, 2, QStringLiteral("201"), 2, {}, QStringLiteral("U"));
        }
        QCOMPARE(d.fill(::bed_plan(split, 2)), bed_plan);
        QCOMPARE(d.fill(::gantt(split, 2)), gantt);
    }

    // The warnings of the Gantt plan's fill, each when its case arises and its code has a
    // text: a room not shown, a room short of beds, a reservation not fully placed
    // (also a day row whose head is missing, by its identity), an allotment that did not fit.
    void warnings()
    {
        desk d;
        d.h.room(QStringLiteral("201"), 2, 1);
        d.stay(QStringLiteral("R003"), QStringLiteral("Gone"), first, 1, QStringLiteral("399"), 1);
        d.stay(QStringLiteral("R004"), QStringLiteral("Many"), first, 1, QStringLiteral("201"), 4);
        d.h.reservation(QStringLiteral("R005"), QStringLiteral("005"), QString(10, u' '),
                        {{QStringLiteral("match1"), QStringLiteral("Half")}, {QStringLiteral("st_hqbed"), QStringLiteral("1")}});
        house_fixture::stay half;
        half.ident = QStringLiteral("R005");
        d.h.days(half, first, 1);
        house_fixture::stay orphan;
        orphan.ident = QStringLiteral("R099");
        d.h.days(orphan, first, 1);
        d.fill(gantt(QStringLiteral("A"), 1));
        // each list is its code's text (the seed's), a blank and its entries
        QVERIFY2(d.warnings[0].endsWith(QStringLiteral(": 399")), qPrintable(d.warnings[0]));
        QVERIFY2(d.warnings[1].endsWith(QStringLiteral(": 201")), qPrintable(d.warnings[1]));
        QVERIFY2(d.warnings[2].contains(QStringLiteral("005/Half")), qPrintable(d.warnings[2]));
        QVERIFY2(d.warnings[2].contains(QStringLiteral("R099")), qPrintable(d.warnings[2]));
        // the bed plan passes the head-less day row over
        room_matrix m(d.h.session(), &d.h.config());
        m.build_plan(d.h.key(), first, bed_plan(QStringLiteral("A"), 1));
        QVERIFY2(!m.warnings().lists[2].contains(QStringLiteral("R099")), qPrintable(m.warnings().lists[2]));
    }
};

QTEST_GUILESS_MAIN(test_gantt_fill)
#include "test_gantt_fill.moc"
