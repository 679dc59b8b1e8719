// The bed plan's build of the room matrix: cells of bookings, beds, spare beds, rooms not
// shown and allotments, per display mode, compared as tables; the internet allotment
// spread over its room list.
#include <QtTest>

#include "engines/availability/room_matrix.h"
#include "fixtures/house_fixture.h"
#include "fixtures/test_store.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using engines::availability::room_matrix;
using xbase::decimal;

namespace {

const xbase::date first = ymd(2027, 3, 1);

// One line per row: room, bed key, free, then per shown day the cell text, or "." (free),
// "g" (grey), "s" (silver), "<colour>" for another colour without text.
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
            else if (c.bgcolor == 12632256)
                t += QStringLiteral("(s)");
            cells << t;
        }
        out << xbase::rtrim(r.room) + u'|' + r.bedkey + u'|' + r.free + QStringLiteral(": ") + cells.join(u' ');
    }
    return out.join(u'\n');
}

fixtures::row beds(const QString& room, int beds, int bfill = 0, const QString& info = {}, const QString& names = {})
{
    return {{QStringLiteral("room"), room},
            {QStringLiteral("beds"), decimal(beds)},
            {QStringLiteral("bfill"), decimal(bfill)},
            {QStringLiteral("info"), info},
            {QStringLiteral("match1r"), names}};
}

// The room rows only, four nights.
room_matrix::plan_options rooms_for_4_nights()
{
    room_matrix::plan_options o;
    o.split = QStringLiteral("R");
    o.nights = 4;
    o.minnights = 4;
    return o;
}

struct desk {
    house_fixture h;
    desk(const QString& housetype2 = QStringLiteral("    "))
    {
        h.house({{QStringLiteral("hqinfo"), QStringLiteral("Y")}, {QStringLiteral("housetype2"), housetype2}});
    }
    // A reservation with one path and its room bookings; day rows for `nights` from `from`.
    void stay(const QString& ident, const QString& match, xbase::date from, int nights,
              const std::vector<fixtures::row>& rooms, const QString& quota = QStringLiteral("1"),
              const QString& guest_r = QString(10, u' '))
    {
        h.reservation(ident, ident.right(3), guest_r,
                      {{QStringLiteral("match1"), match},
                       {QStringLiteral("bgcolor"), decimal(1000)},
                       {QStringLiteral("fgcolor"), decimal(7)},
                       {QStringLiteral("st_hqbed"), QStringLiteral("2")},
                       {QStringLiteral("st_hqrtype"), QStringLiteral("2")}});
        h.path(ident, 1, from, nights, 1);
        for (const auto& r : rooms) {
            QString room;
            fixtures::row rest;
            for (const auto& [k, v] : r)
                if (k == u"room")
                    room = v.text();
                else
                    rest.emplace_back(k, v);
            h.booking(ident, 1, room, rest);
        }
        house_fixture::stay s;
        s.ident = ident;
        s.quota = quota;
        s.guest_r = guest_r;
        for (int k = 0; k < nights; ++k) {
            fixtures::row d = h.day_row(s, from.add_days(k));
            d.emplace_back(QStringLiteral("match1"), match);
            d.emplace_back(QStringLiteral("reg"), ident.right(3));
            h.insert(QStringLiteral("s_reser_d"), d);
        }
    }
    // Rooms 101 to 103 (2 beds); Smith in 101 on the first two nights, Jones in 102 on the
    // next two.
    void two_stays()
    {
        for (const char* r : {"101", "102", "103"})
            h.room(QString::fromLatin1(r), 2, 1);
        stay(QStringLiteral("R001"), QStringLiteral("Smith"), first, 2, {beds(QStringLiteral("101"), 2)});
        stay(QStringLiteral("R002"), QStringLiteral("Jones"), first.add_days(1), 2, {beds(QStringLiteral("102"), 2)});
    }
    // The rooms of two_stays() as rooms_for_4_nights() draws them.
    static QString two_stays_drawn()
    {
        return QStringLiteral("101|++|X: Smith/001 Smith/001 . .\n"
                              "102|++|X: . Jones/002 Jones/002 .\n"
                              "103|++| : . . . .");
    }
    QString fill(const QString& split, int nights = 4, room_matrix::plan_options o = {})
    {
        room_matrix m(h.session());
        o.split = split;
        o.nights = nights;
        o.minnights = 4;
        m.build_plan(h.key(), first, o);
        last_warnings = m.warnings().joined();
        return table(m);
    }
    QString last_warnings;
};


}  // namespace

