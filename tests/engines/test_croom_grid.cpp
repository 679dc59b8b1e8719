// The conference-room booking grid: painting a row by drag, the hard blocks of this
// reservation's master and sub-rooms and the soft ones of other bookings, the partial first
// and last days of other bookings, the period limits, writing a row into the buffer, and the
// rule that a booked conference room is not deleted.
#include <QtTest>

#include "engines/attractions/croom_grid.h"
#include "engines/availability/croom_master_check.h"
#include "fixtures/house_fixture.h"
#include "fixtures/test_store.h"
#include "framework/general_procedures.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "reservation_desk.h"

using engines::attractions::croom_gesture;
using engines::attractions::croom_grid;
using engines::attractions::croom_period;
using engines::attractions::croom_reservation;
using engines::attractions::croom_rgb;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }


// The schema as it stood when a conference room's code was 10 characters wide: every field
// naming a room that narrow, all else as now.
std::shared_ptr<db::schema> schema_of_narrow_room_codes()
{
    auto old = std::make_shared<db::schema>(*house_fixture::schema());
    const QStringList naming{s("croom"), s("croomsub"), s("attcroom")};
    for (const char* table : {"s_croom", "s_croom_s", "s_croom_p", "s_reser_cr"}) {
        const db::table_def now = old->at(s(table));
        db::table_def was(now.name(), now.database());
        for (db::field_def f : now.fields()) {
            if (naming.contains(f.name))
                f.width = 10;
            was.add_field(f);
        }
        for (const db::tag_def& t : now.tags())
            was.add_tag(t);
        old->add(was);
    }
    return old;
}

// A house with rooms A (master of A1 and A2), A1, A2 (sub-rooms), B (independent) and the
// item BEAM (hierarchy 9, allowed for A only), reservations R1 (ours) and R2.
struct grid_house {
    house_fixture h;
    std::shared_ptr<db::installation> inst;
    std::unique_ptr<reservation_desk> desk;
    grid_house()
    {
        h.house();
        const auto room = [&](const char* code, const char* hierarchy, const char* order, fixtures::row more = {}) {
            fixtures::row r{{s("croom"), s(code)}, {s("hierarchy"), s(hierarchy)}, {s("croomorder"), s(order)}, {s("descript"), s(code)}};
            r.insert(r.end(), more.begin(), more.end());
            h.insert(s("s_croom"), r);
        };
        room("A", "1", "010");
        room("A1", "2", "020");
        room("A2", "2", "030");
        room("B", "0", "040");
        room("BEAM", "9", "900", {{s("allow"), s("A")}, {s("pr_ty_cr"), s("02")}});
        for (const char* sub : {"A1", "A2"})
            h.insert(s("s_croom_s"), {{s("croom"), s("A")}, {s("croomsub"), s(sub)}});
        h.insert(s("s_croom_p"), {{s("croom"), s("A")}, {s("seatplan"), s("TH")}, {s("seatn"), dec("80")}});
        h.reservation(s("R1"), s("1"), house_fixture::guest_no(1), {{s("match1"), s("OURS")}, {s("number"), dec("12")}});
        h.reservation(s("R2"), s("2"), house_fixture::guest_no(2), {{s("match1"), s("THEIRS")}});
        inst = std::make_shared<db::installation>(h.root(), house_fixture::schema());
        desk = std::make_unique<reservation_desk>(inst);
        db::cursor& cr = desk->s.open(s("s_reser_cr"));
        cr.set_order(s("lkey"));
        cr.set_buffering(db::buffering::table);
        desk->hq.getslots = s(",08:00,10:00,12:00,14:00,16:00,18:00,");
    }
    db::cursor& bookings() { return desk->s.at(s("s_reser_cr")); }
    croom_grid grid()
    {
        f_hq* hq = &desk->hq;
        return croom_grid(desk->s, {[hq](const QString& t) { return hq->getslotstart(t); }, [hq](const QString& t) { return hq->getslotend(t); }});
    }
    croom_reservation r1() const
    {
        return {s("001"), s("001"), house_fixture::ident(s("R1")), s("OURS"), xbase::padl(s("1"), 10), dec("12"), s("TH")};
    }
    // A stored booking of `tag` for `room` over the days with slots `from`..`to` set to `flag`.
    void booked(const char* tag, const char* room, xbase::date p1, xbase::date p2, int from, int to, const char* start = "",
                const char* end = "", const char* flag = "B", const char* cancel = " ")
    {
        fixtures::row r{{s("ident"), house_fixture::ident(s(tag))}, {s("croom"), s(room)}, {s("period1"), p1}, {s("period2"), p2},
                        {s("slotstart"), s(start)}, {s("slotend"), s(end)}, {s("cancelcr"), s(cancel)}};
        for (int k = from; k <= to; ++k)
            r.push_back({QStringLiteral("own%1").arg(k, 2, 10, QChar(u'0')), s(flag)});
        h.insert(s("s_reser_cr"), r);
    }
};