class test_plan_fill : public QObject {
    Q_OBJECT

private slots:
    void init() { os::clock::set(QDateTime(QDate(2027, 2, 20), QTime(9, 0))); }
    void cleanup() { os::clock::reset(); }

    // A 4-bed room with a booking of 3 beds and a fill-up bed for two nights and a second
    // booking of 2 beds on the third night; a 2-bed room with a names list; a room valid
    // from the third day.
    void modes_data()
    {
        QTest::addColumn<QString>("split");
        QTest::addColumn<QString>("expected");
        QTest::newRow("A") << QStringLiteral("A")
                           << QStringLiteral("101| 1|X: Smith/001 Smith/001 Jones/003 .\n"
                                             "101| 2|X: Smith/001 Smith/001 Jones/003 .\n"
                                             "101| 3|X: Smith/001 Smith/001 . .\n"
                                             "101| 4|X: Smith/001 Smith/001 . .\n"
                                             "102| 1|X: . Gre-Ann Gre-Ann .\n"
                                             "102| 2|X: . Gre-Bob Gre-Bob .\n"
                                             "103|++|X: g g . .");
        QTest::newRow("F") << QStringLiteral("F")
                           << QStringLiteral("101| 1|X: Smith/001 Smith/001 Jones/003 .\n"
                                             "101| 2|X: Smith/001 Smith/001 Jones/003 .\n"
                                             "101| 3|X: Smith/001 Smith/001 . .\n"
                                             "101| 4|X: Smith/001(s) Smith/001(s) . .\n"
                                             "102| 1|X: . Gre-Ann Gre-Ann .\n"
                                             "102| 2|X: . Gre-Bob Gre-Bob .\n"
                                             "103|++|X: g g . .");
        QTest::newRow("B") << QStringLiteral("B")
                           << QStringLiteral("101| 1|X: Smith/001 Smith/001 Jones/003 .\n"
                                             "101| 2|X: Smith/001 Smith/001 Jones/003 .\n"
                                             "101| 3|X: Smith/001 Smith/001 . .\n"
                                             "101| 4|X: Smith/001(s) Smith/001(s) . .\n"
                                             "102| 1|X: . Gre-Ann Gre-Ann .\n"
                                             "102| 2|X: . Gre-Bob Gre-Bob .\n"
                                             "103| 1|X: g g . .");
        QTest::newRow("R") << QStringLiteral("R")
                           << QStringLiteral("101|++|X: Smith/001 Smith/001 Jones/003 .\n"
                                             "102|++|X: . Gre/002 Gre/002 .\n"
                                             "103|++|X: g g . .");
    }
    void modes()
    {
        QFETCH(QString, split);
        QFETCH(QString, expected);
        desk d;
        d.h.room(QStringLiteral("101"), 4, 1);
        d.h.room(QStringLiteral("102"), 2, 1);
        d.h.room(QStringLiteral("103"), 1, 1, first.add_days(2));
        d.stay(QStringLiteral("R001"), QStringLiteral("Smith"), first, 2, {beds(QStringLiteral("101"), 3, 1)});
        d.stay(QStringLiteral("R002"), QStringLiteral("Gre"), first.add_days(1), 2,
               {beds(QStringLiteral("102"), 2, 0, {}, QStringLiteral("Ann, Bob"))});
        d.stay(QStringLiteral("R003"), QStringLiteral("Jones"), first.add_days(2), 1, {beds(QStringLiteral("101"), 2)});
        QCOMPARE(d.fill(split), expected);
    }