// The slots 1..6 of `room` as one letter each: O own, B/A/D/+/- another booking (A: it
// begins on the period's last day, D: it ends on its first), g grey (a block), . free.
QString slot_line(croom_grid& g, const QString& room, int n = 6)
{
    const int i = g.find(room);
    if (i < 0)
        return s("<no row>");
    QString out;
    for (int k = 1; k <= n; ++k) {
        const engines::attractions::croom_row& w = g.rows()[size_t(i)];
        const QChar own = w.own[size_t(k - 1)], other = w.other[size_t(k - 1)];
        out += own != u' ' && !own.isNull() ? QChar(u'O')
               : other != u' ' && !other.isNull() ? other
               : w.sub[size_t(k - 1)] > 0 || w.subo[size_t(k - 1)] ? QChar(u'g')
                                                                   : QChar(u'.');
    }
    return out;
}

}  // namespace

class test_croom_grid : public QObject {
    Q_OBJECT

private slots:
    void gesture_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("dx");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("forward sets") << 2 << 4 << 0 << false << "......" << ".OOO..";
        QTest::newRow("backward clears") << 5 << 2 << 0 << false << "OOOOOO" << "O....O";
        QTest::newRow("same cell, released right, sets") << 3 << 3 << 5 << false << "......" << "..O...";
        QTest::newRow("same cell, released left, clears") << 3 << 3 << -5 << false << "OOOOOO" << "OO.OOO";
        QTest::newRow("same cell, same place: nothing") << 3 << 3 << 0 << false << "......" << "......";
        QTest::newRow("right button forward clears") << 1 << 3 << 0 << true << "OOOOOO" << "...OOO";
        QTest::newRow("right button backward clears") << 6 << 4 << 0 << true << "OOOOOO" << "OOO...";
    }
    void gesture()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, dx);
        QFETCH(bool, right);
        QFETCH(QString, before);
        QFETCH(QString, after);
        grid_house d;
        croom_grid g = d.grid();
        const croom_period p{ymd(2030, 5, 1), ymd(2030, 5, 1), s("00:00"), s("00:00")};
        g.fill(d.bookings(), d.r1(), p, 6);
        if (before.contains(u'O'))
            g.paint(g.find(s("B")), croom_gesture::of(1, 6, 0, false), u'B');
        QCOMPARE(slot_line(g, s("B")), before);
        g.paint(g.find(s("B")), croom_gesture::of(from, to, dx, right), u'B');
        QCOMPARE(slot_line(g, s("B")), after);
    }

    void master_and_sub_blocks()
    {
        grid_house d;
        const xbase::date day = ymd(2030, 5, 1);
        // another reservation's booking of sub-room A2: soft, painted over into a double booking
        d.booked("R2", "A2", day, day, 5, 6);
        croom_grid g = d.grid();
        const croom_period p{day, day, {}, {}};
        g.fill(d.bookings(), d.r1(), p, 6);
        QCOMPARE(slot_line(g, s("A")), s("....gg"));
        QCOMPARE(slot_line(g, s("A2")), s("....AA"));   // begins on the period's last day
        // our sub-room A1 on slots 1-2 blocks the master hard
        g.paint(g.find(s("A1")), croom_gesture::of(1, 2, 0, false), u'B');
        QCOMPARE(slot_line(g, s("A")), s("gg..gg"));
        // painting the master skips the hard block, takes the soft one
        g.paint(g.find(s("A")), croom_gesture::of(1, 6, 0, false), u'B');
        QCOMPARE(slot_line(g, s("A")), s("ggOOOO"));
        const engines::attractions::croom_cell dbl = g.cell(g.find(s("A")), 5, true);
        QCOMPARE(dbl.text, s("**OURS"));
        QCOMPARE(dbl.back, (croom_rgb{192, 0, 0}));
        QCOMPARE(g.cell(g.find(s("A")), 1, true).back, (croom_rgb{192, 192, 192}));
        // the master's own slots block both sub-rooms; A2 keeps showing the other booking
        QCOMPARE(slot_line(g, s("A1")), s("OOgggg"));
        QCOMPARE(g.cell(g.find(s("A2")), 5, true).text, s("**"));
        // browse colours: a free cell light grey, a grey one dark grey
        QCOMPARE(g.cell(g.find(s("B")), 1, false).back, (croom_rgb{192, 192, 192}));
        QCOMPARE(g.cell(g.find(s("A")), 1, false).back, (croom_rgb{128, 128, 128}));
    }

    void partial_days_data()
    {
        QTest::addColumn<int>("from_day");  // the other booking, days of May 2030
        QTest::addColumn<int>("to_day");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("p1");        // the grid's period
        QTest::addColumn<int>("p2");
        QTest::addColumn<QString>("shown");
        QTest::newRow("only its first day in the period") << 1 << 3 << "14:00" << "10:00" << 1 << 1 << "...AAA";
        QTest::newRow("a middle day in the period") << 1 << 3 << "14:00" << "10:00" << 2 << 2 << "BBBBBB";
        QTest::newRow("only its last day in the period") << 1 << 3 << "14:00" << "10:00" << 3 << 3 << "D.....";
        QTest::newRow("one day inside") << 2 << 2 << "10:00" << "14:00" << 1 << 3 << ".BB...";
        QTest::newRow("two days inside") << 1 << 2 << "16:00" << "10:00" << 1 << 2 << "B...BB";
        QTest::newRow("ends on the period's first day") << 1 << 2 << "" << "" << 2 << 3 << "DDDDDD";
        QTest::newRow("starts on the period's last day") << 3 << 4 << "" << "" << 1 << 3 << "AAAAAA";
        QTest::newRow("31 days before is not seen") << 1 << 36 << "" << "" << 32 << 32 << "......";
    }
    void partial_days()
    {
        QFETCH(int, from_day);
        QFETCH(int, to_day);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, p1);
        QFETCH(int, p2);
        QFETCH(QString, shown);
        grid_house d;
        const xbase::date may = ymd(2030, 5, 1);
        d.booked("R2", "B", may.add_days(from_day - 1), may.add_days(to_day - 1), 1, 6, start.toLatin1().constData(),
                 end.toLatin1().constData());
        croom_grid g = d.grid();
        g.fill(d.bookings(), d.r1(), {may.add_days(p1 - 1), may.add_days(p2 - 1), {}, {}}, 6);
        QCOMPARE(slot_line(g, s("B")), shown);
    }

    void colours_of_other_bookings()
    {
        grid_house d;
        const xbase::date day = ymd(2030, 5, 2);
        d.booked("R2", "B", day.add_days(-1), day, 1, 1);               // ends on the first day
        d.booked("R2", "B", day.add_days(1), day.add_days(2), 2, 2);    // starts on the last day
        d.booked("R2", "A1", day, day, 1, 6, "", "", "B", "Y");         // cancelled: blocks nobody
        d.booked("R1", "B", day.add_days(1), day.add_days(1), 3, 3);    // ours, another period
        croom_grid g = d.grid();
        g.fill(d.bookings(), d.r1(), {day, day.add_days(1), {}, {}}, 6);
        const int b = g.find(s("B"));
        QCOMPARE(g.cell(b, 1, true).back, (croom_rgb{98, 227, 255}));
        QCOMPARE(g.cell(b, 2, true).back, (croom_rgb{168, 168, 255}));
        QCOMPARE(g.cell(b, 3, true).back, (croom_rgb{0, 192, 0}));
        QVERIFY(g.cell(b, 1, true).text.startsWith(s("THEIRS/2 ")));
        QCOMPARE(slot_line(g, s("A1")), s("......"));
        QCOMPARE(slot_line(g, s("A")), s("......"));
    }

    void period_limits()
    {
        grid_house d;
        croom_grid g = d.grid();
        const xbase::date day = ymd(2030, 5, 1);
        g.fill(d.bookings(), d.r1(), {day, day.add_days(30), {}, {}}, 6);
        QVERIFY(g.refusal().isEmpty());
        QCOMPARE(int(g.rows().size()), 4);
        // 32 days: no rows, and the grid says why
        g.fill(d.bookings(), d.r1(), {day, day.add_days(31), {}, {}}, 6);
        QVERIFY(g.rows().empty());
        QVERIFY(!g.refusal().isEmpty());
        // only dates count: an end time before the start time on one day is filled
        g.fill(d.bookings(), d.r1(), {day, day, s("18:00"), s("08:00")}, 6);
        QCOMPARE(int(g.rows().size()), 4);
        // a closed period offers nothing
        d.h.insert(s("s_closed"), {{s("dfrom"), day}, {s("dto"), day}});
        g.fill(d.bookings(), d.r1(), {day, day, {}, {}}, 6);
        QVERIFY(g.rows().empty());
    }

    void items_offered_under_a_room()
    {
        grid_house d;
        croom_grid g = d.grid();
        const xbase::date day = ymd(2030, 5, 1);
        g.fill(d.bookings(), d.r1(), {day, day, {}, {}}, 6, s("A"), s("010"));
        QCOMPARE(g.rows()[1].croom.trimmed(), s("BEAM"));   // sorted under A
        g.fill(d.bookings(), d.r1(), {day, day, {}, {}}, 6, s("B"), s("040"));
        QCOMPARE(g.find(s("BEAM")), -1);
        QVERIFY(croom_grid::allowed(s("A1 B2"), {}, s("B2")));
        QVERIFY(croom_grid::allowed(s("A1 B2"), {}, s("1")));    // "1 " occurs in the list
        QVERIFY(!croom_grid::allowed(s("A1 B2"), {}, s("C")));
        QVERIFY(!croom_grid::allowed({}, s("a1"), s("A1")));
        QVERIFY(croom_grid::allowed({}, {}, s("C")));
    }

    void write_rows()
    {
        grid_house d;
        croom_grid g = d.grid();
        const xbase::date day = ymd(2030, 5, 1);
        const croom_period p{day, day, s("09:00"), s("17:00")};
        g.fill(d.bookings(), d.r1(), p, 6, s("A"), s("010"));
        const auto now = xbase::datetime::from_parts(day, 8);
        g.paint(g.find(s("A")), croom_gesture::of(1, 3, 0, false), u'B');
        g.write(g.find(s("A")), d.bookings(), d.r1(), p, s("ANNA"), now);
        g.paint(g.find(s("BEAM")), croom_gesture::of(1, 1, 3, false), u'B');
        g.write(g.find(s("BEAM")), d.bookings(), d.r1(), p, s("ANNA"), now);
        db::cursor& cr = d.bookings();
        const QString key = s("001001") + house_fixture::ident(s("R1")) + xbase::dtos(day) + xbase::dtos(day);
        QVERIFY(cr.seek(key + xbase::padr(s("A"), engines::attractions::croom_code_width), db::seek_mode::exact));
        QCOMPARE(cr.number(s("crpersons")), dec("12"));        // a room takes the reservation's persons
        QCOMPARE(cr.text(s("seatplan")).trimmed(), s("TH"));
        QCOMPARE(cr.text(s("slotstart")), s("09:00"));
        QCOMPARE(cr.text(s("own03")), s("B"));
        QVERIFY(cr.seek(key + xbase::padr(s("BEAM"), engines::attractions::croom_code_width), db::seek_mode::exact));
        QVERIFY(cr.number(s("crpersons")).is_zero());           // an item priced per slot does not
        QCOMPARE(cr.text(s("attcroom")).trimmed(), s("A"));
        // emptied before the save: the added row leaves no trace
        g.paint(g.find(s("A")), croom_gesture::of(3, 1, 0, false), u'B');
        g.write(g.find(s("A")), d.bookings(), d.r1(), p, s("ANNA"), now);
        QVERIFY(!cr.seek(key + xbase::padr(s("A"), engines::attractions::croom_code_width), db::seek_mode::exact));
        d.desk->s.save({&cr});
        QCOMPARE(croom_grid::periods(cr, d.r1()).size(), size_t(1));
        // a stored booking emptied is deleted at the save
        g.fill(d.bookings(), d.r1(), p, 6);
        QVERIFY(g.find(s("BEAM")) >= 0);   // booked items stay in the grid
        g.paint(g.find(s("BEAM")), croom_gesture::of(1, 1, -3, false), u'B');
        g.write(g.find(s("BEAM")), d.bookings(), d.r1(), p, s("ANNA"), now);
        d.desk->s.save({&cr});
        long long n = -1;
        d.h.session().read_rows(s("SELECT COUNT(*) FROM s_reser_cr"), {}, [&](const std::vector<xbase::value>& r) {
            n = r[0].number().to_int();
            return false;
        });
        QCOMPARE(n, 0LL);
    }

    void booked_room_is_not_deleted()
    {
        framework::set_session_rules(engines::reservation::session_rules());
        grid_house d;
        db::session office(d.inst, [] {
            db::session_options o;
            o.triggers = engines::reservation::session_rules();
            return o;
        }());
        db::cursor& rooms = office.open(s("s_croom"));
        rooms.set_order(s("lkey"));
        rooms.set_buffering(db::buffering::table);
        QVERIFY(rooms.seek(s("001001") + xbase::padr(s("B"), engines::attractions::croom_code_width), db::seek_mode::exact));
        // the front desk books B after the office read it
        d.booked("R2", "B", ymd(2030, 5, 1), ymd(2030, 5, 1), 1, 1);
        rooms.mark_deleted();
        try {
            office.save({&rooms});
            QFAIL("a booked room was deleted");
        } catch (const db::error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(s("conference room B is booked")), e.what());
            rooms.revert_all();
        }
        QVERIFY(rooms.seek(s("001001") + xbase::padr(s("A2"), engines::attractions::croom_code_width), db::seek_mode::exact));
        rooms.mark_deleted();
        office.save({&rooms});
        framework::set_session_rules({});
    }

    // A store made when the codes were 10 characters wide: its update widens every field
    // naming a conference room, keeps the rows and their links under the longer keys, and
    // then takes a code of 20 characters, still unique within the house.
    void narrow_room_codes_widened()
    {
        QTemporaryDir dir;
        const QString database = test_store::place(dir.path());
        const QString house = s("001001");
        const QString booking = house + house_fixture::ident(s("R1")) + xbase::dtos(ymd(2030, 6, 1)) + xbase::dtos(ymd(2030, 6, 1));
        {
            auto was = std::make_shared<db::installation>(dir.path(), schema_of_narrow_room_codes());
            was->create_or_update();
            db::session old(was);
            const auto add = [&](const char* table, const fixtures::row& fields) {
                db::cursor& c = old.find(s(table)) ? *old.find(s(table)) : old.open(s(table));
                c.append();
                c.replace(s("org"), xbase::value(s("001")));
                c.replace(s("firm"), xbase::value(s("001")));
                for (const auto& [name, v] : fields)
                    c.replace(name, v);
                c.save();
            };
            add("s_croom", {{s("croom"), s("HALL")}, {s("hierarchy"), s("1")}, {s("croomorder"), s("010")}});
            add("s_croom", {{s("croom"), s("HALL EAST")}, {s("hierarchy"), s("2")}, {s("croomorder"), s("020")}});
            add("s_croom_s", {{s("croom"), s("HALL")}, {s("croomsub"), s("HALL EAST")}});
            add("s_croom_p", {{s("croom"), s("HALL")}, {s("seatplan"), s("TH")}, {s("seatn"), dec("80")}});
            add("s_reser_cr", {{s("ident"), house_fixture::ident(s("R1"))}, {s("croom"), s("HALL EAST")}, {s("attcroom"), s("HALL EAST")},
                               {s("period1"), ymd(2030, 6, 1)}, {s("period2"), ymd(2030, 6, 1)}, {s("own03"), s("B")}});
        }
        auto inst = std::make_shared<db::installation>(dir.path(), house_fixture::schema());
        inst->create_or_update();
        QVERIFY(!db::installation(dir.path(), house_fixture::schema()).create_or_update().changed());

        db::session now(inst);
        const auto code = [](const char* c) { return xbase::padr(s(c), engines::attractions::croom_code_width); };
        const auto found = [&](const char* table, const char* tag, const QString& key) {
            db::cursor& c = now.find(s(table)) ? *now.find(s(table)) : now.open(s(table));
            c.set_order(s(tag));
            return c.seek(key, db::seek_mode::exact) ? &c : nullptr;
        };
        db::cursor* room = found("s_croom", "lkey", house + code("HALL"));
        QVERIFY(room);
        QCOMPARE(room->text(s("croom")), code("HALL"));
        QVERIFY(found("s_croom_s", "lkey", house + code("HALL") + code("HALL EAST")));
        QVERIFY(found("s_croom_s", "croomsub", house + code("HALL EAST") + code("HALL")));
        db::cursor* plan = found("s_croom_p", "lkey", house + code("HALL") + s("TH"));
        QVERIFY(plan);
        QCOMPARE(plan->number(s("seatn")), dec("80"));
        db::cursor* booked = found("s_reser_cr", "lkey", booking + code("HALL EAST"));
        QVERIFY(booked);
        QCOMPARE(booked->text(s("attcroom")), code("HALL EAST"));
        QCOMPARE(booked->text(s("own03")), s("B"));

        // a code of the full width, its seat plan and its link, read back whole
        const QString wide = s("GRAND HALL NORTHWING");
        QCOMPARE(wide.size(), engines::attractions::croom_code_width);
        db::cursor& rooms = now.at(s("s_croom"));
        rooms.append();
        rooms.replace(s("org"), xbase::value(s("001")));
        rooms.replace(s("firm"), xbase::value(s("001")));
        rooms.replace(s("croom"), xbase::value(wide));
        rooms.save();
        db::cursor& links = now.at(s("s_croom_s"));
        links.append();
        links.replace(s("org"), xbase::value(s("001")));
        links.replace(s("firm"), xbase::value(s("001")));
        links.replace(s("croom"), xbase::value(wide));
        links.replace(s("croomsub"), xbase::value(s("HALL EAST")));
        links.save();
        QVERIFY(found("s_croom", "lkey", house + wide));
        QVERIFY(found("s_croom_s", "croomsub", house + code("HALL EAST") + wide));
        QCOMPARE(now.at(s("s_croom_s")).text(s("croom")), wide);
        // the unique key holds over the widened codes
        rooms.append();
        rooms.replace(s("org"), xbase::value(s("001")));
        rooms.replace(s("firm"), xbase::value(s("001")));
        rooms.replace(s("croom"), xbase::value(s("HALL")));
        bool refused = false;
        try {
            rooms.save();
        } catch (const db::error&) {
            refused = true;
            rooms.revert_all();
        }
        QVERIFY(refused);
        test_store::release(database);
    }
};

QTEST_GUILESS_MAIN(test_croom_grid)
#include "test_croom_grid.moc"