    // A booking beyond the room's beds goes to spare-bed rows; beyond the spare beds the
    // room is reported. A booked room the plan does not show gets a grey row and a report.
    void spare_beds_and_rooms_not_shown()
    {
        desk d;
        d.h.room(QStringLiteral("201"), 2, 1);
        d.h.room(QStringLiteral("299"), 1, 1, {}, first.add_days(-5));
        d.stay(QStringLiteral("R010"), QStringLiteral("Full"), first, 1, {beds(QStringLiteral("201"), 2)});
        d.stay(QStringLiteral("R011"), QStringLiteral("More"), first, 1, {beds(QStringLiteral("201"), 1)});
        d.stay(QStringLiteral("R012"), QStringLiteral("Gone"), first, 1, {beds(QStringLiteral("299"), 1)});
        QCOMPARE(d.fill(QStringLiteral("F"), 1),
                 QStringLiteral("201| 1|X: Full/010 . . .\n"
                                "201| 2|X: Full/010 . . .\n"
                                "201| 3|X: More/011 s s s\n"
                                "299|++|X: Gone/012 g g g"));
        QVERIFY2(d.last_warnings.contains(QStringLiteral("201")), qPrintable(d.last_warnings));
        QVERIFY2(d.last_warnings.contains(QStringLiteral("299")), qPrintable(d.last_warnings));
    }

    // A booked room missing from the room master is a room not shown, and no room short of
    // beds: it has none to run short of. A room of the master beyond its beds is both.
    void rooms_not_shown_are_not_short_of_beds()
    {
        desk d;
        d.h.room(QStringLiteral("201"), 1, 1);
        d.h.room(QStringLiteral("299"), 1, 1, {}, first.add_days(-5));
        d.stay(QStringLiteral("R010"), QStringLiteral("Gone"), first, 1, {beds(QStringLiteral("399"), 2)});
        d.stay(QStringLiteral("R011"), QStringLiteral("Over"), first, 1, {beds(QStringLiteral("299"), 3)});
        d.stay(QStringLiteral("R012"), QStringLiteral("More"), first, 1, {beds(QStringLiteral("201"), 3)});
        room_matrix m(d.h.session());
        room_matrix::plan_options o;
        o.split = QStringLiteral("F");
        o.nights = 1;
        o.minnights = 4;
        m.build_plan(d.h.key(), first, o);
        const auto& lists = m.warnings().lists;
        QVERIFY2(lists[0].contains(QStringLiteral("399")) && lists[0].contains(QStringLiteral("299")), qPrintable(lists[0]));
        QVERIFY2(!lists[1].contains(QStringLiteral("399")), qPrintable(lists[1]));
        QVERIFY2(lists[1].contains(QStringLiteral("299")) && lists[1].contains(QStringLiteral("201")), qPrintable(lists[1]));
    }

    // Bed positions: "13/12" takes beds 1, 3 and 12.
    void bed_positions()
    {
        desk d;
        d.h.room(QStringLiteral("301"), 12, 1);
        d.stay(QStringLiteral("R020"), QStringLiteral("Pos"), first, 1, {beds(QStringLiteral("301"), 3, 0, QStringLiteral("13/12"))});
        room_matrix m(d.h.session());
        room_matrix::plan_options o;
        o.split = QStringLiteral("B");
        o.nights = 1;
        m.build_plan(d.h.key(), first, o);
        QStringList taken;
        for (const auto& r : m.rows())
            if (!r.days[0].day.isEmpty())
                taken << xbase::alltrim(r.bedkey);
        QCOMPARE(taken, QStringList({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("12")}));
        QCOMPARE(m.days(), 7);  // the default fewest days
    }

    // Allotments held as reservations: own holder dark red, another dark blue, both in
    // yellow; a released day is not drawn; quota edit draws them as bookings.
    void allotments_as_reservations()
    {
        desk d;
        d.h.room(QStringLiteral("401"), 1, 1);
        d.h.room(QStringLiteral("402"), 1, 1);
        const QString own = QStringLiteral("      1000"), other = QStringLiteral("      2000");
        d.stay(QStringLiteral("A001"), QStringLiteral("Web"), first, 2, {beds(QStringLiteral("401"), 1)},
               QStringLiteral("0"), own);
        d.stay(QStringLiteral("A002"), QStringLiteral("Tour"), first, 1, {beds(QStringLiteral("402"), 1)},
               QStringLiteral("0"), other);
        room_matrix m(d.h.session());
        room_matrix::plan_options o;
        o.nights = 2;
        o.own_holder = own;
        m.build_plan(d.h.key(), first, o);
        QCOMPARE(m.rows()[0].days[0].day, QStringLiteral("1000/Web"));
        QCOMPARE(m.rows()[0].days[0].bgcolor, 128LL);
        QCOMPARE(m.rows()[0].days[0].fgcolor, 65535LL);
        QVERIFY(m.rows()[0].days[0].ident.trimmed().isEmpty());
        QCOMPARE(m.rows()[1].days[0].bgcolor, 8388608LL);
        o.quotaedit = true;
        m.build_plan(d.h.key(), first, o);
        QCOMPARE(m.rows()[0].days[0].day, QStringLiteral("#1000/Web"));
        QCOMPARE(m.rows()[0].days[0].ident.trimmed(), QStringLiteral("A001"));
    }

    // Internet allotments: per house kind the counters use rooms or beds, a plain hostel
    // spends 1/bed of a room per bed without leaving a remainder.
    void internet_allotment_data()
    {
        QTest::addColumn<QString>("housetype2");
        QTest::addColumn<QString>("split");
        QTest::addColumn<QString>("rt1");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("reported");
        const QString q = QStringLiteral("Q/Net");
        QTest::newRow("hostel whole room") << QStringLiteral("    ") << QStringLiteral("F") << QStringLiteral("1")
                                           << QStringLiteral("3") << QStringLiteral("501|++| : Q/Net\n502|++| : .") << false;
        QTest::newRow("hostel half room") << QStringLiteral("    ") << QStringLiteral("F") << QStringLiteral("0.5")
                                          << QStringLiteral("0") << QStringLiteral("501| 1| : Q/Net\n501| 2| : Q/Net\n501| 3| : .\n502|++| : .")
                                          << false;
        QTest::newRow("hostel room mode") << QStringLiteral("    ") << QStringLiteral("R") << QStringLiteral("0.5")
                                          << QStringLiteral("0") << QStringLiteral("501|++| : Q/Net\n502|++| : .") << false;
        QTest::newRow("total only") << QStringLiteral("    ") << QStringLiteral("F") << QStringLiteral("0")
                                    << QStringLiteral("5") << QStringLiteral("501|++| : Q/Net\n502| 1| : Q/Net\n502| 2| : Q/Net\n502| 3| : .")
                                    << false;
        QTest::newRow("total only, room mode") << QStringLiteral("    ") << QStringLiteral("R") << QStringLiteral("0")
                                               << QStringLiteral("5") << QStringLiteral("501|++| : Q/Net\n502|++| : .") << true;
        QTest::newRow("bed categories") << QStringLiteral("    K") << QStringLiteral("F") << QStringLiteral("2")
                                        << QStringLiteral("2") << QStringLiteral("501| 1| : Q/Net\n501| 2| : Q/Net\n501| 3| : .\n502|++| : .")
                                        << false;
        QTest::newRow("hotel") << QStringLiteral("   Z") << QStringLiteral("F") << QStringLiteral("2")
                               << QStringLiteral("2") << QStringLiteral("501|++| : Q/Net\n502|++| : Q/Net") << false;
        QTest::newRow("hotel short") << QStringLiteral("   Z") << QStringLiteral("F") << QStringLiteral("3")
                                     << QStringLiteral("3") << QStringLiteral("501|++| : Q/Net\n502|++| : Q/Net") << true;
        Q_UNUSED(q);
    }
    void internet_allotment()
    {
        QFETCH(QString, housetype2);
        QFETCH(QString, split);
        QFETCH(QString, rt1);
        QFETCH(QString, total);
        QFETCH(QString, expected);
        QFETCH(bool, reported);
        desk d(housetype2);
        d.h.code(QStringLiteral("warning"), QStringLiteral("4"));
        d.h.room(QStringLiteral("501"), 3, 1);
        d.h.room(QStringLiteral("502"), 3, 1);
        d.h.allotment(QStringLiteral("Q0001"), QStringLiteral("Q1"), QStringLiteral("Q"),
                      {{QStringLiteral("match1"), QStringLiteral("Net")},
                       {QStringLiteral("store"), QStringLiteral("Y")},
                       {QStringLiteral("qrooms0"), xbase::value::memo(QStringLiteral("#501      #\r\n#502      #"))}});
        house_fixture::stay s;
        s.ident = QStringLiteral("Q0001");
        s.beds = fixtures::dec(qPrintable(total));
        s.rt = {{1, fixtures::dec(qPrintable(rt1))}};
        d.h.days(s, first, 1);
        room_matrix m(d.h.session());
        room_matrix::plan_options o;
        o.split = split;
        o.nights = 1;
        o.minnights = 1;
        m.build_plan(d.h.key(), first, o);
        QCOMPARE(table(m), expected);
        QCOMPARE(!m.warnings().lists[3].isEmpty(), reported);
    }

    // Four statements and more never depend on the number of paths: the period's day rows
    // once, each kind of row they name once.
    void statements_per_fill()
    {
        desk d;
        d.h.room(QStringLiteral("601"), 2, 1);
        for (int i = 0; i < 20; ++i)
            d.stay(QStringLiteral("S%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("G"), first.add_days(i % 4), 1,
                   {beds(QStringLiteral("601"), 1)});
        room_matrix m(d.h.session());
        room_matrix::plan_options o;
        m.build_plan(d.h.key(), first, o);
        QCOMPARE(m.statements(), 9);
    }

    // Rows the session holds and has not written count as written, over the reservations a
    // matrix keeps between builds: a room booking moved to another room, a path checked in
    // and then taken away, a booking of a path with no night in the period; reverted, the
    // stored rows show again.
    void pending_rows()
    {
        desk d;
        d.two_stays();
        room_matrix m(d.h.session());
        const room_matrix::plan_options o = rooms_for_4_nights();
        const QString stored = desk::two_stays_drawn();
        m.build_plan(d.h.key(), first, o);
        QCOMPARE(table(m), stored);

        db::session& s = d.h.session();
        db::cursor& hq = s.open(QStringLiteral("s_reser_hq"), QStringLiteral("s_reser_hq"));
        hq.set_buffering(db::buffering::table);
        hq.set_order(QStringLiteral("lkey"));
        QVERIFY(hq.seek(d.h.org() + d.h.firm() + xbase::padr(QStringLiteral("R001"), 17)));
        hq.replace(QStringLiteral("room"), QStringLiteral("103"));
        hq.append();
        for (const auto& [f, v] : fixtures::row{{QStringLiteral("org"), d.h.org()},
                                                {QStringLiteral("firm"), d.h.firm()},
                                                {QStringLiteral("ident"), xbase::padr(QStringLiteral("R002"), 17)},
                                                {QStringLiteral("position"), decimal(2)},
                                                {QStringLiteral("room"), QStringLiteral("101")},
                                                {QStringLiteral("beds"), decimal(1)}})
            hq.replace(f, v);
        db::cursor& p = s.open(QStringLiteral("s_reser_p"), QStringLiteral("s_reser_p"));
        p.set_buffering(db::buffering::table);
        p.set_order(QStringLiteral("lkey"));
        QVERIFY(p.seek(d.h.org() + d.h.firm() + xbase::padr(QStringLiteral("R002"), 17)));
        p.replace(QStringLiteral("checkio"), QStringLiteral("1"));
        m.build_plan(d.h.key(), first, o);
        QCOMPARE(table(m), QStringLiteral("101|++| : . . . .\n"
                                          "102|++|X: . Jones/002 Jones/002 .\n"
                                          "103|++|X: Smith/001 Smith/001 . ."));
        QCOMPARE(m.rows()[1].days[1].status.left(1), QStringLiteral("1"));
        // The path marked deleted: its check-in goes with it.
        p.mark_deleted();
        m.build_plan(d.h.key(), first, o);
        QCOMPARE(m.rows()[1].days[1].status.left(1), QStringLiteral(" "));

        hq.revert_all();
        p.revert_all();
        m.build_plan(d.h.key(), first, o);
        QCOMPARE(table(m), stored);
    }

    // Another desk's writes between two builds of one matrix: the reservations it changed
    // are drawn as they now stand (a room booking moved, a path checked in, a colour); a
    // period step draws the kept reservations with those new to it, and a write after it.
    void another_desk_writes()
    {
        desk d;
        d.two_stays();
        d.stay(QStringLiteral("R003"), QStringLiteral("Brown"), first.add_days(5), 1, {beds(QStringLiteral("101"), 2)});
        room_matrix m(d.h.session());
        const room_matrix::plan_options o = rooms_for_4_nights();
        m.build_plan(d.h.key(), first, o);
        QCOMPARE(table(m), desk::two_stays_drawn());
        QCOMPARE(m.rows()[0].days[0].bgcolor, 1000);

        db::session other(d.h.installation());
        const auto ident = [](const char* i) { return xbase::padr(QString::fromLatin1(i), 17); };
        other.execute(QStringLiteral("UPDATE s_reser_hq SET room = ? WHERE ident = ?"), {QStringLiteral("103"), ident("R002")});
        other.execute(QStringLiteral("UPDATE s_reser_p SET checkio = ? WHERE ident = ?"), {QStringLiteral("1"), ident("R001")});
        other.execute(QStringLiteral("UPDATE s_reser SET bgcolor = ? WHERE ident = ?"), {decimal(2000), ident("R001")});
        m.build_plan(d.h.key(), first, o);
        QCOMPARE(table(m), QStringLiteral("101|++|X: Smith/001 Smith/001 . .\n"
                                          "102|++| : . . . .\n"
                                          "103|++|X: . Jones/002 Jones/002 ."));
        QCOMPARE(m.rows()[0].days[0].bgcolor, 2000);
        QCOMPARE(m.rows()[0].days[0].status.left(1), QStringLiteral("1"));

        // Two days on, nothing written: R002 is drawn from the kept rows, R003 read alone.
        m.build_plan(d.h.key(), first.add_days(2), o);
        QCOMPARE(table(m), QStringLiteral("101|++|X: . . . Brown/003\n"
                                          "102|++| : . . . .\n"
                                          "103|++|X: Jones/002 . . ."));
        other.execute(QStringLiteral("UPDATE s_reser_hq SET room = ? WHERE ident = ?"), {QStringLiteral("102"), ident("R003")});
        m.build_plan(d.h.key(), first.add_days(2), o);
        QCOMPARE(table(m), QStringLiteral("101|++| : . . . .\n"
                                          "102|++|X: . . . Brown/003\n"
                                          "103|++|X: Jones/002 . . ."));
    }

    // Where the session holds the reservation tables (as the plan's host does), the kept
    // reservations stand over another desk's commit to another file (a configuration text)
    // and are read again after one to theirs. The server's stamp moves with any commit.
    void kept_over_another_file()
    {
        desk d;
        d.two_stays();
        d.h.code(QStringLiteral("misc"), QStringLiteral("1"), QStringLiteral("A"));
        db::session& s = d.h.session();
        for (const char* t : {"s_reser", "s_reser_p", "s_reser_hq"})
            s.open(QString::fromLatin1(t), QString::fromLatin1(t));
        room_matrix m(s);
        const room_matrix::plan_options o = rooms_for_4_nights();
        const QString stored = desk::two_stays_drawn();
        m.build_plan(d.h.key(), first, o);
        QCOMPARE(table(m), stored);
        const int read_whole = m.statements();

        db::session other(d.h.installation());
        other.execute(QStringLiteral("UPDATE c_code SET control = ? WHERE field = ? AND code = ?"),
                      {QStringLiteral("B"), QStringLiteral("misc"), QStringLiteral("1")});
        m.build_plan(d.h.key(), first, o);
        QCOMPARE(table(m), stored);
        if (!test_store::on_server())
            QCOMPARE(m.statements(), read_whole - 3);  // no head, path or room booking read

        other.execute(QStringLiteral("UPDATE s_reser_hq SET room = ? WHERE ident = ?"),
                      {QStringLiteral("103"), xbase::padr(QStringLiteral("R002"), 17)});
        m.build_plan(d.h.key(), first, o);
        QCOMPARE(m.statements(), read_whole);
        QCOMPARE(table(m), QStringLiteral("101|++|X: Smith/001 Smith/001 . .\n"
                                          "102|++| : . . . .\n"
                                          "103|++|X: . Jones/002 Jones/002 ."));
    }

    // Meeting rooms: a row each after the rooms; a booking marks its hour slots, limited on
    // its first and last day; a cancelled one marks nothing; the first day of a closing
    // period that leaves meeting rooms open stays bookable for them.
    void meeting_rooms()
    {
        desk d;
        d.h.room(QStringLiteral("101"), 1, 1);
        d.h.insert(QStringLiteral("s_croom"), {{QStringLiteral("croom"), QStringLiteral("SEM")}});
        d.h.insert(QStringLiteral("s_closed"), {{QStringLiteral("dfrom"), first.add_days(3)},
                                                {QStringLiteral("dto"), first.add_days(4)},
                                                {QStringLiteral("opencroom"), true}});
        const auto booking = [&](xbase::date p1, xbase::date p2, const QString& cancel) {
            fixtures::row r{{QStringLiteral("ident"), QStringLiteral("M1")}, {QStringLiteral("croom"), QStringLiteral("SEM")},
                            {QStringLiteral("period1"), p1}, {QStringLiteral("period2"), p2},
                            {QStringLiteral("cancelcr"), cancel}};
            for (int i : {2, 3, 4})
                r.emplace_back(QStringLiteral("own%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("X"));
            d.h.insert(QStringLiteral("s_reser_cr"), r);
        };
        booking(first, first.add_days(1), QStringLiteral(" "));
        booking(first.add_days(2), first.add_days(2), QStringLiteral("Y"));
        room_matrix m(d.h.session());
        room_matrix::plan_options o;
        o.nights = 5;
        o.minnights = 5;
        o.cols = 6;
        o.slot_start = [](const QString&) { return 3; };
        o.slot_end = [](const QString&) { return 2; };
        m.build_plan(d.h.key(), first, o);
        QCOMPARE(m.rows().size(), size_t(2));
        const room_matrix::row& r = m.rows()[1];
        QCOMPARE(r.room, QStringLiteral("|M  1"));
        QCOMPARE(r.croom.trimmed(), QStringLiteral("SEM"));
        QCOMPARE(r.days[0].day, QStringLiteral("__XX__"));   // from slot 3 on the first day
        QCOMPARE(r.days[1].day, QStringLiteral("_X____"));   // up to slot 2 on the last
        QVERIFY(r.days[2].day.isEmpty());                    // cancelled
        QCOMPARE(r.days[3].bgcolor, room_matrix::white);     // first closed day: open for meeting rooms
        QCOMPARE(r.days[4].bgcolor, room_matrix::grey);
        QCOMPARE(m.rows()[0].days[3].bgcolor, room_matrix::grey);
        o.croom = false;
        m.build_plan(d.h.key(), first, o);
        QCOMPARE(m.rows().size(), size_t(1));
    }
};

QTEST_GUILESS_MAIN(test_plan_fill)
#include "test_plan_fill.moc"
